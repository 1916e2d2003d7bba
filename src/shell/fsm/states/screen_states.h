// The start-up states that only show a built-in screen: the opening video (CGVideo), which returns
// to Login when the video has ended, and the tip of an unsupported device (InvalidDevice), which no
// code leaves.
#pragma once

#include "engine/base/object.h"
#include "shell/fsm/fsm_state.h"

class UIGameStartVideo;

namespace Velk::Fsm {

class FsmCGVideo : public FsmState {
 public:
  static constexpr const char* PATH = "UI/UIGameStartVideo";
  static constexpr const char* kShownKey = "CGVideoShow";

  FsmCGVideo() : FsmState(EFsmStateType::CGVideo) {}

  /// True until the opening video has been recorded as shown.
  static bool NeedShowPlayVideo();
  static void VideoIsShow();

  void Enter() override;
  void Execute() override;
  void Exit() override;

  /// The screen of the current visit, or null.
  UIGameStartVideo* Screen() const;

 private:
  velk::Weak<UIGameStartVideo> _UIGameStartVideo;
};

class FsmInvalidDevice : public FsmState {
 public:
  static constexpr const char* PATH = "UI/UITip";

  FsmInvalidDevice() : FsmState(EFsmStateType::InvalidDevice) {}

  void Enter() override;
  void Exit() override {}
};

}  // namespace Velk::Fsm
