// A recycling list of equally sized cells in one column or row, on the object of a `UScrollRect`:
// it keeps only as many cells as cover the view, in list order, each bound to a script table, and
// moves the cell that leaves one end of the view to the other end as the content scrolls. It also
// animates the removal of an item, reports when a tracked item's cell enters or leaves, and
// navigates to an item at once or with an animated scroll. A component of the screen; its cells,
// removal and navigation end with it. Items count from 0 here and from 1 in the scripts.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "engine/ui/layout.h"
#include "ui/kit/lists/cell_binding.h"

namespace velk {
class RectTransform;
class SceneObject;
class Transform;
class Tween;
}  // namespace velk

namespace Velk::UI {

class UScrollRect;

enum class VELK_REFLECT Direction : uint8_t { Vertical, Horizontal };

/// Told when the cell of the tracked item comes into use (`enter`) or leaves it, with the item the
/// cell has just been given.
using OnTrackChildChange =
    velk::Delegate<void(velk::Transform* target, bool enter, int32_t bUsedData)>;

}  // namespace Velk::UI

/// The component on the root of every cell of a `UScrollViewReuse`: the item it shows, its script
/// table and its edges along both axes, measured from the content's start edge.
class VELK_REFLECT UReuseCell : public velk::Component {
 public:
  void UpdateContent(int32_t position);
  void ToBindLuaTable(const Velk::UI::CallLua_trans_obj& createCall);
  VELK_NATIVE bool IsBound() const { return _binding.IsBound(); }

  velk::RectTransform* GetRectTransform();
  VELK_PROPERTY VELK_NAME("Width") float GetWidth();
  VELK_PROPERTY VELK_NAME("Width") void SetWidth(float value);
  VELK_PROPERTY VELK_NAME("Height") float GetHeight();
  VELK_PROPERTY VELK_NAME("Height") void SetHeight(float value);
  VELK_PROPERTY VELK_NAME("Left") float GetLeft();
  VELK_PROPERTY VELK_NAME("Left") void SetLeft(float value);
  VELK_PROPERTY VELK_NAME("Right") float GetRight();
  VELK_PROPERTY VELK_NAME("Right") void SetRight(float value);
  VELK_PROPERTY VELK_NAME("Top") float GetTop();
  VELK_PROPERTY VELK_NAME("Top") void SetTop(float value);
  VELK_PROPERTY VELK_NAME("Bottom") float GetBottom();
  VELK_PROPERTY VELK_NAME("Bottom") void SetBottom(float value);
  void SetOffsetVertical(float top, float bottom);
  void SetOffsetHorizontal(float left, float right);
  void SetAnchors(velk::Vector2 min, velk::Vector2 max);
  /// A uniform scale, held in 0..1.
  void SetScale(float s);
  void setSibIndex(int32_t index);

  VELK_FIELD int32_t dataIndex = -1;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  /// The cell's rect; a cell on an object without one throws `NullReferenceError`.
  velk::RectTransform& CellRect();

  velk::Weak<velk::RectTransform> rectTransform;
  Velk::UI::CellBinding _binding;
};

namespace Velk::UI {

class VELK_REFLECT UScrollViewReuse : public velk::Component {
 public:
  static constexpr const char* kNoTemplate = "滑动预制体为空";

  void InitWithData(int32_t count, CallLua_trans_obj createCall, velk::SceneObject* cellObj);
  void RefreshData(int32_t count, bool isReset);
  /// The item positions 1..count (no relayout).
  void fillData(int32_t count);
  void OnCreateCell(UReuseCell& cell);
  /// Destroys every cell.
  void ClearChild();
  /// Reports the cell of the item at 1-based position `cellId` (-1: none) to `targetChangeCb`.
  void TrackChildWithData(int32_t cellId, OnTrackChildChange targetChangeCb);
  /// Shrinks the cell of item `index` away while the following cells glide into its place.
  void removeIndex(int32_t index);
  void SetEscapeScaleSpeed(int32_t speed) { escapeScaleSpeed = speed; }
  /// Ends a removal at once.
  void extractCellToLast(int32_t index);
  /// Brings the 1-based item `index` into view, at once or over `aniTime` seconds with the tween
  /// ease `ease`; a newer navigation or the user's next drag cancels it without `finishCb`.
  void navigationToIndex(int32_t index, velk::Delegate<void()> finishCb, bool bImmediateFinish,
                         bool hideChild, float aniTime, int32_t ease, bool isShowJumpFinishAni,
                         bool isFastLerp);
  int32_t GetScrollReuseVisMaxIndex() const;
  velk::Transform* GetCellTransByIndex(int32_t index) const;
  /// The size along the axis of the cell of an item.
  virtual float GetCellSize(int32_t index) const { return defaultCellSize; }

