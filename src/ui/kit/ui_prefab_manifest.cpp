/*
 * Runs the life of a UI panel: it switches the child canvases on over several frames, hands the
 * bound components to Lua as a table, fits the panel to the safe area and plays its enter and exit
 * tweens. Enabling starts the activation, Update advances it, and the awake callback runs once
 * both Start and the activation are done. Tweens are found through the group number plus PanelId,
 * which OnCreate makes specific to the instance. Enter and exit each keep one sequence and one
 * waiting callback, and starting either first stops the other. Hiding moves the panel away at once
 * and deactivates it after a delay.
 */
#include "ui/kit/ui_prefab_manifest.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/events/event_manager.h"
#include "core/events/event_type.h"
#include "core/utility/scene_object_extensions.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/texture.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/safe_area.h"
#include "ui/kit/u_screen_blur.h"
#include "ui/kit/u_tween.h"

namespace UI::StaticBindComponent {

using Velk::UI::SafeArea;
using Velk::UI::UITweenGroupManager;

namespace {

/// Puts `finishCb` in the tween's forward or rewind finish slot; it runs once and unhooks itself.
void HookOnce(UTween* tween, UIPrefabManifest::FinishAction finishCb, bool forward) {
  // The callback sits behind a shared pointer, so copies of the closure share it and the first run
  // takes it from all of them.
  auto pending = std::make_shared<UIPrefabManifest::FinishAction>(std::move(finishCb));
  velk::Weak<UTween> carrier(tween);
  (forward ? tween->tweenerFinish : tween->rewindFinish) =
      velk::Delegate<void()>::Closure(tween, [pending, carrier, forward] {
        // Taken into a local first: emptying the slot below can destroy this very closure with its
        // captures, so only the local is used after that.
        UIPrefabManifest::FinishAction run = std::move(*pending);
        *pending = nullptr;
        // The slot is emptied before the callback runs, so a callback that hooks the same tween
        // again keeps its new hook.
        if (UTween* owner = carrier.Get()) {
          (forward ? owner->tweenerFinish : owner->rewindFinish) = nullptr;
        }
        run();
      });
}

/// Panels stay active while hidden: they are moved out of view and switched off later.
bool SetPanelVisible(velk::SceneObject* go, bool visible) {
  auto* manifest = go->GetComponent<UIPrefabManifest>();
  // False tells the caller that the object is no panel and nothing was changed.
  if (!manifest) return false;
  // Showing also cancels a pending switch-off; hiding starts its delay, which Update counts while
  // the object is still active.
  manifest->HideFlag(!visible);
  if (visible) {
    go->SetActive(true);
    go->GetTransform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
  } else {
    go->GetTransform()->SetLocalPosition({UIPrefabManifest::kHiddenX, 0.0f, 0.0f});
  }
  return true;
}

bool IsPanelRoot(velk::SceneObject* go) { return go && go->GetComponent<UIPrefabManifest>(); }

}  // namespace

UIPrefabManifest::UIPrefabManifest() {
  // Both hooks are free functions without state, so every instance hands over the same pointers
  // and none of them depends on a living panel.
  SceneObjectExtensions::SetPanelVisibility(&SetPanelVisible);
  SceneObjectExtensions::SetPanelRootTest(&IsPanelRoot);
}

void UIPrefabManifest::OnCreate() {
  EventManager::Instance()->AddListener(
      EEventType::OnOrientationChange,
      MessageListener(this, static_cast<void (UIPrefabManifest::*)(IMessage*)>(
                                &UIPrefabManifest::AlienScreenFixSize)));
  _listening = true;
  AlienScreenFixSize(nullptr);
  // The instance id keeps equal group numbers of two panels apart: with a PanelId of 1000, group 2
  // is looked up as 1002.
  PanelId += static_cast<int32_t>(InstanceId());
  _bInitManifest = true;
}

void UIPrefabManifest::OnEnable() {
  // Once the canvases are on, or after OnLuaClose or OnDestroy has cancelled, enabling again
  // starts nothing.
  if (_bActiveChilds || cts.IsCancellationRequested()) return;
  StartActivation();
}

void UIPrefabManifest::OnDisable() {
  // The activation runs only while the panel is enabled; the next enable starts it afresh.
  _activation = Activation::Idle;
}

void UIPrefabManifest::Start() {
  _bStart = true;
  FinishCheck();
}

void UIPrefabManifest::Update() {
  if (_activation != Activation::Idle && velk::Time::FrameCount() >= _resumeFrame) {
    StepActivation();
  }
  // A hidden panel is switched off only after the delay, so showing it again within that time
  // finds it still active.
  if (_hideFlag && velk::Time::RealtimeSinceStartup() - _hideTime > kHideDeactivateDelay) {
    // Cleared first, or the first Update after a later activation would see the old time and
    // switch the panel off again.
    _hideFlag = false;
    GetSceneObject()->SetActive(false);
  }
}

void UIPrefabManifest::OnDestroy() {
  cts.Cancel();
  _activation = Activation::Idle;
  // With `sendCall` false, KillSequence itself discards the waiting callback instead of running it
  // on a panel that is going away.
  if (panelEnterSequence) KillSequence(true, false);
  if (panelExistSequence) KillSequence(false, false);
  if (_listening) {
    if (auto* events = EventManager::TryInstance()) {
      // Names the same object and method as the registration in OnCreate, so that the matching
      // listener is removed.
      events->RemoveListener(
          EEventType::OnOrientationChange,
          MessageListener(this, static_cast<void (UIPrefabManifest::*)(IMessage*)>(
                                    &UIPrefabManifest::AlienScreenFixSize)));
    }
    _listening = false;
  }
  if (_runtimeDic) {
    try {
      _runtimeDic->Reset();
    } catch (const std::exception&) {
      // A table of a runtime that is closing needs no disposal.
    }
    _runtimeDic.reset();
  }
}

velk::LuaValue UIPrefabManifest::UiManifestDic() {
  velk::LuaTable table = ManifestTable();
  return table ? velk::LuaValue(table) : velk::LuaValue();
}

// Builds the table on first use, keyed by fileId, each entry holding `component` and `fullType`.
// Without a Lua runtime it returns an empty table and keeps componentInfos, so a later call can
// try again.
velk::LuaTable UIPrefabManifest::ManifestTable() {
  if (!_runtimeDic && !componentInfos.empty()) {
    auto* lua = LuaManager::TryInstance();
    if (!lua) return {};
    velk::LuaTable table = lua->CreateNewLuaTable();
    if (!table) return {};
    for (const UIComponentInfo& info : componentInfos) {
      velk::LuaTable inner = lua->CreateNewLuaTable();
      inner.Set("component", velk::LuaValue(velk::Ref<velk::Object>(info.objectValue.Get())));
      inner.Set("fullType", velk::LuaValue(info.componentType));
      table.Set(info.fileId, velk::LuaValue(inner));
    }
    // The table has taken over the entries; from here on `_runtimeDic` is the only source, and the
    // test at the top does not build it again.
    componentInfos.clear();
    _runtimeDic = std::move(table);
  }
  return _runtimeDic ? *_runtimeDic : velk::LuaTable();
}

void UIPrefabManifest::RegisterAwakeFinish(FinishAction finishCb) {
  // Only stores the callback. FinishCheck picks it up from Start or at the end of the activation,
  // so it has to be registered before the later of the two.
  startFinishCb = std::move(finishCb);
}

void UIPrefabManifest::TryFinishAwakeImmediate() {
  // Switches nothing on by itself: the next activation step sees the flag and takes all remaining
  // canvases at once.
  if (!_bActiveChilds && _childCanvasHeld) _bIMMediate = true;
}

void UIPrefabManifest::OnLuaClose() {
  cts.Cancel();
  _activation = Activation::Idle;
}

void UIPrefabManifest::StartActivation() {
  awakeCanvasCount = 0;
  const auto count = static_cast<int32_t>(childCanvas.size());
  // Division rounded up, so the canvases fit into the given number of frames. If
  // kCanvasActivationFrames were 3, 7 canvases would give (7 + 2) / 3 = 3 per frame, switched on
  // as 3, 3 and 1.
  _activationPerFrame = (count + kCanvasActivationFrames - 1) / kCanvasActivationFrames;
  _activationIndex = 0;
  _activation = Activation::Switching;
  _resumeFrame = velk::Time::FrameCount() + 1;
}

// One step per due frame: Switching turns on the next batch, and after the last batch Settling
// waits one more frame before the panel counts as active. With no canvases the first step goes
// straight to Settling.
void UIPrefabManifest::StepActivation() {
  const int now = velk::Time::FrameCount();
  if (_activation == Activation::Settling) {
    _activation = Activation::Idle;
    _bActiveChilds = true;
    FinishCheck();
    return;
  }
  const auto count = static_cast<int32_t>(childCanvas.size());
  if (_activationIndex < count) {
    // Everything still off goes into this batch: with 3 of 7 done it becomes 4.
    if (_bIMMediate) _activationPerFrame = count - awakeCanvasCount;
    for (int32_t j = 0; j < _activationPerFrame; ++j) {
      const int32_t at = _activationIndex + j;
      if (at >= count) break;
      if (velk::SceneObject* canvas = childCanvas[size_t(at)].Get()) canvas->SetActive(true);
    }
    // Counts whole batches, so it can pass `count`: three batches of 3 for 7 canvases give 9,
    // which ends the switching just as 7 would.
    awakeCanvasCount += _activationPerFrame;
    _activationIndex += _activationPerFrame;
    if (awakeCanvasCount < count) {
      _resumeFrame = now + 1;
      return;
    }
  }
  _activation = Activation::Settling;
  _resumeFrame = now + 1;
}

void UIPrefabManifest::FinishCheck() {
  // Needs all four: Start has run, a callback is registered, the activation is complete and the
  // canvas list is still held. The caller that comes last gets through.
  if (!_bStart || !startFinishCb || !_bActiveChilds || !_childCanvasHeld) return;
  FinishAction callback = std::move(startFinishCb);
  startFinishCb = nullptr;
  childCanvas.clear();
  // Dropping the list also closes this check for good, so a callback registered later is not run
  // from here.
  _childCanvasHeld = false;
  callback();
}

void UIPrefabManifest::SetAlienScreenOffest(float offTop, float offDown) {
  _topInsetOffset = offTop;
  _downInsetOffset = offDown;
  AlienScreenFixSize(nullptr);
}

// Serves as the orientation listener and is called directly with null; the message is not read.
void UIPrefabManifest::AlienScreenFixSize(IMessage*) {
  const SafeArea* safe = SafeArea::Instance();
  if (!safe || !safe->CheckAlienScreen()) return;
  const float top = topInset + _topInsetOffset;
  const float down = downInset + _downInsetOffset;
  if (top <= 0.0f && down <= 0.0f) return;
  auto* rect = dynamic_cast<velk::RectTransform*>(GetTransform());
  if (!rect) return;
  const velk::Rect area = safe->LastSafeArea;
  const auto width = static_cast<float>(GameSettings::GetScreenWidth());
  // The game runs in landscape: the notch lies along the left edge, and the margin opposite is
  // measured along the screen's width.
  const float fittedTop = std::max(0.0f, top - area.x);
  const float fittedDown = std::max(0.0f, down - (width - area.y - area.height));
  // The negative size counts against the stretched anchors set below: fitted margins of 40 and 20
  // give -60, a height 60 less than the parent's.
  rect->SetInsetAndSizeFromParentEdge(velk::RectTransform::Edge::Top, fittedTop,
                                      -(fittedTop + fittedDown));
  rect->SetAnchorMin({0.0f, 0.0f});
  rect->SetAnchorMax({1.0f, 1.0f});
}

UScreenBlur* UIPrefabManifest::ScreenBlur() const {
  // Null when nothing is held or when the object is of another type.
  return dynamic_cast<UScreenBlur*>(_screenBlur.Get());
}

void UIPrefabManifest::ScreenBlur(UScreenBlur* blur) { _screenBlur = blur; }

void UIPrefabManifest::HideFlag(bool value) {
  _hideFlag = value;
  // Stamped on every call, so hiding again restarts the delay.
  _hideTime = velk::Time::RealtimeSinceStartup();
}

std::vector<UTween*> UIPrefabManifest::GroupTweens(int32_t group) const {
  auto* groups = UITweenGroupManager::TryInstance();
  return groups ? groups->GetTweensByGroupId(group + PanelId) : std::vector<UTween*>{};
}

void UIPrefabManifest::PlayUITweenByGroup(int32_t group, FinishAction finishCb, bool forward) {
  // Without a panel id the group cannot be looked up, so the finish is reported to Lua and to the
  // caller at once, and neither is left waiting.
  if (PanelId == 0) {
    velk::LogError("panel id  == 0{}", GetName());
    if (auto* events = LuaEventManager::TryInstance()) {
      events->SendEventToLua(
          LuaEventKey::TweenFinish,
          std::vector<std::string>{std::to_string(PanelId), std::to_string(group)});
    }
    finishCb();
    return;
  }
  bool hooked = false;
  for (UTween* tween : GroupTweens(group)) {
    if (!tween->TargetTrans()) continue;
    // The callback follows the first tween that has a target, not the longest. It is hooked before
    // the tween starts, so one that ends immediately still reports.
    if (!hooked) {
      hooked = true;
      // NOLINTNEXTLINE(bugprone-use-after-move): only the first tween takes it
      HookOnce(tween, std::move(finishCb), forward);
    }
    if (forward) {
      tween->Play();
    } else {
      tween->backPlay(false);
    }
  }
}

void UIPrefabManifest::ImmediateFinishTweenByGroup(int32_t group, bool forward) {
  for (UTween* tween : GroupTweens(group)) {
    if (tween->TargetTrans()) tween->TryImmediateFinish(forward ? 1.0f : 0.0f);
  }
}

// Hooks the callback to the group's last tween with a duration above zero and plays nothing.
// Without such a tween the callback is dropped.
void UIPrefabManifest::SetUITweenGroupCallBack(int32_t group, FinishAction finishCb, bool forward) {
  UTween* last = nullptr;
  for (UTween* tween : GroupTweens(group)) {
    if (tween->GetDuration() > 0.0f) last = tween;
  }
  if (!last) return;
  HookOnce(last, std::move(finishCb), forward);
}

// The longest delay plus duration among tweens with a target: 0.2 + 0.5 beats 0 + 0.6. On a tie
// the first one stays; with none the result is -1 and `maxTween` is null.
float UIPrefabManifest::GetGroupMaxDuration(int32_t groupId, UTween*& maxTween) const {
  maxTween = nullptr;
  float result = -1.0f;
  for (UTween* tween : GroupTweens(groupId)) {
    if (!tween->TargetTrans()) continue;
    const float length = tween->delay + tween->duration;
    if (length > result) {
      result = length;
      maxTween = tween;
    }
  }
  return result;
}

// Groups play one after another, the tweens inside a group together: without delays, a group of
// 0.3 and 0.5 seconds followed by one of 0.2 takes 0.7. Groups without tweens are skipped.
velk::Sequence* UIPrefabManifest::BuildSequence(const std::vector<int32_t>& groups, bool forward) {
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  for (int32_t group : groups) {
    const std::vector<UTween*> tweens = GroupTweens(group);
    if (tweens.empty()) continue;
    velk::Sequence* step = velk::TweenManager::MakeSequence(this);
    for (UTween* tween : tweens) {
      velk::Tween* made = forward ? tween->CreateNewTween() : tween->CreateBackNewTween();
      if (made) step->Insert(0.0f, made);
    }
    sequence->Append(step);
  }
  // Returned paused, so the caller can store it and attach its completion before anything plays.
  sequence->Pause();
  return sequence;
}

void UIPrefabManifest::ImmediateGroups(const std::vector<int32_t>& groups, float position) {
  for (int32_t group : groups) {
    for (UTween* tween : GroupTweens(group))
      tween->TryImmediateFinish(position);
  }
}

void UIPrefabManifest::KillSequence(bool bEnterTween, bool sendCall) {
  velk::Weak<velk::Tween>& sequence = bEnterTween ? panelEnterSequence : panelExistSequence;
  FinishAction& stored = bEnterTween ? enterFinishCb : existFinishCb;
  if (velk::Tween* running = sequence.Get()) {
    // Cleared before the kill, so code run by it no longer finds this sequence in the member.
    sequence = nullptr;
    running->Kill(true);
  }
  sequence = nullptr;
  if (sendCall && stored) {
    FinishAction callback = std::move(stored);
    stored = nullptr;
    callback();
  }
  stored = nullptr;
}

bool UIPrefabManifest::PlayEnterGroupSequence(bool bImmediate, FinishAction finishCb) {
  // The exit is stopped first, and its waiting callback is run, so the two sequences do not drive
  // the same panel together.
  KillSequence(false, true);
  if (enterTweenGroupList.empty()) {
    // With no enter groups the callback still runs, and the result is false; the exit returns true
    // in the same case.
    finishCb();
    return false;
  }
  if (panelEnterSequence && panelEnterSequence->IsActive()) KillSequence(true, true);
  if (bImmediate) {
    // Entering at once leaves the panel as its enter tweens end.
    ImmediateGroups(enterTweenGroupList, 1.0f);
    enterFinishCb = nullptr;
    finishCb();
    return true;
  }
  enterFinishCb = std::move(finishCb);
  velk::Sequence* sequence = BuildSequence(enterTweenGroupList, true);
  panelEnterSequence = sequence;
  sequence->OnComplete(velk::Delegate<void()>::Closure(this, [this] {
    // Reference and callback are cleared before the call, so the callback may start a new sequence
    // without its state being wiped here.
    panelEnterSequence = nullptr;
    FinishAction callback = std::move(enterFinishCb);
    enterFinishCb = nullptr;
    callback();
  }));
  sequence->Play();
  return true;
}

bool UIPrefabManifest::PlayExitGroupSequence(bool bImmediate, FinishAction finishCb) {
  // Mirror of the entrance: the enter sequence is stopped and its waiting callback run before the
  // exit begins.
  KillSequence(true, true);
  if (existTweenGroupList.empty()) {
    finishCb();
    return true;
  }
  if (panelExistSequence && panelExistSequence->IsActive()) KillSequence(false, true);
  if (bImmediate) {
    // Leaving at once leaves the panel as its exit tweens end: at the from-state.
    ImmediateGroups(existTweenGroupList, 0.0f);
    existFinishCb = nullptr;
    finishCb();
    return true;
  }
  existFinishCb = std::move(finishCb);
  // The exit uses each tween's backward version, in the order of the exit list.
  velk::Sequence* sequence = BuildSequence(existTweenGroupList, false);
  panelExistSequence = sequence;
  sequence->OnComplete(velk::Delegate<void()>::Closure(this, [this] {
    panelExistSequence = nullptr;
    FinishAction callback = std::move(existFinishCb);
    existFinishCb = nullptr;
    callback();
  }));
  sequence->Play();
  return true;
}

// Without a blur the callback runs at once, so callers can continue in the callback either way.
void UIPrefabManifest::CaptureScreenBlur(FinishAction screenCb) {
  if (UScreenBlur* blur = ScreenBlur()) {
    blur->manualReset(std::move(screenCb));
    return;
  }
  screenCb();
}

void UIPrefabManifest::ReleaseScreenBlur() {
  if (UScreenBlur* blur = ScreenBlur()) blur->ReleaseCapture();
}

}  // namespace UI::StaticBindComponent
