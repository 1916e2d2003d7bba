// The readable source form of described objects: their serialised fields as a JSON object, by
// field name in declaration order (base classes first). Reading ignores unknown keys and keeps the
// current value of missing ones, so defaults survive; enumerations are integers; nested structs are
// objects, lists arrays, maps objects (string keys) or arrays of [key, value] pairs. References are
// {"$asset": path} for assets and, inside a template, {"$ref": local id}; an owning reference to an
// object of its own (an element of a list of derived records, say) holds it inline as
// {"$type": full class name, "fields": {...}}; null is null.
//
// Damaged input (bad JSON, a value of the wrong type, a number that does not fit, an unknown local
// id) is refused with a message that names the field's path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/object.h"

namespace velk {

class Bundle;
struct ClassInfo;

/// An object that prepares itself for its source form: `OnBeforeSerialize` runs just before its
/// fields are written, `OnAfterDeserialize` just after they have all been read.
class SerializationCallbacks {
 public:
  virtual ~SerializationCallbacks() = default;
  virtual void OnBeforeSerialize() {}
  virtual void OnAfterDeserialize() {}
};

/// How references inside a template are written and read; outside templates there is none.
struct JsonLocalRefs {
  /// Reading {"$ref": id}: the object with that id as the class `want` (which may be null), or
  /// null when there is none.
  std::function<Object*(int64_t id, const ClassInfo* want)> find;
  /// Writing: the id of an object that is part of what is written, or 0.
  std::function<int64_t(const Object* object)> idOf;
};

/// Finds the asset named by {"$asset": path}; installed by the asset system. The default asks the
/// built-in resources, then the home bundle of the reading thread (below), then every open bundle
/// in the order they were opened.
using AssetResolver = std::function<Ref<Object>(std::string_view path)>;
void SetAssetResolver(AssetResolver resolver);
Ref<Object> ResolveAsset(std::string_view path);

/// While it lives, the default resolver looks for names in `home` before the other open bundles:
/// a template or data asset that names an entry of its own bundle gets that entry, even when a
/// bundle opened earlier holds one of the same name. Scopes nest; null leaves no home.
class AssetHomeScope {
 public:
  explicit AssetHomeScope(Bundle* home);
  ~AssetHomeScope();
  AssetHomeScope(const AssetHomeScope&) = delete;
  AssetHomeScope& operator=(const AssetHomeScope&) = delete;

 private:
  Bundle* _previous;
};

/// The serialised fields of `self` (an object as its class, or a value struct) as JSON text.
/// Throws `ArgumentError` for a reference that cannot be written (a weak reference to an object
/// that is neither an asset nor part of the template, an owned object without a described class,
/// or owned objects that own each other).
std::string WriteFieldsJson(const ClassInfo& type, const void* self,
                            const JsonLocalRefs* refs = nullptr);
/// Reads fields from JSON text into `self`. False, with `error` set, for damaged input; fields read
/// before the damage keep their new values.
bool ReadFieldsJson(const ClassInfo& type, void* self, std::string_view json, std::string& error,
                    const JsonLocalRefs* refs = nullptr);

}  // namespace velk
