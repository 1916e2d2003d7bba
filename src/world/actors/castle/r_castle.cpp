/*
 * Carries out on scene objects what the logic castle asks for. OnReceiveMsg reads a message's
 * parameters and hands them to the method that shows, scales, colours or plays something, while
 * selection and long-press messages go on to the scripts as events. Two maps keyed by path track
 * loaded assets: _releaseRef holds the reference from the moment a load is requested, and
 * _releaseGameObjs points to the instance made from it. Loads finish through callbacks that hold
 * the castle weakly and may find that the request has been overtaken. Disable empties both maps
 * and resets the visual state, so that Enable can start afresh.
 */
#include "world/actors/castle/r_castle.h"
#include "common/effects/n_art_gfx_player.h"

#include "assets/system/asset_reference.h"
#include "battle/modelskill/skill_action_mgrs.h"
#include "core/pool/scene_object_manager.h"
#include "core/sequence/action_sequence_manager.h"
#include "core/utility/game_utility.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/property_sheet.h"
#include "engine/gfx/renderer.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/msg_args.h"
#include "world/actors/base/render_entity.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/map/config/map_config_manager.h"

using Msg = GameDefine::MapMsg;

namespace {

constexpr const char* kReceiver = "RCastle";

int64_t Flag(bool value) { return value ? 1 : 0; }

LuaEventManager* Events() { return LuaEventManager::TryInstance(); }

// Takes an object from the pool when it has one and creates one otherwise. The name is set in both
// cases, as a pooled object may carry an earlier one.
velk::SceneObject* EmptyObject(const char* name) {
  velk::SceneObject* object = SceneObjectManager::Instance()->Spawn();
  if (!object) object = velk::SceneObject::Create(name);
  object->SetName(name);
  return object;
}

}  // namespace

// Builds the tree root, cityRoot, buildsRoot, with the root as the actor's target. The mask on
// _hashCode clears the sign bit, so an instance id of -2 becomes 2147483646 and the value cannot
// be the -1 that SetVisible treats as having no queue.
RCastle::RCastle()
    : arenaMPB(velk::MakeRef<velk::MaterialPropertyBlock>()),
      _colorBasePropertyId(velk::PropertyToID("_MainColor")),
      _colorPropertyId(velk::PropertyToID("_Color")),
      modelMPB(velk::MakeRef<velk::MaterialPropertyBlock>()),
      _hashCode(int32_t(InstanceId() & 0x7fffffff)),
      _sequenceShowAction(this, &RCastle::SequenceShow),
      _sequenceHideAction(this, &RCastle::SequenceHide) {
  velk::SceneObject* root = EmptyObject("RCastle");
  velk::SceneObject* city = EmptyObject("cityRoot");
  velk::SceneObject* builds = EmptyObject("buildsRoot");
  city->GetTransform()->SetParent(root->GetTransform(), false);
  city->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
  builds->GetTransform()->SetParent(city->GetTransform(), false);
  builds->GetTransform()->SetLocalPosition(GameDefine::CITY_ROOT_OFFSET());
  cityRoot = city->GetTransform();
  buildsRoot = builds->GetTransform();
  SetTarget(root->GetTransform());
}

RCastle::~RCastle() = default;

velk::Transform* RCastle::CityRoot() const { return cityRoot.Get(); }
velk::Transform* RCastle::BuildsRoot() const { return buildsRoot.Get(); }
velk::SphereCollider* RCastle::Collider() const { return castleBc.Get(); }
velk::Transform* RCastle::ArenaObject() const { return castleArena.Get(); }
velk::Transform* RCastle::ReplaceModel() const { return replaceTrans.Get(); }

int32_t RCastle::CastleType() const {
  LCastle* logic = lCastle.Get();
  return logic ? logic->GetCastleType() : 0;
}

