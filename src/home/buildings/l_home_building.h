// The logic half of a home building: what the scripts hold and call. Every visual request becomes
// a numbered message to its render half, and a tap on the building (a release close to its press)
// is reported to the scripts with the building's configuration id. Owned by the home building
// manager, keyed by that id, which is also its actor id.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/delegate.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/reflect/macros.h"
#include "script/lua_event_key.h"
#include "world/actors/base/l_actor.h"

class VELK_REFLECT LHomeBuilding : public LActor {
 public:
  using ModelCallback = velk::Delegate<void(bool, bool)>;

  /// The messages to the render half.
  static constexpr int kMsgEffect = 4;
  static constexpr int kMsgModelSkill = 6;
  static constexpr int kMsgPlayTimesIdle = 25;
  static constexpr int kMsgBakeAnimation = 26;
  /// The script event of a tap, with the configuration id.
  static constexpr int kTapEvent = LuaEventKey::HomeClickBuilding;

  LHomeBuilding();

  void PlayModelSkill(const std::string& path, velk::Vector3 scale, velk::Vector3 offset,
                      velk::Quaternion modelRotation, int32_t skillIndex);
  void StopModelSkill(const std::string& path);
  void PlayEffect(const std::string& path, velk::Vector3 scale, velk::Vector3 offset,
                  velk::Quaternion gfxRotation);
  void StopEffect(const std::string& path);
  void SetPlayTimesIdle(bool play);
  /// `animType` is a value of `AnimType`.
  void BakePlayAnimation(int32_t animType);
  /// Called at once when the model is placed, else kept as the one listener.
  void AddModelLoadListener(ModelCallback modelCb);
  /// The render half has placed its model.
  void SetModelLoadFinish();
  /// Does nothing unless the scripts patch it.
  void SetVisible(bool visible);

  void Enable() override;
  void Disable() override;
  /// Remembers where the finger pressed.
  bool OnTouchBegin() override;
  /// The camera keeps following a drag.
  bool OnTouchDrag(float deltaTime) override;
  /// Reports a tap that ended within the click bias of its press.
  VELK_NATIVE void OnTouchEnd(WorldRayTarget rayType, LActor* rayActor,
                              velk::Vector3 clickPoint) override;

  bool bModelLoad = false;
  ModelCallback OnModelLoadResult;
  velk::Vector2 begainTouchPos;
};
