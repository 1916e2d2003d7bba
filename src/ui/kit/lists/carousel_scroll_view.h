// The carousel: a scroll position measured in items drives a small pool of cells, and each
// visible cell gets its own normalised place in the view (0 to 1), at which it holds a pose of
// its authored "scroll" animation, so cells can grow, shrink, fade or tilt as they pass the
// centre. `ScaleScrollView` is the view that the scripts use: a `Scroller` drives it, and its
// items are the numbers 1 to count. The pool only grows; cells live as long as the view.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "ui/kit/lists/cell_binding.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::UI {

class Scroller;

/// One cell of a carousel, bound to a script table when made.
class VELK_REFLECT Cell : public velk::Component {
 public:
  /// A cell sits at the centre while its place lies strictly within these bounds.
  static constexpr double kCentreFrom = 0.499;
  static constexpr double kCentreTo = 0.511;

  void ToBindLuaTable(const CallLua_trans_obj& createCall);
  virtual bool IsVisible() const;
  virtual void SetVisible(bool visible);
  /// Shows the item numbered `itemData`.
  void UpdateContent(int32_t itemData);
  /// Holds the pose of the cell's place `position` in the view.
  void UpdatePosition(float position);
  int32_t GetIndex() const { return Index; }
  VELK_NATIVE float GetCurrentPosition() const { return currentPosition; }

  VELK_FIELD int32_t Index = -1;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  CellBinding _binding;
  int32_t currIndex = 0;
  float currentPosition = 0.0f;
};

class VELK_REFLECT CarouselScrollView : public velk::Component {
 public:
  /// Shows the view at `position` (in items).
  virtual void UpdatePosition(float position) { UpdatePosition(position, false); }
  virtual void UpdateContents(std::vector<int32_t> itemsSource);
  virtual void Relayout() { UpdatePosition(currentPosition, false); }
  virtual void Refresh() { UpdatePosition(currentPosition, true); }
  VELK_NATIVE static int32_t CircularIndex(int32_t i, int32_t size);
  VELK_NATIVE const std::vector<velk::Weak<Cell>>& Pool() const { return pool; }

  VELK_FIELD float cellInterval = 0.2f;
  VELK_FIELD float scrollOffset = 0.5f;
  VELK_FIELD bool loop = false;
  VELK_FIELD velk::Weak<velk::Transform> cellContainer;

 protected:
  virtual velk::SceneObject* CellPrefab() const = 0;
  virtual void Initialize() {}
  void UpdatePosition(float position, bool forceRefresh);

  std::vector<int32_t> ItemsSource;
  CallLua_trans_obj createCellLuaCall;

 private:
  void GrowPool(int32_t size);

  std::vector<velk::Weak<Cell>> pool;
  bool initialized = false;
  float currentPosition = 0.0f;
  bool badTemplateLogged = false;
};

class VELK_REFLECT ScaleScrollView : public CarouselScrollView {
 public:
  /// Seconds of the move that `SetPos` starts.
  static constexpr float kSetPosDuration = 0.2f;

  void InitWithData(int32_t count, CallLua_trans_obj createCall, velk::SceneObject* cellObj);
  /// Scrolls to the item position `pos`.
  void SetPos(float pos);

  VELK_FIELD velk::Weak<Scroller> scroller;
  VELK_FIELD velk::Weak<velk::SceneObject> cellPrefab;

 protected:
  velk::SceneObject* CellPrefab() const override { return cellPrefab.Get(); }
  void Initialize() override;

 private:
  void OnScrolled(float position) { CarouselScrollView::UpdatePosition(position); }
};

}  // namespace Velk::UI
