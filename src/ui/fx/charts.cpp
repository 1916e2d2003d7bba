#include "ui/fx/charts.h"

#include <cmath>
#include <numbers>

#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/sprite_renderer.h"
#include "engine/gfx/texture.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/vertex_helper.h"
#include "ui/kit/u_graph_drawer.h"
#include "ui/kit/u_image.h"

namespace Velk::UI {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
const velk::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

velk::Vector3 At(velk::Vector2 point) { return {point.x, point.y, 0.0f}; }

}  // namespace

void ULineChatGraph::OnCreate() {
  velk::MaskableGraphic::OnCreate();
  _myRect = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (velk::RectTransform* rect = _myRect.Get()) {
    const velk::Rect own = rect->GetRect();
    width = own.width;
    height = own.height;
    lineWidth = width - 2.0f * offsetDis;
    lineHeight = height;
  }
  if (GetMaterial() == DefaultGraphicMaterial()) velk::LogError("chat material missing");
}

velk::Vector2 ULineChatGraph::GetLinePos(velk::Vector2 rate) const {
  return {offsetDis + rate.x * (width - 2.0f * offsetDis),
          offsetDis + rate.y * (height - 2.0f * offsetDis)};
}

void ULineChatGraph::SetPosData(const std::vector<velk::Vector2>& rates) {
  drawLines.clear();
  for (velk::Vector2 rate : rates)
    drawLines.push_back(GetLinePos(rate));
  SetVerticesDirty();
}

void ULineChatGraph::OnPopulateMesh(velk::VertexHelper& mesh) {
  mesh.Clear();
  const int count = static_cast<int>(drawLines.size());
  const float uv = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.0f;
  UGraphDrawer::DrawQuad(mesh, 0, {0.0f, height}, {0.0f, -1.5f}, lineColor, uv, kAxisWidth);
  if (count < 2) return;
  const velk::Color color = GetColor();
  const velk::Vector3 first = At(drawLines.front());
  const velk::Vector3 last = At(drawLines.back());
  UGraphDrawer::DrawCricle(mesh, first, kMarkerRadius, color, kMarkerSmoothness);
  UGraphDrawer::DrawCricle(mesh, last, kMarkerRadius, color, kMarkerSmoothness);
  for (int i = 0; i + 1 < count; ++i) {
    UGraphDrawer::DrawQuad(mesh, i, drawLines[size_t(i)], drawLines[size_t(i) + 1], color, uv,
                           kLineWidth);
  }
  UGraphDrawer::DrawCricle(mesh, first, kMarkerHoleRadius, kWhite, kMarkerSmoothness);
  UGraphDrawer::DrawCricle(mesh, last, kMarkerHoleRadius, kWhite, kMarkerSmoothness);
}

void UPieChatGraph::OnCreate() {
  velk::MaskableGraphic::OnCreate();
  _myRect = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (velk::RectTransform* rect = _myRect.Get()) {
    rect->SetPivot({0.5f, 0.5f});
    radius = rect->GetRect().width * 0.5f - offsetDis * 2.0f;
  }
  Init();
}

void UPieChatGraph::Init() {
  otherAngle = 360.0f - static_cast<float>(drawAngle);
  const float half = static_cast<float>(drawAngle) * 0.5f * kDegToRad;
  sectorPos = {sectorOffsetRadius * std::cos(half), -sectorOffsetRadius * std::sin(half)};
  shadowOffsetPos = {shadowOffset, shadowOffset * kShadowSlope};
}

void UPieChatGraph::setRateAngle(float rate, velk::Color sector, velk::Color other) {
  sectorColor = sector;
  otherColor = other;
  drawAngle = static_cast<int32_t>(rate * 360.0f);
  Init();
}

void UPieChatGraph::OnPopulateMesh(velk::VertexHelper& mesh) {
  mesh.Clear();
  const float slice = static_cast<float>(drawAngle);
  UGraphDrawer::DrawSector(mesh, At(shadowOffsetPos), radius, shadowColor, 0.0f, otherAngle,
                           smoothness);
  UGraphDrawer::DrawSector(mesh, At(sectorPos + shadowOffsetPos), radius, shadowColor, 0.0f, -slice,
                           smoothness);
  UGraphDrawer::DrawSector(mesh, {0.0f, 0.0f, 0.0f}, radius, otherColor, 0.0f, otherAngle,
                           smoothness);
  UGraphDrawer::DrawSector(mesh, At(sectorPos), radius, sectorColor, 0.0f, -slice, smoothness);
}

