/*
 * Computes how a map object looks in a detail band: its scale, its visibility or the model shown
 * in its place. Each action casts its behaviour record to the type it needs and does nothing if
 * the cast fails. Otherwise it writes the outcome to `ActionRet`, calls the registered callbacks
 * if it has a table of them, and leaves the result there for its driver to read.
 */
#include "world/map/detail/lod_change_action.h"

#include <algorithm>

#include "common/camera/camera_manager.h"
#include "common/lod/map_lod.h"
#include "engine/gfx/camera.h"
#include "engine/scene/transform.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/data/map_actor.h"
#include "world/map/detail/lod_manager.h"

namespace {

// The height the band is judged at: the world camera's, or the one the manager evaluates when
// there is no camera (they are the same while the manager ticks).
float CameraHeight() {
  const CameraManager* cameras = CameraManager::TryInstance();
  if (velk::Camera* camera = cameras ? cameras->GetBigWorldCamera() : nullptr) {
    return camera->GetTransform()->GetPosition().y;
  }
  const LodManager* lods = LodManager::TryInstance();
  return lods ? lods->EvaluatedHeight() : 0.0f;
}

}  // namespace

velk::Ref<LodChangeAction> LodChangeAction::Create(LodChangeBehaviourEnum kind) {
  switch (kind) {
    case LodChangeBehaviourEnum::SCALE:
      return velk::MakeRef<LodChangeActionScale>();
    case LodChangeBehaviourEnum::REPLACE:
      return velk::MakeRef<LodChangeActionReplace>();
    case LodChangeBehaviourEnum::VISIBLE:
      return velk::MakeRef<LodChangeActionVisible>();
    // NONE ends here too, so callers must test the result for null.
    default:
      return nullptr;
  }
}

void LodChangeAction::ProcessRunTimeActionRet() {
  if (!RuningOtherTargets || !LCBehaviours) return;
  // A copy: a callback may register or unregister others.
  const std::map<int32_t, LodActionCallback> callbacks = *RuningOtherTargets;
  for (const auto& [key, callback] : callbacks) {
    // The result is passed by value: a callback cannot alter `ActionRet`.
    if (callback) callback(LCBehaviours->GetLCBEnum(), ActionRet);
  }
}

void LodChangeAction::Deliver() {
  ProcessActionRet();
  ProcessRunTimeActionRet();
}

void LodChangeActionScale::InLod() {
  const auto* record = dynamic_cast<const LodChangeScale*>(LCBehaviours.Get());
  const LodManager* lods = LodManager::TryInstance();
  const LodData* band = lods ? lods->GetCurLod() : nullptr;
  if (!record || !band) return;
  const float y = CameraHeight();
  // The camera's place in the band, from 0 to 1. At height 15 in a band from 10 to 30, t is 0.25,
  // and a record from 1 to 3 gives the scale 1.5. A band of no height takes 0, as the division
  // would be by zero.
  const float t = band->Min == band->Max
                      ? 0.0f
                      : std::clamp((y - band->Min) / (band->Max - band->Min), 0.0f, 1.0f);
  ActionRet.IsVisible = true;
  ActionRet.Scale = record->Min + t * (record->Max - record->Min);
  Deliver();
}

void LodChangeActionScale::Leave(LodData* nextLod) {
  const auto* record = dynamic_cast<const LodChangeScale*>(LCBehaviours.Get());
  if (!record) return;
  // The last update inside the band may have stopped short of its edge, so leaving sets the exact
  // end value: `Max` towards a higher band id, `Min` towards a lower one or none.
  const bool upward = nextLod && nextLod->Id > record->LodId;
  ActionRet.Scale = upward ? record->Max : record->Min;
  ActionRet.IsVisible = true;
  Deliver();
}

void LodChangeActionVisible::Enter(LodData* preLod) {
  const auto* record = dynamic_cast<const LodChangeVisible*>(LCBehaviours.Get());
  if (!record) return;
  ActionRet.IsVisible = record->IsVisible;
  Deliver();
}

void LodChangeActionReplace::Enter(LodData* preLod) {
  const auto* record = dynamic_cast<const LodChangeReplace*>(LCBehaviours.Get());
  if (!record) return;
  // The manager passes in the previous band's result before `Enter`; clearing it first means that
  // a name the catalogue lacks leaves the object's own model in the result.
  ActionRet.ReplaceTargetName.clear();
  ActionRet.IsVisible = true;
  ActionRet.ReplaceMapActorId = -1;
  // Callbacks get the record's name as it stands; a map-actor action resolves it to a prefab and a
  // kind id.
  if (RuningOtherTargets) {
    ActionRet.ReplaceTargetName = record->ActorName;
    ProcessRunTimeActionRet();
    return;
  }
  const MapConfigManager* config = MapConfigManager::TryInstance();
  const MapActor* catalogue = config ? config->GetMapActor() : nullptr;
  const MapActorInfo* kind = catalogue ? catalogue->GetMapActorInfo(record->ActorName) : nullptr;
  if (!kind) return;
  ActionRet.ReplaceTargetName = kind->PrefabName;
  ActionRet.ReplaceMapActorId = kind->Id;
  ProcessActionRet();
}

void LodChangeActionReplace::Leave(LodData* nextLod) {
  const auto* record = dynamic_cast<const LodChangeReplace*>(LCBehaviours.Get());
  // Going up keeps the replacement in the result. With a record for band 3, a move to 4 returns
  // here and a move to 2 restores the own model.
  if (!record || !nextLod || nextLod->Id >= record->LodId) return;
  ActionRet.ReplaceTargetName.clear();
  ActionRet.ReplaceMapActorId = -1;
  ActionRet.IsVisible = true;
  Deliver();
}
