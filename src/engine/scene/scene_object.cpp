#include "engine/scene/scene_object.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/base/object_census.h"
#include "engine/scene/block_pool.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform.h"

namespace velk {

using detail::SceneWorld;

namespace {

/// Visits the object and everything below it, depth first, parents before children; skips
/// subtrees that are not active in the hierarchy unless `includeInactive`. Stops when `visit`
/// returns true, and then returns true.
template <class F>
bool AnyInTree(const SceneObject& object, bool includeInactive, F&& visit) {
  if (!includeInactive && !object.IsActiveInHierarchy()) return false;
  if (visit(object)) return true;
  const Transform* transform = object.GetTransform();
  if (!transform) return false;
  for (int i = 0; i < transform->ChildCount(); ++i) {
    const Transform* child = transform->GetChild(i);
    const SceneObject* childObject = child ? child->GetSceneObject() : nullptr;
    if (childObject && AnyInTree(*childObject, includeInactive, visit)) return true;
  }
  return false;
}

/// A copy of a list for a walk that must not see the list change, kept in storage that outlives
/// the walk, so that activating objects allocates nothing once the storage has grown. A walk
/// started inside another (a callback that activates more objects) copies behind the outer
/// walk's part, and each walk gives its part back when it ends. Read by index: the storage moves
/// when an inner walk makes it grow.
template <class T>
class WalkCopy {
 public:
  /// Copies `count` entries, the i-th given by `entry(i)`.
  template <class Entry>
  WalkCopy(std::vector<T>& storage, size_t count, Entry&& entry)
      : _storage(storage), _begin(storage.size()), _count(count) {
    for (size_t i = 0; i < count; ++i)
      storage.emplace_back(entry(i));
  }
  ~WalkCopy() { _storage.resize(_begin); }
  WalkCopy(const WalkCopy&) = delete;
  WalkCopy& operator=(const WalkCopy&) = delete;

  size_t Count() const { return _count; }
  const T& At(size_t i) const { return _storage[_begin + i]; }

