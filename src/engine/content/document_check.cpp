/*
 * Checks templates, scenes and data assets against the reflected classes they name, without
 * creating any object. Each entry point parses its text, refuses unknown members and hands stored
 * fields to a `FieldChecker`, which walks the JSON and the type descriptions side by side,
 * recursing through structs, containers, variants and owned objects. Templates and scenes get
 * there through `CheckTree` and `CheckNode`; a data asset goes to the checker directly. The first
 * failure ends the walk, and its text travels back in `error`. The walk uses the depth counting of
 * `FieldReader`, so a change to how values are read belongs in both places.
 */
#include "engine/content/document_check.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/content/json_internal.h"
#include "engine/content/object_tree.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/type_desc.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace velk {
namespace {

// `value` must be a string. The view points into it, so it must not outlive the document; passing
// the length keeps text with embedded zero bytes whole.
std::string_view StringOf(const rapidjson::Value& value) {
  return {value.GetString(), value.GetStringLength()};
}

// Extends the path that errors report: "a" and "b" give "a.b", while an empty `where` gives just
// "b", so paths at the top level have no leading dot.
std::string Join(const std::string& where, std::string_view name) {
  return where.empty() ? std::string(name) : where + "." + std::string(name);
}

/// The field a stored document may name, searched from the class up through its bases.
const FieldInfo* FindStoredField(const ClassInfo& type, std::string_view name) {
  // Starts at the most derived class, so a field there is found before one of the same name in a
  // base. Static fields and fields without the serialized flag are passed over and end up reported
  // as not stored.
  for (const ClassInfo* at = &type; at; at = at->base) {
    for (const FieldInfo& field : at->fields) {
      if (!field.IsStatic() && (field.flags & kFieldSerialized) && field.name == name) {
        return &field;
      }
    }
  }
  return nullptr;
}

/// Walks a document's values beside the types that the loaders would read them as.
class FieldChecker {
 public:
  /// `localReferences`: whether {"$ref": id} may appear (templates and scenes).
  explicit FieldChecker(bool localReferences) : _localReferences(localReferences) {}

  // Goes through the members of the document rather than the fields of the class, which is how a
  // misspelt name is caught. A field the document leaves out is no error.
  bool Fields(const rapidjson::Value& object, const ClassInfo& type, const std::string& where,
              int depth) {
    if (!object.IsObject()) return Fail(where, fmt::format("{} wants an object", type.fullName));
    // Fields and values both count as levels. A struct inside an object takes two: the object's
    // fields are at depth 0, the struct as a value at 1 and its own fields at 2. A list of structs
    // takes three.
    if (depth > detail::kMaxJsonDepth) return Fail(where, "nested too deeply");
    for (const auto& member : object.GetObject()) {
      const std::string_view name = StringOf(member.name);
      const std::string path = Join(where, name);
      const FieldInfo* field = FindStoredField(type, name);
      if (!field)
        return Fail(path, fmt::format("{} has no stored field \"{}\"", type.fullName, name));
      // The reader skips read-only fields and callbacks without a word, so a value stored for one
      // would have no effect. Here it is an error instead.
      if (field->flags & kFieldReadOnly) return Fail(path, "the field is read only");
      if (field->type->kind == ValueKind::Delegate || field->type->kind == ValueKind::Event) {
        return Fail(path, "a callback is not stored");
      }
      if (!Value(member.value, *field->type, path, depth + 1)) return false;
    }
    return true;
  }

  // Empty until a check has failed; after that it holds the text of the latest failure.
  const std::string& Error() const { return _error; }

 private:
  // Returns false in every case, so that a caller can write `return Fail(...)` or `condition ||
  // Fail(...)` and set the message in the same step.
  bool Fail(const std::string& where, std::string_view what) {
    _error = fmt::format("{}: {}", where.empty() ? "value" : where, what);
    return false;
  }

