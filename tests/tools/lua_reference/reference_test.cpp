#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Every file of the published reference, by file name.
const std::map<std::string, std::string>& Reference() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> read;
    for (const auto& entry : fs::directory_iterator(VELK_LUA_API_DIR)) {
      if (entry.path().extension() == ".lua")
        read[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return read;
  }();
  return files;
}

/// The annotation block of a class: from its `---@class` line to the line that makes its table.
std::string ClassBlock(const std::string& className) {
  for (const auto& [name, text] : Reference()) {
    const std::string head = "---@class " + className;
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
      const char after = text[at + head.size()];
      if (after != '\n' && after != ' ') continue;
      const size_t end = text.find("\nNative.", at);
      return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
  }
  return {};
}

TEST(LuaReference, IsPublishedWithoutTheTestsModules) {
  ASSERT_GT(Reference().size(), 20u);
  for (const auto& [name, text] : Reference()) {
    EXPECT_NE(name.rfind("test_", 0), 0u) << name;
    EXPECT_NE(name.rfind("fuzz_", 0), 0u) << name;
    EXPECT_EQ(text.rfind("---@meta", 0), 0u) << name << " is not marked as a definition file";
  }
}

TEST(LuaReference, WritesEachEnumerationOnce) {
  const std::regex enumLine("^---@enum ([A-Za-z0-9_.]+)$", std::regex::multiline);
  std::map<std::string, std::vector<std::string>> writers;
  for (const auto& [name, text] : Reference()) {
    for (std::sregex_iterator it(text.begin(), text.end(), enumLine), end; it != end; ++it)
      writers[(*it)[1]].push_back(name);
  }
  EXPECT_GT(writers.size(), 100u);
  for (const auto& [enumeration, files] : writers) {
    std::string where;
    for (const std::string& file : files)
      where += " " + file;
    EXPECT_EQ(files.size(), 1u) << enumeration << " is written by" << where
                                << "; mark it VELK_REFLECT where it is declared";
  }
  // A module that only uses an enumeration of another names it without repeating it.
  EXPECT_NE(ClassBlock("Velk.UI.UTween").find("---@field easeType Ease\n"), std::string::npos);
}

TEST(LuaReference, ValueTypesDeclareTheOperatorsTheyBind) {
  struct Case {
    const char* className;
    const char* line;
  };
  const Case cases[] = {
      {"Vector3", "---@operator add(Vector3): Vector3\n"},
      {"Vector3", "---@operator sub(Vector3): Vector3\n"},
      {"Vector3", "---@operator mul(number): Vector3\n"},
      {"Vector3", "---@operator div(number): Vector3\n"},
      {"Vector3", "---@operator unm: Vector3\n"},
      {"Vector2Int", "---@operator mul(integer): Vector2Int\n"},
      {"Quaternion", "---@operator mul(Quaternion): Quaternion\n"},
      {"Quaternion", "---@operator mul(Vector3): Vector3\n"},
      {"Color", "---@operator add(Color): Color\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    const std::string block = ClassBlock(c.className);
    ASSERT_FALSE(block.empty());
    EXPECT_NE(block.find(c.line), std::string::npos) << block.substr(0, 600);
  }
  // Comparisons have no operator annotation; equality stays a plain method.
  EXPECT_EQ(ClassBlock("Vector3").find("---@operator eq"), std::string::npos);
}

}  // namespace
