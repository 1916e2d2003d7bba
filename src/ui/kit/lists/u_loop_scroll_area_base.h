// The recycling list of script-built screens for long lists: a scroll view whose content holds only
// the cells near the view. Cells are made from one template, bound to script tables when made, and
// moved between the two ends of the content as it scrolls, so a long list costs about a screenful
// of cells. The class does its own scrolling (drag, wheel, inertia, elasticity, scrollbars) so that
// every move it makes can run the recycling pass, and so that the normalised position and the
// scrollbar size follow the item counts rather than the content, which holds only the window.
// `ULoopScrollView` supplies the axis and the recycling pass. A component of the screen; its cells
// and scrolls end with it. Items count from 0 here and from 1 in the scripts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "engine/ui/event_data.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"
#include "ui/kit/lists/cell_binding.h"

namespace velk {
class ContentSizeFitter;
class GridLayoutGroup;
class RectTransform;
class Scrollbar;
class SceneObject;
class Sequence;
class Transform;
}  // namespace velk

class ULoopCell;
class USetContentPos;

namespace Velk::UI {

class VELK_REFLECT ULoopScrollAreaBase : public velk::UIBehaviour,
                                         public velk::CanvasElement,
                                         public velk::LayoutElementSource,
                                         public velk::LayoutController,
                                         public velk::ScrollHandler,
                                         public velk::InitializePotentialDragHandler,
                                         public velk::BeginDragHandler,
                                         public velk::DragHandler,
                                         public velk::EndDragHandler {
 public:
  enum class LoopScrollAreaDirection : uint8_t { Vertical, Horizontal };
  enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };
  enum class ScrollbarVisibility : uint8_t { Permanent, AutoHide, AutoHideAndExpandViewport };
  using ScrollRectEvent = velk::UIEvent<velk::Vector2>;

  /// Bounds and vectors closer than this (squared) count as equal.
  static constexpr float kEqualSq = 1e-10f;
  /// Smaller squared moves of the content are not made.
  static constexpr float kMinMoveSq = 0.001f;
  /// The content is larger than the view on an axis by more than this when it needs scrolling.
  static constexpr float kScrollNeeded = 0.01f;
  /// A timed scroll has arrived when its item's top edge is this close to the view's.
  static constexpr float kArrivedDistance = 10.0f;
  static constexpr const char* kMissingCell = "缺少 ULoopCell 脚本";

  // The pool (cells, window, refill).

  /// Sets the list up with `count` items (negative: unbounded) and fills the view from item 0.
  /// A given `cellObj` becomes the template.
  void InitWithData(int32_t count, CallLua_trans_obj createCall, velk::SceneObject* cellObj);
  /// A new item count; `isReset` restarts at item 0, else the shown cells refresh in place.
  void RefreshData(int32_t count, bool isReset);
  void RefreshCells();
  /// Rebinds every cell to its item from `itemTypeStart` on; cells past the end go idle.
  void RushCount();
  /// Rebuilds the window starting at item `offset`.
  void RefillCells(int32_t offset, bool fillViewRect, bool isRush, bool bEnd);
  /// Rebuilds the window ending `offset` items before the end.
  void RefillCellsFromEnd(int32_t offset, bool alignStart);
  void ClearCells();
  void ClearChild();
  void RectTransformDimensionsChange();
  /// Cells per line: 1, or the content grid's constraint count.
  VELK_PROPERTY VELK_NAME("contentConstraintCount") int32_t GetContentConstraintCount();
  /// Fits the number of cells per line of a flexible grid to the view, once per grid.
  void CaculateCount();

  // Lines of the window, used by the recycling pass and the scroll-to code.
  VELK_NATIVE float NewItemAtStart();
  VELK_NATIVE float NewItemAtEnd();
  VELK_NATIVE float DeleteItemAtStart();
  VELK_NATIVE float DeleteItemAtEnd();
  VELK_NATIVE void ReturnToTempPool(bool fromStart, int32_t count);
  VELK_NATIVE void ClearTempPool();
  VELK_NATIVE float ContentSpacing();
  VELK_NATIVE int32_t StartLine();
  VELK_NATIVE int32_t CurrentLines();
  VELK_NATIVE int32_t TotalLines();