 private:
  std::vector<T>& _storage;
  size_t _begin;
  size_t _count;
};

std::vector<Ref<Component>>& ComponentWalkStorage() {
  static std::vector<Ref<Component>> storage;
  return storage;
}

std::vector<Ref<SceneObject>>& ChildWalkStorage() {
  static std::vector<Ref<SceneObject>> storage;
  return storage;
}

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

}  // namespace

namespace detail {

void ObjectLinks::AddComponent(Component* component) {
  if (_components == UINT16_MAX) throw StateError("an object has 65,535 components already");
  InsertAt(_components, component);
  ++_components;
}

void ObjectLinks::InsertAt(size_t index, Object* entry) {
  if (_size == Capacity()) {
    if (_size > UINT32_MAX / 2) throw std::length_error("list too long");
    // Short lists double, from 8 entries; long ones (the root of a crowd's figures) take one step
    // at a time, so that their unused room stays a fraction of what they hold.
    const uint8_t step = _capacityStep == 0            ? kFirstStep
                         : _size < kGrowByQuartersFrom ? static_cast<uint8_t>(_capacityStep + 4)
                                                       : static_cast<uint8_t>(_capacityStep + 1);
    auto* block = new Object*[CapacityOf(step)];
    std::copy(Data(), Data() + _size, block);
    if (_capacityStep != 0) delete[] _heap;
    _heap = block;
    _capacityStep = step;
  }
  Object** entries = Data();
  std::copy_backward(entries + index, entries + _size, entries + _size + 1);
  entry->AddRef();
  entries[index] = entry;
  ++_size;
}

void ObjectLinks::LetGo(size_t index, Object* entry) noexcept {
  if (index < _components) {
    auto* component = static_cast<Component*>(entry);
    component->_owner = nullptr;
    // Only where an object goes without its teardown: the census no longer finds it here.
    component->LeaveHolder();
  }
  entry->Release();
}

void ObjectLinks::EraseRange(size_t first, size_t last) noexcept {
  Object** entries = Data();
  for (size_t i = first; i < last; ++i)
    LetGo(i, entries[i]);
  std::copy(entries + last, entries + _size, entries + first);
  _size -= static_cast<uint32_t>(last - first);
  if (_size == 0 && _capacityStep != 0) {
    delete[] _heap;
    _capacityStep = 0;
  }
}

void ObjectLinks::MoveChild(size_t from, size_t to) noexcept {
  Object** children = Data() + _components;
  if (from < to) {
    std::rotate(children + from, children + from + 1, children + to + 1);
  } else if (to < from) {
    std::rotate(children + to, children + from, children + from + 1);
  }
}

}  // namespace detail

SceneObject::SceneObject(std::string name, Scene* scene, Ref<Transform> transform)
    : _scene(scene), _name(name) {
  // Its parent's children or its scene's roots show it to the census once it lies there.
  SpareSlot();
  transform->_owner = this;
  transform->_attached = true;
  _links.AddComponent(transform.Get());
  transform->EnterHolder();
}

SceneObject::~SceneObject() = default;

void SceneObject::ListHeld(HeldObjects& held) const {
  for (size_t i = 0; i < _links.ComponentCount(); ++i)
    held.Add(_links.ComponentAt(i));
  for (size_t i = 0; i < _links.ChildCount(); ++i)
    held.Add(_links.ChildAt(i));
}

void SceneObject::LeaveHeldToSlots() {
  for (size_t i = 0; i < _links.ComponentCount(); ++i)
    _links.ComponentAt(i)->LeaveHolder();
  for (size_t i = 0; i < _links.ChildCount(); ++i)
    _links.ChildAt(i)->LeaveHolder();
}

void* SceneObject::operator new(size_t, Transform& transform) {
  void* room = detail::TakeObjectRoom(transform);
  if (!room) throw StateError("the transform belongs to another object");
  return room;
}

void SceneObject::operator delete(void* block, Transform&) noexcept {
  detail::FreeObjectRoom(block);
}

void SceneObject::operator delete(void* block, size_t) noexcept { detail::FreeObjectRoom(block); }

Transform* SceneObject::HeldTransform() const {
  return _links.ComponentCount() == 0 ? nullptr : static_cast<Transform*>(_links.ComponentAt(0));
}

Transform* SceneObject::GetTransform() const {
  Transform* transform = HeldTransform();
  return transform && transform->IsAlive() ? transform : nullptr;
}

Transform& SceneObject::OwnTransform() const {
  Transform* transform = GetTransform();
  if (!transform) detail::ThrowNullReference(typeid(Transform).name());
  return *transform;
}

namespace detail {
namespace {

struct TagHash {
  using is_transparent = void;
  size_t operator()(std::string_view tag) const { return std::hash<std::string_view>()(tag); }
};

struct TagTable {
  std::mutex mutex;
  std::unordered_map<std::string, uint16_t, TagHash, std::equal_to<>> numbers;
  /// By number; a deque, so that the names stay where they are as it grows.
  std::deque<std::string> names{std::string(SceneObject::kUntagged)};
};

TagTable& Tags() {
  // Never destroyed: objects may be read during static destruction.
  static auto* table = new TagTable;
  return *table;
}

}  // namespace

uint16_t TagNumber(std::string_view tag) {
  if (tag == SceneObject::kUntagged) return 0;
  TagTable& table = Tags();
  std::lock_guard lock(table.mutex);
  if (auto found = table.numbers.find(tag); found != table.numbers.end()) return found->second;
  if (table.names.size() > UINT16_MAX) {
    throw ArgumentError(
        fmt::format("tag '{}' is one more than the 65,536 an object can have", tag));
  }
  const auto number = static_cast<uint16_t>(table.names.size());
  table.names.emplace_back(tag);
  table.numbers.emplace(std::string(tag), number);
  return number;
}

bool FindTagNumber(std::string_view tag, uint16_t& number) {
  if (tag == SceneObject::kUntagged) {
    number = 0;
    return true;
  }
  TagTable& table = Tags();
  std::lock_guard lock(table.mutex);
  auto found = table.numbers.find(tag);
  if (found == table.numbers.end()) return false;
  number = found->second;
  return true;
}

const std::string& TagName(uint16_t number) {
  TagTable& table = Tags();
  std::lock_guard lock(table.mutex);
  return table.names[number];
}

namespace {

/// Every name some object holds, by number, with the number of objects holding it. The entries
/// lie in chunks that never move, so that a name's text is read without the lock: an object's
/// own entry keeps its text while the object holds it.
class NameTable {
 public:
  uint32_t Hold(std::string_view text) {
    std::lock_guard lock(_mutex);
    if (auto found = _numbers.find(text); found != _numbers.end()) {
      ++At(found->second).holders;
      return found->second;
    }
    const uint32_t number = FreeNumber();
    Entry& entry = At(number);
    entry.text.assign(text);
    entry.holders = 1;
    _numbers.emplace(entry.text, number);
    return number;
  }