// Finds the root's sphere collider or adds one, makes it a trigger and remembers it in castleBc,
// through which the other methods reach it. The centre is zeroed for a newly added collider alone,
// and then only on request, so an existing one keeps its offset. Returns null without a root.
velk::SphereCollider* RCastle::EnsureCollider(bool centreZero) {
  velk::Transform* root = target.Get();
  if (!root) return nullptr;
  auto* collider = root->GetSceneObject()->GetComponent<velk::SphereCollider>();
  if (!collider) {
    collider = root->GetSceneObject()->AddComponent<velk::SphereCollider>();
    if (collider && centreZero) collider->SetCenter(velk::Vector3::Zero());
  }
  if (collider) collider->SetTrigger(true);
  castleBc = collider;
  return collider;
}

void RCastle::Start() {
  const float yRotation = MapConfigManager::Instance()->GetYRotation();
  // The logic castle reads this rotation back through rootTrans when it works out its view
  // rectangle.
  transAgent().SetRotation(velk::Quaternion::AngleAxis(yRotation, velk::Vector3::Up()));
  RActor::Start();
  EnsureCollider(false);
}

void RCastle::Enable() {
  lCastle = Cast<LCastle>(GetLogicActor());
  LCastle* logic = lCastle.Get();
  if (logic) {
    // The logic castle gets its root and the root its scale before the base class is enabled.
    // cityScale starts at 0, so it has to be set by now or the castle is scaled to nothing.
    logic->rootTrans = target.Get();
    transAgent().SetLocalScale({logic->cityScale, logic->cityScale, logic->cityScale});
  }
  RActor::Enable();
  // Until the resources are ready there is neither a city builder nor a collider check from here.
  if (!IsResReady()) return;
  if (logic) logic->InitModuleManager(buildsRoot.Get());
  EnsureCollider(true);
}

// Undoes what messages and loads have built up while the castle was enabled. Instances are
// destroyed before the asset references they were made from are released.
void RCastle::Disable() {
  RActor::Disable();
  transAgent().SetLocalScale(velk::Vector3::One());
  bShowCollisionArena = false;
  bShowPlaceArena = false;
  if (velk::MeshRenderer* renderer = instancRenderer.Get()) {
    // Reading the renderer's block first keeps its other properties when the colours go back to
    // white.
    renderer->GetPropertyBlock(*arenaMPB);
    arenaMPB->SetColor(_colorPropertyId, velk::Color::White());
    arenaMPB->SetColor(_colorBasePropertyId, velk::Color::White());
    renderer->SetPropertyBlock(arenaMPB.Get());
  }
  instancRenderer.Reset();
  for (auto& entry : _releaseGameObjs)
    if (velk::SceneObject* instance = entry.value.Get()) instance->Destroy();
  _releaseGameObjs.Clear();
  if (velk::SphereCollider* collider = castleBc.Get()) collider->SetCenter(velk::Vector3::Zero());
  // The filter tween loops without end, so it has to be killed here.
  if (velk::Tween* tween = filterTween.Get()) tween->Kill();
  filterTween.Reset();
  bShowFilterEffect = false;
  castleArena.Reset();
  _loadedArena.Reset();
  replaceTrans.Reset();
  modelRender.reset();
  // With the path empty, a replacement load that finishes late no longer matches in
  // OnReplaceLoaded and is released there.
  _replaceModelPath.clear();
  for (auto& entry : _releaseRef)
    if (entry.value) entry.value->Release();
  _releaseRef.Clear();
  // The list is moved out before the calls, so a listener that registers or unregisters itself in
  // its callback does not disturb the loop. Each registration is notified once, provided its
  // listener still lives.
  auto listeners = std::move(_targetDisAble);
  _targetDisAble.clear();
  for (const DisableListener& entry : listeners)
    if (entry.life && entry.listener) entry.listener->TargetDisAble();
}

void RCastle::Destroy() {
  // A show or hide still waiting in the queue was built with this castle's pointer, so it must be
  // taken out before the castle goes away.
  if (ActionSequenceManager* sequence = ActionSequenceManager::TryInstance())
    sequence->RemoveAction(ActionSeqEnum::RCastle, _hashCode);
  RActor::Destroy();
}

void RCastle::WorldTransformPositionChange(velk::Vector3 v) {
  RActor::WorldTransformPositionChange(v);
  transAgent().SetPosition(v);
}

void RCastle::LogicTransformPositionChange(velk::Vector3 v) {
  RActor::LogicTransformPositionChange(v);
  transAgent().SetLocalPosition(v);
}

