// JSON by field name for plain records, in field declaration order, plus the two shapes a
// field-based reader cannot express at the top level: a bare array and a string-to-string map,
// both carried in a wrapper object {"Items": [...]}. Members without a field are ignored; fields
// without a member keep their defaults; malformed JSON throws `velk::FormatError`.
//
// A record lists its fields once:
//
//   struct GameConfig {
//     std::string webUrl;
//     int32_t resVersion = 0;
//     template <class V> void VisitFields(V& v) { v("webUrl", webUrl); v("resVersion", resVersion);
//     }
//   };
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/error.h"

namespace Velk::Utility {

/// How `JsonOut` lays out its text: on one line, or one member or item a line, indented by depth.
enum class JsonLayout { Compact, Indented };

/// Builds JSON text.
class JsonOut {
 public:
  explicit JsonOut(JsonLayout layout = JsonLayout::Compact);
  ~JsonOut();
  void StartObject();
  void EndObject();
  void StartArray();
  void EndArray();
  void Key(std::string_view name);
  void Bool(bool value);
  void Int(int64_t value);
  void Double(double value);
  void String(std::string_view value);
  std::string Text() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

/// One value of a parsed document; valid while its document lives.
class JsonIn {
 public:
  bool IsObject() const;
  bool IsArray() const;
  bool IsNull() const;
  /// The member of that name, or a null value.
  JsonIn Member(std::string_view name) const;
  size_t Size() const;
  JsonIn At(size_t index) const;
  /// The value of that kind; another kind throws `velk::FormatError` naming `what`.
  bool GetBool(std::string_view what) const;
  int64_t GetInt(std::string_view what) const;
  double GetDouble(std::string_view what) const;
  std::string GetString(std::string_view what) const;

 private:
  friend class JsonDocument;
  explicit JsonIn(const void* value) : _value(value) {}
  const void* _value = nullptr;
};

/// A parsed JSON text.
class JsonDocument {
 public:
  explicit JsonDocument(std::string_view json);
  ~JsonDocument();
  JsonIn Root() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

class JsonHelper {
 public:
  struct DictionaryWrapper {
    std::string Key;
    std::string Value;
    template <class V>
    void VisitFields(V& v) {
      v("Key", Key);
      v("Value", Value);
    }
  };

  template <class T>
  static T ObjectFromJson(std::string_view json) {
    JsonDocument document(json);
    T record{};
    Read(document.Root(), record, "record");
    return record;
  }
  template <class T>
  static std::string ObjectToJson(const T& obj, JsonLayout layout = JsonLayout::Compact) {
    JsonOut out(layout);
    Write(out, obj);
    return out.Text();
  }
  template <class T>
  static std::vector<T> ArrayFromJson(std::string_view json) {
    JsonDocument document(json);
    std::vector<T> items;
    if (document.Root().IsObject()) Read(document.Root().Member("Items"), items, "Items");
    return items;
  }
  template <class T>
  static std::string ArrayToJson(std::span<const T> array) {
    JsonOut out;
    out.StartObject();
    out.Key("Items");
    out.StartArray();
    for (const T& item : array)
      Write(out, item);
    out.EndArray();
    out.EndObject();
    return out.Text();
  }
  /// Later items with the same key replace earlier ones; text that is no object gives an empty map.
  static std::map<std::string, std::string> DictionaryFromJson(std::string_view json);
  static std::string DictionaryToJson(const std::map<std::string, std::string>& dictionary);

 private:
  template <class T>
  static void Read(const JsonIn& in, T& value, std::string_view what) {
    if (in.IsNull()) return;
    if constexpr (std::is_same_v<T, bool>) {
      value = in.GetBool(what);
    } else if constexpr (std::is_enum_v<T>) {
      value = static_cast<T>(in.GetInt(what));
    } else if constexpr (std::is_integral_v<T>) {
      const int64_t number = in.GetInt(what);
      if (number < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          static_cast<uint64_t>(number) > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
        throw velk::OverflowError("JSON number out of range for " + std::string(what));
      }
      value = static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
      value = static_cast<T>(in.GetDouble(what));
    } else if constexpr (std::is_same_v<T, std::string>) {
      value = in.GetString(what);
    } else if constexpr (requires { value.push_back(std::declval<typename T::value_type>()); }) {
      if (!in.IsArray()) throw velk::FormatError(std::string(what) + " is not an array");
      value.clear();
      for (size_t i = 0; i < in.Size(); ++i) {
        typename T::value_type item{};
        Read(in.At(i), item, what);
        value.push_back(std::move(item));
      }
    } else {
      if (!in.IsObject()) throw velk::FormatError(std::string(what) + " is not an object");
      auto reader = [&in](std::string_view name, auto& field) {
        Read(in.Member(name), field, name);
      };
      value.VisitFields(reader);
    }
  }

  template <class T>
  static void Write(JsonOut& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      out.Bool(value);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      out.Int(static_cast<int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      out.Double(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      out.String(value);
    } else if constexpr (requires {
                           value.begin();
                           value.end();
                         }) {
      out.StartArray();
      for (const auto& item : value)
        Write(out, item);
      out.EndArray();
    } else {
      out.StartObject();
      auto writer = [&out](std::string_view name, const auto& field) {
        out.Key(name);
        Write(out, field);
      };
      const_cast<T&>(value).VisitFields(writer);
      out.EndObject();
    }
  }
};

}  // namespace Velk::Utility
