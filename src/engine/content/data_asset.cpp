/*
 * Turns JSON sources into objects of reflected classes and back. ParseData checks the outer
 * members and finds the class, CreateInstance makes an object of it, and ReadData fills in the
 * fields; FromJson runs the three in that order. The asset keeps its source text so that Revert
 * can run them again, while CloneValue goes through JSON written from the value's present fields.
 */
#include "engine/content/data_asset.h"

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/content/json_fields.h"
#include "engine/content/json_internal.h"
#include "engine/reflect/field_walker.h"

namespace velk {
namespace {

// Reads the fields member of a data asset's source into `value`.
bool ReadData(const rapidjson::Document& document, const ClassInfo& type, Object& value,
              std::string& error) {
  auto fields = document.FindMember("fields");
  // A source without fields is valid: the object keeps what its constructor set.
  if (fields == document.MemberEnd()) return true;
  detail::FieldReader reader(nullptr);
  if (!reader.ReadFields(fields->value, type, type.FromObject(&value), "fields")) {
    error = reader.Error();
    return false;
  }
  return true;
}

bool ParseData(std::string_view json, rapidjson::Document& document, const ClassInfo*& type,
               std::string& error) {
  // The order of the checks matters: FindMember needs the document to be an object, and each
  // value's type is tested before it is read.
  if (!detail::ParseJson(json, document, error)) return false;
  if (!document.IsObject()) {
    error = "a data asset is a JSON object";
    return false;
  }
  auto format = document.FindMember("format");
  if (format == document.MemberEnd() || !format->value.IsString() ||
      format->value.GetString() != kDataFormat) {
    error = fmt::format("a data asset has \"format\": \"{}\"", kDataFormat);
    return false;
  }
  auto version = document.FindMember("version");
  if (version == document.MemberEnd() || !version->value.IsInt() ||
      version->value.GetInt() != kDataFormatVersion) {
    error = fmt::format("data asset version is not {}", kDataFormatVersion);
    return false;
  }
  auto typeName = document.FindMember("type");
  if (typeName == document.MemberEnd() || !typeName->value.IsString()) {
    error = "a data asset names its \"type\"";
    return false;
  }
  // Uses the stored length, so a name containing a null character is looked up whole rather than
  // cut short.
  std::string_view name(typeName->value.GetString(), typeName->value.GetStringLength());
  type = FindClass(name);
  if (!type) {
    error = fmt::format("unknown type \"{}\"", name);
    return false;
  }
  return true;
}

}  // namespace

Ref<Object> CreateInstance(const ClassInfo& type, std::string& error) {
  if (type.kind != ClassKind::Object) {
    error = fmt::format("{} is not an object class", type.fullName);
    return nullptr;
  }
  for (const MethodInfo& constructor : type.constructors) {
    // Passes over constructors that take parameters and those whose result cannot be turned into
    // an object pointer.
    if (!constructor.params.empty() || !constructor.result || !constructor.result->ops ||
        !constructor.result->ops->getObject) {
      continue;
    }
    const TypeDesc& result = *constructor.result;
    // `invoke` builds the constructor's result in this raw storage, hence the strictest ordinary
    // alignment. A result type larger than 64 bytes does not fit and its constructor is passed
    // over.
    alignas(std::max_align_t) std::byte storage[64];
    if (result.size > sizeof storage) continue;
    try {
      constructor.invoke(nullptr, nullptr, storage);
    } catch (const std::exception& e) {
      error = fmt::format("the constructor of {} failed: {}", type.fullName, e.what());
      return nullptr;
    }
    // Takes a reference of its own before the result in `storage` is destroyed; the other way
    // round, the object could lose its last reference in between.
    Ref<Object> object(result.ops->getObject(storage));
    if (result.ops->destroy) result.ops->destroy(storage);
    // A constructor that gave null is not an error yet: the loop tries the next one, and the
    // message below comes only when none is left.
    if (object) return object;
  }
  error = fmt::format("{} has no default constructor", type.fullName);
  return nullptr;
}

Ref<DataAsset> DataAsset::FromJson(std::string name, std::string_view json, std::string& error) {
  rapidjson::Document document;
  const ClassInfo* type = nullptr;
  if (!ParseData(json, document, type, error)) return nullptr;
  Ref<Object> value = CreateInstance(*type, error);
  if (!value) return nullptr;
  if (!ReadData(document, *type, *value, error)) {
    // The object may be partly filled by now, so it is destroyed rather than handed out.
    value->Destroy();
    return nullptr;
  }
  return MakeRef<DataAsset>(std::move(name), *type, std::move(value), std::string(json));
}

std::string DataAsset::ToJson(const Object& value) {
  // The cast is there because ViewOf takes a non-const pointer; the view is used here for writing
  // JSON from the object.
  ObjectView view = ViewOf(const_cast<Object*>(&value));
  if (!view.type) throw ArgumentError("the object has no described class");
  rapidjson::StringBuffer buffer;
  detail::JsonWriter writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  writer.Key("format");
  writer.String(kDataFormat.data(), rapidjson::SizeType(kDataFormat.size()));
  writer.Key("version");
  writer.Int(kDataFormatVersion);
  writer.Key("type");
  writer.String(view.type->fullName);
  writer.Key("fields");
  detail::WriteFields(writer, *view.type, view.self, nullptr);
  writer.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

DataAsset::DataAsset(std::string name, const ClassInfo& type, Ref<Object> value, std::string source)
    : Asset(std::move(name), AssetKind::Data),
      _type(&type),
      _value(std::move(value)),
      _source(std::move(source)) {}

Ref<Object> DataAsset::CloneValue() const {
  Object* value = GetValue();
  if (!value) return nullptr;
  // Through the source form, so that owned objects are copied too and references are kept.
  std::string error;
  Ref<Object> copy = CreateInstance(*_type, error);
  AssetHomeScope home(GetBundle());
  if (copy) {
    try {
      std::string json = WriteFieldsJson(*_type, _type->FromObject(value));
      // The copy is returned only when the whole text was read. A failed read leaves its reason in
      // `error` and falls through to the clean-up below, as does a caught Error.
      if (ReadFieldsJson(*_type, _type->FromObject(copy.Get()), json, error)) return copy;
    } catch (const Error& e) {
      error = e.what();
    }
    // Destroys the copy, which may be half filled, before the reason is logged.
    copy->Destroy();
  }
  LogError("cannot copy data asset {}: {}", GetName(), error);
  return nullptr;
}

bool DataAsset::Revert() {
  Object* value = GetValue();
  if (!value) return false;
  // A fresh object takes the constructor's defaults for what the source leaves out.
  rapidjson::Document document;
  const ClassInfo* type = nullptr;
  std::string error;
  Ref<Object> fresh;
  AssetHomeScope home(GetBundle());
  if (ParseData(_source, document, type, error)) fresh = CreateInstance(*_type, error);
  // If parsing failed, `fresh` is still null and the first test ends the condition before ReadData
  // can look at the unusable document.
  if (!fresh || !ReadData(document, *_type, *fresh, error)) {
    LogError("cannot revert data asset {}: {}", GetName(), error);
    return false;
  }
  // Fields are copied into the existing object instead of replacing it, so those who hold a
  // reference to the value see the reverted fields. As this happens only after the source was read
  // in full, a failed revert leaves the value as it was.
  CopyFields(*_type, _type->FromObject(value), _type->FromObject(fresh.Get()));
  // The fresh object only carried the field values and is not needed after the copy.
  fresh->Destroy();
  return true;
}

void DataAsset::OnDestroy() {
  // The value ends with its asset, even if others still hold references to it; a copy from
  // CloneValue is a separate object and lives on.
  if (_value) _value->Destroy();
  Asset::OnDestroy();
}

}  // namespace velk