  void HoldAgain(uint32_t number) {
    std::lock_guard lock(_mutex);
    ++At(number).holders;
  }

  void LetGo(uint32_t number) {
    std::lock_guard lock(_mutex);
    Entry& entry = At(number);
    if (--entry.holders != 0) return;
    _numbers.erase(entry.text);
    // The text's room is kept for the name that takes the number next.
    entry.text.clear();
    _free.push_back(number);
  }

  const std::string& Text(uint32_t number) const {
    return _chunks[number >> kChunkBits].load(std::memory_order_acquire)[number & kChunkMask].text;
  }

 private:
  static constexpr uint32_t kChunkBits = 12;
  static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
  static constexpr uint32_t kChunks = 4096;

  struct Entry {
    std::string text;
    uint32_t holders = 0;
  };

  Entry& At(uint32_t number) {
    return _chunks[number >> kChunkBits].load(std::memory_order_relaxed)[number & kChunkMask];
  }

  uint32_t FreeNumber() {
    if (!_free.empty()) {
      const uint32_t number = _free.back();
      _free.pop_back();
      return number;
    }
    const uint32_t chunk = _next >> kChunkBits;
    if (chunk == kChunks) {
      throw StateError(
          fmt::format("more than {} different object names at once", kChunks << kChunkBits));
    }
    if ((_next & kChunkMask) == 0) {
      _chunks[chunk].store(new Entry[size_t{1} << kChunkBits], std::memory_order_release);
    }
    return _next++;
  }

  std::mutex _mutex;
  std::unordered_map<std::string_view, uint32_t> _numbers;
  std::vector<uint32_t> _free;
  uint32_t _next = 0;
  std::atomic<Entry*> _chunks[kChunks] = {};
};

NameTable& Names() {
  // Never destroyed: objects may be freed during static destruction.
  static auto* table = new NameTable;
  return *table;
}

}  // namespace

ObjectName::ObjectName(std::string_view text) : _number(Names().Hold(text)) {}

ObjectName::ObjectName(const ObjectName& other) : _number(other._number) {
  Names().HoldAgain(_number);
}

ObjectName& ObjectName::operator=(const ObjectName& other) {
  if (_number != other._number) {
    Names().HoldAgain(other._number);
    Names().LetGo(_number);
    _number = other._number;
  }
  return *this;
}

ObjectName::~ObjectName() { Names().LetGo(_number); }

const std::string& ObjectName::Text() const { return Names().Text(_number); }

namespace {

/// The scenes that objects may name, by number. Scenes are few, and numbers are never given twice,
/// so an object of a scene that is gone names none.
struct SceneTable {
  struct Entry {
    uint32_t number = 0;
    Weak<Scene> scene;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
  uint32_t lastNumber = 0;
};

SceneTable& Scenes() {
  // Never destroyed: objects may be read during static destruction.
  static auto* table = new SceneTable;
  return *table;
}

}  // namespace

SceneNumber::SceneNumber(Scene* scene) {
  if (!scene) return;
  SceneTable& table = Scenes();
  const Weak<Scene> wanted(scene);
  std::lock_guard lock(table.mutex);
  for (const SceneTable::Entry& entry : table.entries) {
    if (entry.scene == wanted) {
      _number = entry.number;
      return;
    }
  }
  std::erase_if(table.entries, [](const SceneTable::Entry& entry) { return !entry.scene; });
  if (table.lastNumber == UINT32_MAX) throw StateError("every scene number was given");
  _number = ++table.lastNumber;
  table.entries.push_back({_number, wanted});
}

Scene* SceneNumber::Get() const {
  if (_number == 0) return nullptr;
  SceneTable& table = Scenes();
  std::lock_guard lock(table.mutex);
  for (const SceneTable::Entry& entry : table.entries) {
    if (entry.number == _number) return entry.scene.Get();
  }
  return nullptr;
}

}  // namespace detail

void SceneObject::SetName(std::string name) { _name = detail::ObjectName(name); }

bool SceneObject::CompareTag(std::string_view tag) const {
  uint16_t number = 0;
  return detail::FindTagNumber(tag, number) && number == _tag;
}

Scene* SceneObject::GetScene() const { return _scene.Get(); }

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  return Create(std::move(name), parent, MakeRef<Transform>());
}

SceneObject* SceneObject::Create(std::string name, Transform* parent, Ref<Transform> transform) {
  if (!transform) throw NullReferenceError("a new object needs a transform");
  if (transform->_attached) throw StateError("the transform belongs to another object");
  SceneObject* parentObject = parent && parent->IsAlive() ? parent->GetSceneObject() : nullptr;
  if (parent && (!parentObject || parentObject->_tornDown)) {
    throw NullReferenceError("the parent of a new object is destroyed");
  }
  Scene* scene = parentObject ? parentObject->GetScene() : &SceneWorld::Get().TargetScene();
  Transform& room = *transform;
  Ref<SceneObject> object(new (room) SceneObject(std::move(name), scene, std::move(transform)));
  if (parent) {
    parentObject->_links.AddChild(object.Get());
    object->HeldTransform()->Hot().parent = Ref<Transform>(parent);
    object->_activeInHierarchy = parentObject && parentObject->_activeInHierarchy;
  } else {
    scene->_roots.push_back(object);
  }
  object->EnterHolder();
  return object.Get();
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    throw ArgumentError(fmt::format("layer {} is outside 0..31", layer));
  }
  if (_layer == layer) return;
  _layer = static_cast<uint8_t>(layer);
  // By index: a component told may add or remove components.
  for (size_t i = 0; i < _links.ComponentCount(); ++i) {
    const Ref<Component> component(_links.ComponentAt(i));
    if (component && component->IsAlive()) component->OnLayerChanged();
  }
}

