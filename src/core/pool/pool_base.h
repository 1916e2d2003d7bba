// The pool family of the world's actors: `IPoolElement` (what a pooled element carries),
// `PoolBase` (the idle cap and the registry of every live pool) and `CallablePool<T>` (the in-use
// table and the idle list of one element kind). Owners hold their pools as members; pools own the
// elements they keep. A warm pool hands out and takes back without allocating: the in-use table
// keeps its places and the idle list its links. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/object.h"
#include "engine/base/place_walk.h"

template <class T>
class InUseTable;

/// An element that a pool hands out and takes back. `Destroy` is its final release, called by a
/// pool that discards it; an implementation ends with `velk::Object::Destroy()`.
class IPoolElement : public velk::Object {
 public:
  uint64_t PoolId() const { return _poolId; }
  void PoolId(uint64_t value) { _poolId = value; }
  bool IsInUse() const { return _isInUse; }
  void IsInUse(bool value) { _isInUse = value; }
  /// Game time of the last return; -1 marks an element that never expires by time.
  float DeadLine() const { return _deadLine; }
  void DeadLine(float value) { _deadLine = value; }

  virtual void Destroy() = 0;

 private:
  template <class>
  friend class InUseTable;

  /// Where the element stands in the in-use table of the pool that handed it out. It lies in the
  /// room that `Object` leaves at its end; after the fields below it would cost every pooled class
  /// eight bytes.
  uint32_t _inUsePlace = 0;
  uint64_t _poolId = 0;
  bool _isInUse = false;
  float _deadLine = 0.0f;
};

/// The handed-out elements of a pool. Each element remembers its place, so a return finds it at
/// once, and a place holds only the element (its id is the element's own): a third of what a map
/// keyed by the id costs. A freed place is taken by the next element, so the walk goes in the order
/// of the slot maps (insertion order, the last freed place reused first), and changing the table
/// during a walk is safe in the same way.
template <class T>
class InUseTable {
 public:
  struct Entry {
    velk::Ref<T> value;
  };

 private:
  template <class, class>
  friend class velk::detail::PlaceWalk;
  size_t PlaceCount() const { return _places.size(); }
  bool PlaceTaken(size_t i) const { return _places[i].value.Raw() != nullptr; }
  Entry& PlaceAt(size_t i) { return _places[i]; }
  const Entry& PlaceAt(size_t i) const { return _places[i]; }

 public:
  using iterator = velk::detail::PlaceWalk<InUseTable, Entry>;
  using const_iterator = velk::detail::PlaceWalk<const InUseTable, const Entry>;

  InUseTable() = default;
  /// The moved-from table is left empty.
  InUseTable(InUseTable&& other) noexcept { *this = std::move(other); }
  InUseTable& operator=(InUseTable&& other) noexcept {
    if (this == &other) return *this;
    _places = std::exchange(other._places, {});
    _free = std::exchange(other._free, {});
    _count = std::exchange(other._count, 0);
    return *this;
  }
  InUseTable(const InUseTable&) = delete;
  InUseTable& operator=(const InUseTable&) = delete;

  size_t Count() const { return _count; }
  bool Empty() const { return _count == 0; }

  /// Enters an element that is not in the table.
  void Add(T* element) {
    uint32_t place = 0;
    if (_free.empty()) {
      place = uint32_t(_places.size());
      _places.emplace_back();
    } else {
      place = _free.back();
      _free.pop_back();
    }
    _places[place].value = velk::Ref<T>(element);
    static_cast<IPoolElement*>(element)->_inUsePlace = place;
    ++_count;
  }
  /// Takes the element out; null when it is not in the table.
  velk::Ref<T> Take(T* element) {
    const uint32_t place = static_cast<IPoolElement*>(element)->_inUsePlace;
    if (place >= _places.size() || _places[place].value.Raw() != element) return nullptr;
    velk::Ref<T> taken = std::exchange(_places[place].value, nullptr);
    _free.push_back(place);
    --_count;
    return taken;
  }
  /// The element handed out under `id`, or null. A walk: returns come with their element.
  T* FindById(uint64_t id) const {
    for (const Entry& entry : _places) {
      T* element = entry.value.Raw();
      if (element && element->PoolId() == id) return element;
    }
    return nullptr;
  }
  /// Empties the table; its memory is kept for the next elements.
  void Clear() {
    _places.clear();
    _free.clear();
    _count = 0;
  }

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(); }

 private:
  std::vector<Entry> _places;
  /// Freed places, the last freed on top.
  std::vector<uint32_t> _free;
  size_t _count = 0;
};

