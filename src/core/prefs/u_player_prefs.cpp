/*
 * Passes typed preference calls on to a single key-value store, which Store() looks up on each
 * call: the one given to UseStore, or else the process-wide instance. SetString and SetInt save at
 * once, and so do the booleans and number lists built on them. SetFloat, SetStringUnsaved,
 * DeleteKey and DeleteAll change the store without saving, so a caller has to follow them with
 * Save.
 */
#include "core/prefs/u_player_prefs.h"

#include "engine/base/format.h"
#include "engine/device/preferences.h"

namespace {
// Not owned: a store given to UseStore must outlive its use here, until another one or null
// replaces it.
velk::Preferences* injected = nullptr;
}  // namespace

void UPlayerPrefs::UseStore(velk::Preferences* store) { injected = store; }

velk::Preferences& UPlayerPrefs::Store() {
  return injected ? *injected : velk::Preferences::Instance();
}

void UPlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
  Store().Save();
}

void UPlayerPrefs::SetStringUnsaved(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
}

void UPlayerPrefs::SetInt(const std::string& key, int32_t value) {
  Store().SetInt(key, value);
  Store().Save();
}

void UPlayerPrefs::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

// Any nonzero integer reads as true, and the default takes the same 1 or 0 form that SetBool
// writes.
bool UPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
  return Store().GetInt(key, defaultValue ? 1 : 0) != 0;
}

void UPlayerPrefs::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }

int32_t UPlayerPrefs::GetInt(const std::string& key, int32_t defaultValue) {
  return Store().GetInt(key, defaultValue);
}

float UPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}

std::string UPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}

bool UPlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }

void UPlayerPrefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }

void UPlayerPrefs::DeleteAll() { Store().DeleteAll(); }

void UPlayerPrefs::Save() { Store().Save(); }

void UPlayerPrefs::ClearAll() {
  Store().DeleteAll();
  Store().Save();
}

// {3, -1, 20} is stored as "3,-1,20". The element type is spelled out because a span parameter
// cannot be deduced from a vector.
void UPlayerPrefs::SetIntList(const std::string& key, const std::vector<int32_t>& values) {
  setList<int32_t>(key, values);
}

void UPlayerPrefs::SetLongList(const std::string& key, const std::vector<int64_t>& values) {
  setList<int64_t>(key, values);
}

void UPlayerPrefs::SetFloatList(const std::string& key, const std::vector<float>& values) {
  setList<float>(key, values);
}

std::string UPlayerPrefs::NumberText(int32_t value) { return std::to_string(value); }

std::string UPlayerPrefs::NumberText(int64_t value) { return std::to_string(value); }

// The shortest text that reads back as the same float, with a "." whatever the locale.
std::string UPlayerPrefs::NumberText(float value) { return velk::ToInvariantString(value); }
