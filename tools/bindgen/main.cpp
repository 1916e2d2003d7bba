// The class-table generator.
//
//   velk-bindgen pch --header P --out P.pch --flags F
//   velk-bindgen tables --module M --headers L --tables T.cpp --lua T.lua --depfile D --flags F
//                       [--pch P.pch]
//   velk-bindgen inject --source S --as ../src/x/s.cpp --out S.cpp --depfile D --flags F
//                       [--pch P.pch]
//
// `pch` precompiles the header that every source file starts with, so that each later parse reads
// only the file's own headers. `tables` describes the marked classes that the headers listed in L
// declare (one a line: the path, a tab, the path as included). `inject` writes the copy of source
// file S with patch guards. F holds the compile flags, one a line. Outputs are rewritten only when
// their text changes, so that nothing downstream rebuilds for nothing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "clang_util.h"
#include "injector.h"
#include "reader.h"
#include "writer.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteIfChanged(const std::string& path, const std::string& text) {
  if (std::filesystem::exists(path) && ReadFile(path) == text) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

std::string Escape(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '$') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool WriteDepfile(const std::string& path, const std::string& target,
                  const std::vector<std::string>& files) {
  std::string text = Escape(target) + ":";
  for (const std::string& file : files) {
    // Paths into the system headers come with "..": resolve them as the file system does.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    text += " \\\n  " + Escape(error ? file : resolved.string());
  }
  return WriteIfChanged(path, text + "\n");
}

std::vector<std::string> CompileFlags(std::map<std::string, std::string>& options) {
  std::vector<std::string> flags = {"-x", "c++", "-std=c++20", "-Wno-pragma-once-outside-header"};
  if (!options["--pch"].empty()) {
    flags.push_back("-include-pch");
    flags.push_back(options["--pch"]);
  }
  const std::string flagsFile = options["--flags"];
  std::istringstream lines(ReadFile(flagsFile));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line != "-I" && line != "-D") flags.push_back(line);
  }
  return flags;
}

int Precompile(std::map<std::string, std::string>& options) {
  CXIndex index = clang_createIndex(0, 0);
  std::vector<std::string> flags = CompileFlags(options);
  flags.insert(flags.end(), {"-x", "c++-header"});
  CXTranslationUnit unit =
      bindgen::Parse(index, options["--header"], flags,
                     CXTranslationUnit_ForSerialization | CXTranslationUnit_Incomplete);
  if (!unit) return 1;
  const std::string out = options["--out"];
  std::filesystem::create_directories(std::filesystem::path(out).parent_path());
  int saved = clang_saveTranslationUnit(unit, out.c_str(), clang_defaultSaveOptions(unit));
  clang_disposeTranslationUnit(unit);
  clang_disposeIndex(index);
  if (saved != CXSaveError_None) {
    std::fprintf(stderr, "%s: error: cannot write the precompiled header\n", out.c_str());
    return 1;
  }
  return 0;
}

int Tables(std::map<std::string, std::string>& options) {
  bindgen::Module module;
  module.name = options["--module"];
  std::string umbrella;
  std::istringstream lines(ReadFile(options["--headers"]));
  for (std::string line; std::getline(lines, line);) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    module.headerFiles.push_back(line.substr(0, tab));
    module.headers.push_back(line.substr(tab + 1));
    umbrella += "#include \"" + line.substr(0, tab) + "\"\n";
  }
  // The headers of a folder are read together, so that what one of them only declares another
  // one may define.
  const std::string umbrellaName = options["--tables"] + ".umbrella.cpp";
  CXUnsavedFile unsaved{umbrellaName.c_str(), umbrella.c_str(),
                        static_cast<unsigned long>(umbrella.size())};
  CXIndex index = clang_createIndex(0, 0);
  CXTranslationUnit unit =
      bindgen::Parse(index, umbrellaName, CompileFlags(options), CXTranslationUnit_None, &unsaved);
  if (!unit) return 1;
  bindgen::ReadModule(unit, module);
  std::vector<std::string> inclusions = bindgen::Inclusions(unit);
  std::erase(inclusions, umbrellaName);
  clang_disposeTranslationUnit(unit);
  clang_disposeIndex(index);
  for (const std::string& error : module.errors)
    std::fprintf(stderr, "%s\n", error.c_str());
  if (!module.errors.empty()) return 1;
  bool written = WriteIfChanged(options["--tables"], bindgen::WriteTables(module)) &&
                 WriteIfChanged(options["--lua"], bindgen::WriteAnnotations(module)) &&
                 WriteDepfile(options["--depfile"], options["--tables"], inclusions);
  return written ? 0 : 1;
}

int Inject(std::map<std::string, std::string>& options) {
  const std::string source = options["--source"];
  const std::string text = ReadFile(source);
  CXIndex index = clang_createIndex(0, 0);
  CXTranslationUnit unit =
      bindgen::Parse(index, source, CompileFlags(options), CXTranslationUnit_SkipFunctionBodies);
  if (!unit) return 1;
  std::string copy;
  bool injected = bindgen::Inject(unit, text, options["--as"], copy);
  std::vector<std::string> inclusions = bindgen::Inclusions(unit);
  clang_disposeTranslationUnit(unit);
  clang_disposeIndex(index);
  if (!injected) {
    std::fprintf(stderr, "%s: error: the file changed while it was read\n", source.c_str());
    return 1;
  }
  bool written = WriteIfChanged(options["--out"], copy) &&
                 WriteDepfile(options["--depfile"], options["--out"], inclusions);
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velk-bindgen tables|inject --option value ...\n");
    return 2;
  }
  std::map<std::string, std::string> options;
  for (int i = 2; i + 1 < argc; i += 2)
    options[argv[i]] = argv[i + 1];
  const std::string mode = argv[1];
  if (mode == "pch") return Precompile(options);
  if (mode == "tables") return Tables(options);
  if (mode == "inject") return Inject(options);
  std::fprintf(stderr, "velk-bindgen: unknown mode %s\n", mode.c_str());
  return 2;
}
