/*
 * Each call from the list becomes a visibility change on the cell's object plus a call into the
 * script table held by the binding. Init must come first, since the later calls go through that
 * binding.
 */
#include "ui/kit/lists/u_loop_cell.h"

#include <string>

#include "core/utility/scene_object_extensions.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"

void ULoopCell::Init(const Velk::UI::CallLua_trans_obj& bindLuaTable) {
  _binding.Bind(bindLuaTable, GetTransform());
}

void ULoopCell::Rush(int32_t index) {
  dataIndex = index;
  SceneObjectExtensions::SetUIActive(GetSceneObject(), true);
  // The index is widened before the 1 is added, so item 0 goes out as 1 and the largest int32
  // can't overflow.
  _binding.Call(_binding._cellChangeCall, int64_t(index) + 1, "ChangeCell");
  if (velk::SceneObject* object = GetSceneObject()) object->SetName(std::to_string(index));
}

void ULoopCell::Reveive() {
  SceneObjectExtensions::SetUIActive(GetSceneObject(), false);
  _binding.Call(_binding._funReveive, "OnCellReceive");
}

void ULoopCell::SetParent(velk::Transform* parent) {
  velk::Transform* own = GetTransform();
  if (!own) return;
  own->SetParent(parent, true);
  // Keeping the world position can leave a compensating scale after the move, so it is reset last.
  own->SetLocalScale({1.0f, 1.0f, 1.0f});
}

void ULoopCell::TweenEnd() { _binding.Call(_binding._funTweenEnd, "OnCellTweenEnd"); }

velk::RectTransform* ULoopCell::GetRectTrans() const {
  return dynamic_cast<velk::RectTransform*>(GetTransform());
}

void ULoopCell::OnDestroy() { _binding.CallDestroy(); }
