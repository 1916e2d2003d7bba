/*
 * Keeps the visible half of a map mark in step with its logic half and with the camera zoom. Start
 * binds the logic mark, places the root and asks once for the model; when the model arrives,
 * OnModelLoaded caches its parts, repaints it and applies a zoom that came in the meantime. Until
 * then colour and zoom wait in fields, so they may be set before the load ends. SetMarkScale
 * hides, shows or resizes the mark, hiding being a layer switch on the whole root rather than a
 * deactivation. SendVisibility reports changes to the scripts and needs the logic mark that Start
 * binds.
 */
#include "world/actors/mark/r_mark.h"
#include "common/effects/n_art_gfx_player.h"

#include <algorithm>

#include "assets/system/asset_reference.h"
#include "core/defines/game_define.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/renderer.h"
#include "engine/math/mathf.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/msg_args.h"
#include "world/actors/mark/l_mark.h"
#include "world/actors/mark/mark_manager.h"
#include "world/map/config/map_config_manager.h"

namespace {

constexpr const char* kReceiver = "RMark";
constexpr const char* kHeightPart = "gfx_root_01";
constexpr const char* kBandPoint = "gfx_common_sign_01_04/guadian";
// Local height of the model above the root, which Start puts on the ground at y 0.
constexpr float kModelLift = 0.1f;

int64_t Flag(bool value) { return value ? 1 : 0; }

/// Where `value` lies between `from` and `to`, clamped to [0, 1]; 0 when they coincide.
float Fraction(float value, float from, float to) {
  // Equal ends would divide by zero below. With distinct ends, 23 between 14 and 32 gives 9 / 18 =
  // 0.5.
  if (to == from) return 0.0f;
  return std::clamp((value - from) / (to - from), 0.0f, 1.0f);
}

}  // namespace

RMark::RMark()
    : _colorPropertyId(velk::PropertyToID("_Color")),
      _propertyBlock(velk::MakeRef<velk::MaterialPropertyBlock>()) {
  // A negative index from the lookup becomes layer 0, so neither field can hand SetAllLayer a
  // negative layer.
  _originLayer = std::max(0, velk::Layers::NameToLayer(GameDefine::MarkLayer));
  _invisableLayer = std::max(0, velk::Layers::NameToLayer(GameDefine::INVISIBLE_LAYER));
  SetTarget(velk::SceneObject::Create("mark")->GetTransform());
}

RMark::~RMark() = default;

velk::Transform* RMark::HeightPart() const { return _trsHeight.Get(); }

void RMark::Start() {
  // Bound before anything else, because the position below, SetCollider and SendVisibility all
  // read the logic mark through this weak reference.
  _lMark = velk::Cast<LMark>(GetLogicActor());
  if (velk::Transform* root = target.Get()) {
    root->SetParent(GetParent(), false);
    root->SetLocalScale(velk::Vector3::One());
    const float yaw = MapConfigManager::Instance()->GetYRotation();
    root->SetRotation(velk::Quaternion::AngleAxis(yaw, velk::Vector3::Up()));
    if (LMark* logic = _lMark.Get()) {
      const velk::Vector3 p = logic->GetCurPosition();
      root->SetPosition({p.x, 0.0f, p.z});
    }
  }
  RActor::Start();
  // The flag is set before the request and not cleared here, so a mark started again from the pool
  // keeps its model instead of loading a second one.
  if (!_isLoaded) {
    _isLoaded = true;
    // The load may finish after the mark is gone; the weak reference then yields null and the
    // callback does nothing.
    velk::Weak<RMark> self(this);
    assetRef = actor_assets::AsyncLoad(
        kModelPath, actor_assets::LoadCallback::Closure(this, [self](velk::Object* asset) {
          if (RMark* mark = self.Get()) mark->OnModelLoaded(asset);
        }));
  }
  SetCollider();
  Repaint();
}

void RMark::Enable() {
  RActor::Enable();
  // A pooled mark starts shown, as a new one does; the spawn's zoom hides it again if need be.
  if (_isHide) {
    _isHide = false;
    if (velk::Transform* root = target.Get())
      GameUtility::SetAllLayer(root->GetSceneObject(), _originLayer);
  }
  SetCollider();
  Repaint();
  SendVisibility(true, true, true);
}

void RMark::Disable() {
  RActor::Disable();
  SendVisibility(false, false, false);
}

void RMark::Destroy() {
  // The base class tears down first, then the reference to the model asset is given back.
  RActor::Destroy();
  actor_assets::Release(assetRef);
}