  // Checks one JSON value against one type. Scalars are decided here; structs, references, maps
  // and variants go to their own methods, which come back here for what they hold.
  bool Value(const rapidjson::Value& value, const TypeDesc& type, const std::string& where,
             int depth) {
    if (depth > detail::kMaxJsonDepth) return Fail(where, "nested too deeply");
    switch (type.kind) {
      case ValueKind::Bool:
        return value.IsBool() || Fail(where, "wants true or false");
      // Kept apart from the other integers because its upper half does not fit a signed 64-bit
      // number: 9223372036854775808 passes `IsUint64` but fails `IsInt64`.
      case ValueKind::UInt64:
        return value.IsUint64() ||
               Fail(where, fmt::format("wants an integer that fits {}", type.name));
      case ValueKind::Int8:
      case ValueKind::UInt8:
      case ValueKind::Int16:
      case ValueKind::UInt16:
      case ValueKind::Int32:
      case ValueKind::UInt32:
      case ValueKind::Int64:
      case ValueKind::Enum:
        return Integer(value, type, where);
      case ValueKind::Float:
      case ValueKind::Double:
        return Number(value, type, where);
      case ValueKind::String:
        return value.IsString() || Fail(where, "wants a string");
      // Decodes the text only to learn whether it is valid; the bytes are thrown away.
      case ValueKind::Bytes: {
        std::string bytes;
        return (value.IsString() && detail::DecodeBase64(StringOf(value), bytes)) ||
               Fail(where, "wants Base64 text");
      }
      case ValueKind::Struct:
        if (!type.classInfo) return Fail(where, fmt::format("{} is not described", type.name));
        return Fields(value, *type.classInfo, where, depth + 1);
      case ValueKind::Pointer:
      case ValueKind::Ref:
      case ValueKind::Weak:
        return Reference(value, type, where, depth);
      case ValueKind::List:
        if (!value.IsArray()) return Fail(where, "wants an array");
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
          if (!Value(value[i], *type.element, fmt::format("{}[{}]", where, i), depth + 1)) {
            return false;
          }
        }
        return true;
      case ValueKind::Map:
        return Map(value, type, where, depth);
      case ValueKind::Optional:
        return value.IsNull() || Value(value, *type.element, where, depth + 1);
      case ValueKind::Variant:
        return Variant(value, type, where, depth);
      case ValueKind::StringView:
      case ValueKind::Delegate:
      case ValueKind::Event:
      case ValueKind::Any:
      case ValueKind::Void:
        break;
    }
    return Fail(where, fmt::format("values of type {} are not read", type.name));
  }

  // Makes a trial write into a local buffer, so that the range rules are those of `WriteInteger`
  // itself and its own message is reported when it refuses the number.
  bool Integer(const rapidjson::Value& value, const TypeDesc& type, const std::string& where) {
    if (!value.IsInt64()) return Fail(where, fmt::format("wants an integer ({})", type.name));
    alignas(std::max_align_t) std::byte scratch[sizeof(int64_t)] = {};
    // Must come before the write: the buffer has eight bytes, and a wider type would run past its
    // end.
    if (type.size > sizeof scratch) return Fail(where, fmt::format("{} is too wide", type.name));
    try {
      WriteInteger(type, scratch, value.GetInt64());
    } catch (const velk::Error& e) {
      return Fail(where, e.what());
    }
    return true;
  }

  // JSON has no number for these three values, so they are stored as the strings "nan", "inf" and
  // "-inf". They are accepted for floats and doubles alike; any other string is refused.
  bool Number(const rapidjson::Value& value, const TypeDesc& type, const std::string& where) {
    if (value.IsString()) {
      const std::string_view text = StringOf(value);
      return text == "nan" || text == "inf" || text == "-inf" || Fail(where, "wants a number");
    }
    if (!value.IsNumber()) return Fail(where, "wants a number");
    // The limit applies to floats alone: 1e39 is above `FLT_MAX`, about 3.4e38, and is refused for
    // a float but accepted for a double.
    if (type.kind == ValueKind::Float && std::fabs(value.GetDouble()) > FLT_MAX) {
      return Fail(where, "the number does not fit a float");
    }
    return true;
  }

