/*
 * Works out the client's three storage folders, brings their paths into one form and keeps them in
 * a process-wide record. `FromArguments` only computes a proposal; `Configure` normalises it,
 * creates folders and installs it. The folder getters throw until that has happened.
 */
#include "engine/io/stores.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/io/file_io.h"

namespace velk {
namespace {

struct Configured {
  StoreFolders folders;
  bool ready = false;
};

Configured& TheStores() {
  static Configured stores;
  return stores;
}

// Absolute, with forward slashes and no trailing slash: the folders also make file:// addresses,
// which a relative path would not.
std::string Regular(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // An empty path stays empty, so that `Configure` can reject it. With the working folder /home/u,
  // "data/velk/" becomes "/home/u/data/velk".
  if (!path.empty()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.lexically_normal().generic_string();
  }
  // The size test leaves the root "/" as it is.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

std::string UserDataFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg);
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::string(home) + "/.local/share";
  }
  return ".";
}

const std::string& Folder(std::string StoreFolders::*which) {
  const Configured& stores = TheStores();
  if (!stores.ready) throw StateError("the store folders are used before they were configured");
  return stores.folders.*which;
}

}  // namespace

StoreFolders Stores::FromArguments(const std::vector<std::string_view>& arguments) {
  StoreFolders folders;
  // Stops one short of the end because an option needs a value after it: a trailing "--data" is
  // ignored. Of a repeated option the last one wins.
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--content") folders.packaged = arguments[i + 1];
    if (arguments[i] == "--data") folders.persistent = arguments[i + 1];
  }
  if (folders.packaged.empty()) folders.packaged = "content";
  if (folders.persistent.empty()) folders.persistent = UserDataFolder() + "/velk";
  // Made regular before the suffix is added: "/srv/a/" gives "/srv/a/.temp".
  folders.persistent = Regular(folders.persistent);
  folders.temporary = folders.persistent + "/.temp";
  return folders;
}

void Stores::Configure(StoreFolders folders) {
  folders.packaged = Regular(std::move(folders.packaged));
  folders.persistent = Regular(std::move(folders.persistent));
  folders.temporary = Regular(std::move(folders.temporary));
  // Checked before a folder is created or the record changes. The packaged folder is neither
  // checked nor created here.
  if (folders.persistent.empty() || folders.temporary.empty()) {
    throw ArgumentError("the persistent and temporary folders must be given");
  }
  CreateFolders(folders.persistent);
  CreateFolders(folders.temporary);
  // Reached only once both folders exist; a throw above leaves the record as it was.
  Configured& stores = TheStores();
  stores.folders = std::move(folders);
  stores.ready = true;
}

bool Stores::IsConfigured() { return TheStores().ready; }

const std::string& Stores::PackagedFolder() { return Folder(&StoreFolders::packaged); }
const std::string& Stores::PersistentFolder() { return Folder(&StoreFolders::persistent); }
const std::string& Stores::TemporaryFolder() { return Folder(&StoreFolders::temporary); }

}  // namespace velk
