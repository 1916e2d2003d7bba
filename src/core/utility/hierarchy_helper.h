// Plain operations over scene hierarchies and text for native code of every game folder: a
// breadth-first search by name that ignores the "(Clone)" of template copies, layer changes over a
// whole hierarchy, recolouring the particles of an effect, hexadecimal colours and string helpers
// that count UTF-16 units. The UI kit's helper offers the same operations to the scripts.
// Stateless apart from two reused work queues; main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class HierarchyHelper {
 public:
  /// The first child, or the first whose own active flag is set; null when there is none.
  static velk::Transform* GetFirstChild(velk::Transform* root, bool activeObject);
  /// The same from the last child backwards.
  static velk::Transform* GetLastChild(velk::Transform* root, bool activeObject);
  /// Breadth first: root itself, then its children, then theirs. Names match exactly once every
  /// "(Clone)" is taken out of the object's name. Null for a missing root or no match.
  static velk::Transform* FindChild(std::string_view childName, velk::Transform* root);
  /// Sets the layer of root and of every object below it.
  static void SetLayer(int32_t layer, velk::SceneObject* root);
  static void SetLayer(int32_t layer, velk::Transform* root);
  /// Over the same walk, only objects on `layer` move to `toLayer`.
  static void ChangeLayer(int32_t layer, int32_t toLayer, velk::SceneObject* root);

  /// "RRGGBB" or "RRGGBBAA" without "#"; alpha 1 when the text has no fourth pair. Throws
  /// `FormatError` for text that is shorter or not hexadecimal.
  static velk::Color HexToColor(std::string_view hex);
  /// Every particle system at or below `child` restarts, cleared, with `color` as its start
  /// colour.
  static void ChangeGfxStartColor(velk::Transform* child, velk::Color color);
  /// The tint of the particle renderers' own material instances on `child` itself.
  static void ChangeGfxBaseColor(velk::Transform* child, velk::Color color);

  /// The composite format of key ("{0}" placeholders); on a mismatch logs the error and returns
  /// key unchanged.
  static std::string CSStringFormat(const std::string& key, const std::vector<std::string>& args);
  /// `len` UTF-16 units from `start`; str itself when empty. Throws `IndexError` for a range
  /// outside the string.
  static std::string CSStringSub(const std::string& str, int32_t start, int32_t len);
  static int32_t CSStringLen(const std::string& str);

 private:
  static std::vector<velk::Transform*>& FindQueue();
  static std::vector<velk::SceneObject*>& LayerQueue();
  template <class Visit>
  static void WalkLayers(velk::SceneObject* root, Visit&& visit);
};
