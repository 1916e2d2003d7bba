/*
 * Keeps typed settings in memory, backed by one JSON file. The constructor loads the file, setters
 * and deletions change the map and mark it dirty, and nothing reaches the disk until `Save`, which
 * writes the whole map. A file that cannot be read or understood leads to an empty map and a
 * warning instead of an error, so getters then return their fallbacks.
 */
#include "engine/device/preferences.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/io/file_io.h"
#include "engine/io/stores.h"

namespace velk {
namespace {

// The file is a JSON object: {"format": 1, "values": {"key": {"int": 5}, ...}}. Each value names
// its kind so that an integer and a float of equal value read back as what was stored.
constexpr int kFormat = 1;
constexpr const char* kInt = "int";
constexpr const char* kFloat = "float";
constexpr const char* kString = "string";

// The holder is apart from `Instance` so that `TryInstance` can look at it without creating
// anything.
std::unique_ptr<Preferences>& TheInstance() {
  static std::unique_ptr<Preferences> instance;
  return instance;
}

}  // namespace

Preferences& Preferences::Instance() {
  auto& instance = TheInstance();
  // The folder is asked for once, on the first call; the path then stays fixed for the life of the
  // instance.
  if (!instance)
    instance = std::make_unique<Preferences>(Stores::PersistentFolder() + "/prefs.json");
  return *instance;
}

// Null until `Instance` has run, so this call never causes the file to be loaded.
Preferences* Preferences::TryInstance() { return TheInstance().get(); }

Preferences::Preferences(std::string file) : _file(std::move(file)) { Load(); }

void Preferences::Load() {
  // Clearing first means that every early return below leaves an empty, clean map. A damaged file
  // is thus left as it is on disk until something changes and is saved.
  _values.clear();
  _dirty = false;
  std::optional<std::string> text;
  try {
    text = ReadFileText(_file);
  } catch (const IoError& error) {
    LogWarning("preferences: {}; starting with defaults", error.what());
    return;
  }
  // No text without an error is a normal start, hence no warning.
  if (!text) return;

  rapidjson::Document document;
  // The flag matches the one `Save` writes with; without it, one stored NaN or Infinity would make
  // the whole file fail to parse.
  document.Parse<rapidjson::kParseNanAndInfFlag>(text->data(), text->size());
  const char* problem = nullptr;
  if (document.HasParseError() || !document.IsObject()) {
    // The order of the tests matters: RapidJSON's `[]` requires that the member exists, so
    // `HasMember` comes before each access, and the object test comes before both.
    problem = "not a JSON object";
  } else if (!document.HasMember("format") || !document["format"].IsInt() ||
             document["format"].GetInt() != kFormat) {
    problem = "unknown format";
  } else if (!document.HasMember("values") || !document["values"].IsObject()) {
    problem = "no values";
  }
  if (problem) {
    LogWarning("preferences: {} is damaged ({}); starting with defaults", _file, problem);
    return;
  }
  size_t skipped = 0;
  for (const auto& entry : document["values"].GetObject()) {
    // Passing the length keeps a key whole even if it contains a zero character.
    std::string key(entry.name.GetString(), entry.name.GetStringLength());
    const auto& value = entry.value;
    // An entry must name exactly one kind; anything else is counted and dropped while the
    // remaining entries still load.
    if (!value.IsObject() || value.MemberCount() != 1) {
      ++skipped;
      continue;
    }
    const auto& member = *value.MemberBegin();
    std::string_view kind(member.name.GetString(), member.name.GetStringLength());
    // {"int": 5} is taken as 5, but {"int": 5.5} and {"int": 3000000000} fail `IsInt` and are
    // counted as damaged.
    if (kind == kInt && member.value.IsInt()) {
      _values[key] = int32_t(member.value.GetInt());
    } else if (kind == kFloat && member.value.IsNumber()) {
      // Whole numbers are accepted as well: {"float": 2} loads as 2.0.
      _values[key] = float(member.value.GetDouble());
    } else if (kind == kString && member.value.IsString()) {
      _values[key] = std::string(member.value.GetString(), member.value.GetStringLength());
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    LogWarning("preferences: {} had {} damaged entries, which were dropped", _file, skipped);
    // The map now differs from the file, so the next `Save` rewrites it without the dropped
    // entries.
    _dirty = true;
  }
}

bool Preferences::Save() {
  // With nothing changed since the last load or save, the disk is not touched and the call counts
  // as a success.
  if (!_dirty) return true;
  rapidjson::StringBuffer buffer;
  // Non-finite floats are kept too, as NaN and Infinity.
  rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                    rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>
      writer(buffer);
  writer.StartObject();
  writer.Key("format");
  writer.Int(kFormat);
  writer.Key("values");
  writer.StartObject();
  for (const auto& [key, value] : _values) {
    writer.Key(key.data(), rapidjson::SizeType(key.size()));
    writer.StartObject();
    if (const auto* i = std::get_if<int32_t>(&value)) {
      writer.Key(kInt);
      writer.Int(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      writer.Key(kFloat);
      // Each float has an exact double, so converting back on load gives the same float.
      writer.Double(double(*f));
    } else {
      const auto& s = std::get<std::string>(value);
      writer.Key(kString);
      writer.String(s.data(), rapidjson::SizeType(s.size()));
    }
    writer.EndObject();
  }
  writer.EndObject();
  writer.EndObject();
  try {
    WriteFileReplacing(_file, std::string_view(buffer.GetString(), buffer.GetSize()));
  } catch (const IoError& error) {
    // `_dirty` stays set on this path, so a later `Save` tries again with the values still in
    // memory.
    LogError("preferences: cannot save: {}", error.what());
    return false;
  }
  _dirty = false;
  return true;
}

void Preferences::SetInt(std::string_view key, int32_t value) {
  // The new value replaces an old one of whatever kind: after `SetString` and then `SetInt` on one
  // key, just the integer remains. Setting an equal value marks the map dirty too.
  _values.insert_or_assign(std::string(key), value);
  _dirty = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
  _values.insert_or_assign(std::string(key), value);
  _dirty = true;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  _values.insert_or_assign(std::string(key), std::string(value));
  _dirty = true;
}

int32_t Preferences::GetInt(std::string_view key, int32_t fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback;
  const auto* value = std::get_if<int32_t>(&it->second);
  // Kinds are not converted: after `SetInt("volume", 1)`, `GetInt` gives 1 but `GetFloat` gives
  // its fallback.
  return value ? *value : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return fallback;
  const auto* value = std::get_if<float>(&it->second);
  return value ? *value : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  auto it = _values.find(key);
  if (it == _values.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string(fallback);
}

// This looks at the key alone, so a getter for another kind may still return its fallback when
// this is true.
bool Preferences::HasKey(std::string_view key) const { return _values.contains(key); }

void Preferences::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  // A missing key leaves `_dirty` as it was, which spares a needless write.
  if (it == _values.end()) return;
  _values.erase(it);
  _dirty = true;
}

void Preferences::DeleteAll() {
  // An empty map has nothing to lose, so it does not become dirty.
  if (_values.empty()) return;
  _values.clear();
  _dirty = true;
}

}  // namespace velk
