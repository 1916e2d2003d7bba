// The JSON field reader and writer, at the level of RapidJSON values; shared by templates, scenes
// and data assets inside this folder only.
#pragma once

#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/content/json_fields.h"
#include "engine/reflect/class_info.h"

namespace velk::detail {

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

/// Nested structs and lists deeper than this are refused (recursive records, hostile input).
inline constexpr int kMaxJsonDepth = 64;

/// A variant holding a value is {"$alternative": index, "value": value}; its empty alternative
/// (std::monostate) is null.
inline constexpr char kAlternativeKey[] = "$alternative";
inline constexpr char kAlternativeValueKey[] = "value";

/// Byte arrays are stored as Base64 text. False for text that is not Base64.
bool DecodeBase64(std::string_view text, std::string& out);

class FieldReader {
 public:
  explicit FieldReader(const JsonLocalRefs* refs) : _refs(refs) {}

  /// Reads the members of `object` into the fields of `self`. `where` names it in messages.
  bool ReadFields(const rapidjson::Value& object, const ClassInfo& type, void* self,
                  const std::string& where);
  const std::string& Error() const { return _error; }

 private:
  bool ReadValue(const rapidjson::Value& value, const TypeDesc& type, void* at,
                 const std::string& where, int depth);
  bool ReadFieldsAt(const rapidjson::Value& object, const ClassInfo& type, void* self,
                    const std::string& where, int depth);
  bool ReadReference(const rapidjson::Value& value, const TypeDesc& type, void* at,
                     const std::string& where, int depth);
  bool ReadInline(const rapidjson::Value& value, const TypeDesc& type, void* at,
                  const std::string& where, int depth);
  bool ReadVariant(const rapidjson::Value& value, const TypeDesc& type, void* at,
                   const std::string& where, int depth);
  bool Fail(const std::string& where, std::string_view what);

  const JsonLocalRefs* _refs;
  std::string _error;
};

/// Writes the fields of `self` as one JSON object. Throws `ArgumentError` as `WriteFieldsJson`.
void WriteFields(JsonWriter& writer, const ClassInfo& type, const void* self,
                 const JsonLocalRefs* refs);

/// Writes a float (`single`) or double as the shortest text that reads back the same; NaN and the
/// infinities as the strings "nan", "inf" and "-inf".
void WriteFloating(JsonWriter& writer, double value, bool single);

/// Parses text; false with `error` set for bad JSON.
bool ParseJson(std::string_view text, rapidjson::Document& document, std::string& error);

}  // namespace velk::detail
