/*
 * Searches and changes scene hierarchies with an explicit work list instead of recursion, so deep
 * trees do not use up the call stack. The name search and the layer walk each have their own list,
 * kept between calls; they empty it on the way out, which keeps its memory but no pointers to
 * scene objects. Both layer operations hand a small visitor to the same walk. The remaining
 * helpers hold no state: they parse colours, apply them to particles, and wrap the engine's text
 * functions with their own checks.
 */
#include "core/utility/hierarchy_helper.h"

#include "engine/base/error.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/text.h"
#include "engine/gfx/material.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

// Room for this many waiting entries before a walk allocates.
constexpr size_t kWalkCapacity = 1000;
constexpr std::string_view kCloneMark = "(Clone)";
constexpr const char* kTintColor = "_TinitColor";

// Names without the mark are compared directly, without building a string. Otherwise every mark is
// cut out: "Door(Clone)(Clone)" matches "Door". The wanted name is not stripped, so asking for
// "Door(Clone)" does not find an object of that name.
bool NameMatches(const std::string& name, std::string_view wanted) {
  if (name.find(kCloneMark) == std::string::npos) return name == wanted;
  std::string stripped;
  stripped.reserve(name.size());
  size_t from = 0;
  for (size_t at = name.find(kCloneMark); at != std::string::npos;
       at = name.find(kCloneMark, from)) {
    stripped.append(name, from, at - from);
    from = at + kCloneMark.size();
  }
  stripped.append(name, from);
  return stripped == wanted;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two digits from `at`; the caller must have checked that both exist. "80" gives 128 / 255,
// about 0.502.
float HexChannel(std::string_view hex, size_t at) {
  const int high = HexDigit(hex[at]);
  const int low = HexDigit(hex[at + 1]);
  if (high < 0 || low < 0) {
    throw velk::FormatError("HexToColor: \"" + std::string(hex) + "\" is not hexadecimal");
  }
  return static_cast<float>(high * 16 + low) / 255.0f;
}

}  // namespace

// Created on first use and shared by all searches, so a search must not start while another is
// still running.
std::vector<velk::Transform*>& HierarchyHelper::FindQueue() {
  static std::vector<velk::Transform*> _findChildStack = [] {
    std::vector<velk::Transform*> made;
    made.reserve(kWalkCapacity);
    return made;
  }();
  return _findChildStack;
}

// Separate from the search list, so a layer walk does not disturb a search.
std::vector<velk::SceneObject*>& HierarchyHelper::LayerQueue() {
  static std::vector<velk::SceneObject*> _setLayerStack = [] {
    std::vector<velk::SceneObject*> made;
    made.reserve(kWalkCapacity);
    return made;
  }();
  return _setLayerStack;
}

velk::Transform* HierarchyHelper::GetFirstChild(velk::Transform* root, bool activeObject) {
  if (velk::IsNull(root)) return nullptr;
  for (int i = 0; i < root->ChildCount(); ++i) {
    velk::Transform* child = root->GetChild(i);
    if (!activeObject || child->GetSceneObject()->GetActiveSelf()) return child;
  }
  return nullptr;
}

velk::Transform* HierarchyHelper::GetLastChild(velk::Transform* root, bool activeObject) {
  if (velk::IsNull(root)) return nullptr;
  for (int i = root->ChildCount() - 1; i >= 0; --i) {
    velk::Transform* child = root->GetChild(i);
    if (!activeObject || child->GetSceneObject()->GetActiveSelf()) return child;
  }
  return nullptr;
}

velk::Transform* HierarchyHelper::FindChild(std::string_view childName, velk::Transform* root) {
  if (velk::IsNull(root)) return nullptr;
  if (NameMatches(root->GetSceneObject()->GetName(), childName)) return root;
  // A queue read from the front by index, so that the walk never shifts its entries.
  auto& queue = FindQueue();
  queue.clear();
  queue.push_back(root);
  // The size is read again on each pass because the loop body adds entries.
  for (size_t next = 0; next < queue.size(); ++next) {
    velk::Transform* parent = queue[next];
    for (int i = 0; i < parent->ChildCount(); ++i) {
      velk::Transform* child = parent->GetChild(i);
      // Children are tested as they are found, before anything deeper, so the match closest to the
      // root wins and, on one level, the first in order.
      if (NameMatches(child->GetSceneObject()->GetName(), childName)) {
        queue.clear();
        return child;
      }
      // A childless node has already been tested and has nothing below it, so it never enters the
      // list.
      if (child->ChildCount() > 0) queue.push_back(child);
    }
  }
  queue.clear();
  return nullptr;
}

