// The component on the root of every UI panel the scripts open. It describes the panel (asset
// path, panel id, the components bound for the scripts, sounds) and does its run-time work: the
// enter and exit sequences built from the panel's tween groups, the insets fitted to notched
// screens, the panel's screen blur and title, the frame-spread switching-on of its child canvases
// and the delayed deactivation of a hidden panel. Owned by the panel's root object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/base/routine.h"
#include "engine/lua/lua_ref.h"
#include "engine/lua/lua_value.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class IMessage;

namespace velk {
class SceneObject;
class Sequence;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {
class UScreenBlur;
class UTween;
}  // namespace Velk::UI

namespace UI::StaticBindComponent {

using Velk::UI::UScreenBlur;
using Velk::UI::UTween;

/// One component bound for the scripts, keyed by its file id.
struct VELK_REFLECT UIComponentInfo {
  VELK_FIELD int64_t fileId = 0;
  VELK_FIELD velk::Weak<velk::Component> objectValue;
  VELK_FIELD std::string componentType;
};

class VELK_REFLECT UIPrefabManifest : public velk::Component {
 public:
  using FinishAction = velk::Delegate<void()>;

  /// Child canvases are switched on over about this many frames.
  VELK_NATIVE static constexpr int32_t kCanvasActivationFrames = 5;
  /// Seconds of real time a hidden panel stays active before it is switched off.
  VELK_NATIVE static constexpr float kHideDeactivateDelay = 5.0f;
  /// Where a hidden panel waits, out of view.
  VELK_NATIVE static constexpr float kHiddenX = 10000.0f;

  UIPrefabManifest();

  /// The bound components as a script table, built once: fileId -> {component, fullType}.
  VELK_PROPERTY velk::LuaValue UiManifestDic();
  velk::LuaValue toLuaDic() { return UiManifestDic(); }
  /// The same table for native callers.
  VELK_NATIVE velk::LuaTable ManifestTable();

  /// Runs `finishCb` once the panel has had its first frame and every child canvas is on.
  void RegisterAwakeFinish(FinishAction finishCb);
  /// Switches the remaining child canvases on in the next step.
  void TryFinishAwakeImmediate();
  /// Stops the child-canvas activation for good.
  void OnLuaClose();
  /// Extra insets on top of the editor's, then a refit.
  void SetAlienScreenOffest(float offTop, float offDown);
  /// Fits the panel's top and bottom insets to a notched screen.
  VELK_NATIVE void AlienScreenFixSize(IMessage* message);
  void AlienScreenFixSize() { AlienScreenFixSize(nullptr); }

  /// Plays one tween group forwards or backwards; `finishCb` runs when its first member ends.
  void PlayUITweenByGroup(int32_t group, FinishAction finishCb, bool forward);
  /// Jumps every member of a group to its end (forward) or start.
  void ImmediateFinishTweenByGroup(int32_t group, bool forward);
  /// Hangs `finishCb` on the last member of the group that takes any time; starts nothing.
  void SetUITweenGroupCallBack(int32_t group, FinishAction finishCb, bool forward);
  /// The length of the group's longest member (-1 without members), and that member.
  float GetGroupMaxDuration(int32_t groupId, UTween*& maxTween) const;
  /// Plays the enter groups one after another; false (after calling back) without any.
  bool PlayEnterGroupSequence(bool bImmediate, FinishAction finishCb);
  /// Plays the exit groups one after another.
  bool PlayExitGroupSequence(bool bImmediate, FinishAction finishCb);

  /// Captures the blurred screen behind the panel, or calls back at once without a blur.
  void CaptureScreenBlur(FinishAction screenCb);
  void ReleaseScreenBlur();
  bool PanelNeedScreenBlur() const { return static_cast<bool>(_screenBlur); }

  VELK_PROPERTY velk::Transform* PanelTitleTransform() const { return _panelTitleTrans.Get(); }
  VELK_PROPERTY void PanelTitleTransform(velk::Transform* title) { _panelTitleTrans = title; }
  VELK_PROPERTY bool bInitManifest() const { return _bInitManifest; }
  VELK_PROPERTY UScreenBlur* ScreenBlur() const;
  VELK_PROPERTY void ScreenBlur(UScreenBlur* blur);
  /// Marks the panel hidden (it is switched off after a while) or shown again.
  VELK_PROPERTY void HideFlag(bool value);

  VELK_NATIVE bool ChildCanvasActive() const { return _bActiveChilds; }
  VELK_NATIVE int32_t AwakeCanvasCount() const { return awakeCanvasCount; }
  VELK_NATIVE float TopInsetOffset() const { return _topInsetOffset; }
  VELK_NATIVE float DownInsetOffset() const { return _downInsetOffset; }

  VELK_FIELD std::string assetPath;
  VELK_FIELD velk::Weak<velk::Transform> attachRoot;
  VELK_FIELD int32_t PanelId = 0;
  VELK_FIELD std::vector<UIComponentInfo> componentInfos;
  VELK_FIELD std::vector<int32_t> enterTweenGroupList;
  VELK_FIELD std::vector<int32_t> existTweenGroupList;
  VELK_FIELD float topInset = 0.0f;
  VELK_FIELD float downInset = 0.0f;
  VELK_FIELD std::string openSoundPath = "audio/general_window_in";
  VELK_FIELD std::string closeSoundPath = "audio/general_window_out";
  VELK_FIELD std::vector<velk::Weak<velk::SceneObject>> childCanvas;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class Activation : uint8_t { Idle, Switching, Settling };

  std::vector<UTween*> GroupTweens(int32_t group) const;
  void StartActivation();
  void StepActivation();
  void FinishCheck();
  velk::Sequence* BuildSequence(const std::vector<int32_t>& groups, bool forward);
  void KillSequence(bool bEnterTween, bool sendCall);
  void ImmediateGroups(const std::vector<int32_t>& groups, float position);

  float _topInsetOffset = 0.0f;
  float _downInsetOffset = 0.0f;
  bool _bInitManifest = false;
  std::optional<velk::LuaTable> _runtimeDic;
  bool _hideFlag = false;
  float _hideTime = 0.0f;
  velk::Weak<velk::Transform> _panelTitleTrans;
  // A screen blur component; kept as its base so that this header needs no effects header.
  velk::Weak<velk::Component> _screenBlur;
  bool _bStart = false;
  bool _bActiveChilds = false;
  bool _bIMMediate = false;
  bool _childCanvasHeld = true;
  int32_t awakeCanvasCount = 0;
  FinishAction startFinishCb;
  velk::CancellationSource cts;
  bool _listening = false;

  Activation _activation = Activation::Idle;
  int32_t _activationIndex = 0;
  int32_t _activationPerFrame = 0;
  int _resumeFrame = 0;

  velk::Weak<velk::Tween> panelEnterSequence;
  velk::Weak<velk::Tween> panelExistSequence;
  FinishAction existFinishCb;
  FinishAction enterFinishCb;
};

}  // namespace UI::StaticBindComponent