  VELK_NATIVE int CellCount() const { return int(cells.size()); }
  VELK_NATIVE std::vector<UReuseCell*> Cells() const;
  VELK_NATIVE bool IsNavigating() const { return _navigation.has_value(); }
  VELK_NATIVE bool IsRemoving() const { return deleteIndex != -1; }
  int32_t DataCount() const { return int32_t(cellData.size()); }

  VELK_FIELD bool bBanCanvas = false;
  VELK_FIELD Direction scrollDirection = Direction::Vertical;
  VELK_FIELD bool scrollReverse = false;
  VELK_FIELD velk::Weak<velk::SceneObject> cellObject;
  VELK_FIELD bool overLayCreate = true;
  VELK_FIELD float defaultCellSize = 200.0f;
  VELK_FIELD float spacing = 20.0f;
  VELK_FIELD velk::RectOffset contentPadding;
  VELK_FIELD float activePadding = 0.0f;

 protected:
  void OnCreate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Navigation {
    int32_t k = 0;
    float target = 0.0f;
    float reindex = 0.0f;
    velk::Vector2 goal;
    velk::Delegate<void()> finishCb;
    bool immediate = false;
    bool fastLerp = false;
    bool showJumpFinishAni = false;
    bool hideChild = false;
    float aniTime = 0.0f;
    int32_t ease = 0;
    int stage = 0;
    velk::Weak<velk::Tween> tween;
  };

  bool Vertical() const { return scrollDirection == Direction::Vertical; }
  velk::RectTransform* Content() const;
  /// The normalised scroll position of the list's first item.
  velk::Vector2 StartPosition() const;
  float GetViewSize() const;
  float ActiveHeadEdge() const;
  float ActiveTailEdge() const;
  float CellsHeadEdge() const;
  float CellsTailEdge() const;
  float LeadingEdge(UReuseCell& cell) const;
  void SetLeadingEdge(UReuseCell& cell, float edge) const;
  /// Places `cell` right after `previous` in the list's direction.
  void PlaceAfter(UReuseCell& cell, UReuseCell& previous) const;
  void PlaceBefore(UReuseCell& cell, UReuseCell& next) const;
  void CrossPadding(UReuseCell& cell) const;
  void CalcContentSize();
  void ReloadData(bool isReset);
  void FillCells();
  UReuseCell* CreateCell(int32_t index);
  void UpdateCell(UReuseCell& cell, int32_t index);
  void UpdateCells();
  void updateNode(UReuseCell& cell, UReuseCell& previous);
  void OnScrolled(velk::Vector2 pos);
  void ReuseCells(velk::Vector2 delta);
  void MoveCellLastToFirst();
  void MoveCellFirstToLast();
  void StepRemoval(float dt);
  void DropDeadCells();

  /// Moves to the 1-based item `index`, `offset` from its leading edge.
  void LerpToChild(int32_t index, float offset, bool bImmediateFinish,
                   velk::Delegate<void()> finishCb, float aniTime, int32_t ease,
                   bool isShowJumpFinishAni, bool isFastLerp, bool hideChild);
  void StepNavigation();
  void FinishNavigation();
  void CleanNavigationCTS();
  void OnBegainDragScroll();
  void ForceUpdateCellsIndex(int32_t firstIndex, velk::Vector2 firstNewPos);
  velk::Vector2 GetLerpTo(float distance) const;
  void SetCellsAlpha(float alpha) const;

  bool bInit = false;
  velk::Weak<velk::RectTransform> rectTransform;
  velk::Weak<UScrollRect> scrollRect;
  velk::Vector2 scrollPosition{1.0f, 1.0f};
  std::list<velk::Weak<UReuseCell>> cells;
  std::vector<int32_t> cellData;
  CallLua_trans_obj createCellLuaCall;
  int32_t deleteIndex = -1;
  float curEscapeScale = 0.0f;
  int32_t escapeScaleSpeed = 5;
  int32_t trackChildData = -1;
  OnTrackChildChange targetChildObserve;
  bool bAutoNaviChild = false;
  std::optional<Navigation> _navigation;
};

/// Tweens a scroll view's normalised position so that an item's centre meets the viewport's.
class VELK_REFLECT UScrollViewNevigation : public velk::Component {
 public:
  static constexpr float kDuration = 0.8f;

  void Nevigate(velk::RectTransform* item);

  VELK_FIELD velk::Weak<UScrollRect> scrollRect;
  VELK_FIELD velk::Weak<velk::RectTransform> viewport;
  VELK_FIELD velk::Weak<velk::RectTransform> content;

 protected:
  void Start() override { Init(); }

 private:
  void Init();
  static velk::Vector3 ConvertLocalPosToWorldPos(velk::RectTransform& rect);
};

}  // namespace Velk::UI