void RCastle::ApplyVisible(bool visible) { RActor::SetVisible(visible); }
void RCastle::SequenceShow() { ApplyVisible(true); }
void RCastle::SequenceHide() { ApplyVisible(false); }

// Records the wanted state at once but leaves the actual change to the action sequence. A waiting
// action is removed first, so the latest request wins: a show followed by a hide before the queue
// runs leaves just the hide. ApplyVisible goes straight to the base class, as calling SetVisible
// from the action would return at the equality check.
void RCastle::SetVisible(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  if (_hashCode == -1) {
    ApplyVisible(visible);
    return;
  }
  ActionSequenceManager* sequence = ActionSequenceManager::Instance();
  sequence->RemoveAction(ActionSeqEnum::RCastle, _hashCode);
  sequence->AppendAction(ActionSeqEnum::RCastle, _hashCode,
                         visible ? _sequenceShowAction : _sequenceHideAction);
}

void RCastle::SetBuildingVisible(bool visible) {
  // Castle effects are also parented under cityRoot and vanish with it. The replacement model and
  // skill effects hang from the root and are not affected.
  if (velk::Transform* city = cityRoot.Get()) city->GetSceneObject()->SetActive(visible);
}

void RCastle::SetReplaceModelVisible(bool visible) {
  LCastle* logic = lCastle.Get();
  velk::Transform* replace = replaceTrans.Get();
  if (!logic || !logic->bShowReplaceModel || !replace) return;
  GameUtility::SetVisible(replace->GetSceneObject(), visible);
}

void RCastle::ScaleReplaceModel(float value) {
  // Before the model has loaded there is nothing to scale; OnReplaceLoaded applies the scale given
  // with the load request.
  if (velk::Transform* replace = replaceTrans.Get()) replace->SetLocalScale({value, value, value});
}

float RCastle::GetBoxSize() const {
  velk::SphereCollider* collider = castleBc.Get();
  return collider ? collider->GetRadius() : 0.0f;
}

void RCastle::ResignDiableTarget(ITargetDisAble* listener) {
  if (!listener) return;
  // The listener must also be a velk::Object, because its life is tracked through that weak
  // reference; for any other listener the cast gives null and Disable skips it. Registering twice
  // means being notified twice, and UnResignDiableTarget removes one entry per call.
  _targetDisAble.push_back(
      {velk::Weak<velk::Object>(dynamic_cast<velk::Object*>(listener)), listener});
}

void RCastle::UnResignDiableTarget(ITargetDisAble* listener) {
  for (auto it = _targetDisAble.begin(); it != _targetDisAble.end(); ++it) {
    if (it->listener == listener) {
      _targetDisAble.erase(it);
      return;
    }
  }
}

// Null means either that the path was not recorded or that its instance has since been destroyed.
velk::SceneObject* RCastle::Instance(const std::string& path) const {
  auto* found = const_cast<decltype(_releaseGameObjs)&>(_releaseGameObjs).Find(path);
  return found ? found->Get() : nullptr;
}

bool RCastle::HoldsAsset(const std::string& path) const {
  // An entry exists as soon as a load has been requested, so true can also mean that it is still
  // running or has failed.
  return const_cast<decltype(_releaseRef)&>(_releaseRef).Find(path) != nullptr;
}

bool RCastle::HoldsInstance(const std::string& path) const { return Instance(path) != nullptr; }

void RCastle::Hold(const std::string& path, velk::Ref<Velk::Res::AssetReference> reference) {
  // The new reference was obtained before this call, so the old one for the same path is let go
  // only after the new request. A null reference leaves the path without an entry.
  ReleaseHeld(path);
  if (reference) _releaseRef.Set(path, std::move(reference));
}

void RCastle::ReleaseHeld(const std::string& path) {
  if (velk::Ref<Velk::Res::AssetReference>* held = _releaseRef.Find(path)) {
    // held points into the map, so the release must come before the removal. A path that is not
    // held is ignored.
    actor_assets::Release(*held);
    _releaseRef.Remove(path);
  }
}

