// The records of baked vertex animation: one baked clip of a model, the parameters of one play,
// and the two asset record types that only exist to be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "world/actors/base/anim_type.h"

/// One baked clip; element i of a model's clip list describes `AnimType` i. Clips run at 30 frames
/// per second and last FrameCount / 30 x Speed seconds.
struct VELK_REFLECT AnimationFrameInfo {
  AnimationFrameInfo() = default;
  AnimationFrameInfo(AnimType animType, int32_t startFrame, int32_t endFrame, int32_t frameCount,
                     float speed)
      : CurAnimType(animType),
        StartFrame(startFrame),
        EndFrame(endFrame),
        FrameCount(frameCount),
        Speed(speed) {}

  VELK_FIELD AnimType CurAnimType = AnimType::Idle;
  VELK_FIELD int32_t StartFrame = 0;
  /// Not read at run time.
  VELK_FIELD int32_t EndFrame = 0;
  /// 0: the model lacks this clip.
  VELK_FIELD int32_t FrameCount = 0;
  VELK_FIELD float Speed = 1.0f;
  /// The layer of the latest play of this clip.
  VELK_FIELD AnimLayer layer = AnimLayer::Layer0;
};

/// The parameters of one play, as the baked-model shader reads them.
struct VELK_REFLECT AnimStateParam {
  /// Game time at which frame 0 of the clip would have been shown.
  float BeginTime = 0.0f;
  int32_t StartFrame = 0;
  int32_t FrameCount = 0;
  float Speed = 1.0f;
  float CrossBeginTime = 0.0f;
  float CrossEndTime = 0.0f;
  AnimLayer animLayer = AnimLayer::Layer0;
};

/// The animation names a role was baked with; loadable, never read at run time.
class VELK_REFLECT RoleData : public velk::Object {
 public:
  VELK_FIELD std::vector<std::string> _animDef;
};

/// A loadable marker of baked animation; it has no fields.
class VELK_REFLECT AnimBakeSerialized : public velk::Object {};
