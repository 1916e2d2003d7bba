/*
 * Plays one skill step on its own clock, moving from Init, through Dealy when there is a wait, to
 * Showing and End. ResetData sets the times, and Tick advances the clock and lets RushStage change
 * the stage. Entering Showing starts the effect load, switches the show object on, runs the action
 * of the step's kind and places the result. The load may finish later, so OnEffectLoaded repeats
 * the action and the placing if the step is still showing. Positions come from the owning RSkill,
 * held weakly in `skill`. The show object carries position and facing, while the effect is its
 * child with its own offset and rotation.
 */
#include "battle/skills/skill_show_item.h"

#include "assets/system/asset_reference.h"
#include "battle/audio/effect_audio_manager.h"
#include "battle/effects/effect_mngr.h"
#include "battle/effects/indicator/indicator.h"
#include "battle/skills/l_skill.h"
#include "battle/skills/r_skill.h"
#include "battle/skills/skill_data.h"
#include "battle/skills/skill_manager.h"
#include "common/camera/camera_control_hooks.h"
#include "common/camera/camera_manager.h"
#include "common/effects/n_art_gfx_player.h"
#include "engine/base/log.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "render/land/k_big_world_land_bake_render_feature.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

// currTime starts at -1 and ResetData sets it to 0, so this value between the two tells an item
// that was never set up from a running one.
constexpr float kNeverReset = -0.5f;
constexpr int kShakeVibrato = 10;
constexpr float kAreaLift = 0.2f;
constexpr float kSectorInnerRadius = 2.0f;
const velk::Vector3 kParked{-1000.0f, 0.0f, 0.0f};

enum Kind : int32_t { kEffect = 1, kArea = 2, kAreaAlt = 3, kShake = 4, kSound = 6 };

/// The area values each area kind reads: a circle's centre and radius, a sector's apex, target,
/// radius and half angle.
constexpr size_t kCircleValues = 3;
constexpr size_t kSectorValues = 6;

bool IsArea(int32_t eventId) { return eventId == kArea || eventId == kAreaAlt; }

/// The big and the small world pause their land bake while the camera shakes.
bool PausesLandBake(CamEnum camera) {
  return camera == CamEnum::BIGWORLD || camera == CamEnum::SmallWorld;
}

// Handed to ShakeCamera as its callback, to take back the key that RushShowIng adds.
void ResumeLandBake() {
  KBigWorldLandBakeRenderFeature::RemovePauseBakeKey(PauseBakeKey::CameraShake);
}

}  // namespace

SkillShowItem::SkillShowItem() = default;
SkillShowItem::~SkillShowItem() = default;

// Falls back to a static empty vector, so the reference is valid before ResetData and after
// Destroy, and the callers' size checks treat it as missing values.
const std::vector<float>& SkillShowItem::Area() const {
  static const std::vector<float> kNone;
  return areaShowData ? *areaShowData : kNone;
}

std::string SkillShowItem::GetAseetName() const { return dataItem ? dataItem->objPath : ""; }

void SkillShowItem::SetParent(velk::Transform* parent) {
  if (velk::Transform* show = showTrans.Get()) show->SetParent(parent, false);
}

void SkillShowItem::ResetData(int64_t uid, SkillDataItem* entry, int32_t type,
                              std::vector<float> areaShow) {
  ResetData(uid, entry, type, std::make_shared<const std::vector<float>>(std::move(areaShow)));
}

// Restarts only the clock, step and area. The show object, effect and load flag stay, so a reused
// item must get a step with the same effect path. A delay of 0.5 and a time of 2 give startTime
// 0.5 and endTime 2.5. The owner in `skill` is not set here.
void SkillShowItem::ResetData(int64_t uid, SkillDataItem* entry, int32_t type,
                              std::shared_ptr<const std::vector<float>> areaShow) {
  currTime = 0.0f;
  useUid = uid;
  dataItem = velk::Ref<SkillDataItem>(entry);
  startTime = entry ? entry->delayTime : 0.0f;
  endTime = entry ? entry->delayTime + entry->applyTime : 0.0f;
  areaType = type;
  areaShowData = std::move(areaShow);
  curState = int(ShowStage::Init);
}

void SkillShowItem::Tick(float deltaTime) {
  if (currTime < kNeverReset) return;
  Actor::Tick(deltaTime);
  currTime += deltaTime;
  RushStage();
}

// Makes at most one stage change per call. With a delay of 0.5 and ticks of 0.2, the item goes to
// Dealy at 0.2, still waits at 0.4 and shows at 0.6. A long tick that passes both times still
// enters Showing first, and the end is noticed on a later tick.
void SkillShowItem::RushStage() {
  switch (Stage()) {
    case ShowStage::Init:
      if (currTime > startTime) {
        ToShowStage();
      } else {
        curState = int(ShowStage::Dealy);
      }
      break;
    case ShowStage::Dealy:
      if (currTime > startTime) ToShowStage();
      break;
    case ShowStage::Showing:
      if (currTime > endTime) {
        // Only marks the end; the show object stays active until Disable hides it.
        curState = int(ShowStage::End);
      } else {
        UpdateShowingPos(false);
      }
      break;
    case ShowStage::End:
      break;
  }
}

