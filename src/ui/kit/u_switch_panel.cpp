/*
 * Lays three page rectangles side by side under one holder and tweens the holder's x, so the pages
 * never move on their own during a turn. Sibling order is the state that counts: child 0 is the
 * previous page, 1 the current, 2 the next, and OnMoveEnd restores that order after each turn.
 * OnCreate has to build the pages before Initialize fills them, and Initialize has to supply both
 * delegates before a turn ends, because OnMoveEnd calls them.
 */
#include "ui/kit/u_switch_panel.h"

#include "engine/scene/scene_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/drag_components.h"

void USwitchPanel::OnCreate() {
  rectTrans = dynamic_cast<velk::RectTransform*>(GetTransform());
  screenWidth = float(GameSettings::GetScreenWidth());
  velk::SceneObject* page = cellObj.Get();
  velk::RectTransform* holder = rectTrans.Get();
  if (!page || !holder) return;
  // Slot 0 is the page object itself and slots 1 and 2 are copies of it. They start as current,
  // next and previous, and the two copies stay inactive until a move needs them.
  for (int slot = 0; slot < 3; ++slot) {
    velk::SceneObject* made = slot == 0 ? page : velk::SceneObject::Instantiate(*page);
    auto* rect = made ? dynamic_cast<velk::RectTransform*>(made->GetTransform()) : nullptr;
    if (!rect) continue;
    rect->SetParent(holder, false);
    rect->SetLocalScale({1.0f, 1.0f, 1.0f});
    rect->SetAnchoredPosition({screenWidth * float(slot), 0.0f});
    if (auto* drag = made->GetComponent<Velk::UI::UDragPanel>()) {
      drag->turnLeft = velk::Delegate<void()>::Closure(this, [this] { NavigateLeft(); });
      drag->turnRight = velk::Delegate<void()>::Closure(this, [this] { NavigateRight(); });
    }
    if (slot > 0) made->SetActive(false);
    cellObjs[size_t(slot)] = rect;
  }
  if (velk::RectTransform* previous = cellObjs[2].Get()) {
    previous->SetAnchoredPosition({-screenWidth, 0.0f});
    previous->SetAsFirstSibling();
  }
  holder->SetAnchoredPosition({});
}

void USwitchPanel::Initialize(int32_t pageCount, int32_t current, Call_lua_int_trans onShow,
                              Call_lua_int_trans preLoad) {
  count = pageCount;
  currentIndex = current;
  OnShowAction = std::move(onShow);
  preLoadAction = std::move(preLoad);
  // The slots are read by their creation order here, while later code asks Page() for a sibling,
  // because the first move already breaks the match between slot and role.
  preLoadAction(currentIndex, cellObjs[0].Get());
  if (currentIndex < count) preLoadAction(currentIndex + 1, cellObjs[1].Get());
  if (currentIndex > 1) preLoadAction(currentIndex - 1, cellObjs[2].Get());
  OnShowAction(currentIndex, cellObjs[0].Get());
}

velk::RectTransform* USwitchPanel::Page(int sibling) const {
  velk::RectTransform* holder = rectTrans.Get();
  if (!holder || sibling < 0 || sibling >= holder->ChildCount()) return nullptr;
  return dynamic_cast<velk::RectTransform*>(holder->GetChild(sibling));
}

bool USwitchPanel::IsMoving() const {
  velk::Tween* move = _move.Get();
  return move && move->IsActive();
}

void USwitchPanel::NavigateRight() {
  if (currentIndex == count) return;
  Move(true);
}

void USwitchPanel::NavigateLeft() {
  if (currentIndex == 1) return;
  Move(false);
}

void USwitchPanel::Move(bool right) {
  velk::RectTransform* holder = rectTrans.Get();
  if (!holder) return;
  // A move asked for while one runs waits for none: the running move ends where it is first.
  if (velk::Tween* running = _move.Get(); running && running->IsActive()) running->Kill(true);
  switchRight = right;
  // The holder moves against the direction of travel: with a width of 1080 and the holder at 0,
  // going right ends at -1080.
  const float goal = holder->GetAnchoredPosition().x + (right ? -screenWidth : screenWidth);
  velk::Weak<velk::RectTransform> target = holder;
  velk::Tween* tween = velk::TweenManager::To(
      this, [target] { return target ? target->GetAnchoredPosition().x : 0.0f; },
      [target](float x) {
        if (target) target->SetAnchoredPosition({x, target->GetAnchoredPosition().y});
      },
      goal, navigateDuration);
  tween->OnComplete(velk::Delegate<void()>(this, &USwitchPanel::OnMoveEnd));
  _move = tween;
  if (velk::RectTransform* shown = Page(right ? 2 : 0)) shown->GetSceneObject()->SetActive(true);
}

void USwitchPanel::OnMoveEnd() {
  _move = nullptr;
  velk::RectTransform* holder = rectTrans.Get();
  if (!holder) return;
  const velk::Vector2 at = holder->GetAnchoredPosition();
  if (switchRight) {
    ++currentIndex;
    // After a move right with a width of 1080 the holder rests at -1080. The old previous page
    // becomes the last sibling at 1080 - (-1080) = 2160, which is 1080 on screen, just right of
    // the current page.
    if (velk::RectTransform* recycled = Page(0)) {
      recycled->SetAsLastSibling();
      recycled->SetAnchoredPosition({screenWidth - at.x, -at.y});
    }
    // The reordering has shifted the siblings, so child 0 is now the page that has just left the
    // view.
    velk::RectTransform* old = Page(0);
    if (old) old->GetSceneObject()->SetActive(false);
    if (currentIndex + 1 <= count) preLoadAction(currentIndex + 1, Page(2));
  } else {
    --currentIndex;
    if (velk::RectTransform* recycled = Page(2)) {
      recycled->SetAsFirstSibling();
      recycled->SetAnchoredPosition({-screenWidth - at.x, -at.y});
    }
    velk::RectTransform* old = Page(2);
    if (old) old->GetSceneObject()->SetActive(false);
    if (currentIndex > 1) preLoadAction(currentIndex - 1, Page(0));
  }
  OnShowAction(currentIndex, Page(1));
}

void USwitchPanel::OnDestroy() {
  if (velk::Tween* running = _move.Get()) running->Kill();
}
