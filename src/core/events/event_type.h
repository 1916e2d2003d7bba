// The ids of the native event bus and the payload contract of its posts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/vector3.h"

/// The payload of a post on the event bus. A post may also carry none (null).
class IMessage {
 public:
  virtual ~IMessage() = default;
};

/// The ids of the native event bus. The shooting mini-game has its own enumeration of this name in
/// its namespace.
enum class EEventType : int32_t {
  None = 0,
  PatchOperationEvent = 1,
  OnCameraLodChange = 2,
  CameraViewChange = 3,
  CameraPreviewChange = 4,
  LodChange = 5,
  DefShadowViewPortChange = 6,
  OnOrientationChange = 7,
  OnAppQuit = 8,
  OnAppPaused = 9,
  OnAppResume = 10,
  OnLogoHide = 11,
  ControlAdditiveSceneCam = 12,
  OnFixApp = 13,
  CamDiveEvent = 14,
  GameQualityChangeEvent = 15,
  BEFOREUNLOADSCENE = 16,
  CamLongMoving = 17,
  ArmShadowStyleChange = 18,
  GameOverLoadEvent = 19,
  GameFpsNormalEvent = 20,
  LowBatteryEvent = 21,
  NormalBateryEvent = 22,
  LockPointShadowEvent = 23,
  CancelLockPointShadowEvent = 24,
  LockBloom = 25,
  HomeCameraUpdate = 26,
};

/// A queued spawn or delete of an empty placeholder actor, kept by the map manager under its user
/// data. Not a bus payload.
struct EmptyEventParam {
  std::string UserData;
  velk::Vector3 Position;
  int32_t RepeatCount = 0;
};