void RCastle::Record(const std::string& path, velk::SceneObject* instance) {
  // Keeps one instance per path by destroying an older, different one. The map does not own the
  // instance; Disable or PlaceReplaceModel destroys it.
  if (velk::SceneObject* old = Instance(path); old && old != instance) old->Destroy();
  _releaseGameObjs.Set(path, velk::Weak<velk::SceneObject>(instance));
}

void RCastle::SetReplaceColliderCentre(bool show) {
  if (velk::SphereCollider* collider = castleBc.Get())
    collider->SetCenter(show ? velk::Vector3{0.0f, kReplaceColliderHeight, 0.0f}
                             : velk::Vector3::Zero());
}

// Shows, recolours, swaps or hides the replacement model. The same path with a live model reuses
// it, and then scale and rotateY are not applied. Another path removes the old model first and, if
// show is true, loads the new one.
void RCastle::PlaceReplaceModel(const std::string& path, velk::Color colour, bool show, float scale,
                                float rotateY) {
  LCastle* logic = lCastle.Get();
  // The logic castle checks this flag before sending scale changes, and OnReplaceLoaded checks it
  // to see whether the model is still wanted after loading.
  if (logic) logic->bShowReplaceModel = show;
  // Hiding drops the filter request too, so the effect does not come back by itself with the next
  // show.
  if (!show) bShowFilterEffect = false;
  velk::Transform* replace = replaceTrans.Get();
  // A model without a renderer is still the same instance: it is shown or hidden, not loaded again.
  if (replace && path == _replaceModelPath) {
    GameUtility::SetVisible(replace->GetSceneObject(), show);
    if (velk::Renderer* renderer = modelRender ? modelRender->GetRenderer() : nullptr) {
      renderer->GetPropertyBlock(*modelMPB);
      modelMPB->SetColor(_colorBasePropertyId, colour);
      renderer->SetPropertyBlock(modelMPB.Get());
    }
    ShowCityFilterEffect(show && bShowFilterEffect);
    SetReplaceColliderCentre(show);
    return;
  }
  if (replace) {
    ReleaseHeld(_replaceModelPath);
    if (velk::SceneObject* old = Instance(_replaceModelPath)) old->Destroy();
    _releaseGameObjs.Remove(_replaceModelPath);
    // The destroy above may already have cleared the weak reference, so it is read again instead
    // of using the earlier pointer.
    if (velk::Transform* stale = replaceTrans.Get()) stale->GetSceneObject()->Destroy();
    replaceTrans.Reset();
    modelRender.reset();
  }
  // Hiding while a load is running ends here; the cleared flag makes the callback discard the
  // result.
  if (!show) return;
  // Set before the load starts because the callback compares it. If B is requested while A is
  // still loading, A's callback finds B here and releases A.
  _replaceModelPath = path;
  velk::Weak<RCastle> self(this);
  Hold(path, actor_assets::AsyncLoad(
                 path, actor_assets::LoadCallback::Closure(
                           this, [self, path, colour, scale, rotateY](velk::Object* asset) {
                             if (RCastle* castle = self.Get())
                               castle->OnReplaceLoaded(asset, path, colour, scale, rotateY);
                           })));
}

void RCastle::OnReplaceLoaded(velk::Object* asset, const std::string& path, velk::Color colour,
                              float scale, float rotateY) {
  LCastle* logic = lCastle.Get();
  velk::SceneObject* instance = nullptr;
  // The model is made only if it is still wanted and still the latest path. A stale, hidden or
  // failed load leaves instance null, and its reference is released.
  if (logic && logic->bShowReplaceModel && path == _replaceModelPath)
    instance = actor_assets::Instantiate(asset, target.Get(), path);
  if (!instance) {
    ReleaseHeld(path);
    return;
  }
  velk::Transform* node = instance->GetTransform();
  node->SetLocalPosition(velk::Vector3::Zero());
  node->SetLocalRotation(velk::Quaternion::AngleAxis(rotateY, velk::Vector3::Up()));
  node->SetLocalScale({scale, scale, scale});
  // The renderer is optional. Without one modelRender stays empty, and colour and filter are
  // skipped while the model still appears.
  if (auto* renderer = instance->GetComponentInChildren<velk::Renderer>(true)) {
    modelRender = std::make_unique<RenderEntity>(renderer, 0);
    renderer->SetShadowCastingMode(velk::ShadowCastingMode::Off);
    renderer->GetPropertyBlock(*modelMPB);
    modelMPB->SetColor(_colorBasePropertyId, colour);
    renderer->SetPropertyBlock(modelMPB.Get());
  }
  // This and modelRender must be set before ShowCityFilterEffect, which returns early without
  // them. A filter asked for during the load starts at that call.
  replaceTrans = node;
  ShowCityFilterEffect(bShowFilterEffect);
  GameUtility::SetVisible(instance, true);
  // The replacement takes the place of the city's buildings. Hiding it later does not switch
  // cityRoot on again; the CITYBUILDVISIBLE message does that.
  if (velk::Transform* city = cityRoot.Get()) city->GetSceneObject()->SetActive(false);
  SetReplaceColliderCentre(true);
  Record(path, instance);
}

