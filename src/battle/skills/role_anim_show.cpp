/*
 * Copies effect records field by field into new objects. A field added to either class must be
 * added to its Clone too, or copies keep the default value.
 */
#include "battle/skills/role_anim_show.h"

velk::Ref<BulletItem> BulletItem::Clone() const {
  auto copy = velk::MakeRef<BulletItem>();
  copy->delayShowTime = delayShowTime;
  copy->bulletType = bulletType;
  copy->objPath = objPath;
  copy->initOffect = initOffect;
  copy->initQua = initQua;
  copy->bTargetDir = bTargetDir;
  copy->scale = scale;
  copy->bZScale = bZScale;
  copy->speed = speed;
  copy->maxTime = maxTime;
  copy->otherParm = otherParm;
  copy->attachId = attachId;
  copy->soundDelay = soundDelay;
  copy->soundSetPath = soundSetPath;
  copy->soundPath = soundPath;
  copy->isLoop = isLoop;
  return copy;
}

velk::Ref<RoleAction> RoleAction::Clone() const {
  auto copy = velk::MakeRef<RoleAction>();
  copy->actionType = actionType;
  // Copies the references only: to change one bullet for the copy alone, clone that bullet first.
  copy->bulletItem = bulletItem;
  copy->loopCount = loopCount;
  copy->nextActionType = nextActionType;
  return copy;
}
