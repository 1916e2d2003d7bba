// The typed layer over the player's persistent preferences: immediate saving, booleans,
// enumerations stored by member name, and number lists stored as comma-separated text in the
// invariant number form. Values are kept in plain form; nothing here is secret. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/defines/res_define.h"
#include "core/text/enum_names.h"
#include "core/text/u_string_convert.h"
#include "engine/reflect/macros.h"

namespace velk {
class Preferences;
}

class VELK_REFLECT UPlayerPrefs {
 public:
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int32_t value);
  static void SetBool(const std::string& key, bool value);
  static bool GetBool(const std::string& key, bool defaultValue);

  /// The plain store operations; setting through them waits for the next `Save`.
  static void SetFloat(const std::string& key, float value);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
  /// Deletes every key and saves.
  static void ClearAll();

  static void SetIntList(const std::string& key, const std::vector<int32_t>& values);
  static void SetLongList(const std::string& key, const std::vector<int64_t>& values);
  static void SetFloatList(const std::string& key, const std::vector<float>& values);
  /// The stored lists for the scripts, which receive them as tables whose entry i + 1 is element i
  /// (lists cross the bindings as 1-based tables).
  static std::vector<int32_t> GetLuaIntTable(const std::string& key) {
    return GetList<int32_t>(key);
  }
  static std::vector<int64_t> GetLuaLongTable(const std::string& key) {
    return GetList<int64_t>(key);
  }
  static std::vector<float> GetLuaFloatTable(const std::string& key) { return GetList<float>(key); }
  /// The quality stored by member name.
  static void SetResQuality(const std::string& key, ResDefine::ResQuality value) {
    SetEnum(key, value);
  }
  static ResDefine::ResQuality GetResQuality(const std::string& key,
                                             ResDefine::ResQuality defaultVale) {
    return GetEnum(key, defaultVale);
  }

  template <class T>
  VELK_NATIVE static void SetEnum(const std::string& key, T value) {
    SetString(key, Velk::Text::EnumName(value));
  }
  /// The member named by the stored text; a name that is no member throws `velk::ArgumentError`.
  template <class T>
  VELK_NATIVE static T GetEnum(const std::string& key, T defaultValue) {
    return UStringConvert::NameToEnum<T>(GetString(key, Velk::Text::EnumName(defaultValue)));
  }
  /// Sets the member's name without saving.
  template <class T>
  VELK_NATIVE static void PlayerSetEnum(const std::string& key, T value) {
    SetStringUnsaved(key, Velk::Text::EnumName(value));
  }
  template <class T>
  VELK_NATIVE static T PlayerGetEnum(const std::string& key, T defaultValue) {
    return GetEnum<T>(key, defaultValue);
  }
  /// False (and `value` unchanged) when the key is absent; else the member with the stored number.
  template <class T>
  VELK_NATIVE static bool TryGetInt2Enum(const std::string& key, T& value) {
    if (!HasKey(key)) return false;
    value = UStringConvert::IndexToEnum<T>(GetInt(key, static_cast<int32_t>(value)));
    return true;
  }

  /// Stores the values joined with "," (the empty string for none) and saves.
  template <class T>
  VELK_NATIVE static void setList(const std::string& key, std::span<const T> values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += ',';
      text += NumberText(values[i]);
    }
    SetString(key, text);
  }
  /// The stored list; empty for an absent key or empty text. An empty or bad part throws.
  template <class T>
  VELK_NATIVE static std::vector<T> GetList(const std::string& key) {
    std::vector<T> values;
    const std::string text = GetString(key, "");
    if (text.empty()) return values;
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(',', start);
      const std::string_view part = std::string_view(text).substr(
          start, comma == std::string::npos ? text.npos : comma - start);
      if (part.empty()) throw velk::FormatError("empty entry in the list under " + key);
      values.push_back(UStringConvert::StringToValue<T>(part));
      if (comma == std::string::npos) return values;
      start = comma + 1;
    }
  }

  /// Replaces the store (tests, tools); null returns to the process's store.
  VELK_NATIVE static void UseStore(velk::Preferences* store);

 private:
  static velk::Preferences& Store();
  static void SetStringUnsaved(const std::string& key, const std::string& value);
  static std::string NumberText(int32_t value);
  static std::string NumberText(int64_t value);
  static std::string NumberText(float value);
};