// Visits each object once: those with children when their turn comes, those without as soon as
// they are found. A parent always comes before its children, but the order is not strictly by
// level. The visitor must not start another layer walk, which would clear the shared list, nor add
// or remove nodes.
template <class Visit>
void HierarchyHelper::WalkLayers(velk::SceneObject* root, Visit&& visit) {
  if (velk::IsNull(root)) return;
  auto& queue = LayerQueue();
  queue.clear();
  queue.push_back(root);
  for (size_t next = 0; next < queue.size(); ++next) {
    velk::SceneObject* object = queue[next];
    visit(object);
    velk::Transform* transform = object->GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
      velk::Transform* child = transform->GetChild(i);
      if (child->ChildCount() > 0) {
        queue.push_back(child->GetSceneObject());
      } else {
        visit(child->GetSceneObject());
      }
    }
  }
  queue.clear();
}

void HierarchyHelper::SetLayer(int32_t layer, velk::SceneObject* root) {
  WalkLayers(root, [layer](velk::SceneObject* object) { object->SetLayer(layer); });
}

void HierarchyHelper::SetLayer(int32_t layer, velk::Transform* root) {
  // Needed here because the object is fetched from root before the walk makes its own null test.
  if (velk::IsNull(root)) return;
  SetLayer(layer, root->GetSceneObject());
}

void HierarchyHelper::ChangeLayer(int32_t layer, int32_t toLayer, velk::SceneObject* root) {
  WalkLayers(root, [layer, toLayer](velk::SceneObject* object) {
    // An object on another layer is left alone, but the walk still goes on to its children.
    if (object->GetLayer() == layer) object->SetLayer(toLayer);
  });
}

velk::Color HierarchyHelper::HexToColor(std::string_view hex) {
  if (hex.size() < 6) {
    throw velk::FormatError("HexToColor: \"" + std::string(hex) + "\" has fewer than 6 digits");
  }
  // Alpha is read only when a full fourth pair exists: a seventh digit alone is ignored, as is
  // anything after the eighth. "FF8000" gives 1, 0.502, 0 and alpha 1. A leading "#" throws, as it
  // is not a digit.
  const float alpha = hex.size() >= 8 ? HexChannel(hex, 6) : 1.0f;
  return {HexChannel(hex, 0), HexChannel(hex, 2), HexChannel(hex, 4), alpha};
}

void HierarchyHelper::ChangeGfxStartColor(velk::Transform* child, velk::Color color) {
  if (velk::IsNull(child)) return;
  for (velk::ParticleSystem* system :
       child->GetSceneObject()->GetComponentsInChildren<velk::ParticleSystem>(true)) {
    // A start colour applies to particles emitted from now on, so the living ones are cleared and
    // the system is played again. The false arguments leave child systems out, since this loop
    // reaches each of them itself.
    system->SetStartColor(velk::MinMaxGradient(color));
    system->Stop(false, velk::ParticleSystemStopBehavior::StopEmittingAndClear);
    system->Play(false);
  }
}

void HierarchyHelper::ChangeGfxBaseColor(velk::Transform* child, velk::Color color) {
  if (velk::IsNull(child)) return;
  for (velk::ParticleSystemRenderer* renderer :
       child->GetSceneObject()->GetComponents<velk::ParticleSystemRenderer>()) {
    if (velk::Material* material = renderer->GetMaterial()) material->SetColor(kTintColor, color);
  }
}

std::string HierarchyHelper::CSStringFormat(const std::string& key,
                                            const std::vector<std::string>& args) {
  std::vector<velk::FormatArg> formatArgs(args.begin(), args.end());
  try {
    return velk::FormatComposite(key, formatArgs);
  } catch (const velk::FormatError&) {
    velk::LogError("{} 参数错误 传过来{}", key, args.size());
    return key;
  }
}

std::string HierarchyHelper::CSStringSub(const std::string& str, int32_t start, int32_t len) {
  // Comes before the range checks, so an empty string accepts any start and length, even negative
  // ones.
  if (str.empty()) return str;
  if (start < 0 || len < 0) {
    throw velk::IndexError("CSStringSub: start " + std::to_string(start) + " and length " +
                           std::to_string(len) + " must not be negative");
  }
  return velk::Utf16Substring(str, static_cast<size_t>(start), static_cast<size_t>(len));
}

int32_t HierarchyHelper::CSStringLen(const std::string& str) {
  return static_cast<int32_t>(velk::Utf16Length(str));
}
