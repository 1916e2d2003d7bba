// UIHelper: particles, spring bones, list fly-ins, screen points in rectangles, and cutting and
// scaling textures.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/math/ray.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "render/spring/spring_bone_job.h"
#include "ui/kit/lists/u_loop_scroll_area_base.h"
#include "ui/kit/tween_layout_child_in.h"
#include "ui/kit/u_scroll_rect.h"
#include "ui/kit/ui_helper.h"

namespace Velk::UI {
namespace {

/// Where a screen point's ray starts without a camera: in front of the screen-space canvas.
constexpr float kOverlayRayDepth = -100.0f;
// Below this absolute dot product of plane normal and ray direction the ray counts as parallel;
// dividing by such a value would give a huge or infinite distance.
constexpr float kParallelEpsilon = 1e-6f;

/// The content of the nearest `List` at or above `parent` when that content is `parent`.
template <class List>
TweenLayoutChildIn* FlyInOf(velk::Transform* parent) {
  // Only the nearest list is looked at. If its content is some other transform, the answer is
  // null, even when a list further up has `parent` as its content.
  auto* list = parent->GetSceneObject()->GetComponentInParent<List>(true);
  if (!list || list->GetContent() != parent) return nullptr;
  return list->GetSceneObject()->template GetComponent<TweenLayoutChildIn>();
}

// Bilinear lookup with u and v as fractions of the texture. Texel centres lie half a texel in,
// hence the 0.5: at width 4, u = 0.5 gives x = 1.5, an even blend of columns 1 and 2. The clamp
// keeps the borders from reading outside, so u = 0 gives column 0 and not -0.5.
velk::Color Sample(const velk::Texture2D& texture, float u, float v) {
  const int width = texture.Width();
  const int height = texture.Height();
  const float x = std::clamp(u * float(width) - 0.5f, 0.0f, float(width - 1));
  const float y = std::clamp(v * float(height) - 0.5f, 0.0f, float(height - 1));
  // The clamp left x and y at zero or above, so the cast rounds down.
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);
  // In the last column or row the neighbour is the texel itself, which keeps GetPixel in range.
  const int x1 = std::min(x0 + 1, width - 1);
  const int y1 = std::min(y0 + 1, height - 1);
  const float fx = x - float(x0);
  const float fy = y - float(y0);
  const velk::Color bottom =
      velk::Color::Lerp(texture.GetPixel(x0, y0), texture.GetPixel(x1, y0), fx);
  const velk::Color top = velk::Color::Lerp(texture.GetPixel(x0, y1), texture.GetPixel(x1, y1), fx);
  return velk::Color::Lerp(bottom, top, fy);
}

}  // namespace

TweenLayoutChildIn* UIHelper::GetTweenChildInParent(velk::Transform* child) {
  velk::Transform* parent = child ? child->GetParent() : nullptr;
  if (!parent) return nullptr;
  if (TweenLayoutChildIn* flyIn = FlyInOf<UScrollRect>(parent)) return flyIn;
  return FlyInOf<ULoopScrollAreaBase>(parent);
}

void UIHelper::ActiveSpringBones(velk::Transform* transform, bool active) {
  if (velk::IsNull(transform)) return;
  for (SpringBoneJob* bones : transform->GetSceneObject()->GetComponents<SpringBoneJob>())
    bones->SetEnabled(active);
}

bool UIHelper::ScreenPointToLocalPointInRectangle(velk::RectTransform* trs,
                                                  velk::Vector2 screenPoint, velk::Camera* cam,
                                                  velk::Vector2& localPoint) {
  // Set before the first exit, so that every false return leaves (0, 0).
  localPoint = {};
  if (velk::IsNull(trs)) return false;
  const velk::Ray ray =
      cam ? cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0.0f})
          : velk::Ray({screenPoint.x, screenPoint.y, kOverlayRayDepth}, velk::Vector3::Forward());
  const velk::Vector3 normal = trs->GetForward();
  const float facing = velk::Vector3::Dot(normal, ray.direction);
  if (std::abs(facing) < kParallelEpsilon) return false;
  // Distance along the ray to the plane through the rectangle's position. For an overlay ray
  // starting at z = -100 and an unrotated rectangle at z = 0 this is 100 / 1 = 100.
  const float distance = velk::Vector3::Dot(normal, trs->GetPosition() - ray.origin) / facing;
  // The plane lies behind the ray's start, which counts as a miss.
  if (distance < 0.0f) return false;
  const velk::Vector3 local = trs->InverseTransformPoint(ray.GetPoint(distance));
  localPoint = {local.x, local.y};
  return true;
}

velk::Ref<velk::Texture2D> UIHelper::CutTexture(velk::Texture2D* originalTexture, float startXPer,
                                                float startYPer, float endXPer, float endYPer) {
  if (velk::IsNull(originalTexture)) return nullptr;
  const auto width = static_cast<float>(originalTexture->Width());
  const auto height = static_cast<float>(originalTexture->Height());
  const auto fraction = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
  // Starts round up and ends round down, so only texels wholly inside the fractions are taken.
  // With width 10, 0.25 to 0.75 gives x0 = 3 and x1 = 7: columns 3 to 6, as the end is exclusive.
  const int x0 = static_cast<int>(std::ceil(fraction(startXPer) * width));
  const int x1 = static_cast<int>(std::floor(fraction(endXPer) * width));
  const int y0 = static_cast<int>(std::ceil(fraction(startYPer) * height));
  const int y1 = static_cast<int>(std::floor(fraction(endYPer) * height));
  // Besides swapped fractions this catches a part narrower than one texel: with width 10, 0.41 to
  // 0.49 gives x0 = 5 and x1 = 4.
  if (x0 >= x1 || y0 >= y1) {
    velk::LogError("CutTexture startXPer {} or startYPer {} max than endXPer {} endYPer {}",
                   startXPer, startYPer, endXPer, endYPer);
    return nullptr;
  }
  // The cut has no alpha: the engine's textures keep four channels, so alpha is made opaque.
  auto cut = velk::MakeRef<velk::Texture2D>(x1 - x0, y1 - y0, velk::TextureFormat::RGBA8, false);
  for (int j = 0; j < y1 - y0; ++j) {
    for (int i = 0; i < x1 - x0; ++i) {
      velk::Color texel = originalTexture->GetPixel(x0 + i, y0 + j);
      texel.a = 1.0f;
      cut->SetPixel(i, j, texel);
    }
  }
  cut->Apply();
  return cut;
}

velk::Ref<velk::Texture2D> UIHelper::ScaleTexture(velk::Texture2D* source, float targetWidth,
                                                  float targetHeight) {
  if (velk::IsNull(source)) return nullptr;
  if (targetWidth >= float(source->Width()) || targetHeight >= float(source->Height())) {
    // This is another reference to the source, not a copy, so writing to the result changes the
    // source too.
    return velk::Ref<velk::Texture2D>(source);
  }
  // A target below one texel, such as 0.4, would be cut to 0; the texture keeps at least one
  // column and one row.
  const int width = std::max(1, static_cast<int>(targetWidth));
  const int height = std::max(1, static_cast<int>(targetHeight));
  auto scaled = velk::MakeRef<velk::Texture2D>(width, height, source->Format(), false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      scaled->SetPixel(x, y, Sample(*source, float(x) / float(width), float(y) / float(height)));
    }
  }
  scaled->Apply();
  return scaled;
}

}  // namespace Velk::UI