// Picks one of three message shapes. withPlacing wins over withTab, so passing both sends the 9021
// form with uid, type, shown flag, tab and placing flag; withTab alone drops the placing flag, and
// neither drops the tab as well. Flags travel as 1 or 0. Without a logic mark or an event manager
// nothing is sent.
void RMark::SendVisibility(bool visible, bool withTab, bool withPlacing) {
  LMark* logic = _lMark.Get();
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!logic || !events) return;
  if (withPlacing) {
    events->SendEventToLua(
        9021,
        velk::LuaValueList{velk::LuaValue(logic->GetUid()), velk::LuaValue(logic->GetMarkType()),
                           velk::LuaValue(Flag(visible)), velk::LuaValue(logic->GetTabId()),
                           velk::LuaValue(Flag(logic->bPlacing))});
  } else if (withTab) {
    events->SendEventToLua(LuaEventKey::CastleStateChange, logic->GetUid(),
                           int64_t(logic->GetMarkType()), Flag(visible),
                           int64_t(logic->GetTabId()));
  } else {
    events->SendEventToLua(LuaEventKey::CastleStateChange, logic->GetUid(),
                           int64_t(logic->GetMarkType()), Flag(visible));
  }
}

void RMark::OnModelLoaded(velk::Object* asset) {
  velk::Transform* root = target.Get();
  // A missing root or a failed instantiation ends here with the cached parts still empty, and the
  // position getters go on returning zero.
  velk::SceneObject* model = root ? actor_assets::Instantiate(asset, root, kModelPath) : nullptr;
  if (!model) return;
  model->SetName("gfx_common_sign");
  model->GetTransform()->SetLocalPosition({0.0f, kModelLift, 0.0f});
  // The new model's objects must join the mark's layer. Zoom cannot have hidden a mark that is
  // loading for the first time, since SetMarkScale only stores the rate until the height part
  // exists.
  GameUtility::SetAllLayer(root->GetSceneObject(), _originLayer);
  _markTrs = model->GetTransform();
  velk::Transform* height = model->GetTransform()->Find(kHeightPart);
  _trsHeight = height;
  // The band point is searched below the height part, so it moves with the zoom's scale and tilt.
  // Its absence is logged but leaves the rest of the mark working.
  _trsBandPoint = height ? height->Find(kBandPoint) : nullptr;
  if (!_trsBandPoint) velk::LogError("gfx_common_sign 特效丢失绑点");
  NArtToolkit::NArtGFXPlayer::PlayWorld(model, true);
  _renderers.clear();
  for (velk::MeshRenderer* renderer : model->GetComponentsInChildren<velk::MeshRenderer>(true))
    _renderers.emplace_back(renderer);
  _particleSystems.clear();
  for (velk::ParticleSystem* system : model->GetComponentsInChildren<velk::ParticleSystem>(true))
    _particleSystems.emplace_back(system);
  Repaint();
  // A negative value means no zoom rate is waiting. This runs after _trsHeight is set, otherwise
  // SetMarkScale would only store the rate again.
  if (_cacheScaleProgress > 0.0f) SetMarkScale(_cacheScaleProgress);
  _cacheScaleProgress = -1.0f;
}

void RMark::SetCollider() {
  velk::Transform* root = target.Get();
  LMark* logic = _lMark.Get();
  if (!root) return;
  if (logic && logic->bPlacing) {
    // A pooled root may still carry the collider of an earlier placing, so it is looked up first
    // and added only when absent.
    auto* collider = root->GetSceneObject()->GetComponent<velk::BoxCollider>();
    if (!collider) collider = root->GetSceneObject()->AddComponent<velk::BoxCollider>();
    if (!collider) return;
    collider->SetTrigger(true);
    // With the default fields the box is 20 high and centred at y 10, so it reaches from the
    // root's own height up to 20.
    collider->SetSize(_colliderSize);
    collider->SetCenter(_colliderPos);
    collider->SetEnabled(true);
    boxCollider = collider;
    return;
  }
  // The collider is switched off rather than removed, ready for the next placing.
  if (velk::BoxCollider* collider = boxCollider.Get()) collider->SetEnabled(false);
}

void RMark::SetMarkColor(velk::Color color) {
  _markColor = color;
  Repaint();
}

void RMark::Repaint() {
  velk::Transform* model = _markTrs.Get();
  // Before the model is loaded the colour just stays in _markColor; OnModelLoaded calls this
  // again.
  if (!model) return;
  for (const velk::Weak<velk::MeshRenderer>& weak : _renderers) {
    velk::MeshRenderer* renderer = weak.Get();
    if (!renderer) continue;
    // One block serves all renderers in turn. Reading the renderer's own values first keeps its
    // other overrides when the colour is written back.
    renderer->GetPropertyBlock(*_propertyBlock);
    _propertyBlock->SetColor(_colorPropertyId, _markColor);
    renderer->SetPropertyBlock(_propertyBlock.Get());
  }
  for (const velk::Weak<velk::ParticleSystem>& weak : _particleSystems) {
    velk::ParticleSystem* system = weak.Get();
    if (!system) continue;
    // Each system keeps the alpha of its own start colour and takes only red, green and blue from
    // the mark.
    _markColor.a = system->GetStartColor().colorMax.a;
    system->SetStartColor(velk::Color(_markColor.r, _markColor.g, _markColor.b, _markColor.a));
    // Live particles are cleared so that the ones emitted after Play show the new start colour.
    system->Stop(false, velk::ParticleSystemStopBehavior::StopEmittingAndClear);
    system->Play(false);
  }
  model->GetSceneObject()->SetActive(false);
  model->GetSceneObject()->SetActive(true);
}