  // Checks the shape of a reference and nothing behind it: neither the local id nor the asset path
  // is looked up here.
  bool Reference(const rapidjson::Value& value, const TypeDesc& type, const std::string& where,
                 int depth) {
    if (value.IsNull()) return true;
    // Has to come before the test for a single member, because an owned object may have two,
    // "$type" and "fields".
    if (value.IsObject() && value.HasMember("$type")) return Inline(value, type, where, depth);
    if (!value.IsObject() || value.MemberCount() != 1) {
      return Fail(where,
                  "a reference is null, {\"$ref\": id}, {\"$asset\": path} or {\"$type\": class}");
    }
    const auto& member = *value.MemberBegin();
    const std::string_view key = StringOf(member.name);
    if (key == "$ref") {
      if (!member.value.IsInt64()) return Fail(where, "a local id is an integer");
      return _localReferences || Fail(where, "local references exist only in templates");
    }
    if (key == "$asset") return member.value.IsString() || Fail(where, "an asset path is a string");
    return Fail(where, fmt::format("unknown reference key \"{}\"", key));
  }

  // Called only once "$type" is known to be present, since indexing a missing member is an error
  // in RapidJSON.
  bool Inline(const rapidjson::Value& value, const TypeDesc& type, const std::string& where,
              int depth) {
    const rapidjson::Value& typeName = value["$type"];
    auto fields = value.FindMember("fields");
    const bool hasFields = fields != value.MemberEnd();
    // Comparing the count with what was found catches stray members: {"$type": "A", "x": 1} has
    // two members but no "fields", so one was expected and the object is refused.
    if (!typeName.IsString() || value.MemberCount() != (hasFields ? 2u : 1u)) {
      return Fail(where, "an owned object is {\"$type\": class, \"fields\": {...}}");
    }
    // A plain pointer or a weak reference would not keep a newly made object alive, so only a
    // `Ref` field may hold one.
    if (type.kind != ValueKind::Ref) {
      return Fail(where, "only an owning reference holds an object of its own");
    }
    const ClassInfo* info = FindClass(StringOf(typeName));
    if (!info || info->kind != ClassKind::Object) {
      return Fail(where, fmt::format("unknown type \"{}\"", StringOf(typeName)));
    }
    // The object may be of a derived class. Its fields are then checked against the class it
    // names, not against the class of the field.
    if (!type.classInfo || !info->IsA(*type.classInfo)) {
      return Fail(where, fmt::format("{} is not a {}", info->fullName,
                                     type.classInfo ? type.classInfo->fullName : type.name));
    }
    return !hasFields || Fields(fields->value, *info, Join(where, "fields"), depth + 1);
  }

  bool Variant(const rapidjson::Value& value, const TypeDesc& type, const std::string& where,
               int depth) {
    if (value.IsNull()) {
      // Null stands for the empty alternative and is accepted only if the type has one, at
      // whatever index.
      for (uint32_t i = 0; i < type.alternativeCount; ++i) {
        if (type.alternatives[i]->kind == ValueKind::Void) return true;
      }
      return Fail(where, fmt::format("{} has no empty alternative", type.name));
    }
    const std::string shape =
        fmt::format("wants null or {{\"{}\": index below {}, \"{}\": value}}",
                    detail::kAlternativeKey, type.alternativeCount, detail::kAlternativeValueKey);
    if (!value.IsObject() || value.MemberCount() != 2) return Fail(where, shape);
    auto index = value.FindMember(detail::kAlternativeKey);
    auto held = value.FindMember(detail::kAlternativeValueKey);
    // The bound is what makes the indexing below valid. With three alternatives, 0 to 2 pass; 3
    // does not, and neither does -1, because `IsUint64` is false for it.
    if (index == value.MemberEnd() || held == value.MemberEnd() || !index->value.IsUint64() ||
        index->value.GetUint64() >= type.alternativeCount) {
      return Fail(where, shape);
    }
    const TypeDesc& alternative = *type.alternatives[index->value.GetUint64()];
    // The empty alternative may also be written out in full, with its index, but then the value
    // beside it must be null.
    if (alternative.kind == ValueKind::Void) {
      return held->value.IsNull() || Fail(where, "the empty alternative holds no value");
    }
    return Value(held->value, alternative, where, depth + 1);
  }