  int32_t GetTotalCount() const { return totalCount; }
  int32_t GetItemTypeStart() const { return itemTypeStart; }
  int32_t GetItemTypeEnd() const { return itemTypeEnd; }
  /// Cells made so far, shown and idle.
  VELK_NATIVE int CellCount() const { return int(usingCells.size() + unUseCells.size()); }
  VELK_NATIVE const std::vector<velk::Weak<ULoopCell>>& UsingCells() const { return usingCells; }

  // Scrolling.

  VELK_PROPERTY VELK_NAME("content") velk::RectTransform* GetContent() const;
  VELK_PROPERTY VELK_NAME("content") void SetContent(velk::RectTransform* content);
  VELK_PROPERTY VELK_NAME("horizontal") bool GetHorizontal() const { return m_Horizontal; }
  VELK_PROPERTY VELK_NAME("horizontal") void SetHorizontal(bool value) { m_Horizontal = value; }
  VELK_PROPERTY VELK_NAME("vertical") bool GetVertical() const { return m_Vertical; }
  VELK_PROPERTY VELK_NAME("vertical") void SetVertical(bool value) { m_Vertical = value; }
  VELK_PROPERTY VELK_NAME("movementType") MovementType GetMovementType() const {
    return m_MovementType;
  }
  VELK_PROPERTY VELK_NAME("movementType") void SetMovementType(MovementType type) {
    m_MovementType = type;
  }
  VELK_PROPERTY VELK_NAME("viewport") velk::RectTransform* GetViewport() const;
  VELK_PROPERTY VELK_NAME("viewport") void SetViewport(velk::RectTransform* viewport);
  VELK_PROPERTY VELK_NAME("horizontalScrollbar") velk::Scrollbar* GetHorizontalScrollbar() const;
  VELK_PROPERTY VELK_NAME("horizontalScrollbar") void SetHorizontalScrollbar(
      velk::Scrollbar* scrollbar);
  VELK_PROPERTY VELK_NAME("verticalScrollbar") velk::Scrollbar* GetVerticalScrollbar() const;
  VELK_PROPERTY VELK_NAME("verticalScrollbar") void SetVerticalScrollbar(
      velk::Scrollbar* scrollbar);
  // A changed visibility or spacing lays the view and its bars out again.
  VELK_PROPERTY VELK_NAME("horizontalScrollbarVisibility") ScrollbarVisibility
      GetHorizontalScrollbarVisibility() const;
  VELK_PROPERTY VELK_NAME("horizontalScrollbarVisibility") void SetHorizontalScrollbarVisibility(
      ScrollbarVisibility value);
  VELK_PROPERTY VELK_NAME("verticalScrollbarVisibility") ScrollbarVisibility
      GetVerticalScrollbarVisibility() const;
  VELK_PROPERTY VELK_NAME("verticalScrollbarVisibility") void SetVerticalScrollbarVisibility(
      ScrollbarVisibility value);
  VELK_PROPERTY VELK_NAME("horizontalScrollbarSpacing") float GetHorizontalScrollbarSpacing() const;
  VELK_PROPERTY VELK_NAME("horizontalScrollbarSpacing") void SetHorizontalScrollbarSpacing(
      float value);
  VELK_PROPERTY VELK_NAME("verticalScrollbarSpacing") float GetVerticalScrollbarSpacing() const;
  VELK_PROPERTY VELK_NAME("verticalScrollbarSpacing") void SetVerticalScrollbarSpacing(float value);
  VELK_PROPERTY VELK_NAME("velocity") velk::Vector2 GetVelocity() const { return m_Velocity; }
  VELK_PROPERTY VELK_NAME("velocity") void SetVelocity(velk::Vector2 velocity) {
    m_Velocity = velocity;
  }
  VELK_PROPERTY VELK_NAME("elasticity") float GetElasticity() const { return m_Elasticity; }
  VELK_PROPERTY VELK_NAME("elasticity") void SetElasticity(float value) { m_Elasticity = value; }
  VELK_PROPERTY VELK_NAME("inertia") bool GetInertia() const { return m_Inertia; }
  VELK_PROPERTY VELK_NAME("inertia") void SetInertia(bool value) { m_Inertia = value; }
  VELK_PROPERTY VELK_NAME("decelerationRate") float GetDecelerationRate() const {
    return m_DecelerationRate;
  }
  VELK_PROPERTY VELK_NAME("decelerationRate") void SetDecelerationRate(float value) {
    m_DecelerationRate = value;
  }
  VELK_PROPERTY VELK_NAME("scrollSensitivity") float GetScrollSensitivity() const {
    return m_ScrollSensitivity;
  }
  VELK_PROPERTY VELK_NAME("scrollSensitivity") void SetScrollSensitivity(float value) {
    m_ScrollSensitivity = value;
  }
  VELK_NATIVE ScrollRectEvent& GetOnValueChanged();
  void AddValueChangedListener(velk::Delegate<void(velk::Vector2)> listener);
  void RemoveValueChangedListener(const velk::Delegate<void(velk::Vector2)>& listener);