// Works in percent: a progress of 0.23 becomes p = 23. Crossing the hide threshold only switches
// the layer and reports it, then returns; scale and tilt follow on the next call while shown.
void RMark::SetMarkScale(float progress) {
  velk::Transform* height = _trsHeight.Get();
  if (!height) {
    _cacheScaleProgress = progress;
    return;
  }
  const MarkManager* manager = MarkManager::TryInstance();
  const float hideFov = manager ? manager->hideFov : 5.0f;
  const float p = progress * 100.0f;
  velk::Transform* root = target.Get();
  if (!_isHide && p < hideFov) {
    _isHide = true;
    if (root) GameUtility::SetAllLayer(root->GetSceneObject(), _invisableLayer);
    SendVisibility(false, true, true);
    return;
  }
  if (_isHide) {
    // The bound is strict, so with a threshold of 5 a rate of exactly 5 percent shows the mark.
    if (p < hideFov) return;
    _isHide = false;
    if (root) GameUtility::SetAllLayer(root->GetSceneObject(), _originLayer);
    SendVisibility(true, true, false);
    return;
  }
  float scaleFrom = _heightScale1;
  float scaleTo = _heightScale2;
  float tiltFrom = _rotate1;
  float tiltTo = _rotate2;
  float t = 0.0f;
  if (p >= _fov2) {
    t = Fraction(p, _fov2, 100.0f);
    scaleFrom = _heightScale3;
    scaleTo = _heightScale4;
    tiltFrom = _rotate3;
    tiltTo = _rotate4;
  } else if (p >= _fov1) {
    t = Fraction(p, _fov1, _fov2);
    scaleFrom = _heightScale2;
    scaleTo = _heightScale3;
    tiltFrom = _rotate2;
    tiltTo = _rotate3;
  } else {
    t = Fraction(p, 0.0f, _fov1);
  }
  // Scale and tilt share t. For p = 23 the middle band gives t = 0.5, scale 1.5 + 1.5 * 0.5 = 2.25
  // and tilt -75 + 15 * 0.5 = -67.5 degrees.
  const float s = scaleFrom + (scaleTo - scaleFrom) * t;
  height->SetLocalScale({s, s, s});
  height->SetLocalRotation(
      velk::Quaternion::AngleAxis(tiltFrom + (tiltTo - tiltFrom) * t, velk::Vector3::Right()));
}

void RMark::SetPosition(velk::Vector3 pos) {
  if (velk::Transform* root = target.Get()) root->SetPosition(pos);
}

void RMark::SetParentTransform(velk::Transform* parent) {
  if (velk::Transform* root = target.Get()) root->SetParent(parent, true);
}

void RMark::SetTargetName(const std::string& name) {
  if (velk::Transform* root = target.Get()) root->GetSceneObject()->SetName(name);
}

// Gives the model's position, lift included, not the root's. Zero also stands for a model that has
// not loaded.
velk::Vector3 RMark::GetWorldPos() const {
  velk::Transform* model = _markTrs.Get();
  return model ? model->GetPosition() : velk::Vector3::Zero();
}

velk::Vector3 RMark::GetBandPos() const {
  velk::Transform* point = _trsBandPoint.Get();
  return point ? point->GetPosition() : velk::Vector3::Zero();
}

// The same condition under which SetCollider enables the pick box.
bool RMark::IsMarkCanCast() const {
  LMark* logic = _lMark.Get();
  return logic && logic->bPlacing;
}

void RMark::WorldTransformPositionChange(velk::Vector3 value) {
  RActor::WorldTransformPositionChange(value);
  if (velk::Transform* root = target.Get()) root->SetPosition(value);
}

void RMark::LogicTransformPositionChange(velk::Vector3 value) {
  RActor::LogicTransformPositionChange(value);
  // Logic positions are applied in the parent's space, whereas the world variant above sets the
  // world position.
  if (velk::Transform* root = target.Get()) root->SetLocalPosition(value);
}

void RMark::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  RActor::OnReceiveMsg(message, ps);
  if (message != int(GameDefine::MapMsg::MARK_COLOR)) return;
  velk::Color colour;
  // If the first parameter cannot be read as a colour, the mark keeps the one it has.
  if (msg_args::Read(ps, 0, colour, kReceiver, message)) SetMarkColor(colour);
}
