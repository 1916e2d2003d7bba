/*
 * Converts the fields of described objects to JSON and back by following their type descriptions.
 * Writing runs from `WriteFields` into `WriteValue`, which recurses through containers and owned
 * objects and throws `ArgumentError` for what cannot be stored. Reading parses the text first,
 * then `FieldReader` mirrors that walk and returns false with a path and a reason. It writes
 * straight into the target, so a failed read leaves the values read before it in place. Asset
 * references are stored as names and looked up by `ResolveAsset`, which depends on a process-wide
 * resolver and on the current thread's home bundle.
 */
#include "engine/content/json_fields.h"

#include <cfloat>
#include <cmath>
#include <mutex>

#include <rapidjson/error/en.h>

#include "engine/base/error.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle.h"
#include "engine/content/data_asset.h"
#include "engine/content/json_internal.h"
#include "engine/reflect/field_walker.h"

namespace velk {
namespace {

// Guards `gResolver` alone. The home bundle needs no lock, since each thread has its own.
std::mutex gResolverMutex;
AssetResolver gResolver;
// A bare pointer that keeps nothing alive: the bundle has to outlive the `AssetHomeScope` that set
// it.
thread_local Bundle* tHomeBundle = nullptr;

using detail::kAlternativeKey;
using detail::kAlternativeValueKey;

// The position of a character is its six-bit value. `DecodeBase64` searches this same table, so
// both directions depend on its order.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups of three bytes, each giving four characters: 4 bytes give (4 + 2) /
  // 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to `uint8_t` comes first because `char` may be signed; a byte of 0x80 or more would
    // otherwise spread ones over the upper bits.
    uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) chunk |= uint8_t(bytes[i + 2]);
    out += kBase64[(chunk >> 18) & 63];
    out += kBase64[(chunk >> 12) & 63];
    // Missing bytes become '='. The single byte 0x41 makes the chunk 0x410000, whose first two
    // six-bit groups are both 16, so the result is "QQ==".
    out += i + 1 < bytes.size() ? kBase64[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[chunk & 63] : '=';
  }
  return out;
}

}  // namespace

namespace detail {

// Accepts only whole groups of four characters, with no spaces or line breaks. Empty text is valid
// and gives no bytes. After a failure `out` may hold part of the result, so use it only when this
// returns true.
bool DecodeBase64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  out.clear();
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t chunk = 0;
    int pad = 0;
    for (size_t j = 0; j < 4; ++j) {
      char c = text[i + j];
      // `strchr` also finds the terminating zero of the table, so a zero byte in the text would
      // count as value 64 without this test.
      const char* at = c ? std::strchr(kBase64, c) : nullptr;
      // Padding may stand only in the last group, in its third or fourth place. It still shifts
      // the chunk, so the bytes end up at the same positions as in a full group.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++pad;
        chunk <<= 6;
        continue;
      }
      // Refuses characters outside the table and also anything that follows padding, as in "QQ=Q".
      if (!at || pad > 0) return false;
      chunk = chunk << 6 | uint32_t(at - kBase64);
    }
    // Each '=' takes one byte off the end. "QQ==" yields the chunk 0x410000 with a `pad` of 2, so
    // only 0x41 is added.
    out += char(chunk >> 16);
    if (pad < 2) out += char(chunk >> 8);
    if (pad < 1) out += char(chunk);
  }
  return true;
}

}  // namespace detail