  // String keys make the map a JSON object, while keys of any other type need an array of pairs,
  // since a JSON member name can only be a string.
  bool Map(const rapidjson::Value& value, const TypeDesc& type, const std::string& where,
           int depth) {
    const TypeDesc& keyType = *type.key;
    if (keyType.kind == ValueKind::String) {
      if (!value.IsObject()) return Fail(where, "wants an object");
      for (const auto& member : value.GetObject()) {
        if (!Value(member.value, *type.element, Join(where, StringOf(member.name)), depth + 1)) {
          return false;
        }
      }
      return true;
    }
    if (!value.IsArray()) return Fail(where, "wants an array of [key, value] pairs");
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      const rapidjson::Value& pair = value[i];
      const std::string path = fmt::format("{}[{}]", where, i);
      if (!pair.IsArray() || pair.Size() != 2) return Fail(path, "wants a [key, value] pair");
      // Key and value are reported under the same path, that of the pair: a bad key in the third
      // pair of "fields.m" is named "fields.m[2]".
      if (!Value(pair[0], keyType, path, depth + 1) ||
          !Value(pair[1], *type.element, path, depth + 1)) {
        return false;
      }
    }
    return true;
  }

  // Set for a whole walk. It decides only whether "$ref" is accepted; the id must be an integer in
  // either case.
  bool _localReferences;
  std::string _error;
};

/// False, naming the first, when `object` has a member that is not among `known`: the loaders
/// would pass over a misspelt "children" and lose what it holds.
bool OnlyKnownMembers(const rapidjson::Value& object, std::initializer_list<std::string_view> known,
                      const std::string& where, std::string_view what, std::string& error) {
  for (const auto& member : object.GetObject()) {
    const std::string_view name = StringOf(member.name);
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      error = fmt::format("{}: \"{}\" is not a member of {}", Join(where, name), name, what);
      return false;
    }
  }
  return true;
}

// Checks a node, then its components, then its children by recursion. The path grows along the
// way, so a scene error can read "roots[0].children[2].components[1].fields._speed: wants a
// number".
bool CheckNode(FieldChecker& checker, const rapidjson::Value& node, const std::string& where,
               std::string& error) {
  if (!OnlyKnownMembers(node,
                        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                         "components", "children"},
                        where, "a node", error)) {
    return false;
  }
  if (auto components = node.FindMember("components"); components != node.MemberEnd()) {
    for (rapidjson::SizeType i = 0; i < components->value.Size(); ++i) {
      const rapidjson::Value& component = components->value[i];
      const std::string at = fmt::format("{}.components[{}]", where, i);
      if (!OnlyKnownMembers(component, {"id", "type", "enabled", "fields"}, at, "a component",
                            error)) {
        return false;
      }
      // The tree's own check has made sure that the type names a known object class; a loader
      // adds only components, and every node has its transform already.
      const ClassInfo& type = *FindClass(StringOf(component["type"]));
      if (!type.IsA(ClassOf<Component>()) || type.IsA(ClassOf<Transform>())) {
        error = fmt::format("{}: {} cannot be added as a component", at, type.fullName);
        return false;
      }
      auto fields = component.FindMember("fields");
      if (fields == component.MemberEnd()) continue;
      const std::string path = at + ".fields";
      // Depth starts again at 0 for each component, as it does in `FieldReader::ReadFields`, so
      // the position of a node in the tree does not use up levels.
      if (!checker.Fields(fields->value, type, path, 0)) {
        error = checker.Error();
        return false;
      }
    }
  }
  if (auto children = node.FindMember("children"); children != node.MemberEnd()) {
    for (rapidjson::SizeType i = 0; i < children->value.Size(); ++i) {
      if (!CheckNode(checker, children->value[i], fmt::format("{}.children[{}]", where, i),
                     error)) {
        return false;
      }
    }
  }
  return true;
}

