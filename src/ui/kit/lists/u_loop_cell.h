// The component on the root of every cell of a loop list (`ULoopScrollAreaBase`): it remembers
// the item it shows and the script table it was bound to when it was made. The list owns its
// cells for its whole life; the cell owns only its references into the table.
#pragma once

#include <cstdint>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "ui/kit/lists/cell_binding.h"

namespace velk {
class RectTransform;
class Transform;
}  // namespace velk

class VELK_REFLECT ULoopCell : public velk::Component {
 public:
  using CallLua_t_i = Velk::UI::CallLua_t_i;
  using CallLua_t = Velk::UI::CallLua_t;

  /// Binds the cell to the table that `bindLuaTable` returns for it; once, when it is made.
  void Init(const Velk::UI::CallLua_trans_obj& bindLuaTable);
  /// Shows the cell for the 0-based item `index`; the script sees index + 1.
  void Rush(int32_t index);
  /// Hides the cell as it goes back to the idle cells.
  void Reveive();
  /// Moves the cell under `parent` (world position kept) at scale one.
  void SetParent(velk::Transform* parent);
  /// The layout fly-in calls it when the cell's entry animation ended.
  void TweenEnd();

  VELK_PROPERTY VELK_NAME("RectTrans") velk::RectTransform* GetRectTrans() const;
  VELK_PROPERTY VELK_NAME("DataIndex") int32_t GetDataIndex() const { return dataIndex; }
  VELK_NATIVE bool IsBound() const { return _binding.IsBound(); }

  VELK_FIELD int32_t dataIndex = 0;

 protected:
  void OnDestroy() override;

 private:
  Velk::UI::CellBinding _binding;
};