void RCastle::SetShowFilterEffect(bool show, velk::Color colour) {
  // An identical request would otherwise restart the running pulse. A new colour with the same
  // flag gets through and restarts it on purpose.
  if (show == bShowFilterEffect && colour == filterColor) return;
  bShowFilterEffect = show;
  filterColor = colour;
  LCastle* logic = lCastle.Get();
  // While the model is not there yet, the stored flag and colour are enough; OnReplaceLoaded picks
  // them up.
  if (replaceTrans && logic && logic->bShowReplaceModel) ShowCityFilterEffect(show);
}

// Stops any running pulse, then either turns the Fresnel effect off or starts a new pulse. It runs
// its one-second step toward filterColor and back again, repeating until killed here or in
// Disable.
void RCastle::ShowCityFilterEffect(bool show) {
  if (velk::Tween* tween = filterTween.Get()) tween->Kill();
  filterTween.Reset();
  velk::Renderer* renderer = modelRender ? modelRender->GetRenderer() : nullptr;
  if (!replaceTrans || !renderer) return;
  renderer->GetPropertyBlock(*modelMPB);
  if (!show) {
    modelMPB->SetFloat("_Fresnel", 0.0f);
    modelMPB->SetColor("_FresnelColor", velk::Color::White());
    renderer->SetPropertyBlock(modelMPB.Get());
    return;
  }
  modelMPB->SetFloat("_Fresnel", 1.0f);
  renderer->SetPropertyBlock(modelMPB.Get());
  // The setter runs long after this method returns, so it holds the renderer weakly and does
  // nothing once the renderer is gone.
  velk::Weak<velk::Renderer> weakRenderer(renderer);
  velk::Ref<velk::MaterialPropertyBlock> block = modelMPB;
  auto* tween = velk::TweenManager::To(
      this, [block] { return block->GetColor("_FresnelColor"); },
      [weakRenderer, block](velk::Color value) {
        velk::Renderer* target = weakRenderer.Get();
        if (!target) return;
        // modelMPB is shared with the recolouring code. Loading the renderer's current block
        // before each write keeps a main colour set in the meantime.
        target->GetPropertyBlock(*block);
        block->SetColor("_FresnelColor", value.Gamma());
        block->SetFloat("_FresnelPower", 6.0f);
        target->SetPropertyBlock(block.Get());
      },
      filterColor, 1.0f);
  tween->SetEase(velk::Ease::Linear)->SetLoops(-1, velk::LoopType::Yoyo);
  filterTween = tween;
}

// An existing instance, even one switched off by StopPlayEffect, is moved into place and played
// again without a load. Otherwise the asset is loaded, and the placement captured with that
// request is used when it arrives.
void RCastle::PlayCastleEffect(const std::string& path, velk::Vector3 scale, velk::Vector3 position,
                               velk::Quaternion rotation) {
  if (velk::SceneObject* instance = Instance(path)) {
    instance->SetActive(true);
    velk::Transform* node = instance->GetTransform();
    node->SetLocalRotation(rotation);
    node->SetLocalPosition(position);
    node->SetLocalScale(scale);
    NArtToolkit::NArtGFXPlayer::PlayWorld(instance, false);
    return;
  }
  // Held without an instance means a load is running or has failed, so a repeated request is
  // ignored and does not load twice.
  if (HoldsAsset(path)) return;
  velk::Weak<RCastle> self(this);
  Hold(path, actor_assets::AsyncLoad(
                 path, actor_assets::LoadCallback::Closure(
                           this, [self, path, scale, position, rotation](velk::Object* asset) {
                             if (RCastle* castle = self.Get())
                               castle->OnCastleEffectLoaded(asset, path, scale, position, rotation);
                           })));
}