void SkillShowItem::ToShowStage() {
  // LoadRes comes first because it creates the show object that SetTargetShow switches on. If the
  // load completes inside this call, the stage is not yet Showing, so OnEffectLoaded leaves the
  // action and placing to the lines below.
  LoadRes();
  SetTargetShow(true);
  // Set before RushShowIng, which may move the stage on to End; the other order would overwrite
  // that.
  curState = int(ShowStage::Showing);
  RushShowIng();
  // The showing start may have ended a camera shake at once.
  if (Stage() == ShowStage::Showing) UpdateShowingPos(true);
}

void SkillShowItem::RushShowIng() {
  if (!dataItem) return;
  switch (dataItem->eventId) {
    case kEffect:
      // The offset is local to the show object, so it turns with the facing that UpdateShowingPos
      // gives it. Until the effect has loaded there is nothing to move.
      if (velk::Transform* effect = effectTrans.Get()) effect->SetLocalPosition(dataItem->offect);
      break;
    case kArea:
    case kAreaAlt:
      if (effectTrans) ShowAttackArea();
      break;
    case kShake: {
      CameraManager* cameras = CameraManager::TryInstance();
      SceneCameraController* controller = cameras ? cameras->GetCurCameraController() : nullptr;
      if (controller) {
        const CameraControlHooks& control = CameraControl();
        if (PausesLandBake(cameras->GetCurCameraEnum())) {
          // The key is added before the shake starts, so even a callback that runs at once finds
          // it to remove.
          KBigWorldLandBakeRenderFeature::AddPauseBakeKey(PauseBakeKey::CameraShake);
          control.ShakeCamera(controller, dataItem->applyTime, dataItem->offect.x, kShakeVibrato,
                              velk::Delegate<void()>(&ResumeLandBake));
        } else {
          control.ShakeCamera(controller, dataItem->applyTime, dataItem->offect.x, kShakeVibrato,
                              nullptr);
        }
      }
      // The camera controller is given the duration and the item has nothing left to show, so the
      // step ends at once, also when there is no controller.
      curState = int(ShowStage::End);
      break;
    }
    case kSound:
      if (EffectAudioManager* effects = EffectAudioManager::TryInstance()) {
        velk::Transform* show = showTrans.Get();
        effects->SpwanEffectAudio(AudioGroup::War, dataItem->soundPath, false, 0.0f,
                                  show ? show->GetPosition() : velk::Vector3{});
      }
      break;
    default:
      break;
  }
}

void SkillShowItem::Place(velk::Vector3 position) {
  if (velk::Transform* show = showTrans.Get()) show->SetPosition(position);
}

// The 1e-10 limit is compared with a squared length, so it means a distance below 0.00001.
void SkillShowItem::LookAt(velk::Vector3 target) {
  velk::Transform* show = showTrans.Get();
  if (!show) return;
  // Facing a point it stands on leaves the show object as it is.
  if ((target - show->GetPosition()).SqrMagnitude() < 1e-10f) return;
  show->LookAt(target);
}

// A forced call places the step when showing starts or its effect arrives; the unforced call of
// each later tick moves only effect and sound steps that follow their side. Without a living owner
// the show object stays where it is.
void SkillShowItem::UpdateShowingPos(bool isForce) {
  RSkill* owner = skill.Get();
  if (!dataItem || !owner || !showTrans) return;
  const int32_t kind = dataItem->eventId;
  if (kind == kEffect || kind == kSound) {
    if (isForce) {
      Place(owner->GetShowPos(dataItem.Get()));
    } else if (dataItem->isFollowMove) {
      Place(owner->GetFollowPos(dataItem.Get()));
    } else {
      return;
    }
    // A step faces the opposite side: one at the releaser (1) looks at the attack position, one at
    // the attack side (0) looks at the releaser. A step on the area (2) is not turned.
    if (dataItem->applyObj == 1) LookAt(owner->GetattackPos());
    if (dataItem->applyObj == 0) LookAt(owner->GetreleaserPos());
    return;
  }
  if (IsArea(kind) && isForce) {
    const velk::Vector3 position = owner->GetShowPos(dataItem.Get());
    Place(position);
    const std::vector<float>& a = Area();
    // a[2] and a[3] are the target's x and z, so four values are enough to aim the sector, while
    // shaping it needs all six.
    if (areaType == int32_t(SkillAreaType::Sector) && a.size() >= 4)
      LookAt({a[2], position.y + kAreaLift, a[3]});
  }
}

