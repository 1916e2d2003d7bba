/*
 * Turns a kind value into a new record of the matching class; NONE and unlisted values yield the
 * base class instead of null.
 */
#include "world/map/data/lod_change_behaviour.h"

velk::Ref<LodChangeBehaviour> LodChangeFactory::CreateLodChange(LodChangeBehaviourEnum kind) {
  switch (kind) {
    case LodChangeBehaviourEnum::SCALE:
      return velk::MakeRef<LodChangeScale>();
    case LodChangeBehaviourEnum::REPLACE:
      return velk::MakeRef<LodChangeReplace>();
    case LodChangeBehaviourEnum::VISIBLE:
      return velk::MakeRef<LodChangeVisible>();
    default:
      return velk::MakeRef<LodChangeBehaviour>();
  }
}
