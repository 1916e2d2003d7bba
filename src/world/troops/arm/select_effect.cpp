/*
 * Loads a selection model under a root object of its own, and shows and hides it by switching that
 * root. The root exists before the model arrives, so an effect can be placed and shown while it
 * loads; LoadVBack then shows it again at the remembered scale. Hiding plays an end clip where the
 * kind has one and parks the root when a timer runs out. That timer (closeTimeID) and the
 * auto-close sequence (closeTween) are separate, and Destroy cancels both.
 */
#include "world/troops/arm/select_effect.h"

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/time/timer_system.h"
#include "core/utility/game_utility.h"
#include "engine/anim/animation.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "ui/kit/u_small_tweens.h"
#include "world/actors/fight/fight_manager.h"
#include "world/troops/arm/actor_select_effect_manager.h"

namespace {

constexpr float kAutoCloseSeconds = 2.0f;
const velk::Vector3 kRaise{0.0f, 0.05f, 0.0f};

// The range also covers 12 to 14, which have no name in the enum.
bool IsFriendKind(SelectType type) { return int32_t(type) >= 9 && int32_t(type) <= 14; }

}  // namespace

SelectEffect::SelectEffect(std::string path, SelectType type) : path(std::move(path)), type(type) {}

SelectEffect::~SelectEffect() = default;

velk::SceneObject* SelectEffect::Root() const { return root.Get(); }

void SelectEffect::Load() {
  if (root) return;
  root = velk::SceneObject::Create("selectType");
  assetRef = ResManager::Instance()->AsyncLoad(
      path, ResManager::LoadCallback(this, &SelectEffect::LoadVBack));
}

void SelectEffect::LoadVBack(velk::Object* loaded) {
  // The model may be a prefab or a model asset; both instantiate the same way.
  if (!velk::IsTemplateAsset(loaded)) {
    velk::LogError("SelectEffect: the model {} did not load", path);
    return;
  }
  velk::SceneObject* rootObject = root.Get();
  // The effect may have been destroyed while its model was loading; the model is then not
  // instantiated.
  if (!rootObject) return;
  velk::SceneObject* instance = velk::InstantiateTemplate(loaded, rootObject->GetTransform());
  if (!instance) return;
  velk::Transform* transform = instance->GetTransform();
  transform->SetParent(rootObject->GetTransform(), false);
  transform->SetLocalPosition(velk::Vector3::Zero());
  transform->SetLocalScale(velk::Vector3::One());
  transform->SetLocalRotation(velk::Quaternion::Identity());
  tween = instance->GetComponent<TweenToScale>();
  animation = velk::Weak<velk::Animation>(instance->GetComponentInChildren<velk::Animation>(true));
  instance->SetActive(true);
  // A Show made during the load found neither tween nor clips, so it is repeated now that they are
  // known.
  if (rootObject->GetActiveSelf()) Show(scaleMax);
}

void SelectEffect::Show(float scale) {
  // A timer left by an earlier Hide would otherwise park the effect that is being shown now.
  CloseTime();
  isArmShow = false;
  scaleMax = scale;
  velk::SceneObject* rootObject = root.Get();
  // With a scale tween, the scale becomes its end value. Without one, the root itself is scaled,
  // and just for Human and the friend kinds; other kinds keep their scale and merely remember the
  // value in scaleMax.
  if (TweenToScale* scaleTween = tween.Get()) {
    scaleTween->end = scale;
  } else if (rootObject && (type == SelectType::Human || IsFriendKind(type))) {
    rootObject->GetTransform()->SetLocalScale(velk::Vector3::One() * scale);
  }
  if (!rootObject) return;
  // Activating again restarts what the model plays on activation.
  rootObject->SetActive(false);
  rootObject->SetActive(true);
  if (int32_t(type) >= int32_t(SelectType::OtherEnd)) {
    GameUtility::SetAllLayer(rootObject, 0);
    return;
  }
  if (velk::Animation* clips = animation.Get()) {
    if (IsFriendKind(type)) {
      clips->Play("a_ui_friend1", velk::PlayMode::StopAll);
      clips->PlayQueued("a_ui_friend2", velk::QueueMode::CompleteOthers, velk::PlayMode::StopAll);
    } else if (type == SelectType::Human) {
      clips->Play("a_ui_armselmove_start", velk::PlayMode::StopAll);
      clips->PlayQueued("a_ui_armselmove_loop", velk::QueueMode::CompleteOthers,
                        velk::PlayMode::StopAll);
    }
  }
  GameUtility::SetAllLayer(rootObject, 0);
}

void SelectEffect::Show(float start, float end, float duration, FinishCallback finishCb,
                        velk::Ease ease, velk::LoopType loopType, int32_t loopCount) {
  // The settings are written before Show, which switches the root off and on, so the model is
  // activated with them in place. While the model is still loading there is no tween to set, and
  // of these values `end` alone is kept, as scaleMax.
  if (TweenToScale* scaleTween = tween.Get()) {
    scaleTween->start = start;
    scaleTween->end = end;
    scaleTween->duration = duration;
    scaleTween->finishCb = std::move(finishCb);
    scaleTween->ease = ease;
    scaleTween->loopType = loopType;
    scaleTween->loopCount = loopCount;
  }
  Show(end);
}