void SkillShowItem::ShowAttackArea() {
  velk::Transform* effect = effectTrans.Get();
  if (!effect) return;
  const std::vector<float>& a = Area();
  RSkill* owner = skill.Get();
  const LSkill* logic = owner ? owner->GetLSkill() : nullptr;
  const int32_t skillId = logic ? logic->GetskillID() : 0;
  bool shaped = false;
  if (areaType == int32_t(SkillAreaType::Sector)) {
    // Too few values leave the indicator with the shape and colour it already had.
    if (a.size() < kSectorValues) {
      velk::LogWarning("攻击区域位置错误 skillid{}: a sector needs {} values", skillId,
                       kSectorValues);
      return;
    }
    // a[5] is half the opening: a value of 30 turns the effect by -60 degrees and opens the
    // indicator to 60. The turn is local and adds to the facing toward the target set on the show
    // object.
    effect->SetLocalRotation(velk::Quaternion::AngleAxis(a[5] - 90.0f, velk::Vector3::Up()));
    if (Indicator* indicator = effect->GetSceneObject()->GetComponentInChildren<Indicator>(true)) {
      indicator->angleDegree = 2.0f * a[5];
      indicator->Radius = a[4];
      indicator->innerRadius = kSectorInnerRadius;
      indicator->Reset();
    }
    shaped = true;
  } else if (areaType == int32_t(SkillAreaType::Circle)) {
    if (a.size() < kCircleValues) {
      velk::LogWarning("攻击区域位置错误 skillid{}: a circle needs {} values", skillId,
                       kCircleValues);
      return;
    }
    if (Indicator* indicator = effect->GetSceneObject()->GetComponentInChildren<Indicator>(true)) {
      indicator->angleDegree = 360.0f;
      indicator->Radius = a[2];
      // Set explicitly, because a pooled effect may still carry the inner radius of an earlier
      // sector.
      indicator->innerRadius = 0.0f;
      indicator->Reset();
    }
    shaped = true;
  }
  // Other area types keep the indicator's shape and colour untouched.
  if (!shaped) return;
  const int32_t relation = owner ? owner->GetRelationColor() : 0;
  if (Indicator* indicator = effect->GetSceneObject()->GetComponentInChildren<Indicator>(true))
    indicator->SetColor(relation);
}

void SkillShowItem::LoadRes() {
  if (isLoadRes) return;
  // Set before the path check, so an item whose path holds no slash is not examined again either.
  // This relies on an item keeping one path for life, as the pool key ensures.
  isLoadRes = true;
  const std::string path = GetAseetName();
  if (path.empty() || path.find('/') == std::string::npos) return;
  // Created before the load starts, so that a load completing at once has a parent for its effect.
  if (!showTrans) {
    velk::SceneObject* show = velk::SceneObject::Create("skillEffect");
    SkillManager* manager = SkillManager::TryInstance();
    show->GetTransform()->SetParent(manager ? manager->GetRoot() : nullptr, false);
    show->GetTransform()->SetLocalPosition(velk::Vector3::Zero());
    show->GetTransform()->SetLocalScale(velk::Vector3::One());
    showTrans = velk::Weak<velk::Transform>(show->GetTransform());
  }
  assetRef = actor_assets::AsyncLoad(
      path, actor_assets::LoadCallback(this, &SkillShowItem::OnEffectLoaded));
}

void SkillShowItem::OnEffectLoaded(velk::Object* asset) {
  const std::string path = GetAseetName();
  velk::Transform* show = showTrans.Get();
  // The show object is held weakly and may have been destroyed while the load was running.
  if (!asset || !show) {
    velk::LogWarning("not find effect path= {}", path);
    return;
  }
  velk::SceneObject* effect = actor_assets::Instantiate(asset, show, path);
  if (!effect) return;
  velk::Transform* trans = effect->GetTransform();
  trans->SetLocalPosition(velk::Vector3::Zero());
  trans->SetLocalScale(velk::Vector3::One());
  effectTrans = velk::Weak<velk::Transform>(trans);
  auto* player = effect->GetComponent<NArtToolkit::NArtGFXPlayer>();
  gfxPlayer = velk::Weak<NArtToolkit::NArtGFXPlayer>(player);
  if (player) player->Init();
  // If the step has ended or been reset meanwhile, the effect is kept and the next ToShowStage
  // uses it.
  if (Stage() != ShowStage::Showing) return;
  RushShowIng();
  if (Stage() == ShowStage::Showing) UpdateShowingPos(true);
}

void SkillShowItem::SetTargetShow(bool isShow) {
  velk::Transform* show = showTrans.Get();
  if (!show) return;
  show->GetSceneObject()->SetActive(isShow);
  NArtToolkit::NArtGFXPlayer* player = gfxPlayer.Get();
  if (!player) return;
  if (isShow) {
    player->Play(EffectMngr::Instance()->GetNArtEffectQuality(), false);
  } else {
    player->Stop();
  }
}

void SkillShowItem::Disable() {
  Actor::Disable();
  SetTargetShow(false);
  // Moved away after hiding; the forced placing of the next use brings it back.
  if (velk::Transform* show = showTrans.Get()) show->SetPosition(kParked);
}

void SkillShowItem::Destroy() {
  if (isDestroyed) return;
  actor_assets::Release(assetRef);
  if (velk::Transform* show = showTrans.Get()) show->GetSceneObject()->Destroy();
  showTrans.Reset();
  effectTrans.Reset();
  gfxPlayer.Reset();
  dataItem.Reset();
  areaShowData.reset();
  Actor::Destroy();
}
