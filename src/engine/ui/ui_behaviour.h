// The base of the UI toolkit's components: graphics, controls, layout and the game's own UI kit.
// It follows its rectangle's size changes and offers the hooks that subclasses override.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {

class RectTransform;

class VELK_REFLECT UIBehaviour : public Component {
 public:
  /// Enabled on an object that is active in the hierarchy.
  virtual bool IsActive() const { return IsActiveAndEnabled(); }
  /// The object's transform as a rectangle; null when it is a plain transform.
  RectTransform* GetRectTransform() const;
  /// Runs `OnCanvasGroupChanged`; canvas groups call it on everything below them.
  VELK_NATIVE void NotifyCanvasGroupChanged() { OnCanvasGroupChanged(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// The rectangle's size changed while the component was enabled.
  virtual void OnRectTransformDimensionsChange() {}
  /// A canvas group above changed its alpha, blocking or interactable flags.
  virtual void OnCanvasGroupChanged() {}

 private:
  void HandleDimensionsChanged();
};

/// What the canvas update asks of an element, in this order, before the canvas draws.
enum class VELK_REFLECT CanvasUpdate : uint8_t { Prelayout, Layout, PostLayout, PreRender };

/// An element that takes part in the canvas update: graphics rebuild their meshes, layout
/// groups place their children. Also answers the canvas's culling queries.
class CanvasElement {
 public:
  virtual void Rebuild(CanvasUpdate stage) = 0;
  virtual void LayoutComplete() {}
  virtual void GraphicUpdateComplete() {}
  /// The element's place in the list; a destroyed one is dropped.
  virtual Component* ElementComponent() = 0;

  /// Culling by the canvas: bit (depth mod 32) of a mask marks the element culled at that depth.
  virtual void EraseElement(int depth) { _cullMask |= 1u << (unsigned(depth) % 32u); }
  /// Clears the bit of `depth`, or the whole mask when `depth` is negative.
  virtual void ResetElement(int depth) {
    _cullMask = depth < 0 ? 0u : _cullMask & ~(1u << (unsigned(depth) % 32u));
  }
  virtual bool ElementValid(bool render) const { return render || _cullMask == 0; }
  virtual bool IsElementCulled() const { return _cullMask != 0; }

 protected:
  ~CanvasElement() = default;
  uint32_t _cullMask = 0;
};

/// The elements waiting for the next canvas update. Registration is idempotent; elements whose
/// component is destroyed are skipped.
class CanvasUpdateRegistry {
 public:
  static void RegisterForLayoutRebuild(CanvasElement& element);
  static void RegisterForGraphicRebuild(CanvasElement& element);
  static void Unregister(CanvasElement& element);
  static bool IsRebuildingLayout();
  static bool IsRebuildingGraphics();
  /// Runs the layout stages, then the graphic stages, for what was registered; called once a frame
  /// before the canvases draw, and by anyone who needs the layout now.
  static void PerformUpdate();
};

}  // namespace velk