  /// 0 shows the first item, 1 the last, estimated from the lines of the window.
  VELK_PROPERTY VELK_NAME("normalizedPosition") velk::Vector2 GetNormalizedPosition();
  VELK_PROPERTY VELK_NAME("normalizedPosition") void SetNormalizedPosition(velk::Vector2 value);
  VELK_PROPERTY VELK_NAME("horizontalNormalizedPosition") float GetHorizontalNormalizedPosition();
  VELK_PROPERTY VELK_NAME("horizontalNormalizedPosition") void SetHorizontalNormalizedPosition(
      float value);
  VELK_PROPERTY VELK_NAME("verticalNormalizedPosition") float GetVerticalNormalizedPosition();
  VELK_PROPERTY VELK_NAME("verticalNormalizedPosition") void SetVerticalNormalizedPosition(
      float value);
  void SetNormalizedPosition(float value, int axis);

  bool IsActive() const override;
  void StopMovement() { m_Velocity = {}; }
  VELK_NATIVE bool IsDragging() const { return m_Dragging; }
  VELK_NATIVE bool IsScrollToIndexing() const { return m_IsScrollToIndexing; }
  virtual void SetContentAnchoredPosition(velk::Vector2 position);
  VELK_NATIVE void UpdateBounds(bool updateItems);
  VELK_NATIVE void UpdateScrollbars(velk::Vector2 offset);
  VELK_NATIVE void UpdatePrevData();
  VELK_NATIVE velk::Vector2 CalculateOffset(velk::Vector2 delta);
  static float RubberDelta(float overStretching, float viewSize);
  VELK_NATIVE velk::Bounds GetBounds() const;
  VELK_NATIVE velk::Bounds ViewBounds() const { return m_ViewBounds; }
  VELK_NATIVE velk::Bounds ContentBounds() const { return m_ContentBounds; }
  VELK_NATIVE velk::RectTransform* ViewRect() const;

  // Layout and canvas roles.
  void Rebuild(velk::CanvasUpdate stage) override;
  void LayoutComplete() override {}
  void GraphicUpdateComplete() override {}
  VELK_NATIVE velk::Component* ElementComponent() override { return this; }
  void EraseElement(int depth) override { m_commitReBuild = false; }
  void ResetElement(int depth) override;
  bool ElementValid(bool bRender) const override { return m_commitReBuild; }
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float GetFlexibleWidth() const override { return flexibleWidth; }
  int GetLayoutPriority() const override { return -1; }

