// The component on the root of every effect object of content: the one way the rest of the game
// starts and stops such an object. It activates the object, plays its three detail groups, spreads
// the activation of the group members over frames through the frame-budgeted action queue, holds
// the render pipeline's screen grab while it plays, replays itself when the game quality changes
// and scales the speed of its particles and animations. Owned by its effect object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class Animation;
class MaterialPropertyBlock;
class MeshRenderer;
class ParticleSystem;
class SceneObject;
}  // namespace velk

namespace NArtToolkit {

enum class VELK_REFLECT GFXQuality : int32_t { Low = 0, Medium = 1, High = 2 };

/// One detail group of an effect: its objects and particle systems, prepared with the object.
struct VELK_REFLECT GFXLevel {
  /// The group's objects, activated when it plays.
  std::vector<velk::Weak<velk::SceneObject>> res;
  /// -1 for a looping effect, else its longest duration.
  float maxDuration = 0.0f;
  /// The group's key in the action queue; -1 after `Destroy`.
  int32_t Uid = -1;
  /// Reserved for batching: the hooks are empty.
  bool IsUseBatch = false;
  std::vector<int64_t> _batchIds;
  /// The particle systems under the group's objects, each once.
  std::vector<velk::Weak<velk::ParticleSystem>> pss;

  VELK_NATIVE bool IsPlaying() const { return _isPlay; }
  /// Activates the members over frames through the action queue.
  VELK_NATIVE void Play();
  /// Activates every member now.
  VELK_NATIVE void PlayDirect();
  /// With `isForce`, or while playing: deactivates and stops every member.
  VELK_NATIVE void StopDirect(bool isForce);
  VELK_NATIVE void Stop() { StopDirect(false); }
  /// Drops the group's pending activations.
  VELK_NATIVE void Destroy();
  VELK_NATIVE void UnRegisterBatch() {}

 private:
  bool _isPlay = false;
};

class VELK_REFLECT NArtGFXPlayer : public velk::Component {
 public:
  NArtGFXPlayer();
  ~NArtGFXPlayer() override;

  /// Keys every group for the action queue and copies `IsStatic` into its batch flag.
  void Init();
  /// Plays every group at the lower of `quality` and the device's level (with the map's effect
  /// cut when `affectedByTerrainLOD`); a level below 0 with `allowDisable` plays nothing.
  void Play(GFXQuality quality, bool playDirect);
  void Stop();
  /// Plays or stops every animation component of the object.
  void PlayAnimation();
  void StopAnimation();
  void SetRunSpeed(float speed);
  void UnRegisterBatch();
  /// Gives the grab back and drops every group's pending activations.
  void DestroyPlayer();
  void RunTimeContextMenuPlayHigh();
  void RunTimeContextMenuPlayMiddle();
  void RunTimeContextMenuPlayLow();

  /// The player on `object`, else the first one below it (inactive ones too); null for none.
  static NArtGFXPlayer* Of(velk::SceneObject* object);
  /// The level world effects play at: the effect manager's, `High` without one.
  static GFXQuality WorldQuality();
  /// `Init` (when asked) and `Play` at `WorldQuality` of the player of `object`, when it has one.
  static void PlayWorld(velk::SceneObject* object, bool init);
  /// `Stop` of the player of `object`, when it has one.
  static void StopOf(velk::SceneObject* object);

  VELK_NATIVE bool IsPlaying() const { return _isPlay; }
  VELK_NATIVE int32_t HashCode() const { return _hashCode; }
  VELK_NATIVE GFXQuality LastRequested() const { return _lastSetPlayQuality; }

  /// The level chosen by the last play; may be below `Low` when the map's cut lowers it.
  VELK_FIELD int32_t Quality = static_cast<int32_t>(GFXQuality::Medium);
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> Low;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> Medium;
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> High;
  /// The effect's length as authored; -1 for a looping effect.
  VELK_FIELD float maxDuration = 0.0f;
  VELK_FIELD bool IsAutoPlay = false;
  VELK_FIELD bool IsNeedGrab = false;
  VELK_FIELD bool IsStatic = false;
  VELK_FIELD bool affectedByTerrainLOD = false;
  VELK_FIELD bool allowDisable = false;
  VELK_FIELD GFXLevel LODHigh;
  VELK_FIELD GFXLevel LODMedium;
  VELK_FIELD GFXLevel LODLow;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnQualityChange(IMessage* message);
  void ReleaseGrab();

  /// Every particle system and clip player under the object, inactive ones included.
  std::vector<velk::Weak<velk::ParticleSystem>> allPs;
  std::vector<velk::Weak<velk::Animation>> allAnimation;
  velk::Ref<velk::MaterialPropertyBlock> block;
  int32_t _hashCode = 0;
  bool _isPlay = false;
  GFXQuality _lastSetPlayQuality = GFXQuality::High;
  bool _listening = false;
};

/// Tags an object with a detail level; nothing reads it while the game runs.
class VELK_REFLECT NArtGFXQuality : public velk::Component {
 public:
  VELK_FIELD GFXQuality Quality = GFXQuality::Medium;
};

/// Gives a row of mesh renderers one integer material property each.
class VELK_REFLECT NArtPropsBlock : public velk::Component {
 public:
  /// For each renderer i, the int `PropName` = `PropInts[i]` through `block`. Nothing when the
  /// lists are missing, of different lengths or empty, or the name is empty.
  void SetMaterailProperty(velk::MaterialPropertyBlock* block);

  VELK_FIELD std::vector<int32_t> PropInts;
  VELK_FIELD std::vector<velk::Weak<velk::MeshRenderer>> MeshRenderers;
  VELK_FIELD std::string PropName;
  VELK_FIELD bool isBake = true;

 protected:
  void OnEnable() override;
};

}  // namespace NArtToolkit
