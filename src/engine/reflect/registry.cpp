/*
 * Gathers class tables into one registry and answers lookups by name, C++ type or live object.
 * Registering a table only links it in and marks the registry dirty; the next registry lookup
 * rebuilds the maps under the same mutex. The member lookups on ClassInfo and EnumInfo take no
 * lock, since they read just the tables' own arrays and follow base pointers. ViewOf and
 * InvokeForEffect build on these to turn an Object pointer into the pointer type that a class's
 * functions expect.
 */
#include <cstddef>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/field_walker.h"

namespace velk {
namespace {

// Tables link themselves in before main; the lookups are built on first use and grow when a table
// registers later (a library loaded afterwards).
struct Registry {
  std::mutex mutex;
  ClassTable* head = nullptr;
  bool dirty = true;
  std::vector<const ClassInfo*> classes;
  std::unordered_map<std::string_view, const ClassInfo*> byName;
  std::unordered_map<std::type_index, const ClassInfo*> byType;
  std::unordered_map<std::string_view, const EnumInfo*> enums;
  // Dynamic types met by ClassOf: the nearest marked class, or null.
  std::unordered_map<std::type_index, const ClassInfo*> dynamicTypes;

  // The caller must hold the mutex. Without a new registration since the last rebuild this returns
  // at once.
  void Rebuild() {
    if (!dirty) return;
    dirty = false;
    classes.clear();
    byName.clear();
    byType.clear();
    enums.clear();
    // Cached answers go too, null ones included, because a newly registered class may be a nearer
    // match for a type met before.
    dynamicTypes.clear();
    std::vector<ClassTable*> tables;
    for (ClassTable* table = head; table; table = table->next)
      tables.push_back(table);
    // The list is built by prepending; walk it in registration order.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
      for (const ClassInfo* info : (*it)->classes) {
        // The first class registered under a full name wins. A later duplicate is skipped whole,
        // so neither its type nor its nested enums are entered.
        if (!byName.emplace(info->fullName, info).second) continue;
        classes.push_back(info);
        byType.emplace(*info->type, info);
        for (const EnumInfo* nested : info->enums)
          enums.emplace(nested->fullName, nested);
      }
      for (const EnumInfo* info : (*it)->enums)
        enums.emplace(info->fullName, info);
    }
  }
};

// A function-local static is built on the first call, so tables can register from static
// initialisers in any order.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Finds the run of equal names, such as overloads, in members that must be sorted by name. For
// Add, Get, Get, Set and the name "Get", the binary search stops at index 1 and the scan at 3,
// giving two members. A missing name gives an empty span.
template <class Member>
std::span<const Member> SameName(std::span<const Member> members, std::string_view name) {
  auto first = std::lower_bound(members.begin(), members.end(), name,
                                [](const Member& m, std::string_view n) { return m.name < n; });
  auto last = first;
  while (last != members.end() && last->name == name)
    ++last;
  return {first, last};
}

// A linear search that needs no sorting; the first match wins.
template <class Member>
const Member* Named(std::span<const Member> members, std::string_view name) {
  for (const Member& member : members) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

}  // namespace

// The table is linked by address, not copied, so it must outlive the registry's use of it.
// Register it once: linking it again would turn the list into a loop.
void RegisterClassTable(ClassTable& table) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  table.next = registry.head;
  registry.head = &table;
  registry.dirty = true;
}

const ClassInfo* FindClass(std::string_view fullName) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Rebuild();
  auto it = registry.byName.find(fullName);
  return it == registry.byName.end() ? nullptr : it->second;
}

// Matches the exact C++ type only; ClassOf is the lookup that falls back to a marked base.
const ClassInfo* FindClass(const std::type_info& type) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Rebuild();
  auto it = registry.byType.find(type);
  return it == registry.byType.end() ? nullptr : it->second;
}

const EnumInfo* FindEnum(std::string_view fullName) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Rebuild();
  auto it = registry.enums.find(fullName);
  return it == registry.enums.end() ? nullptr : it->second;
}

const ClassInfo* ClassOf(const Object* object) {
  if (!object) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Rebuild();
  // The dereference makes typeid give the object's dynamic type rather than Object.
  const std::type_index dynamicType(typeid(*object));
  if (auto it = registry.byType.find(dynamicType); it != registry.byType.end()) return it->second;
  if (auto it = registry.dynamicTypes.find(dynamicType); it != registry.dynamicTypes.end()) {
    return it->second;
  }
  // An unmarked class: the deepest marked class that the object is. Found once per C++ type.
  const ClassInfo* nearest = nullptr;
  auto* mutableObject = const_cast<Object*>(object);
  for (const ClassInfo* info : registry.classes) {
    if (info->kind != ClassKind::Object || !info->isInstance) continue;
    if (!info->isInstance(mutableObject)) continue;
    // The strict comparison keeps the earlier class on a tie. Matches at depths 0, 2 and 1 leave
    // the one at depth 2.
    if (!nearest || info->depth > nearest->depth) nearest = info;
  }
  // A null result is stored as well, so a type with no marked class is not searched for again
  // until the next rebuild.
  registry.dynamicTypes.emplace(dynamicType, nearest);
  return nearest;
}