void SceneObject::SetActive(bool active) {
  if (!IsAlive() || _activeSelf == active) return;
  _activeSelf = active;
  const Transform* parent = OwnTransform().GetParent();
  const SceneObject* parentObject = parent ? parent->GetSceneObject() : nullptr;
  const bool parentActive = parent ? parentObject && parentObject->_activeInHierarchy : true;
  const bool now = active && parentActive;
  if (now != _activeInHierarchy) PropagateActive(now);
}

void SceneObject::PropagateActive(bool active) {
  // Callbacks may change anything on the way, this object's state included: each step checks
  // that the change it carries out is still the latest one.
  Ref<SceneObject> keep(this);
  _activeInHierarchy = active;
  {
    const WalkCopy<Ref<Component>> components(ComponentWalkStorage(), _links.ComponentCount(),
                                              [&](size_t i) { return _links.ComponentAt(i); });
    for (size_t i = 0; i < components.Count(); ++i) {
      if (!IsAlive() || _activeInHierarchy != active) return;
      Component* component = components.At(i).Get();
      if (!component || component->Owner() != this) continue;
      if (active) {
        component->Activate();
      } else {
        component->Deactivate();
      }
    }
  }
  const Transform* transform = GetTransform();
  if (!IsAlive() || !transform) return;
  const WalkCopy<Ref<SceneObject>> children(ChildWalkStorage(), _links.ChildCount(),
                                            [&](size_t i) { return _links.ChildAt(i); });
  for (size_t i = 0; i < children.Count(); ++i) {
    if (!IsAlive() || _activeInHierarchy != active) return;
    SceneObject* child = children.At(i).Get();
    if (!child || child->OwnTransform().GetParent() != transform) continue;
    if (!child->_activeSelf || child->_activeInHierarchy == active) continue;
    child->PropagateActive(active);
  }
}

void SceneObject::SetSceneInTree(Scene* scene) { SetSceneInTree(detail::SceneNumber(scene)); }

void SceneObject::SetSceneInTree(detail::SceneNumber scene) {
  _scene = scene;
  for (size_t i = 0; i < _links.ChildCount(); ++i)
    _links.ChildAt(i)->SetSceneInTree(scene);
}