  // Pointer handlers; the scripts may call them too.
  void OnScroll(velk::PointerEventData& eventData) override;
  void OnInitializePotentialDrag(velk::PointerEventData& eventData) override;
  void OnBeginDrag(velk::PointerEventData& eventData) override;
  void OnDrag(velk::PointerEventData& eventData) override;
  void OnEndDrag(velk::PointerEventData& eventData) override;

  // Scrolling to an item.

  /// Brings item `index` to the top of the view: at once (a refill starting at it), or over
  /// `duration` seconds with an ease-out curve and an optional bounce of its cell. `finishAction`
  /// runs when it arrives, or when a drag ends it; not when a newer scroll replaces it.
  void SrollToCell(int32_t index, velk::Delegate<void()> finishAction, bool bImmediate,
                   float duration, bool isShowJumpFinishAni);
  /// The same at `speed` content units a second; at once for a speed of 0 or less.
  void SrollToCellBySpeed(int32_t index, float speed);
  velk::Transform* GetCellTransByIndex(int32_t index) const;
  /// How many items are shown up to the last one whose top-left corner is in the view.
  int32_t GetScrollReuseVisMaxIndex() const;
  /// The top-left corner of `from` in the local space of `to`.
  static velk::Vector2 GetTopLeftRelativePosition(velk::RectTransform* from,
                                                  velk::RectTransform* to);
  VELK_NATIVE velk::Bounds GetBounds4Item(int32_t index) const;

  velk::MulticastDelegate<void()> OnScrollBeginDrag;
  velk::MulticastDelegate<void()> OnScrollEndDrag;

  VELK_FIELD velk::Weak<velk::SceneObject> cellItem;
  VELK_FIELD velk::Weak<velk::RectTransform> downGroup;
  VELK_FIELD bool LoopHorizontal = true;
  VELK_FIELD bool LoopVertical = false;
  VELK_FIELD bool reverseDirection = false;
  VELK_FIELD float rubberScale = 1.0f;
  VELK_FIELD float m_Elasticity = 0.1f;
  VELK_FIELD bool m_Inertia = true;
  VELK_FIELD float m_DecelerationRate = 0.135f;
  VELK_FIELD float m_ScrollSensitivity = 1.0f;
  VELK_FIELD ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
  VELK_FIELD ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
  VELK_FIELD float m_HorizontalScrollbarSpacing = 0.0f;
  VELK_FIELD float m_VerticalScrollbarSpacing = 0.0f;