std::span<const ClassInfo* const> AllClasses() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.Rebuild();
  return registry.classes;
}

std::span<const MethodInfo> ClassInfo::FindMethods(std::string_view methodName) const {
  return SameName(methods, methodName);
}

// The nearest class that has the name supplies all the results: its overloads hide those of its
// bases instead of joining them.
std::span<const MethodInfo> ClassInfo::FindMethodsInChain(std::string_view methodName) const {
  for (const ClassInfo* info = this; info; info = info->base) {
    auto found = info->FindMethods(methodName);
    if (!found.empty()) return found;
  }
  return {};
}

// Searches the interfaces of this class and its bases, and through the recursion whatever those
// interfaces implement. The class itself is not compared with `other`.
bool ClassInfo::Implements(const ClassInfo& other) const {
  for (const ClassInfo* info = this; info; info = info->base) {
    for (const ClassInfo* implemented : info->interfaces) {
      // Null for an interface whose table is not linked into this program.
      if (!implemented) continue;
      if (implemented == &other || implemented->Implements(other)) return true;
    }
  }
  return false;
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const {
  for (const ClassInfo* info = this; info; info = info->base) {
    if (const FieldInfo* field = Named(info->fields, fieldName)) return field;
  }
  return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view propertyName) const {
  for (const ClassInfo* info = this; info; info = info->base) {
    if (const PropertyInfo* property = Named(info->properties, propertyName)) return property;
  }
  return nullptr;
}

const ConstantInfo* ClassInfo::FindConstant(std::string_view constantName) const {
  for (const ClassInfo* info = this; info; info = info->base) {
    if (const ConstantInfo* constant = Named(info->constants, constantName)) return constant;
  }
  return nullptr;
}

// Looks at this class's own enums only, without climbing to its bases.
const EnumInfo* ClassInfo::FindEnum(std::string_view enumName) const {
  for (const EnumInfo* nested : enums) {
    if (nested->name == enumName) return nested;
  }
  return nullptr;
}

// When several entries share a value, the first in the table is returned. A value with no entry,
// such as a combination of flags that has no name, gives null.
const EnumEntry* EnumInfo::FindValue(int64_t value) const {
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].value == value) return &entries[i];
  }
  return nullptr;
}

const EnumEntry* EnumInfo::FindName(std::string_view entryName) const {
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].name == entryName) return &entries[i];
  }
  return nullptr;
}

// Pairs the class with a pointer adjusted to it, so the two must be used together. A null object
// or one without a marked class gives an empty view.
ObjectView ViewOf(Object* object) {
  const ClassInfo* type = ClassOf(object);
  if (!type) return {};
  return {type, type->FromObject(object)};
}

namespace detail {
// A base part may lie at another address than the whole object, which `toBase` accounts for;
// without that function the pointer is passed on unchanged.
void* BaseSelf(const ClassInfo& type, void* self) { return type.toBase ? type.toBase(self) : self; }
}  // namespace detail

}  // namespace velk

namespace velk {
namespace {
// The list of ancestors includes the class itself.
const ClassInfo* const kObjectAncestors[] = {&kObjectClass};
}  // namespace

const ClassInfo kObjectClass{
    .name = "Object",
    .fullName = "Object",
    .cppName = "velk::Object",
    .kind = ClassKind::Object,
    .type = &typeid(Object),
    .size = sizeof(Object),
    .align = alignof(Object),
    .base = nullptr,
    .ancestors = kObjectAncestors,
    .depth = 0,
    .fromObject = [](Object* object) -> void* { return object; },
    .toObject = [](void* self) { return static_cast<Object*>(self); },
    .isInstance = [](Object* object) { return object != nullptr; },
};

void InvokeForEffect(const MethodInfo& method, const ClassInfo& cls, Object* object,
                     void* const* args) {
  const TypeDesc* result = method.result;
  // Adding a whole unit before dividing gives at least one unit and always enough room. With
  // 16-byte units, a 20-byte result takes 36 / 16 = 2 units, or 32 bytes.
  std::vector<std::max_align_t> storage(
      result ? (result->size + sizeof(std::max_align_t)) / sizeof(std::max_align_t) : 1);
  // An inherited method expects a pointer to the class that declares it, so `cls` serves only when
  // the method names no owner.
  const ClassInfo* declaring = method.owner ? method.owner : &cls;
  method.invoke(declaring->FromObject(object), args, storage.data());
  // The caller never sees the result, so whatever it holds has to be released here.
  if (result && result->ops && result->ops->destroy) result->ops->destroy(storage.data());
}

}  // namespace velk
