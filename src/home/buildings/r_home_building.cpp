/*
 * Shows one home building: a node with a pick collider, the model loaded under it, and attachments
 * for skills and effects. The first Enable starts the model load through LoadRes; OnModelLoaded
 * then places the instance, sets up its animation controller, fits the collider's height and tells
 * the logic half. Load callbacks hold the building weakly, and the asset references are kept by
 * path until a model change, a failed load or Destroy releases them. Requests from the logic half
 * come in through OnReceiveMsg, which reads the arguments before passing them on.
 */
#include "home/buildings/r_home_building.h"

#include <algorithm>
#include <limits>

#include "assets/system/asset_reference.h"
#include "battle/effects/effect_mngr.h"
#include "battle/modelskill/skill_action_mgrs.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/buildings/home_building_manager.h"
#include "home/buildings/l_home_building.h"
#include "home/drawing/home_layers.h"
#include "render/shadow/shadow_mananger.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/base/anim_type.h"
#include "world/actors/base/msg_args.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/soldier/soldier_manager.h"

namespace {

constexpr const char* kReceiver = "RHomeBuilding";
constexpr const char* kNodeName = "HomeBuilding";
/// Height and centre height of a pick collider before the model gives its own.
constexpr float kColliderHeight = 2.0f;

/// An int32 argument: integers from scripts are 64-bit, and an index that does not fit is refused.
bool ReadInt32(const ActorMsgParams& ps, size_t index, int32_t& out, int message) {
  int64_t value = 0;
  if (!msg_args::Read(ps, index, value, kReceiver, message)) return false;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    velk::LogError("{} message {}: argument {} ({}) is out of range", kReceiver, message, index,
                   value);
    return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

// Without a manager the callers get a default-made config, so they must cope with missing values:
// LoadRes checks for an empty path and SetCollider for the length of the area.
ModelConfInfo ConfigOf(int32_t modelId) {
  const HomeBuildingManager* manager = HomeBuildingManager::TryInstance();
  return manager ? manager->GetModelConfig(modelId) : ModelConfInfo{};
}

void PlaceIdentity(velk::Transform* node) {
  node->SetLocalScale(velk::Vector3::One());
  node->SetLocalPosition(velk::Vector3::Zero());
  node->SetLocalRotation(velk::Quaternion::Identity());
}

void RefreshShadowProxy() {
  if (ShadowMananger* shadows = ShadowMananger::TryInstance())
    shadows->ForceUpdateShadowProxy(true);
}

}  // namespace

// Makes an empty node as the actor's target; the model is not requested until Enable or
// ChangeHomeBuildingModel calls LoadRes.
RHomeBuilding::RHomeBuilding(int32_t id, int32_t modelId) : modelId(modelId) {
  SetID(id);
  velk::SceneObject* node = velk::SceneObject::Create(kNodeName);
  SetTarget(node->GetTransform());
}

RHomeBuilding::~RHomeBuilding() = default;

void RHomeBuilding::SetMidParent(velk::Transform* midParent) {
  _midParent = velk::Weak<velk::Transform>(midParent);
}

velk::Transform* RHomeBuilding::Model() const { return _transform.Get(); }

velk::BoxCollider* RHomeBuilding::Collider() const { return _boxCollider.Get(); }

velk::SceneObject* RHomeBuilding::Attachment(const std::string& path) const {
  const velk::Weak<velk::SceneObject>* holder = _releaseGameObjs.Find(path);
  return holder ? holder->Get() : nullptr;
}

bool RHomeBuilding::IsMarkCanCast() { return true; }

void RHomeBuilding::Start() { RActor::Start(); }

void RHomeBuilding::Enable() {
  RActor::Enable();
  // A disable forgets the binding; a building enabled again keeps its logic half.
  if (LActor* bound = GetLogicActor())
    _lHomeBuilding = velk::Weak<LHomeBuilding>(velk::Cast<LHomeBuilding>(bound));
  velk::Transform* node = target.Get();
  if (!node) return;
  node->SetParent(GetParent(), false);
  // Models are put under the middle node when there is one, so it has to hang from the building's
  // node to move with it.
  if (velk::Transform* middle = _midParent.Get()) middle->SetParent(node, false);
  const ModelConfInfo config = ConfigOf(modelId);
  node->SetLocalScale(velk::Vector3::One() * config.inCityScale);
  if (const LHomeBuilding* logic = _lHomeBuilding.Get()) {
    node->SetLocalPosition(logic->GetCurPosition());
    node->SetLocalRotation(logic->GetCurRotation());
  }
  node->GetSceneObject()->SetActive(true);
  buildSkin = config.skin;
  // The model survives a Disable, so enabling again restarts the idle animation instead of loading
  // a second copy.
  if (_isLoaded) {
    PlayAnimation(int32_t(AnimType::IdleA), true, true, true);
  } else {
    LoadRes();
  }
  SetCollider();
}

void RHomeBuilding::Disable() {
  if (velk::Transform* node = target.Get()) node->GetSceneObject()->SetActive(false);
  RActor::Disable();
}

void RHomeBuilding::Destroy() {
  // Gives back the references still held, those of the model and of the attachments alike, before
  // the base class tears the actor down.
  for (auto& entry : _releaseRef)
    actor_assets::Release(entry.value);
  _releaseRef.Clear();
  _boxCollider.Reset();
  RActor::Destroy();
}

void RHomeBuilding::Tick(float deltaTime) {
  RActor::Tick(deltaTime);
  // The building may have been deleted by what its tick set off.
  if (!_bHaveRoleController || GetIsDestroyed()) return;
  if (BakeRoleController* controller = roleController.Get()) controller->Tick(deltaTime);
}

void RHomeBuilding::LoadRes() {
  // Means that a load was asked for, not that it finished: it is set before the path is checked
  // and stays set when the load fails.
  _isLoaded = true;
  if (buildSkin.empty()) {
    velk::LogError("RHomeBuilding {}: model {} has no model path", GetID(), modelId);
    return;
  }
  // Copied, since buildSkin may change while the load runs; the callback compares the two to spot
  // an outdated result.
  const std::string path = buildSkin;
  velk::Weak<RHomeBuilding> self(this);
  auto reference = actor_assets::AsyncLoad(
      path, actor_assets::LoadCallback::Closure(this, [self, path](velk::Object* asset) {
        if (RHomeBuilding* building = self.Get()) building->OnModelLoaded(asset, path);
      }));
  if (reference) _releaseRef.Set(path, reference);
}

void RHomeBuilding::OnModelLoaded(velk::Object* asset, const std::string& path) {
  velk::Transform* node = target.Get();
  // After a change of skin the earlier load can still call back; its path no longer equals
  // buildSkin, so its asset is not placed. The change may have released it already, which is fine
  // because ReleaseReference ignores unknown paths.
  if (!asset || !node || path != buildSkin) {
    if (!asset) velk::LogError("RHomeBuilding {}: the model {} did not load", GetID(), path);
    ReleaseReference(path);
    return;
  }
  velk::SceneObject* model = actor_assets::Instantiate(asset, nullptr, path);
  if (!model) return;
  velk::Transform* parent = _midParent ? _midParent.Get() : node;
  model->GetTransform()->SetParent(parent, true);
  // Keeps what follows the last slash. Without a slash find_last_of gives npos, and npos + 1 wraps
  // to 0, so the whole path becomes the name.
  model->SetName(path.substr(path.find_last_of('/') + 1));
  PlaceIdentity(model->GetTransform());
  _transform = velk::Weak<velk::Transform>(model->GetTransform());
  InitRoleController(model);
  if (ShadowMananger* shadows = ShadowMananger::TryInstance()) shadows->ForceUpdate();
  FitColliderToModel(model);
  // Comes last, so that a listener finds the controller and the fitted collider in place.
  if (LHomeBuilding* logic = _lHomeBuilding.Get()) logic->SetModelLoadFinish();
}

// A model without a controller is accepted: the flag goes false, and Tick, PlayAnimation and
// SetPlayTimesIdle then skip the controller work.
void RHomeBuilding::InitRoleController(velk::SceneObject* model) {
  BakeRoleController* controller = model->GetComponent<BakeRoleController>();
  roleController = velk::Weak<BakeRoleController>(controller);
  _bHaveRoleController = controller != nullptr;
  if (!controller) return;
  const ModelConfInfo config = ConfigOf(modelId);
  SoldierManager* soldiers = SoldierManager::TryInstance();
  controller->Init(config.rolemodelid,
                   soldiers ? soldiers->GetCurrSoldierRenderQueue(config.rolemodelid) : 0);
  controller->SetPlayTimeIdle(config.playidle);
  controller->InitRoleAnim(&transAgent());
  controller->RoleAnimEffectUid(GetID());
  // Named here when no home drawing has asked for the layer yet.
  const int layer = home_layers::HomeDefault();
  if (layer >= 0) controller->SetLayer(layer);
}

void RHomeBuilding::FitColliderToModel(velk::SceneObject* model) {
  velk::BoxCollider* collider = _boxCollider.Get();
  if (!collider) return;
  // The first filter that has a mesh: an empty one above it gives no height.
  const velk::Mesh* mesh = nullptr;
  for (const velk::MeshFilter* filter : model->GetComponentsInChildren<velk::MeshFilter>(true)) {
    mesh = filter->GetSharedMesh();
    if (mesh) break;
  }
  if (!mesh) return;
  const velk::Bounds& bounds = mesh->GetBounds();
  // A mesh from y -0.5 to 3.5 gives a height of 4 and a centre at 2, so the box stands on the
  // node's origin and reaches up to 4. Width and depth stay as SetCollider left them.
  const float height = std::max(0.0f, bounds.Max().y - bounds.Min().y);
  const velk::Vector3 size = collider->GetSize();
  collider->SetSize({size.x, height, size.z});
  collider->SetCenter({0.0f, height / 2.0f, 0.0f});
}

void RHomeBuilding::SetCollider() {
  velk::Transform* node = target.Get();
  if (!node) return;
  velk::SceneObject* object = node->GetSceneObject();
  // Runs on each Enable, so a collider that is already there is reused rather than joined by a
  // second one.
  velk::BoxCollider* collider = object->GetComponent<velk::BoxCollider>();
  if (!collider) collider = object->AddComponent<velk::BoxCollider>();
  collider->SetTrigger(true);
  const ModelConfInfo config = ConfigOf(modelId);
  // An area of 3 by 2 gives a box of (3, 2, 2), the middle value being the default height. A list
  // of another length leaves the size as it was.
  if (config.area.size() == 2) {
    collider->SetSize({float(config.area[0]), kColliderHeight, float(config.area[1])});
  }
  collider->SetCenter({0.0f, kColliderHeight / 2.0f, 0.0f});
  collider->SetEnabled(true);
  _boxCollider = velk::Weak<velk::BoxCollider>(collider);
}

// Swaps the model while the node, its collider and the attachments stay. When the new id has the
// same skin path, the loaded model is kept and just the id changes.
void RHomeBuilding::ChangeHomeBuildingModel(int32_t model) {
  modelId = model;
  const std::string path = ConfigOf(model).skin;
  if (path == buildSkin) return;
  if (_isLoaded) {
    // Done while buildSkin still names the old model, because that path is the key of its
    // reference.
    ReleaseReference(buildSkin);
    if (velk::Transform* current = _transform.Get()) current->GetSceneObject()->Destroy();
    _transform.Reset();
    roleController.Reset();
    _bHaveRoleController = false;
  }
  buildSkin = path;
  LoadRes();
}

// A path without an entry is ignored, so two callers may release the same path; removing the entry
// is what stops a second release.
void RHomeBuilding::ReleaseReference(const std::string& path) {
  velk::Ref<Velk::Res::AssetReference>* reference = _releaseRef.Find(path);
  if (!reference) return;
  actor_assets::Release(*reference);
  _releaseRef.Remove(path);
}

// Shows or hides the attachment kept under this path. The first show makes a holder and loads into
// it, a hide deactivates the holder, and a later show wakes it with the new pose and no new load.
// Requests made before the model's load has started are dropped.
void RHomeBuilding::PlayModelSkill(bool isShow, const std::string& path, velk::Vector3 scale,
                                   velk::Vector3 offset, velk::Quaternion rotation, bool isEffect,
                                   int32_t skillIndex) {
  if (!_isLoaded) return;
  velk::SceneObject* holder = Attachment(path);
  if (!isShow) {
    if (holder) holder->SetActive(false);
    return;
  }
  auto place = [&](velk::SceneObject* object) {
    velk::Transform* node = object->GetTransform();
    node->SetLocalScale(scale);
    node->SetLocalPosition(offset);
    node->SetLocalRotation(rotation);
  };
  if (holder) {
    holder->SetActive(true);
    place(holder);
    if (skillIndex >= 1) PlayTimeline(holder, skillIndex);
    return;
  }
  // The model's own path is held without a holder.
  if (_releaseRef.Find(path)) return;
  velk::Transform* node = target.Get();
  if (!node) return;
  velk::SceneObject* created = velk::SceneObject::Create(path, node);
  PlaceIdentity(created->GetTransform());
  place(created);
  // Registered before the load starts, so that the callback can find the holder and a hide
  // arriving in between can deactivate it.
  _releaseGameObjs.Set(path, velk::Weak<velk::SceneObject>(created));
  velk::Weak<RHomeBuilding> self(this);
  auto reference = actor_assets::AsyncLoad(
      path, actor_assets::LoadCallback::Closure(
                this, [self, path, isEffect, skillIndex](velk::Object* asset) {
                  if (RHomeBuilding* building = self.Get())
                    building->OnAttachmentLoaded(asset, path, isEffect, skillIndex);
                }));
  if (reference) _releaseRef.Set(path, reference);
}

void RHomeBuilding::OnAttachmentLoaded(velk::Object* asset, const std::string& path, bool isEffect,
                                       int32_t skillIndex) {
  velk::SceneObject* holder = Attachment(path);
  if (!asset || !holder || !_isLoaded) {
    if (!asset) velk::LogError("RHomeBuilding {}: the attachment {} did not load", GetID(), path);
    ReleaseReference(path);
    return;
  }
  velk::SceneObject* instance = actor_assets::Instantiate(asset, holder->GetTransform(), path);
  if (!instance) {
    ReleaseReference(path);
    return;
  }
  PlaceIdentity(instance->GetTransform());
  // Effect requests arrive with index 0 and so take the second branch.
  if (skillIndex > 0) {
    PlayTimeline(instance, skillIndex);
  } else if (isEffect) {
    if (NArtToolkit::NArtGFXPlayer* player = NArtToolkit::NArtGFXPlayer::Of(instance)) {
      const EffectMngr* effects = EffectMngr::TryInstance();
      player->Init();
      player->Play(
          effects ? effects->GetNArtEffectQuality() : NArtToolkit::NArtGFXPlayer::WorldQuality(),
          false);
    }
  }
}

void RHomeBuilding::PlayTimeline(velk::SceneObject* root, int32_t skillIndex) {
  auto* player = root->GetComponentInChildren<MotionActorSkillActonMgr>(true);
  if (!player) return;
  player->PlaySkillIndex(
      skillIndex, MotionActorSkillActonMgr::Callback::Closure(this, [] { RefreshShadowProxy(); }),
      true);
}

void RHomeBuilding::PlayAnimation(int32_t animType, bool useUpandDownPart, bool isOffect,
                                  bool playEffect) {
  // The value picks a clip of the model's list.
  if (animType < 0 || animType >= int32_t(AnimType::AnimEnd)) {
    throw velk::ArgumentError("RHomeBuilding.PlayAnimation: " + std::to_string(animType) +
                              " is no animation");
  }
  // The range check comes first, so a bad value throws even while no model is loaded; a valid one
  // is then dropped, not kept for later.
  BakeRoleController* controller = roleController.Get();
  if (!controller) return;
  Velk::Anim::AnimQueueManager::Instance()->AddPlayAnimation(
      static_cast<int32_t>(controller->InstanceId()), controller, AnimType(animType),
      useUpandDownPart, isOffect, playEffect);
}

void RHomeBuilding::SetPlayTimesIdle(bool play) {
  // The value is not remembered: a model loaded later starts from the playidle of its config.
  if (BakeRoleController* controller = roleController.Get()) controller->SetPlayTimeIdle(play);
}

// Argument positions must match the lists that LHomeBuilding sends. A request with an unreadable
// argument is dropped whole, before anything is shown or played.
void RHomeBuilding::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  switch (message) {
    case LHomeBuilding::kMsgEffect:
    case LHomeBuilding::kMsgModelSkill: {
      bool show = false;
      std::string path;
      if (!msg_args::Read(ps, 0, show, kReceiver, message)) return;
      if (!msg_args::Read(ps, 1, path, kReceiver, message)) return;
      // A hide message carries just the flag and the path, so there is nothing further to read.
      if (!show) {
        PlayModelSkill(false, path, {}, {}, {}, false, 0);
        return;
      }
      velk::Vector3 scale;
      velk::Vector3 offset;
      velk::Quaternion rotation;
      if (!msg_args::Read(ps, 2, scale, kReceiver, message)) return;
      if (!msg_args::Read(ps, 3, offset, kReceiver, message)) return;
      if (!msg_args::Read(ps, 4, rotation, kReceiver, message)) return;
      int32_t skillIndex = 0;
      const bool isEffect = message == LHomeBuilding::kMsgEffect;
      // The effect message ends at the rotation; the sixth argument belongs to the skill message,
      // and the index stays 0 for effects.
      if (!isEffect && !ReadInt32(ps, 5, skillIndex, message)) return;
      PlayModelSkill(true, path, scale, offset, rotation, isEffect, skillIndex);
      return;
    }
    case LHomeBuilding::kMsgPlayTimesIdle: {
      bool play = false;
      if (msg_args::Read(ps, 0, play, kReceiver, message)) SetPlayTimesIdle(play);
      return;
    }
    case LHomeBuilding::kMsgBakeAnimation: {
      int32_t animType = 0;
      if (ReadInt32(ps, 0, animType, message)) PlayAnimation(animType, true, true, true);
      return;
    }
    default:
      return;
  }
}
