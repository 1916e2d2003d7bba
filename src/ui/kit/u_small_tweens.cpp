/*
 * Runs one tween per component on a position, an alpha or a uniform scale. `Play` kills the
 * previous tween and writes the start value at once, so it already shows during the delay. The
 * tween then works through weak references, and a target destroyed midway is skipped. `OnEnable`
 * may call `Play`, which needs the target cached by `OnCreate`; without one nothing starts.
 */
#include "ui/kit/u_small_tweens.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

void TweenBase::Kill() {
  if (velk::Tween* running = tween.Get(); running && running->IsActive()) running->Kill();
  tween = nullptr;
}

bool TweenBase::IsPlaying() const {
  velk::Tween* running = tween.Get();
  return running && running->IsActive();
}

void TweenBase::OnEnable() {
  if (IsAwakePlay) Play();
}

void TweenLocalPos::Play() {
  velk::Transform* own = cacheTransform.Get();
  if (!own) return;
  // A play over a running one replaces it, so that two tweens never fight over the position.
  TweenBase::Kill();
  // The tween's getter reads the current position, so the start has to be written first, or the
  // move would set off from wherever the object stands.
  own->SetLocalPosition(start);
  velk::Weak<velk::Transform> target = own;
  velk::Tween* made = velk::TweenManager::To(
      this, [target] { return target ? target->GetLocalPosition() : velk::Vector3{}; },
      [target](velk::Vector3 p) {
        if (target) target->SetLocalPosition(p);
      },
      end, duration);
  made->SetDelay(delay)->SetEase(ease)->OnComplete(
      velk::Delegate<void()>(this, &TweenLocalPos::OnComplete));
  tween = made;
}

void TweenLocalPos::OnComplete() {
  // Moved out and cleared before the call, so it runs once and may set a new action for the next
  // play. A killed play leaves it waiting for one that completes.
  velk::Delegate<void()> once = std::move(callBack);
  callBack = {};
  once();
}

void TweenToAlpha::OnCreate() { _graphic = GetSceneObject()->GetComponent<velk::Graphic>(); }

void TweenToAlpha::Play() {
  velk::Graphic* graphic = _graphic.Get();
  if (!graphic) return;
  TweenBase::Kill();
  velk::Color colour = graphic->GetColor();
  colour.a = start;
  graphic->SetColor(colour);
  velk::Weak<velk::Graphic> target = graphic;
  velk::Tween* made = velk::TweenManager::To(
      this, [target] { return target ? target->GetColor().a : 0.0f; },
      [target](float alpha) {
        if (!target) return;
        // The colour is read anew on each step, so a change made to red, green or blue during the
        // fade survives.
        velk::Color c = target->GetColor();
        c.a = alpha;
        target->SetColor(c);
      },
      end, duration);
  made->SetDelay(delay)->SetEase(ease);
  tween = made;
}

void TweenToScale::Play() {
  // Comes before the target check, so a running tween ends even when no new one can start.
  Kill();
  velk::Transform* own = cacheTransform.Get();
  if (!own) return;
  own->SetLocalScale({start, start, start});
  velk::Weak<velk::Transform> target = own;
  velk::Tween* made = velk::TweenManager::To(
      this, [target] { return target ? target->GetLocalScale() : velk::Vector3{}; },
      [target](velk::Vector3 s) {
        if (target) target->SetLocalScale(s);
      },
      velk::Vector3{end, end, end}, duration);
  made->SetDelay(delay)->SetEase(ease)->SetLoops(loopCount, loopType);
  made->OnComplete(velk::Delegate<void()>(this, &TweenToScale::OnComplete));
  tween = made;
}

void TweenToScale::OnComplete() {
  // Cleared before the call, as in `TweenLocalPos`, so the callback can set `finishCb` again for a
  // following play.
  velk::Delegate<void()> once = std::move(finishCb);
  finishCb = {};
  once();
}