void SceneObject::KeepAcrossSceneLoads() {
  if (!IsAlive()) return;
  if (OwnTransform().GetParent()) {
    LogWarning("'{}' is not kept across scene loads: only a root object can be", GetName());
    return;
  }
  Scene& persistent = SceneWorld::Get().Persistent();
  Scene* from = _scene.Get();
  if (from == &persistent) return;
  Ref<SceneObject> keep(this);
  if (from) std::erase_if(from->_roots, [&](const Ref<SceneObject>& r) { return r.Raw() == this; });
  persistent._roots.push_back(keep);
  SetSceneInTree(&persistent);
}

void SceneObject::Destroy() {
  if (!IsAlive() || _tornDown) return;
  Ref<SceneObject> keep(this);
  DeactivateTree();
  TearDown();
}

void SceneObject::DestroyLater() {
  if (!IsAlive() || _destroyQueued) return;
  _destroyQueued = true;
  SceneWorld::Get().QueueDestroy(*this);
}

void SceneObject::OnDestroy() {
  // Reached without `Destroy` when generic code ends the object through its base. The census no
  // longer finds this object, so what it holds takes slots to be found by until it goes.
  if (!_tornDown) {
    LeaveHeldToSlots();
    DeactivateTree();
    TearDown();
  }
  Object::OnDestroy();
}

void SceneObject::DeactivateTree() {
  if (_activeInHierarchy) PropagateActive(false);
}

void SceneObject::TearDown() {
  if (_tornDown) return;
  _tornDown = true;
  Ref<SceneObject> keep(this);
  // Children go first, each whole; the list is taken out so that they need not find themselves
  // in it.
  std::vector<Ref<SceneObject>> children;
  children.reserve(_links.ChildCount());
  for (size_t i = 0; i < _links.ChildCount(); ++i)
    children.emplace_back(_links.ChildAt(i));
  _links.ClearChildren();
  // Out of the list, the census finds them by slots until their own teardown ends them.
  for (const Ref<SceneObject>& entry : children)
    entry->LeaveHolder();
  for (const Ref<SceneObject>& entry : children) {
    SceneObject* child = entry.Raw();
    if (child->IsAlive()) {
      child->DeactivateTree();
      child->TearDown();
    }
  }
  // A snapshot: a destroy callback may destroy its siblings on the way.
  std::vector<Ref<Component>> components;
  components.reserve(_links.ComponentCount());
  for (size_t i = 0; i < _links.ComponentCount(); ++i)
    components.emplace_back(_links.ComponentAt(i));
  for (size_t i = components.size(); i-- > 1;) {
    Component* component = components[i].Raw();
    if (!component || !component->IsAlive()) continue;
    component->Deactivate();
    if (component->IsAlive()) component->EndLife();
  }
  // Out of the parent's children or the scene's roots.
  if (Transform* transform = HeldTransform()) {
    if (Transform* parent = transform->GetParent()) {
      if (SceneObject* above = parent->GetSceneObject()) {
        above->_links.EraseChildrenIf([&](const SceneObject* c) { return c == this; });
      }
    } else if (Scene* scene = _scene.Get()) {
      std::erase_if(scene->_roots, [&](const Ref<SceneObject>& r) { return r.Raw() == this; });
    }
    transform->Hot().parent.Reset();
    if (transform->IsAlive()) transform->Object::Destroy();
  }
  _links.ClearComponents();
  if (IsAlive()) Object::Destroy();
}

Component* SceneObject::AddComponent(const Ref<Component>& component) {
  if (!component) throw NullReferenceError("a null component cannot be added");
  return Attach(component.Get()) ? component.Get() : nullptr;
}

bool SceneObject::Attach(Component* component) {
  // An object on its way out takes nothing new: its teardown would never reach it.
  if (!IsAlive() || _tornDown) detail::ThrowNullReference(typeid(SceneObject).name());
  if (component->_isTransform) throw StateError("an object has exactly one transform");
  if (component->_attached) throw StateError("the component is attached to an object already");
  // Listed first: a list that cannot take it leaves the component unattached.
  _links.AddComponent(component);
  component->_owner = this;
  component->_attached = true;
  component->EnterHolder();
  if (_activeInHierarchy) component->Activate();
  return component->IsAlive();
}

Component* SceneObject::GetComponent(ComponentType type) const {
  for (size_t i = 0; i < _links.ComponentCount(); ++i) {
    Component* component = _links.ComponentAt(i);
    if (component->IsAlive() && type.Matches(*component)) return component;
  }
  return nullptr;
}