/// What the pools share: the idle cap (a base times the process-wide `capacity_factor`) and the
/// registry through which a trim reaches every pool. A pool leaves the registry when it is
/// destroyed or goes out of scope.
class PoolBase {
 public:
  /// Set by the quality set-up from the device's memory: 1, 0 or -1.
  inline static int capacity_factor = 1;

  virtual ~PoolBase() { RemoveInst(this); }
  PoolBase(const PoolBase&) = delete;
  PoolBase& operator=(const PoolBase&) = delete;

  int unUseMaxLength() const { return _unUseMaxBase * capacity_factor; }

  virtual void Destroy() {
    _creatIndex = 0;
    RemoveInst(this);
  }
  virtual void Dispose() { Destroy(); }
  virtual void Tick(float deltaTime) {}
  virtual void Collect(bool all) {}

  /// Trims every registered pool by half its cap, or empties every idle list.
  static void CollectHalf() { CollectAll(false); }
  static void CollectFull() { CollectAll(true); }

  static void AppendInst(PoolBase* pool);
  static void RemoveInst(PoolBase* pool);
  static size_t RegisteredCount() { return _poolList.size(); }

 protected:
  PoolBase() { AppendInst(this); }

  int _unUseMaxBase = 50;
  uint64_t _creatIndex = 0;

 private:
  static void CollectAll(bool all);

  inline static std::vector<PoolBase*> _poolList;
};

/// The pool of one element kind: handed-out elements by id, idle ones oldest first.
template <class T>
class CallablePool : public PoolBase {
 public:
  explicit CallablePool(int maxUnUseMaxLength) { _unUseMaxBase = maxUnUseMaxLength; }
  ~CallablePool() override = default;

  /// Adopts an element made elsewhere; it is handed out under the next id.
  T* CacheInstance(T* instanceValue) {
    instanceValue->PoolId(_creatIndex);
    _usingPool.Add(instanceValue);
    instanceValue->IsInUse(true);
    ++_creatIndex;
    return instanceValue;
  }

  /// Forgets the handed-out element with this id and returns it (its flags unchanged), or null.
  /// Walks the handed-out elements: a caller that has the element passes it instead.
  velk::Ref<T> RemoveInstance(uint64_t uid) {
    T* found = _usingPool.FindById(uid);
    return found ? _usingPool.Take(found) : nullptr;
  }
  /// The same for an element in hand, at once; null when this pool did not hand it out.
  velk::Ref<T> RemoveInstance(T* element) { return _usingPool.Take(element); }

  /// Takes an element back: kept idle while the idle list is within the cap, else destroyed.
  void Close(T* value) {
    if (!value->IsInUse()) {
      velk::LogWarning("传入已经回收的对象，以后做处理");
      return;
    }
    velk::Ref<T> keep(value);
    _usingPool.Take(value);
    value->IsInUse(false);
    if (value->DeadLine() != -1.0f) value->DeadLine(velk::Time::GameTime());
    if (int(_unUsePool.size()) <= unUseMaxLength()) {
      PushIdle(std::move(keep));
    } else {
      value->Destroy();
    }
  }

  /// Discards every idle element returned at or before `deadLine` (never those marked -1).
  void CheckDeadLineElement(float deadLine) {
    for (auto it = _unUsePool.begin(); it != _unUsePool.end();) {
      auto next = std::next(it);
      const float stamp = (*it)->DeadLine();
      if (stamp != -1.0f && stamp <= deadLine) Discard(it);
      it = next;
    }
  }