bool CheckTree(const detail::JsonTree* tree, std::string& error) {
  if (!tree) return false;
  // One checker serves the whole tree. Apart from its setting it holds only the error text, and
  // the walk stops at the first failure.
  FieldChecker checker(true);
  for (size_t i = 0; i < tree->roots.size(); ++i) {
    if (!CheckNode(checker, *tree->roots[i], fmt::format("roots[{}]", i), error)) return false;
  }
  return true;
}

}  // namespace

// The order matters: the member check reads `tree->document` and may run only once the tree is
// known to exist. Each step that fails has set `error` itself.
bool CheckTemplateJson(std::string_view json, std::string& error) {
  const auto tree = detail::ReadTemplateTree(json, error);
  return tree &&
         OnlyKnownMembers(tree->document, {"format", "version", "root"}, "", "a template", error) &&
         CheckTree(tree.get(), error);
}

bool CheckSceneJson(std::string_view json, std::string& error) {
  const auto tree = detail::ReadSceneTree(json, error);
  return tree &&
         OnlyKnownMembers(tree->document, {"format", "version", "roots"}, "", "a scene", error) &&
         CheckTree(tree.get(), error);
}

// Tests unknown members first, then format, version, type and fields, and reports the first
// problem in that order.
bool CheckDataJson(std::string_view json, std::string& error) {
  rapidjson::Document document;
  if (!detail::ParseJson(json, document, error)) return false;
  // Loading the asset would make its object; the check stops short of that.
  if (!document.IsObject()) {
    error = "a data asset is a JSON object";
    return false;
  }
  for (const auto& member : document.GetObject()) {
    const std::string_view key = StringOf(member.name);
    if (key != "format" && key != "version" && key != "type" && key != "fields") {
      error = fmt::format("{}: not a member of a data asset", key);
      return false;
    }
  }
  auto format = document.FindMember("format");
  if (format == document.MemberEnd() || !format->value.IsString() ||
      StringOf(format->value) != kDataFormat) {
    error = fmt::format("format: a data asset has \"format\": \"{}\"", kDataFormat);
    return false;
  }
  auto version = document.FindMember("version");
  if (version == document.MemberEnd() || !version->value.IsInt() ||
      version->value.GetInt() != kDataFormatVersion) {
    error = fmt::format("version: data asset version is not {}", kDataFormatVersion);
    return false;
  }
  auto typeName = document.FindMember("type");
  if (typeName == document.MemberEnd() || !typeName->value.IsString()) {
    error = "type: a data asset names its \"type\"";
    return false;
  }
  const ClassInfo* type = FindClass(StringOf(typeName->value));
  // A described class of another kind, such as a struct, is refused with the same message as an
  // unknown name, because a data asset holds an object.
  if (!type || type->kind != ClassKind::Object) {
    error = fmt::format("type: unknown type \"{}\"", StringOf(typeName->value));
    return false;
  }
  auto fields = document.FindMember("fields");
  // "fields" is optional: a document that only names its type passes.
  if (fields == document.MemberEnd()) return true;
  // A data asset has no tree of numbered objects around it, so "$ref" is refused.
  FieldChecker checker(false);
  if (!checker.Fields(fields->value, *type, "fields", 0)) {
    error = checker.Error();
    return false;
  }
  return true;
}

}  // namespace velk