void SceneObject::GetComponents(ComponentType type, std::vector<Component*>& out) const {
  for (size_t i = 0; i < _links.ComponentCount(); ++i) {
    Component* component = _links.ComponentAt(i);
    if (component->IsAlive() && type.Matches(*component)) out.push_back(component);
  }
}

std::vector<Component*> SceneObject::GetAllComponents() const {
  std::vector<Component*> all;
  all.reserve(_links.ComponentCount());
  for (size_t i = 0; i < _links.ComponentCount(); ++i) {
    Component* component = _links.ComponentAt(i);
    if (component->IsAlive()) all.push_back(component);
  }
  return all;
}

Component* SceneObject::GetComponentInChildren(ComponentType type, bool includeInactive) const {
  Component* found = nullptr;
  AnyInTree(*this, includeInactive, [&](const SceneObject& object) {
    found = object.GetComponent(type);
    return found != nullptr;
  });
  return found;
}

void SceneObject::GetComponentsInChildren(ComponentType type, bool includeInactive,
                                          std::vector<Component*>& out) const {
  AnyInTree(*this, includeInactive, [&](const SceneObject& object) {
    object.GetComponents(type, out);
    return false;
  });
}

Component* SceneObject::GetComponentInParent(ComponentType type, bool includeInactive) const {
  for (const SceneObject* object = this; object;) {
    if (includeInactive || object->_activeInHierarchy) {
      if (Component* found = object->GetComponent(type)) return found;
    }
    const Transform* parent = object->OwnTransform().GetParent();
    object = parent ? parent->GetSceneObject() : nullptr;
  }
  return nullptr;
}

void SceneObject::GetComponentsInParent(ComponentType type, bool includeInactive,
                                        std::vector<Component*>& out) const {
  for (const SceneObject* object = this; object;) {
    if (includeInactive || object->_activeInHierarchy) object->GetComponents(type, out);
    const Transform* parent = object->OwnTransform().GetParent();
    object = parent ? parent->GetSceneObject() : nullptr;
  }
}

SceneObject* SceneObject::Find(std::string_view path) {
  SceneWorld* world = SceneWorld::TryGet();
  if (!world || path.empty()) return nullptr;
  const bool fromRoot = path.front() == '/';
  if (fromRoot) path.remove_prefix(1);
  const std::vector<std::string_view> parts = SplitPath(path);
  // An object matches when its name is the last part and its ancestors, nearest first, carry
  // the parts before it.
  auto matches = [&](const SceneObject& object) {
    const SceneObject* at = &object;
    for (size_t i = parts.size(); i-- > 0;) {
      if (!at || at->GetName() != parts[i]) return false;
      const Transform* parent = at->OwnTransform().GetParent();
      at = parent ? parent->GetSceneObject() : nullptr;
    }
    return !fromRoot || at == nullptr;
  };
  SceneObject* found = nullptr;
  world->AnyRoot([&](SceneObject& root) {
    return AnyInTree(root, false, [&](const SceneObject& object) {
      if (!matches(object)) return false;
      found = const_cast<SceneObject*>(&object);
      return true;
    });
  });
  return found;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  SceneWorld* world = SceneWorld::TryGet();
  if (!world) return nullptr;
  uint16_t number = 0;
  if (!detail::FindTagNumber(tag, number)) return nullptr;
  SceneObject* found = nullptr;
  world->AnyRoot([&](SceneObject& root) {
    return AnyInTree(root, false, [&](const SceneObject& object) {
      if (object._tag != number) return false;
      found = const_cast<SceneObject*>(&object);
      return true;
    });
  });
  return found;
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> found;
  uint16_t number = 0;
  if (!detail::FindTagNumber(tag, number)) return found;
  if (SceneWorld* world = SceneWorld::TryGet()) {
    world->AnyRoot([&](SceneObject& root) {
      return AnyInTree(root, false, [&](const SceneObject& object) {
        if (object._tag == number) found.push_back(const_cast<SceneObject*>(&object));
        return false;
      });
    });
  }
  return found;
}

void SceneObject::FindObjectsOfType(ComponentType type, bool includeInactive,
                                    std::vector<Component*>& out) {
  SceneWorld* world = SceneWorld::TryGet();
  if (!world) return;
  world->AnyRoot([&](SceneObject& root) {
    root.GetComponentsInChildren(type, includeInactive, out);
    return false;
  });
}

}  // namespace velk