namespace {

std::string_view StringOf(const rapidjson::Value& value) {
  return {value.GetString(), value.GetStringLength()};
}

void WriteValue(detail::JsonWriter& writer, const TypeDesc& type, const void* at,
                const JsonLocalRefs* refs);

// How deep inline objects are being written; a cycle of owned objects ends here instead of in a
// stack overflow.
thread_local int gInlineDepth = 0;

// Writes an owned object as its class name and fields, the form that `FieldReader::ReadInline`
// makes a new object from.
void WriteInline(detail::JsonWriter& writer, Object& object, const JsonLocalRefs* refs) {
  ObjectView view = ViewOf(&object);
  // The name written is the one the reader creates the object from, so the described class must be
  // exactly the object's own C++ type.
  if (!view.type || FindClass(typeid(object)) != view.type) {
    throw ArgumentError(fmt::format("an owned object of C++ type {} has no described class",
                                    typeid(object).name()));
  }
  // Checked before the counter goes up, so a refusal here leaves nothing to undo.
  if (gInlineDepth >= detail::kMaxJsonDepth) {
    throw ArgumentError("owned objects are nested too deeply (or own each other)");
  }
  ++gInlineDepth;
  // Lowers the counter on an exception as well; otherwise each failed write would leave this
  // thread fewer levels for later ones.
  struct Leave {
    ~Leave() { --gInlineDepth; }
  } leave;
  writer.StartObject();
  writer.Key("$type");
  writer.String(view.type->fullName);
  writer.Key("fields");
  detail::WriteFields(writer, *view.type, view.self, refs);
  writer.EndObject();
}

// Picks the first form that fits: null, local id, asset name, object written in place. A pointer
// or weak reference to anything else throws, because reading could not find that object again.
void WriteReference(detail::JsonWriter& writer, const TypeDesc& type, const void* at,
                    const JsonLocalRefs* refs) {
  Object* object = type.ops && type.ops->getObject ? type.ops->getObject(at) : nullptr;
  if (!object) {
    writer.Null();
    return;
  }
  // Comes before the other forms so that an object that is part of what is written stays one
  // object, named by its id, instead of being copied. Ids are positive; 0 means the object has
  // none.
  if (int64_t id = refs && refs->idOf ? refs->idOf(object) : 0; id > 0) {
    writer.StartObject();
    writer.Key("$ref");
    writer.Int64(id);
    writer.EndObject();
    return;
  }
  // Must precede the test for `Ref`, or an asset held by an owning reference would be written out
  // in place instead of by name.
  if (auto* asset = dynamic_cast<Asset*>(object)) {
    writer.StartObject();
    writer.Key("$asset");
    writer.String(asset->GetName().data(), rapidjson::SizeType(asset->GetName().size()));
    writer.EndObject();
    return;
  }
  if (type.kind == ValueKind::Ref) {
    WriteInline(writer, *object, refs);
    return;
  }
  throw ArgumentError(
      fmt::format("a reference of type {} names an object that is neither an "
                  "asset nor part of what is written",
                  type.name));
}

// `at` must point to a value of exactly the type that `type` describes, since the casts below rely
// on it. If this throws, the writer is left with an unfinished document.
void WriteValue(detail::JsonWriter& writer, const TypeDesc& type, const void* at,
                const JsonLocalRefs* refs) {
  switch (type.kind) {
    case ValueKind::Bool:
      writer.Bool(*static_cast<const bool*>(at));
      return;
    case ValueKind::Int8:
    case ValueKind::UInt8:
    case ValueKind::Int16:
    case ValueKind::UInt16:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::Enum:
      writer.Int64(ReadInteger(type, at));
      return;
    // Written unsigned on its own path, because values above the signed 64-bit maximum, such as
    // 18446744073709551615, have no `Int64` form.
    case ValueKind::UInt64: {
      uint64_t value;
      std::memcpy(&value, at, sizeof value);
      writer.Uint64(value);
      return;
    }
    case ValueKind::Float:
      detail::WriteFloating(writer, *static_cast<const float*>(at), true);
      return;
    case ValueKind::Double:
      detail::WriteFloating(writer, *static_cast<const double*>(at), false);
      return;
    case ValueKind::String:
    case ValueKind::StringView: {
      std::string_view text = type.ops->getString(at);
      writer.String(text.data(), rapidjson::SizeType(text.size()));
      return;
    }
    case ValueKind::Bytes: {
      std::string text = EncodeBase64(type.ops->getString(at));
      writer.String(text.data(), rapidjson::SizeType(text.size()));
      return;
    }
    case ValueKind::Struct:
      detail::WriteFields(writer, *type.classInfo, at, refs);
      return;
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      WriteReference(writer, type, at, refs);
      return;
    case ValueKind::List: {
      writer.StartArray();
      // The table's `element` takes a non-const pointer; the list is only read here.
      void* list = const_cast<void*>(at);
      for (size_t i = 0, n = type.ops->size(at); i < n; ++i) {
        WriteValue(writer, *type.element, type.ops->element(list, i), refs);
      }
      writer.EndArray();
      return;
    }
    case ValueKind::Map: {
      // The callback captures nothing and gets all it needs through the `void*`, so these
      // references have to stay valid until `forEach` returns.
      struct Context {
        detail::JsonWriter& writer;
        const TypeDesc& type;
        const JsonLocalRefs* refs;
      } context{writer, type, refs};
      // A map with string keys becomes an object, any other an array of [key, value] pairs.
      // `ReadValue` chooses by the same test on the key type, so the two must agree.
      const bool stringKeys = type.key->kind == ValueKind::String;
      stringKeys ? writer.StartObject() : writer.StartArray();
      type.ops->forEach(at, &context, [](void* raw, const void* key, const void* value) {
        auto& c = *static_cast<Context*>(raw);
        if (c.type.key->kind == ValueKind::String) {
          std::string_view text = c.type.key->ops->getString(key);
          c.writer.Key(text.data(), rapidjson::SizeType(text.size()));
          WriteValue(c.writer, *c.type.element, value, c.refs);
          return;
        }
        c.writer.StartArray();
        WriteValue(c.writer, *c.type.key, key, c.refs);
        WriteValue(c.writer, *c.type.element, value, c.refs);
        c.writer.EndArray();
      });
      stringKeys ? writer.EndObject() : writer.EndArray();
      return;
    }
    case ValueKind::Optional: {
      void* optional = const_cast<void*>(at);
      if (type.ops->size(optional) == 0) {
        writer.Null();
      } else {
        WriteValue(writer, *type.element, type.ops->element(optional, 0), refs);
      }
      return;
    }
    case ValueKind::Variant: {
      void* variant = const_cast<void*>(at);
      size_t index = type.ops->alternative(variant);
      // A variant without a value (one left so by a failed assignment) reads back as its empty
      // alternative, or is refused when it has none.
      if (index >= type.alternativeCount || type.alternatives[index]->kind == ValueKind::Void) {
        writer.Null();
        return;
      }
      writer.StartObject();
      writer.Key(kAlternativeKey);
      writer.Uint64(index);
      writer.Key(kAlternativeValueKey);
      WriteValue(writer, *type.alternatives[index], type.ops->alternativeValue(variant), refs);
      writer.EndObject();
      return;
    }
    // Callbacks are skipped as fields and are not data anywhere else; script values are never
    // stored.
    case ValueKind::Delegate:
    case ValueKind::Event:
    case ValueKind::Any:
    case ValueKind::Void:
      break;
  }
  throw ArgumentError(fmt::format("a value of type {} cannot be written", type.name));
}

}  // namespace

