// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace core_test {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the unique name over the six X's, so it needs a writable buffer and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-core-XXXXXX").string();
    _path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code error;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(_path, error);
  }
  // A copy would remove the same folder when destroyed, while the first owner still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return _path; }
  std::string operator/(const std::string& name) const { return _path + "/" + name; }

  void Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = _path + "/" + name;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before Write returns.
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    // A missing file reads as an empty string; Has tells the two apart.
    std::ifstream in(_path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(_path + "/" + name); }
  /// Entries directly in the folder `name` (for spotting leftovers).
  size_t CountIn(const std::string& name = "") const {
    size_t count = 0;
    // Does not descend into subfolders, and throws if the folder does not exist.
    for (auto& entry : std::filesystem::directory_iterator(_path + "/" + name)) {
      (void)entry;
      ++count;
    }
    return count;
  }

 private:
  std::string _path;
};

}  // namespace core_test