  /// Empties the idle list of every registered pool.
  void CloseAllUnused() { CollectFull(); }

  /// Discards the oldest idle elements: all, or at most half the cap.
  void Collect(bool all) override {
    int count = int(_unUsePool.size());
    if (!all) count = std::min(count, int(std::ceil(unUseMaxLength() * 0.5f)));
    for (int i = 0; i < count && !_unUsePool.empty(); ++i)
      Discard(_unUsePool.begin());
  }

  /// Destroys every element, handed out or idle; the pool stays usable but unregistered.
  void Destroy() override {
    auto used = std::move(_usingPool);
    _usingPool.Clear();
    for (auto& entry : used)
      if (entry.value) entry.value->Destroy();
    auto idle = std::move(_unUsePool);
    _unUsePool.clear();
    _spareLinks.clear();
    for (auto& element : idle)
      if (element) element->Destroy();
    PoolBase::Destroy();
  }

  int UsingCount() const { return int(_usingPool.Count()); }
  int UnUseCount() const { return int(_unUsePool.size()); }

 protected:
  void PoolPush(T* value) { PushIdle(velk::Ref<T>(value)); }
  velk::Ref<T> PoolPop() {
    velk::Ref<T> value = std::move(_unUsePool.back());
    _spareLinks.splice(_spareLinks.end(), _unUsePool, std::prev(_unUsePool.end()));
    return value;
  }
  void MarkInUse(T* value) {
    _usingPool.Add(value);
    value->IsInUse(true);
  }
  /// Renumbers the handed-out elements when the id counter reaches its end.
  void RenumberWhenFull() {
    if (_creatIndex < kMaxId) return;
    _creatIndex = 0;
    InUseTable<T> renumbered;
    for (auto& entry : _usingPool) {
      entry.value->PoolId(_creatIndex++);
      renumbered.Add(entry.value.Get());
    }
    _usingPool = std::move(renumbered);
  }

  static constexpr uint64_t kMaxId = 9223372036854775807ull;

  InUseTable<T> _usingPool;
  std::list<velk::Ref<T>> _unUsePool;

 private:
  /// Appends to the idle tail, on a link kept from an earlier hand-out when there is one.
  void PushIdle(velk::Ref<T> value) {
    if (_spareLinks.empty()) {
      _unUsePool.push_back(std::move(value));
      return;
    }
    _unUsePool.splice(_unUsePool.end(), _spareLinks, _spareLinks.begin());
    _unUsePool.back() = std::move(value);
  }
  void Discard(typename std::list<velk::Ref<T>>::iterator it) {
    velk::Ref<T> element = std::move(*it);
    _unUsePool.erase(it);
    if (element) element->Destroy();
  }

  /// Empty links of the idle list, kept for the next returns.
  std::list<velk::Ref<T>> _spareLinks;
};

/// The pool that makes its own elements with T's parameterless constructor.
template <class T>
class ObjectPoolManager : public CallablePool<T> {
 public:
  explicit ObjectPoolManager(int max_unUseMaxLength) : CallablePool<T>(max_unUseMaxLength) {}

  /// Hands out the most recently returned element, or a new one; true when it was made now.
  bool Spwan(velk::Ref<T>& value) {
    this->RenumberWhenFull();
    bool made = false;
    if (this->_unUsePool.empty()) {
      value = velk::MakeRef<T>();
      value->PoolId(this->_creatIndex++);
      made = true;
    } else {
      value = this->PoolPop();
    }
    this->MarkInUse(value.Get());
    return made;
  }

  /// Hands out an idle element when there is one; never makes one.
  bool TryOutInstance(velk::Ref<T>& value) {
    if (this->_unUsePool.empty()) {
      value = nullptr;
      return false;
    }
    value = this->PoolPop();
    this->MarkInUse(value.Get());
    return true;
  }
};