// Replaces the resolver for all threads. A lookup already running goes on with the copy it took.
void SetAssetResolver(AssetResolver resolver) {
  std::lock_guard lock(gResolverMutex);
  gResolver = std::move(resolver);
}

Ref<Object> ResolveAsset(std::string_view path) {
  AssetResolver resolver;
  {
    // Copies the resolver and releases the lock before calling it, so that it may itself resolve
    // assets or set a new resolver without a deadlock.
    std::lock_guard lock(gResolverMutex);
    resolver = gResolver;
  }
  // An installed resolver replaces the whole search below; when it returns null, that is the final
  // answer.
  if (resolver) return resolver(path);
  if (Ref<Asset> builtin = BuiltinResources::Load(path)) return builtin;
  // The home bundle is asked before the others, so a path that several bundles contain leads to
  // the one whose content is being loaded.
  if (Bundle* home = tHomeBundle;
      home && home->IsAlive() && home->IsLoaded() && home->Contains(path)) {
    return home->LoadAsset(path);
  }
  // The first bundle that contains the path decides the result, even when its load returns null.
  for (const Ref<Bundle>& bundle : Bundle::AllLoaded()) {
    if (bundle->Contains(path)) return bundle->LoadAsset(path);
  }
  return nullptr;
}

// Remembers the previous home so that scopes can nest. Scopes must end in reverse order and on the
// thread that opened them, because the pointer is thread local.
AssetHomeScope::AssetHomeScope(Bundle* home) : _previous(tHomeBundle) { tHomeBundle = home; }

