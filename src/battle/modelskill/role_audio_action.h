// A timeline action that plays a voice once on the model's own audio source at the voice layer's
// volume, and tells the scripts when it starts and ends (event 9551). It takes one hold of the
// clip for its preload and one for each play, and gives back exactly the holds it took.
#pragma once

#include <string>

#include "battle/modelskill/role_base_skill_action.h"
#include "engine/base/routine.h"

namespace velk {
class AudioClip;
class AudioSource;
}  // namespace velk

class RoleAudioAction : public RoleBaseSkillAction {
 public:
  static constexpr const char* kMixer = "audio/mixer/master";
  static constexpr const char* kMixerGroup = "Voice";

  RoleAudioAction(BaseSkillActionMgr* manager, skillActionData* data, float skillDuration);
  ~RoleAudioAction() override;

  /// Asks the audio manager for the clip whenever it is not ready.
  void PreLoadRes() override;
  void PlayActionImmediate(bool bCross, float time) override;
  void StopPlayAction() override;
  void ExitAction() override;
  /// Releases the holds of the preloads.
  void DestoryRes() override;
  /// Stores the speed only: the voice is not sped up.
  void SetRunSpeed(float speed) override { runSpeed = speed; }

  VELK_NATIVE int PreloadHolds() const { return _preloadHolds; }

 private:
  void OnClip(velk::AudioClip* clip);
  velk::Routine WatchEnd();
  void ReleasePlayHold();
  void EndWatch();

  std::string audioPath;
  bool bPlay = false;
  velk::Weak<velk::AudioSource> playAuidoSource;
  /// Holds of the clip taken by preloads and by the current play.
  int _preloadHolds = 0;
  bool _playHold = false;
  velk::RoutineId _endCheck;
};
