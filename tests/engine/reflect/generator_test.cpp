/*
 * Writes small headers to a temporary directory, runs the generator program over them, and checks
 * its status and what it prints. Generate does one such run for a case: header, list file,
 * command, then the collected output. The second test runs nothing: it reads the script annotation
 * file at VELK_LUA_API, which therefore has to exist before the test starts, and searches it for
 * text that the fixture must give rise to.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The process id keeps test programs running side by side out of each other's files. Within one
// process the path stays the same, so the cleanup at the end of the test finds what Generate
// wrote.
std::filesystem::path WorkDir() {
  return std::filesystem::temp_directory_path() / ("velk-bindgen-test-" + std::to_string(getpid()));
}

// The status is what pclose returns, a wait status and not a plain exit code, so the tests compare
// it with zero and nothing else.
struct Outcome {
  int status;
  std::string output;
};

// Runs the generator over one header written for the case.
Outcome Generate(const std::string& name, const std::string& text) {
  namespace fs = std::filesystem;
  fs::path dir = WorkDir();
  fs::create_directories(dir);
  fs::path header = dir / (name + ".h");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
  // header before the generator opens it. The list file below relies on the same thing.
  std::ofstream(header) << text;
  fs::path list = dir / (name + ".txt");
  // A line of the list pairs the path on disk with a short name, split by a tab: for the case
  // bad_field the line ends in a tab and "bad_field.h".
  std::ofstream(list) << header.string() << "\t" << name << ".h\n";
  // popen captures standard output alone, so the command ends by sending standard error there too;
  // without that, error messages would be missing from the outcome.
  std::string command = std::string(VELK_BINDGEN) + " tables --module " + name + " --headers " +
                        list.string() + " --tables " + (dir / (name + ".cpp")).string() +
                        " --lua " + (dir / (name + ".lua")).string() + " --depfile " +
                        (dir / (name + ".d")).string() + " --flags " + VELK_BINDGEN_FLAGS + " 2>&1";
  // The -1 stands if the pipe cannot be opened. A case that must pass then fails on its status,
  // and one that must fail still fails, because the empty output lacks the expected message.
  Outcome run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 512> buffer;
  // A line longer than 511 characters arrives in pieces, which the appending joins again. Reading
  // to the end before pclose also keeps the generator from blocking on a full pipe.
  while (fgets(buffer.data(), buffer.size(), pipe))
    run.output += buffer.data();
  run.status = pclose(pipe);
  return run;
}

constexpr const char* kPrelude = R"(#pragma once
#include <string>
#include "engine/base/object.h"
#include "engine/reflect/macros.h"
struct Opaque { int x; };
)";

TEST(ClassTableGenerator, AnUnbindablePublicMemberFailsWithItsName) {
  struct Case {
    const char* name;
    const char* body;
    const char* error;  // null: the header must pass
  };
  // The passing cases mirror the failing ones: the Opaque members refused in bad_result and
  // bad_field are accepted once marked VELK_NATIVE or left private, and an interface refused
  // inside a Ref is accepted as a pointer or a reference.
  const Case cases[] = {
      {"bad_result",
       "class VELK_REFLECT Bad : public velk::Object {\n public:\n"
       "  Opaque* Handle();\n};\n",
       "cannot bind Bad::Handle: its result"},
      {"bad_param",
       "class VELK_REFLECT Bad : public velk::Object {\n public:\n"
       "  void Take(int* raw);\n};\n",
       "cannot bind Bad::Take: parameter raw"},
      {"bad_field", "struct VELK_REFLECT Bad {\n  Opaque opaque;\n};\n", "cannot bind Bad::opaque"},
      {"interface_by_value",
       "class VELK_REFLECT IBad {\n public:\n  virtual ~IBad() = default;\n"
       "  virtual void Go() = 0;\n};\n"
       "class VELK_REFLECT User : public velk::Object {\n public:\n"
       "  void Keep(velk::Ref<IBad> kept);\n};\n",
       "cannot bind User::Keep: parameter kept: the interface IBad crosses by pointer"},
      {"interface_data",
       "class VELK_REFLECT IBad {\n public:\n  virtual ~IBad() = default;\n"
       "  virtual void Go() = 0;\n  int count = 0;\n};\n",
       "cannot bind IBad::count: an interface holds no data"},
      {"interface_and_ordered",
       "#include <deque>\n#include \"engine/base/ordered_map.h\"\n"
       "class VELK_REFLECT IGood {\n public:\n  virtual ~IGood() = default;\n"
       "  virtual int Go(int by) = 0;\n};\n"
       "class VELK_REFLECT Good : public velk::Object, public IGood {\n public:\n"
       "  int Go(int by) override;\n  void Use(IGood* other, IGood& again);\n"
       "  IGood* Last() const;\n"
       "  velk::OrderedMap<long, std::string> names;\n  std::deque<int> waiting;\n};\n",
       nullptr},
      {"native",
       "class VELK_REFLECT Good : public velk::Object {\n public:\n"
       "  VELK_NATIVE Opaque* Handle();\n  VELK_NATIVE Opaque opaque;\n"
       "  int Count() const;\n private:\n  Opaque _hidden;\n};\n",
       nullptr},
  };
  // The checks are EXPECT and not ASSERT, so one failing case neither hides the later ones nor
  // skips the removal of the directory.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = Generate(c.name, std::string(kPrelude) + c.body);
    if (c.error) {
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
      // The message must also point at the header it concerns, for example "bad_param.h:".
      EXPECT_NE(run.output.find(std::string(c.name) + ".h:"), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(run.status, 0) << run.output;
    }
  }
  std::filesystem::remove_all(WorkDir());
}

TEST(ClassTableGenerator, ScriptAnnotationsOfTheFixture) {
  std::ifstream in(VELK_LUA_API);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function. A file that cannot be opened gives an empty text, and every snippet is then
  // reported as absent.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A snippet that spans several lines also checks that they follow each other directly, so an
  // annotation placed between them breaks the match.
  const char* expected[] = {
      "Native.Velk.Test = Native.Velk.Test or {}\n",
      "---@class Velk.Test.Circle : Velk.Test.Shape\n",
      // Object classes end at Object, an unmarked base between them included.
      "---@class Velk.Test.Shape : Object\n",
      "---@class Velk.Test.Palette : Object\n",
      // Documentation comments are descriptions; callbacks and events are typed as they behave.
      ("--- An infinite default must come out of the generator as valid C++.\n"
       "---@param value number\n"),
      ("---@field resized {Add: fun(self, handler: fun(arg1: number)), "
       "Remove: fun(self, handler: fun(arg1: number))}\n"),
      "---@overload fun(radius?: number): Velk.Test.Circle\n",
      "---@field Color Velk.Test.EColor\n",
      "---@field _outline Velk.Test.Point[]\n",
      // Overloads of one name: the first as the function, the others as overloads.
      "---@overload fun(self, factor: number): number\n---@param factor integer\n",
      // Out parameters are results, not parameters; by-reference ones are both. The parentheses
      // mark the joined literal as one snippet.
      ("---@return boolean\n---@return Velk.Test.Point center\n"
       "function Native.Velk.Test.Shape:TryGetCenter() end\n"),
      "function Native.Velk.Test.Shape:Grow(size, step) end\n",
      "function Native.Velk.Test.Shape.Largest(shapes) end\n",
      // A lookup by class name gives the class named.
      ("---@generic T: Velk.Test.Shape\n---@param className `T`\n---@param shapes "
       "Velk.Test.Shape[]\n---@return T\n"),
      // Byte arrays are strings; a keyword is no parameter name in Lua.
      ("---@param bytes string\n---@param end_ integer\n---@return integer\n"
       "function Native.Velk.Test.Shape.SumBytes(bytes, end_) end\n"),
      "---@enum Velk.Test.Shape.EKind\nNative.Velk.Test.Shape.EKind = {\n  Round = -1,\n",
  };
  for (const char* snippet : expected) {
    EXPECT_NE(text.find(snippet), std::string::npos) << snippet;
  }
  // The outer table comes before what is put in it.
  EXPECT_LT(text.find("Native.Velk.Test.Shape = {}"), text.find("Native.Velk.Test.Shape.EKind ="));
}

}  // namespace