 protected:
  // The axis, supplied by the concrete view.
  virtual float GetSize(velk::RectTransform* item) = 0;
  virtual float GetDimension(velk::Vector2 vector) = 0;
  virtual velk::Vector2 GetVector(float value) = 0;
  /// The recycling pass; true when cells were added or removed.
  virtual bool UpdateItems(velk::Bounds viewBounds, velk::Bounds contentBounds) { return false; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;
  void OnRectTransformDimensionsChange() override { RectTransformDimensionsChange(); }

  /// Moves the content by `v` together with the drag start and the previous position, so that
  /// neither a drag nor the velocity estimate sees a jump.
  void MoveContent(velk::Vector2 v);
  bool HasGrid();
  velk::GridLayoutGroup* Grid();

  VELK_FIELD velk::Weak<velk::RectTransform> m_Content;
  VELK_FIELD bool m_Horizontal = true;
  VELK_FIELD bool m_Vertical = false;
  VELK_FIELD MovementType m_MovementType = MovementType::Elastic;
  VELK_FIELD velk::Weak<velk::RectTransform> m_Viewport;
  VELK_FIELD velk::Weak<velk::Scrollbar> m_HorizontalScrollbar;
  VELK_FIELD velk::Weak<velk::Scrollbar> m_VerticalScrollbar;

  LoopScrollAreaDirection direction = LoopScrollAreaDirection::Horizontal;
  CallLua_trans_obj createCellLuaCall;
  std::vector<velk::Weak<ULoopCell>> usingCells;
  std::deque<velk::Weak<ULoopCell>> unUseCells;
  int32_t totalCount = 0;
  int32_t lastCount = 0;
  float threshold = 0.0f;
  int32_t itemTypeStart = 0;
  int32_t itemTypeEnd = 0;
  bool isShowDownGroup = false;
  int32_t deletedItemTypeStart = 0;
  int32_t deletedItemTypeEnd = 0;
  velk::Bounds m_ContentBounds;
  velk::Bounds m_ViewBounds;
  velk::Vector2 m_Velocity;
  bool m_Dragging = false;
  velk::Vector2 m_PrevPosition;
  velk::Vector2 m_ContentStartPosition;
  bool m_IsScrollToIndexing = false;

 private:
  struct TimedScroll {
    int32_t index = 0;
    float duration = 0.0f;
    bool showJumpFinishAni = false;
    velk::Delegate<void()> finishAction;
    float time = 0.05f;
    float totalLen = 0.0f;
    float done = 0.0f;
    float startTime = 0.0f;
    bool moving = true;
    velk::Weak<velk::Sequence> bounce;
  };
  struct SpeedScroll {
    int32_t index = 0;
    float speed = 0.0f;
  };

  velk::RectTransform* GetFromTempPool(int32_t itemIdx, bool isCount);
  void ReveiveCell(ULoopCell& cell);
  ULoopCell* MakeCell();
  velk::ContentSizeFitter* ContentFitter() const;
  void EnableContentFitter(bool enabled) const;
  void HideDownGroup();
  float FooterSize();
  void ShowDownGroupAtEnd();
  velk::RectTransform* LiveChild(int index) const;

  void EnsureLayoutHasRebuilt();
  void UpdateCachedData();
  void UpdateScrollbarVisibility();
  void UpdateScrollbarLayout();
  bool HScrollingNeeded() const;
  bool VScrollingNeeded() const;
  void SetDirty();
  void SetDirtyCaching();
  void ListenBar(velk::Scrollbar* bar, bool horizontal, bool listen);
  void OnHorizontalBar(float value) { SetHorizontalNormalizedPosition(value); }
  void OnVerticalBar(float value) { SetVerticalNormalizedPosition(value); }
  /// The estimated length of the whole list on an axis, and where its first item begins.
  bool ListExtent(int axis, float& total, float& start);
  float NormalizedAxis(int axis);

  bool IsValidIndex(int32_t index) const;
  void StopScrolls();
  void StepTimedScroll(TimedScroll& scroll);
  void FinishTimedScroll();
  void StepSpeedScroll(SpeedScroll& scroll);
  void FinishSpeedScroll();
  float GetLengthFromStart(int32_t index, velk::Vector2 offsetLen, velk::RectTransform* startRT);
  velk::Vector2 FromViewTopLeft(velk::Vector2 local) const;

  velk::Weak<USetContentPos> m_setContentCom;
  bool m_ContentSpaceInit = false;
  float m_ContentSpacing = 0.0f;
  velk::Weak<velk::GridLayoutGroup> m_GridLayout;
  bool m_ContentConstraintCountInit = false;
  int32_t m_ContentConstraintCount = 0;
  int32_t initOffect = 0;
  std::optional<ScrollRectEvent> m_OnValueChanged;
  velk::Vector2 m_PointerStartLocalCursor;
  velk::Bounds m_PrevContentBounds;
  velk::Bounds m_PrevViewBounds;
  bool m_HasRebuiltLayout = false;
  bool m_HSliderExpand = false;
  bool m_VSliderExpand = false;
  float m_HSliderHeight = 0.0f;
  float m_VSliderWidth = 0.0f;
  float flexibleWidth = -1.0f;
  bool m_commitReBuild = true;
  std::optional<TimedScroll> _timedScroll;
  std::optional<SpeedScroll> _speedScroll;
};

}  // namespace Velk::UI