AssetHomeScope::~AssetHomeScope() { tHomeBundle = _previous; }

namespace detail {

// NaN and the infinities have no JSON number, so they go out as the strings that `ReadValue`
// recognises for floating fields.
void WriteFloating(JsonWriter& writer, double value, bool single) {
  if (std::isnan(value)) {
    writer.String("nan");
  } else if (std::isinf(value)) {
    writer.String(value > 0 ? "inf" : "-inf");
  } else if (single) {
    // The shortest text that reads back as the same float.
    std::string text = fmt::format("{}", float(value));
    writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
  } else {
    writer.Double(value);
  }
}

namespace {

// The offset of the first number whose digits before its exponent exceed `kMaxNumberDigits`, or
// npos. The parser's full-precision path reads past its power table on such numbers; every number
// that this engine writes has at most seventeen.
constexpr size_t kMaxNumberDigits = 100;

// Scans the raw text before parsing and counts the digits on both sides of the decimal point,
// leading zeros included. Exponent digits do not count, so "12.5e300" has three. Digits inside
// strings are ignored.
size_t OverlongNumber(std::string_view text) {
  bool inString = false;
  size_t digits = 0;
  size_t start = 0;
  bool inExponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c >= '0' && c <= '9') {
      if (digits == 0 && !inExponent) start = i;
      if (!inExponent && ++digits > kMaxNumberDigits) return start;
    } else if (c == 'e' || c == 'E') {
      // An 'e' opens an exponent only after digits; the one in `true` or `false` does not.
      inExponent = digits > 0;
    } else if (c != '.' && c != '+' && c != '-') {
      // Any other character ends the number, so the count starts afresh for the next one. A point
      // or sign does not, as it may be part of the number.
      digits = 0;
      inExponent = false;
      inString = c == '"';
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ParseJson(std::string_view text, rapidjson::Document& document, std::string& error) {
  // Must run before `Parse`: the limit is there to keep such numbers away from the parser.
  if (const size_t at = OverlongNumber(text); at != std::string_view::npos) {
    error =
        fmt::format("bad JSON at byte {}: a number of more than {} digits", at, kMaxNumberDigits);
    return false;
  }
  // The iterative parser does not recurse, so deeply nested text cannot exhaust the stack here.
  // The readers set their own limit on depth afterwards.
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
  document.Parse<kFlags>(text.data(), text.size());
  if (document.HasParseError()) {
    error = fmt::format("bad JSON at byte {}: {}", document.GetErrorOffset(),
                        rapidjson::GetParseError_En(document.GetParseError()));
    return false;
  }
  return true;
}

/// Callbacks that scripts or code hang on a component are not data: prefabs neither write nor
/// read them, and a prefab's copy starts without them.
bool IsCallback(const TypeDesc& type) {
  return type.kind == ValueKind::Delegate || type.kind == ValueKind::Event;
}

// Gives null for structs and for objects that do not implement the callbacks. `self` is the
// address of the described class, so `toObject` has to turn it into an `Object*` before the cast
// can work.
SerializationCallbacks* CallbacksOf(const ClassInfo& type, void* self) {
  if (type.kind != ClassKind::Object || !type.toObject) return nullptr;
  return dynamic_cast<SerializationCallbacks*>(type.toObject(self));
}

void WriteFields(JsonWriter& writer, const ClassInfo& type, const void* self,
                 const JsonLocalRefs* refs) {
  // Runs before any field is read, so whatever the callback stores in the object's fields is part
  // of the output.
  if (auto* callbacks = CallbacksOf(type, const_cast<void*>(self))) callbacks->OnBeforeSerialize();
  writer.StartObject();
  ForEachField(type, const_cast<void*>(self), FieldSet::Serialized,
               [&](const FieldInfo& field, void* at) {
                 if ((field.flags & kFieldReadOnly) || IsCallback(*field.type)) return;
                 writer.Key(field.name);
                 WriteValue(writer, *field.type, at, refs);
               });
  writer.EndObject();
}

// Keeps the message and returns false, so that callers can fail and return in one statement.
bool FieldReader::Fail(const std::string& where, std::string_view what) {
  _error = fmt::format("{}: {}", where.empty() ? "value" : where, what);
  return false;
}

bool FieldReader::ReadFields(const rapidjson::Value& object, const ClassInfo& type, void* self,
                             const std::string& where) {
  return ReadFieldsAt(object, type, self, where, 0);
}

// Goes through the fields of the class, not the members of the document: a field that the document
// leaves out keeps its current value, and a member that the class does not have is ignored.
bool FieldReader::ReadFieldsAt(const rapidjson::Value& object, const ClassInfo& type, void* self,
                               const std::string& where, int depth) {
  if (!object.IsObject()) return Fail(where, fmt::format("{} wants an object", type.fullName));
  if (depth > kMaxJsonDepth) return Fail(where, "nested too deeply");
  bool ok = true;
  ForEachField(type, self, FieldSet::Serialized, [&](const FieldInfo& field, void* at) {
    // The visitor returns nothing and so cannot stop the walk; after a failure `ok` makes it pass
    // over the remaining fields, and the first error is kept.
    if (!ok || (field.flags & kFieldReadOnly) || IsCallback(*field.type)) return;
    auto member = object.FindMember(field.name);
    if (member == object.MemberEnd()) return;
    std::string path = where.empty() ? std::string(field.name) : where + "." + field.name;
    ok = ReadValue(member->value, *field.type, at, path, depth + 1);
  });
  // The callback runs only when every field was read. Objects owned by this one were read by
  // nested calls, so their callbacks have already run.
  if (ok) {
    if (auto* callbacks = CallbacksOf(type, self)) callbacks->OnAfterDeserialize();
  }
  return ok;
}

// Finds the object first and checks its class afterwards; the field is not changed until both have
// succeeded.
bool FieldReader::ReadReference(const rapidjson::Value& value, const TypeDesc& type, void* at,
                                const std::string& where, int depth) {
  if (value.IsNull()) {
    type.ops->setObject(at, nullptr);
    return true;
  }
  // An owned object may have two members, so it has to be recognised before the test for exactly
  // one.
  if (value.IsObject() && value.HasMember("$type"))
    return ReadInline(value, type, at, where, depth);
  if (!value.IsObject() || value.MemberCount() != 1) {
    return Fail(where,
                "a reference is null, {\"$ref\": id}, {\"$asset\": path} or {\"$type\": class}");
  }
  Object* object = nullptr;
  // Holds the asset until the field is set, because `object` is only a bare pointer.
  Ref<Object> asset;
  const auto& member = *value.MemberBegin();
  std::string_view key = StringOf(member.name);
  if (key == "$ref") {
    if (!member.value.IsInt64()) return Fail(where, "a local id is an integer");
    if (!_refs || !_refs->find) return Fail(where, "local references exist only in templates");
    object = _refs->find(member.value.GetInt64(), type.classInfo);
    if (!object)
      return Fail(where, fmt::format("no object has local id {}", member.value.GetInt64()));
  } else if (key == "$asset") {
    if (!member.value.IsString()) return Fail(where, "an asset path is a string");
    asset = ResolveAsset(StringOf(member.value));
    if (!asset) {
      return Fail(where, fmt::format("no asset \"{}\"", StringOf(member.value)));
    }
    object = asset.Get();
  } else {
    return Fail(where, fmt::format("unknown reference key \"{}\"", key));
  }
  // Without its class the reference cannot be checked, and a wrong object would be stored under
  // the wrong type.
  if (!type.classInfo || !type.classInfo->isInstance) {
    return Fail(where, fmt::format("references of type {} cannot be checked", type.name));
  }
  // A field that wants the object of a data asset (a clip, a controller) names the asset.
  if (!type.classInfo->isInstance(object)) {
    // The value is taken only when the asset itself does not fit, so a field that wants the
    // `DataAsset` still gets the asset.
    if (auto* data = Cast<DataAsset>(object); data && data->GetValue()) object = data->GetValue();
  }
  if (!type.classInfo->isInstance(object)) {
    return Fail(where, fmt::format("the object is not a {}", type.classInfo->fullName));
  }
  type.ops->setObject(at, object);
  return true;
}

// Makes a new object and fills it before the field sees it, so a failure leaves the field with its
// old reference. "$type" must be present when this is called.
bool FieldReader::ReadInline(const rapidjson::Value& value, const TypeDesc& type, void* at,
                             const std::string& where, int depth) {
  const rapidjson::Value& typeName = value["$type"];
  auto fields = value.FindMember("fields");
  bool hasFields = fields != value.MemberEnd();
  if (!typeName.IsString() || value.MemberCount() != (hasFields ? 2u : 1u)) {
    return Fail(where, "an owned object is {\"$type\": class, \"fields\": {...}}");
  }
  if (type.kind != ValueKind::Ref) {
    return Fail(where, "only an owning reference holds an object of its own");
  }
  const ClassInfo* info = FindClass(StringOf(typeName));
  if (!info || info->kind != ClassKind::Object) {
    return Fail(where, fmt::format("unknown type \"{}\"", StringOf(typeName)));
  }
  if (!type.classInfo || !info->IsA(*type.classInfo)) {
    return Fail(where, fmt::format("{} is not a {}", info->fullName,
                                   type.classInfo ? type.classInfo->fullName : type.name));
  }
  std::string error;
  Ref<Object> object = CreateInstance(*info, error);
  if (!object) return Fail(where, error);
  if (hasFields &&
      !ReadFieldsAt(fields->value, *info, info->FromObject(object.Get()), where, depth + 1)) {
    // The half-filled object was never stored in the field, so it is destroyed here.
    object->Destroy();
    return false;
  }
  type.ops->setObject(at, object.Get());
  return true;
}

bool FieldReader::ReadVariant(const rapidjson::Value& value, const TypeDesc& type, void* at,
                              const std::string& where, int depth) {
  if (value.IsNull()) {
    for (uint32_t i = 0; i < type.alternativeCount; ++i) {
      if (type.alternatives[i]->kind != ValueKind::Void) continue;
      type.ops->setAlternative(at, i);
      return true;
    }
    return Fail(where, fmt::format("{} has no empty alternative", type.name));
  }
  const std::string shape =
      fmt::format("wants null or {{\"{}\": index below {}, \"{}\": value}}", kAlternativeKey,
                  type.alternativeCount, kAlternativeValueKey);
  if (!value.IsObject() || value.MemberCount() != 2) return Fail(where, shape);
  auto index = value.FindMember(kAlternativeKey);
  auto held = value.FindMember(kAlternativeValueKey);
  // The index is tested against the number of alternatives before it is used on the table.
  if (index == value.MemberEnd() || held == value.MemberEnd() || !index->value.IsUint64() ||
      index->value.GetUint64() >= type.alternativeCount) {
    return Fail(where, shape);
  }
  size_t chosen = index->value.GetUint64();
  const TypeDesc& alternative = *type.alternatives[chosen];
  // The alternative has to be selected first, since the value is read into the slot this returns.
  // If that read fails, the variant has already changed.
  void* slot = type.ops->setAlternative(at, chosen);
  if (alternative.kind == ValueKind::Void) {
    return held->value.IsNull() || Fail(where, "the empty alternative holds no value");
  }
  return ReadValue(held->value, alternative, slot, where, depth + 1);
}

// Reads one value into `at`, which must hold a live value of the type that `type` describes. Depth
// grows with each nested value or set of fields, and `FieldChecker` counts it the same way.
bool FieldReader::ReadValue(const rapidjson::Value& value, const TypeDesc& type, void* at,
                            const std::string& where, int depth) {
  if (depth > kMaxJsonDepth) return Fail(where, "nested too deeply");
  try {
    switch (type.kind) {
      case ValueKind::Bool:
        if (!value.IsBool()) return Fail(where, "wants true or false");
        *static_cast<bool*>(at) = value.GetBool();
        return true;
      case ValueKind::UInt64:
        if (value.IsUint64()) {
          uint64_t number = value.GetUint64();
          std::memcpy(at, &number, sizeof number);
          return true;
        }
        return Fail(where, fmt::format("wants an integer that fits {}", type.name));
      case ValueKind::Int8:
      case ValueKind::UInt8:
      case ValueKind::Int16:
      case ValueKind::UInt16:
      case ValueKind::Int32:
      case ValueKind::UInt32:
      case ValueKind::Int64:
      case ValueKind::Enum:
        if (!value.IsInt64()) return Fail(where, fmt::format("wants an integer ({})", type.name));
        // Throws for a number that the type does not take; the handler at the end turns that into
        // an ordinary failure with this path.
        WriteInteger(type, at, value.GetInt64());
        return true;
      case ValueKind::Float:
      case ValueKind::Double: {
        double number;
        if (value.IsNumber()) {
          number = value.GetDouble();
        } else if (value.IsString() && StringOf(value) == "nan") {
          number = NAN;
        } else if (value.IsString() && StringOf(value) == "inf") {
          number = INFINITY;
        } else if (value.IsString() && StringOf(value) == "-inf") {
          number = -INFINITY;
        } else {
          return Fail(where, "wants a number");
        }
        if (type.kind == ValueKind::Double) {
          *static_cast<double*>(at) = number;
          return true;
        }
        // Only finite numbers are tested, so that a stored infinity gets through. 1e39 is refused,
        // being above the float maximum of about 3.4e38.
        if (std::isfinite(number) && std::fabs(number) > FLT_MAX) {
          return Fail(where, "the number does not fit a float");
        }
        *static_cast<float*>(at) = float(number);
        return true;
      }
      case ValueKind::String:
        if (!value.IsString()) return Fail(where, "wants a string");
        type.ops->setString(at, StringOf(value));
        return true;
      case ValueKind::Bytes: {
        std::string bytes;
        if (!value.IsString() || !DecodeBase64(StringOf(value), bytes)) {
          return Fail(where, "wants Base64 text");
        }
        type.ops->setString(at, bytes);
        return true;
      }
      case ValueKind::Struct:
        return ReadFieldsAt(value, *type.classInfo, at, where, depth + 1);
      case ValueKind::Pointer:
      case ValueKind::Ref:
      case ValueKind::Weak:
        return ReadReference(value, type, at, where, depth);
      case ValueKind::List: {
        if (!value.IsArray()) return Fail(where, "wants an array");
        // Sized before reading, because each element is read in place at its index.
        type.ops->resize(at, value.Size());
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
          if (!ReadValue(value[i], *type.element, type.ops->element(at, i),
                         fmt::format("{}[{}]", where, i), depth + 1)) {
            return false;
          }
        }
        return true;
      }
      // The only kind that leaves the switch; it goes on below, where its key type decides the
      // form.
      case ValueKind::Map:
        break;
      case ValueKind::Optional:
        if (value.IsNull()) {
          type.ops->resize(at, 0);
          return true;
        }
        // Makes the value exist first, so that `element` has something to read into.
        type.ops->resize(at, 1);
        return ReadValue(value, *type.element, type.ops->element(at, 0), where, depth + 1);
      case ValueKind::Variant:
        return ReadVariant(value, type, at, where, depth);
      case ValueKind::StringView:
      case ValueKind::Delegate:
      case ValueKind::Event:
      case ValueKind::Any:
      case ValueKind::Void:
        return Fail(where, fmt::format("values of type {} are not read", type.name));
    }

    // Maps: an object for string keys, else an array of [key, value] pairs.
    const TypeDesc& keyType = *type.key;
    // Entries from before are removed, so the map ends up with the stored ones alone and is not a
    // mixture of both.
    type.ops->clear(at);
    if (keyType.kind == ValueKind::String) {
      if (!value.IsObject()) return Fail(where, "wants an object");
      std::string key;
      for (const auto& member : value.GetObject()) {
        key.assign(StringOf(member.name));
        void* slot = type.ops->findOrInsert(at, &key);
        if (!ReadValue(member.value, *type.element, slot, where + "." + key, depth + 1)) {
          return false;
        }
      }
      return true;
    }
    if (!value.IsArray()) return Fail(where, "wants an array of [key, value] pairs");
    // Keys are read into a fixed buffer of 64 bytes on the stack, so a larger or more strictly
    // aligned key type has to be refused before that.
    if (keyType.size > 64 || keyType.align > alignof(std::max_align_t)) {
      return Fail(where, fmt::format("map keys of type {} are not read", keyType.name));
    }
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      const rapidjson::Value& pair = value[i];
      std::string path = fmt::format("{}[{}]", where, i);
      if (!pair.IsArray() || pair.Size() != 2) return Fail(path, "wants a [key, value] pair");
      alignas(std::max_align_t) std::byte key[64] = {};
      // A key type that needs construction must be a live object before `ReadValue` assigns to it.
      if (keyType.ops && keyType.ops->construct) keyType.ops->construct(key);
      bool ok = ReadValue(pair[0], keyType, key, path, depth + 1);
      // The entry is inserted only after its key was read, so a bad key adds nothing to the map.
      if (ok)
        ok = ReadValue(pair[1], *type.element, type.ops->findOrInsert(at, key), path, depth + 1);
      // Comes before the test of `ok`, so the key of a pair that failed to read is destroyed too.
      if (keyType.ops && keyType.ops->destroy) keyType.ops->destroy(key);
      if (!ok) return false;
    }
    return true;
  } catch (const velk::Error& e) {
    return Fail(where, e.what());
  }
}

}  // namespace detail

// Returns the fields as an object indented by two spaces, without format or version. An
// `ArgumentError` from a value that cannot be written passes through to the caller.
std::string WriteFieldsJson(const ClassInfo& type, const void* self, const JsonLocalRefs* refs) {
  rapidjson::StringBuffer buffer;
  detail::JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  detail::WriteFields(writer, type, self, refs);
  return {buffer.GetString(), buffer.GetSize()};
}

// Text that does not parse leaves the object untouched, because the whole document is parsed
// before the first field is set.
bool ReadFieldsJson(const ClassInfo& type, void* self, std::string_view json, std::string& error,
                    const JsonLocalRefs* refs) {
  rapidjson::Document document;
  if (!detail::ParseJson(json, document, error)) return false;
  detail::FieldReader reader(refs);
  // The empty path makes errors start with the field name, as in "speed: wants a number".
  if (!reader.ReadFields(document, type, self, "")) {
    error = reader.Error();
    return false;
  }
  return true;
}

}  // namespace velk