void RCastle::OnCastleEffectLoaded(velk::Object* asset, const std::string& path,
                                   velk::Vector3 scale, velk::Vector3 position,
                                   velk::Quaternion rotation) {
  // A failed load keeps its reference, so the path stays blocked until the castle is disabled.
  velk::SceneObject* instance = actor_assets::Instantiate(asset, cityRoot.Get(), path);
  if (!instance) return;
  velk::Transform* node = instance->GetTransform();
  node->SetLocalRotation(rotation);
  node->SetLocalPosition(position);
  node->SetLocalScale(scale);
  Record(path, instance);
  NArtToolkit::NArtGFXPlayer::PlayWorld(instance, true);
}

// An existing instance is switched off but kept for the next play. Without one the held reference
// is released, after which HoldsAsset is false and a later play requests the asset again.
void RCastle::StopPlayEffect(const std::string& path) {
  if (velk::SceneObject* instance = Instance(path)) {
    instance->SetActive(false);
    NArtToolkit::NArtGFXPlayer::StopOf(instance);
    return;
  }
  ReleaseHeld(path);
}

void RCastle::PlayInstanceSkill(velk::SceneObject* instance, int32_t type) {
  // An instance without this component stays visible but plays no skill action.
  if (auto* skills = instance->GetComponent<ParticleSkillActionMgr>())
    skills->PlayModelSkill(type, nullptr, nullptr, false, nullptr);
}

// Follows the same reuse, held and load steps as PlayCastleEffect, but takes no placement. The
// instance sits at the root's origin and stays visible when cityRoot is switched off.
void RCastle::PlaySkillEffect(const std::string& path, int32_t type) {
  if (velk::SceneObject* instance = Instance(path)) {
    instance->SetActive(true);
    PlayInstanceSkill(instance, type);
    return;
  }
  if (HoldsAsset(path)) return;
  velk::Weak<RCastle> self(this);
  Hold(path, actor_assets::AsyncLoad(path, actor_assets::LoadCallback::Closure(
                                               this, [self, path, type](velk::Object* asset) {
                                                 if (RCastle* castle = self.Get())
                                                   castle->OnSkillEffectLoaded(asset, path, type);
                                               })));
}

void RCastle::OnSkillEffectLoaded(velk::Object* asset, const std::string& path, int32_t type) {
  velk::SceneObject* instance = actor_assets::Instantiate(asset, target.Get(), path);
  if (!instance) return;
  velk::Transform* node = instance->GetTransform();
  node->SetLocalPosition(velk::Vector3::Zero());
  node->SetLocalRotation(velk::Quaternion::Identity());
  node->SetLocalScale(velk::Vector3::One());
  PlayInstanceSkill(instance, type);
  Record(path, instance);
}

void RCastle::StopSkillEffect(const std::string& path) {
  // Unlike StopPlayEffect, this leaves a held reference alone when there is no instance.
  if (velk::SceneObject* instance = Instance(path)) instance->SetActive(false);
}