void SelectEffect::PlayTweenScale(float start, float end, float duration, FinishCallback finishCb,
                                  velk::Ease ease, velk::LoopType loopType, int32_t loopCount) {
  // Unlike the long Show, this starts the tween directly and touches neither the root's active
  // state nor scaleMax.
  TweenToScale* scaleTween = tween.Get();
  if (!scaleTween) return;
  scaleTween->start = start;
  scaleTween->end = end;
  scaleTween->duration = duration;
  scaleTween->finishCb = std::move(finishCb);
  scaleTween->ease = ease;
  scaleTween->loopType = loopType;
  scaleTween->loopCount = loopCount;
  scaleTween->Play();
}

void SelectEffect::ShowAutoClose() {
  // The 2 s count from the latest call, not from the first.
  KillCloseTween();
  velk::Sequence* sequence = velk::TweenManager::MakeSequence(this);
  sequence->AppendInterval(kAutoCloseSeconds);
  sequence->AppendCallback(velk::Delegate<void()>::Closure(this, [this] {
    // Show cancels a pending end timer and makes the root active, so Hide starts from a known
    // state. The manager is told last, after the effect has begun to close.
    Show(1.0f);
    Hide();
    if (auto* manager = ActorSelectEffectManager::TryInstance()) manager->HideByType(type);
  }));
  closeTween = sequence;
}

void SelectEffect::KillCloseTween() {
  if (velk::Tween* pending = closeTween.Get()) pending->Kill(false);
  closeTween.Reset();
}

void SelectEffect::SetParent(velk::Transform* parent) {
  velk::SceneObject* rootObject = root.Get();
  if (!rootObject) return;
  velk::Transform* transform = rootObject->GetTransform();
  // Under the same parent nothing is reset, so a scale set by Show survives. A new parent puts the
  // scale back to 1, so set the parent before calling Show.
  if (transform->GetParent() == parent) return;
  transform->SetParent(parent, false);
  transform->SetLocalPosition(kRaise);
  transform->SetLocalScale(velk::Vector3::One());
}

void SelectEffect::SetPos(velk::Vector3 pos) {
  if (velk::SceneObject* rootObject = root.Get())
    rootObject->GetTransform()->SetPosition(pos + kRaise);
}

void SelectEffect::Hide() {
  velk::Animation* clips = animation.Get();
  const char* endClip = nullptr;
  if (clips && IsFriendKind(type)) endClip = "a_ui_friend";
  if (clips && type == SelectType::Human) endClip = "a_ui_armselmove_end";
  if (!endClip) {
    SetUIHide();
    return;
  }
  clips->Play(endClip, velk::PlayMode::StopAll);
  velk::AnimationState* state = clips->GetState(endClip);
  // A missing state counts as length 0 and takes the early return below.
  float length = state ? state->GetLength() : 0.0f;
  // An end clip of length 0 leaves the effect showing it.
  if (length <= 0.0f) return;
  // Hiding twice restarts the end clip, so the older timer has to go or it would cut the clip
  // short.
  CloseTime();
  closeTimeID = TimerSystem::Instance().DelaySeconds(
      length, TimerCallback::Closure(this, [this] { SetUIHide(); }));
}

void SelectEffect::SetUIHide() {
  // When the timer calls this, its id is spent: it is forgotten here, not deleted.
  closeTimeID = -1;
  // Moves the root out from under the actor it marked. Without a manager it stays where it is and
  // is just switched off.
  if (auto* manager = ActorSelectEffectManager::TryInstance()) SetParent(manager->GetRoot());
  if (velk::SceneObject* rootObject = root.Get()) rootObject->SetActive(false);
}

void SelectEffect::CloseTime() {
  if (closeTimeID < 1) return;
  TimerSystem::Instance().DelTimer(closeTimeID);
  closeTimeID = -1;
}

bool SelectEffect::IsShowing(velk::Transform* parent) const {
  velk::SceneObject* rootObject = root.Get();
  // The root stays active until the end clip is over, so an effect that is closing still counts as
  // showing.
  return rootObject && rootObject->GetTransform()->GetParent() == parent &&
         rootObject->GetActiveSelf();
}

void SelectEffect::SetCircleColor() {
  velk::SceneObject* rootObject = root.Get();
  if (!rootObject) return;
  auto* renderer = rootObject->GetComponentInChildren<velk::MeshRenderer>(true);
  if (!renderer) return;
  using FightColor = FightManager::FightColor;
  // Green is the fallback: any kind other than AttackArm and UnionArm gets it.
  FightColor color = FightColor::Green;
  if (type == SelectType::AttackArm) color = FightColor::Red;
  if (type == SelectType::UnionArm) color = FightColor::Blue;
  if (!materialPropertyBlock) materialPropertyBlock = velk::MakeRef<velk::MaterialPropertyBlock>();
  // The renderer's present block is read first, so that setting the colour leaves its other values
  // as they were.
  renderer->GetPropertyBlock(*materialPropertyBlock);
  materialPropertyBlock->SetColor(SHADER_COLOR_NAME, FightManager::Instance()->GetColor(color));
  renderer->SetPropertyBlock(materialPropertyBlock.Get());
}

void SelectEffect::Destroy() {
  // Both pending closes call back into this object, so they are cancelled before the root and the
  // asset are let go.
  CloseTime();
  KillCloseTween();
  if (velk::SceneObject* rootObject = root.Get()) rootObject->Destroy();
  root.Reset();
  if (assetRef) assetRef->Release();
  assetRef.Reset();
  velk::Object::Destroy();
}
