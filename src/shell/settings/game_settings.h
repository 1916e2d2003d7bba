// The application's frame-rate policy and screen facts. The game runs at the normal target rate and
// switches to the high rate on request, falling back two seconds (game time) after the last request
// unless the dynamic frame rate is off; a mode may lock the rate. It also switches the big world's
// land bake off while the world camera moves. Static; main thread only.
#pragma once

#include <cstdint>

class GameSettings {
 public:
  static constexpr const char* kFrameRateKey = "HeartFrameTate";

  static inline int32_t normalFrameRate = 30;
  static inline int32_t highFrameRate = 60;
  static inline float HighFrameRateTimeDuration = 2.0f;

  /// The rate last applied through `SetFrameRate`.
  static int32_t CurFrameCount() { return frameCount; }
  static bool IsLockFrame() { return _isLockFrame; }
  static bool IsUseHighFrameRate() { return _bUseHighFrameRate; }
  static bool IsCameraMove() { return _isCameraMove; }

  static int32_t GetScreenWidth();
  static int32_t GetScreenHeight();
  /// The screen never dims or sleeps; then `SetRotation`.
  static void InitDevice();
  /// The game keeps running in the background.
  static void InitApplication();
  /// Gives the foundation the screen size and the frame-rate and shadow switches it forwards.
  static void InstallFoundationHooks();
  /// Orientation is not changed; kept as the place to do it.
  static void SetRotation() {}
  static void OnAppResume() { SetRotation(); }

  /// Applies the rate unless it is the one last set; the lock is not consulted.
  static void SetFrameRate(int32_t rate);
  static void SetDefualtFrameRate(int32_t normal, int32_t high);
  /// Ignored when both flags are false or the rate is locked; else the high or the normal rate.
  static void UseHighFrameRate(bool enable, bool isForce);
  static void BigWorldHighFrameRate(bool enable, bool isForce);
  static void EnableDynamicFrameRate(bool enable) { b_EnableDynamicFrameRate = enable; }
  static void LockFrameRate(int32_t rate);
  static void CancelLock();

  static void OnWorldCameraMove();
  static void RebakeBigWorldLand();
  static void SetBigWorldLandBakeEnable(bool enable);

  /// Per frame, in this order, after the timers: the high rate's fall-back, then the camera's rest.
  static void CheckHighFrameRate();
  static void CheckDragIdle();

 private:
  static void InnerSetGameFrameRate(int32_t rate);
  static void OnCameraIdle();

  static inline int32_t frameCount = 0;
  static inline float _lastUseHighTime = 0;
  static inline bool _bUseHighFrameRate = false;
  static inline bool _isLockFrame = false;
  static inline bool _isCameraMove = false;
  static inline float _dragCameraTime = 0;
  static inline float _dragCameraIdleTime = 1.0f;
  static inline bool b_EnableDynamicFrameRate = true;
};