void UISectorGraphComponet::OnCreate() {
  velk::Graphic* images[] = {_image1.Get(), _image2.Get(), _image3.Get()};
  velk::Vector3* recorded[] = {&_localPos1, &_localPos2, &_localPos3};
  const velk::Vector3 offsets[] = {offset1, offset2, offset3};
  for (int k = 0; k < 3; ++k) {
    velk::Graphic* image = images[k];
    if (!image) continue;
    velk::Transform* node = image->GetTransform();
    *recorded[k] = node->GetLocalPosition();
    node->SetLocalPosition(*recorded[k] + offsets[k]);
    // Its own copy, so that the three sectors differ without touching the shared material.
    image->SetMaterial(velk::Material::Copy(*image->GetMaterial()).Get());
  }
  isInit = true;
}

void UISectorGraphComponet::OnDestroy() { velk::TweenManager::KillAll(this); }

void UISectorGraphComponet::SetSectorGraphWeight(float scale1, float scale2, float scale3) {
  _scale1 = scale1;
  _scale2 = scale2;
  _scale3 = scale3;
  UpdateSectors();
}

void UISectorGraphComponet::UpdateSectors() {
  velk::Graphic* images[] = {_image1.Get(), _image2.Get(), _image3.Get()};
  const float scales[] = {_scale1, _scale2, _scale3};
  const velk::Vector3 recorded[] = {_localPos1, _localPos2, _localPos3};
  const velk::Vector3 offsets[] = {offset1, offset2, offset3};
  for (int k = 0; k < 3; ++k) {
    velk::Graphic* image = images[k];
    if (!image) continue;
    const float s = scales[k];
    velk::Transform* node = image->GetTransform();
    node->SetLocalScale({s, s, 0.0f});
    node->SetLocalPosition(recorded[k] * s + offsets[k]);
    if (velk::Material* material = image->GetMaterial()) material->SetFloat(_shaderName, 1.0f / s);
  }
}

void UISectorGraphComponet::StartOffsetAnimation(velk::Vector3 move1, velk::Vector3 move2,
                                                 velk::Vector3 move3, float duration,
                                                 velk::Delegate<void()> callback) {
  offset1 = move1;
  offset2 = move2;
  offset3 = move3;
  velk::Graphic* images[] = {_image1.Get(), _image2.Get(), _image3.Get()};
  const velk::Vector3 offsets[] = {offset1, offset2, offset3};
  for (int k = 0; k < 3; ++k) {
    velk::Graphic* image = images[k];
    if (!image) continue;
    velk::Weak<velk::Transform> node = image->GetTransform();
    velk::Tween* move = velk::TweenManager::To(
        this, [node] { return node ? node->GetLocalPosition() : velk::Vector3(); },
        [node](velk::Vector3 at) {
          if (node) node->SetLocalPosition(at);
        },
        node->GetLocalPosition() + offsets[k], duration);
    move->SetEase(velk::Ease::OutQuad);
    if (k == 2 && callback) move->OnComplete(callback);
  }
}

void UIMainPowerSlider::OnCreate() {
  UImage* image = GetComponent<UImage>();
  uimage = image;
  if (!image) {
    velk::LogError("UIMainPowerSlider {}: no image", GetName());
    return;
  }
  spriteAtlas = image->GetSpriteAtlas();
  mat = image->GetMaterial();
  velk::SpriteAtlas* atlas = spriteAtlas.Get();
  velk::Material* material = mat.Get();
  if (!atlas || !material) return;
  velk::Ref<velk::Sprite> bar = atlas->GetSprite(kBarSprite);
  velk::Texture* texture = bar ? bar->GetTexture() : nullptr;
  if (!texture || texture->Width() == 0 || texture->Height() == 0) {
    velk::LogError("UIMainPowerSlider {}: no sprite {}", GetName(), kBarSprite);
    return;
  }
  const velk::Rect rect = bar->GetRect();
  const float w = static_cast<float>(texture->Width());
  const float h = static_cast<float>(texture->Height());
  material->SetVector("_UV", {rect.x / w, rect.y / h, rect.width / w, rect.height / h});
}

void UIMainPowerSlider::SetSlider(float slider) {
  if (velk::Material* material = mat.Get()) material->SetFloat("_Progress", slider);
}

}  // namespace Velk::UI
