// The three folders the client stores its files in: the packaged folder (content shipped with the
// program, read-only), the persistent folder (survives updates and restarts) and the temporary
// folder (may be emptied between runs). Set once at start-up from the program's options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

struct StoreFolders {
  std::string packaged;
  std::string persistent;
  std::string temporary;
};

class Stores {
 public:
  /// The folders from "--content DIR" and "--data DIR" among the program's arguments. Without
  /// "--content" the packaged folder is "content" in the working folder; without "--data" the
  /// persistent folder is "velk" under the user's data folder (XDG_DATA_HOME, else
  /// ~/.local/share). The temporary folder is always ".temp" inside the persistent folder, so that
  /// two clients with their own data folders never share one.
  static StoreFolders FromArguments(const std::vector<std::string_view>& arguments);

  /// Installs the folders, creating the persistent and temporary ones. Throws `IoError` when they
  /// cannot be created. Paths are kept in regular form (absolute, forward slashes, no trailing
  /// slash).
  static void Configure(StoreFolders folders);
  /// False until `Configure` ran.
  static bool IsConfigured();

  /// The folders in use. Each throws `StateError` before `Configure`.
  static const std::string& PackagedFolder();
  static const std::string& PersistentFolder();
  static const std::string& TemporaryFolder();
};

}  // namespace velk