void RCastle::OnReceiveMsg(int32_t message, const ActorMsgParams& ps) {
  RActor::OnReceiveMsg(message, ps);
  LCastle* logic = lCastle.Get();
  const int64_t uid = logic ? logic->GetCastleId() : 0;
  // Reports whether the parameter at an index could be read. The cases chain these calls, so the
  // first failure skips the action and no half-read message takes effect.
  auto read = [&](size_t index, auto& out) {
    return msg_args::Read(ps, index, out, kReceiver, message);
  };
  bool flag = false;
  switch (static_cast<Msg>(message)) {
    case Msg::VISIBLE_CASTLE:
      if (read(0, flag)) SetVisible(flag);
      break;
    case Msg::TITLE_STATE:
      read(0, flag);
      break;
    case Msg::SELECT_CASTLE: {
      int64_t selector = 0;
      if (!read(0, flag)) break;
      // The selecting castle's id is optional: a message with one parameter reports selector 0,
      // but a second one that cannot be read drops the event.
      if (ps.size() > 1 && !read(1, selector)) break;
      if (LuaEventManager* events = Events())
        events->SendEventToLua(LuaEventKey::CastleSelect, uid, Flag(flag), int64_t(CastleType()),
                               selector);
      break;
    }
    case Msg::ENABLE_CASTLE_COLLIDER:
      if (read(0, flag))
        if (velk::SphereCollider* collider = castleBc.Get()) collider->SetEnabled(flag);
      break;
    case Msg::COLLISIONVAILD:
      if (read(0, flag)) ShowCollisionState(flag);
      break;
    case Msg::SETBOXCOLLISIONSIZE: {
      float radius = 0.0f;
      // The value sent as a box size becomes the radius of the sphere collider.
      if (read(0, radius))
        if (velk::SphereCollider* collider = castleBc.Get()) collider->SetRadius(radius);
      break;
    }
    case Msg::SHOWPLACECOLLIDER:
      if (read(0, flag)) ShowCastlePlaceArena(flag);
      break;
    case Msg::SHOWARENACOLLIDER:
      if (read(0, flag)) ShowCastleCollisionArena(flag);
      break;
    case Msg::SELECT_SELF_Long:
      if (read(0, flag))
        if (LuaEventManager* events = Events())
          events->SendEventToLua(LuaEventKey::LongPressCastle, uid, Flag(flag));
      break;
    case Msg::SHOWREPLACEMODEL: {
      std::string path;
      velk::Color colour;
      float scale = 0.0f;
      float rotateY = 0.0f;
      // The indices follow the order in which LCastle::SetReplaceModelVisible fills the list:
      // path, colour, visible, scale, rotation.
      if (read(0, path) && read(1, colour) && read(2, flag) && read(3, scale) && read(4, rotateY))
        PlaceReplaceModel(path, colour, flag, scale, rotateY);
      break;
    }
    case Msg::CITYBUILDVISIBLE:
      if (read(0, flag)) SetBuildingVisible(flag);
      break;
    case Msg::REPLACEMODELSCALE: {
      float scale = 0.0f;
      if (read(0, scale)) ScaleReplaceModel(scale);
      break;
    }
    case Msg::Set_CanDelete:
      // The touch code sends false when a long drag of the player's own castle begins and true
      // when it is released.
      if (read(0, flag)) {
        if (LuaEventManager* events = Events()) {
          events->SendEventToLua(LuaEventKey::SetCastleUnDelete, uid, Flag(flag));
          events->SendEventToLua(LuaEventKey::SetCastleShowArm, uid, Flag(flag));
        }
      }
      break;
    case Msg::CONTROLCASTLEEFFECT: {
      std::string path;
      if (!read(0, flag) || !read(1, path)) break;
      // The stop form carries just the flag and the path, so this branch must leave before the
      // placement parameters are read.
      if (!flag) {
        StopPlayEffect(path);
        break;
      }
      velk::Vector3 scale;
      velk::Vector3 position;
      velk::Quaternion rotation;
      if (read(2, scale) && read(3, position) && read(4, rotation))
        PlayCastleEffect(path, scale, position, rotation);
      break;
    }
    case Msg::PLAYSKILLEFFECT: {
      std::string path;
      if (!read(0, flag) || !read(1, path)) break;
      // A stop needs no type, so the third parameter is read for a start alone.
      if (!flag) {
        StopSkillEffect(path);
        break;
      }
      int32_t type = 0;
      if (read(2, type)) PlaySkillEffect(path, type);
      break;
    }
    case Msg::CITY_FILTER_EFFECT_SHOW: {
      velk::Color colour;
      if (read(0, flag) && read(1, colour)) SetShowFilterEffect(flag, colour);
      break;
    }
    default:
      break;
  }
}
