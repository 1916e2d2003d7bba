#include "shell/debug/particle_debug_tools.h"

#include <algorithm>

#include "core/defines/game_define.h"
#include "engine/base/clock.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/content_bridge.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/dev_overlay.h"
#include "shell/settings/game_settings.h"

namespace {

constexpr const char* kMarkerTexture = "debugP";
constexpr const char* kAreaTexture = "Tile";

}  // namespace

void ParticleDebugTools::OnEnable() {
  if (!_loaded) {
    _loaded = true;
    _debugTex = velk::BuiltinResources::Load<velk::TextureAsset>(kMarkerTexture);
    _debugRect = velk::BuiltinResources::Load<velk::TextureAsset>(kAreaTexture);
  }
  velk::DevOverlay::Instance().OnGui() +=
      velk::Delegate<void()>(this, &ParticleDebugTools::OnOverlayGui);
}

void ParticleDebugTools::OnDisable() {
  if (velk::DevOverlay* overlay = velk::DevOverlay::TryInstance()) {
    overlay->OnGui() -= velk::Delegate<void()>(this, &ParticleDebugTools::OnOverlayGui);
  }
}

void ParticleDebugTools::Update() {
  if (IsCloseAll == _lastIsCloseAll) return;
  _lastIsCloseAll = IsCloseAll;
  for (const auto& weak : _particleSystems) {
    if (velk::ParticleSystem* system = weak.Get()) system->GetSceneObject()->SetActive(IsCloseAll);
  }
}

ParticleDebugTools::ParticleInfo& ParticleDebugTools::InfoOf(const velk::Transform* parent,
                                                             velk::Vector2 point) {
  for (auto& [root, info] : _sameRoot) {
    if (root == parent) return info;
  }
  ParticleInfo info;
  info.AreaRect = velk::Rect(point.x, point.y, 0.0f, 0.0f);
  return _sameRoot.emplace_back(parent, std::move(info)).second;
}

void ParticleDebugTools::OnOverlayGui() {
  velk::DevOverlay& overlay = velk::DevOverlay::Instance();
  IsShowDebug = overlay.Toggle("Particle markers", IsShowDebug);
  IsCloseAll = overlay.Toggle("Marked particles on", IsCloseAll);
  if (!IsShowDebug) return;

  _lastDeltaTime += velk::Time::DeltaTime();
  const bool rebuild = _lastDeltaTime >= CheckDelay;
  if (rebuild) {
    _particleSystems.clear();
    _allPS.clear();
    for (velk::ParticleSystem* system :
         velk::SceneObject::FindObjectsOfType<velk::ParticleSystem>(true))
      _allPS.emplace_back(system);
  }
  _sameRoot.clear();

  const velk::Camera* camera = velk::Camera::Main();
  if (!camera) return;
  const float width = static_cast<float>(GameSettings::GetScreenWidth());
  const float height = static_cast<float>(GameSettings::GetScreenHeight());
  const int hiddenLayer = GameDefine::INT_INVISIBLE_LAYER();
  velk::Texture* marker = _debugTex ? velk::AssetTexture::For(_debugTex.Get()) : nullptr;
  const float size = static_cast<float>(TexSize);
  for (const auto& weak : _allPS) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    const velk::SceneObject* object = system->GetSceneObject();
    if (!object->IsActiveInHierarchy() || object->GetLayer() == hiddenLayer) continue;
    velk::Transform* transform = system->GetTransform();
    const velk::Vector3 screen = camera->WorldToScreenPoint(transform->GetPosition());
    if (screen.x < 0.0f || screen.x > width || screen.y < 0.0f || screen.y > height) continue;
    if (rebuild) _particleSystems.push_back(weak);
    const velk::Vector2 point{screen.x, height - screen.y};
    ParticleInfo& info = InfoOf(transform->GetParent(), point);
    info.Child.emplace_back(transform);
    const float xMin = std::min(info.AreaRect.XMin(), point.x);
    const float yMin = std::min(info.AreaRect.YMin(), point.y);
    const float xMax = std::max(info.AreaRect.XMax(), point.x);
    const float yMax = std::max(info.AreaRect.YMax(), point.y);
    info.AreaRect = velk::Rect::MinMaxRect(xMin, yMin, xMax, yMax);
    overlay.DrawTexture(velk::Rect(point.x - size * 0.5f, point.y - size * 0.5f, size, size),
                        marker);
  }
}
