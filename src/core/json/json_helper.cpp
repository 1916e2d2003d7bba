#include "core/json/json_helper.h"

#include <optional>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Velk::Utility {

namespace {
const rapidjson::Value& V(const void* value) {
  return *static_cast<const rapidjson::Value*>(value);
}
const rapidjson::Value kNull;

[[noreturn]] void WrongKind(std::string_view what, const char* kind) {
  throw velk::FormatError("JSON member " + std::string(what) + " is not " + kind);
}
}  // namespace

struct JsonOut::State {
  explicit State(JsonLayout layout) {
    if (layout == JsonLayout::Indented) {
      indented.emplace(buffer);
    } else {
      compact.emplace(buffer);
    }
  }
  /// Calls `write` with the writer of the chosen layout.
  template <class F>
  void With(F&& write) {
    if (indented) {
      write(*indented);
    } else {
      write(*compact);
    }
  }
  rapidjson::StringBuffer buffer;
  std::optional<rapidjson::Writer<rapidjson::StringBuffer>> compact;
  std::optional<rapidjson::PrettyWriter<rapidjson::StringBuffer>> indented;
};

JsonOut::JsonOut(JsonLayout layout) : _state(std::make_unique<State>(layout)) {}
JsonOut::~JsonOut() = default;
void JsonOut::StartObject() {
  _state->With([](auto& writer) { writer.StartObject(); });
}
void JsonOut::EndObject() {
  _state->With([](auto& writer) { writer.EndObject(); });
}
void JsonOut::StartArray() {
  _state->With([](auto& writer) { writer.StartArray(); });
}
void JsonOut::EndArray() {
  _state->With([](auto& writer) { writer.EndArray(); });
}
void JsonOut::Key(std::string_view name) {
  _state->With([name](auto& writer) {
    writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  });
}
void JsonOut::Bool(bool value) {
  _state->With([value](auto& writer) { writer.Bool(value); });
}
void JsonOut::Int(int64_t value) {
  _state->With([value](auto& writer) { writer.Int64(value); });
}
void JsonOut::Double(double value) {
  _state->With([value](auto& writer) { writer.Double(value); });
}
void JsonOut::String(std::string_view value) {
  _state->With([value](auto& writer) {
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  });
}
std::string JsonOut::Text() const {
  return std::string(_state->buffer.GetString(), _state->buffer.GetSize());
}

bool JsonIn::IsObject() const { return V(_value).IsObject(); }
bool JsonIn::IsArray() const { return V(_value).IsArray(); }
bool JsonIn::IsNull() const { return V(_value).IsNull(); }

JsonIn JsonIn::Member(std::string_view name) const {
  const rapidjson::Value& value = V(_value);
  if (!value.IsObject()) return JsonIn(&kNull);
  rapidjson::Value key(
      rapidjson::StringRef(name.data(), static_cast<rapidjson::SizeType>(name.size())));
  auto found = value.FindMember(key);
  return JsonIn(found == value.MemberEnd() ? &kNull : &found->value);
}

size_t JsonIn::Size() const { return V(_value).IsArray() ? V(_value).Size() : 0; }

JsonIn JsonIn::At(size_t index) const {
  velk::CheckIndex(static_cast<long long>(index), Size());
  return JsonIn(&V(_value)[static_cast<rapidjson::SizeType>(index)]);
}

bool JsonIn::GetBool(std::string_view what) const {
  if (!V(_value).IsBool()) WrongKind(what, "a boolean");
  return V(_value).GetBool();
}

int64_t JsonIn::GetInt(std::string_view what) const {
  if (!V(_value).IsInt64()) WrongKind(what, "an integer");
  return V(_value).GetInt64();
}

double JsonIn::GetDouble(std::string_view what) const {
  if (!V(_value).IsNumber()) WrongKind(what, "a number");
  return V(_value).GetDouble();
}

std::string JsonIn::GetString(std::string_view what) const {
  if (!V(_value).IsString()) WrongKind(what, "a string");
  return std::string(V(_value).GetString(), V(_value).GetStringLength());
}

struct JsonDocument::State {
  rapidjson::Document document;
};

JsonDocument::JsonDocument(std::string_view json) : _state(std::make_unique<State>()) {
  _state->document.Parse(json.data(), json.size());
  if (_state->document.HasParseError()) {
    throw velk::FormatError(std::string("malformed JSON at offset ") +
                            std::to_string(_state->document.GetErrorOffset()) + ": " +
                            rapidjson::GetParseError_En(_state->document.GetParseError()));
  }
}

JsonDocument::~JsonDocument() = default;

JsonIn JsonDocument::Root() const { return JsonIn(&_state->document); }

std::map<std::string, std::string> JsonHelper::DictionaryFromJson(std::string_view json) {
  std::map<std::string, std::string> dictionary;
  for (const DictionaryWrapper& item : ArrayFromJson<DictionaryWrapper>(json)) {
    dictionary[item.Key] = item.Value;
  }
  return dictionary;
}

std::string JsonHelper::DictionaryToJson(const std::map<std::string, std::string>& dictionary) {
  std::vector<DictionaryWrapper> items;
  for (const auto& [key, value] : dictionary)
    items.push_back({key, value});
  return ArrayToJson<DictionaryWrapper>(items);
}

}  // namespace Velk::Utility
