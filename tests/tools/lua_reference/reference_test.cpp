#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
      return text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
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

/// The type at the start of an annotation's text, without the description after it: a space ends
/// it, except inside brackets and after a colon or a comma.
std::string LeadingType(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '{' || c == '<' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == '>' || c == ']') --depth;
    if (c == ' ' && depth == 0 && i > 0 && text[i - 1] != ':' && text[i - 1] != ',')
      return text.substr(0, i);
  }
  return text;
}

TEST(LuaReference, NamesOnlyTypesItDeclares) {
  // What an editor reports as an undefined type: a class name used in a parameter, field, result
  // or alias that no file of the folder declares.
  const std::regex declaration("^---@(?:class|enum|alias) ([A-Za-z_][A-Za-z0-9_.]*)",
                               std::regex::multiline);
  const std::regex annotation(
      "^---@(?:param [A-Za-z_][A-Za-z0-9_]*\\??|field [A-Za-z_][A-Za-z0-9_]*\\??|return|"
      "alias [A-Za-z_][A-Za-z0-9_.]*) ([^\\n]+)",
      std::regex::multiline);
  // Keys of table types and parameter names of function types are no types.
  const std::regex key("[A-Za-z_][A-Za-z0-9_]*\\??:|\\.\\.\\.:");
  const std::regex typeName("\\b[A-Z][A-Za-z0-9_.]*");
  std::set<std::string> declared = {"T"};  // the class-name lookups' generic
  for (const auto& [name, text] : Reference()) {
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
      declared.insert((*it)[1]);
  }
  size_t checked = 0;
  for (const auto& [name, text] : Reference()) {
    for (std::sregex_iterator it(text.begin(), text.end(), annotation), end; it != end; ++it) {
      const std::string type = std::regex_replace(LeadingType((*it)[1].str()), key, " ");
      for (std::sregex_iterator t(type.begin(), type.end(), typeName), end; t != end; ++t) {
        ++checked;
        EXPECT_TRUE(declared.count((*t)[0])) << name << ": " << (*it)[0] << " names " << (*t)[0];
      }
    }
  }
  EXPECT_GT(checked, 3000u);
}

const std::map<std::string, std::string>& Sources();

TEST(LuaReference, DeclaresEveryClassBase) {
  // A base that no file declares is an undefined type to an editor, and hides what the class
  // inherits.
  const std::regex declaration("^---@(?:class|enum|alias) ([A-Za-z_][A-Za-z0-9_.]*)",
                               std::regex::multiline);
  const std::regex classLine("^---@class ([A-Za-z0-9_.]+) : ([^\\n]+)$", std::regex::multiline);
  std::set<std::string> declared;
  for (const auto& [name, text] : Reference()) {
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
      declared.insert((*it)[1]);
  }
  size_t bases = 0;
  for (const auto& [name, text] : Reference()) {
    for (std::sregex_iterator it(text.begin(), text.end(), classLine), end; it != end; ++it) {
      std::stringstream list((*it)[2].str());
      for (std::string base; std::getline(list >> std::ws, base, ',');) {
        ++bases;
        EXPECT_TRUE(declared.count(base))
            << name << ": " << (*it)[1] << " derives from " << base << ", which no file declares";
      }
    }
  }
  EXPECT_GT(bases, 500u);
  // The payloads of the event bus derive from its plain IMessage, which the host's part declares.
  const std::regex message("class VELK_REFLECT (\\w+) : public (?:::)?IMessage\\b");
  size_t messages = 0;
  for (const auto& [path, text] : Sources()) {
    for (std::sregex_iterator it(text.begin(), text.end(), message), end; it != end; ++it) {
      ++messages;
      const std::string head = "---@class " + (*it)[1].str() + " : IMessage\n";
      EXPECT_EQ(ClassBlock((*it)[1]).rfind(head, 0), 0u) << path << ": " << (*it)[1];
    }
  }
  EXPECT_GE(messages, 2u);
}

TEST(LuaReference, DescribesWhatScriptsSeeNotTheCompiledTypes) {
  // A script sees an error raised with a message, a string, a list: never a compiled type.
  const std::regex compiled("\\b(?:velk|std)::[A-Za-z_]*");
  for (const auto& [name, text] : Reference()) {
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      std::smatch found;
      EXPECT_FALSE(std::regex_search(line, found, compiled))
          << name << ":" << number << " names " << found[0] << ": " << line;
    }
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

/// The client's sources, by path from the top of the tree.
const std::map<std::string, std::string>& Sources() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> read;
    const fs::path root = fs::path(VELK_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".h" || extension == ".cpp")
        read[fs::relative(entry.path(), VELK_SOURCE_DIR).string()] = ReadFile(entry.path());
    }
    return read;
  }();
  return files;
}

/// What entry.lua declares: functions and tables by their full names, and the getter names.
struct Declared {
  std::set<std::string> names;
  std::set<std::string> valueNames;
};

Declared ReadEntry() {
  Declared declared;
  const std::string text = Reference().at("entry.lua");
  const std::regex function("^function ([A-Za-z_][A-Za-z0-9_.]*)\\(", std::regex::multiline);
  const std::regex global("^([A-Za-z_][A-Za-z0-9_]*) = ", std::regex::multiline);
  const std::regex valueName("^---\\| \"([^\"]+)\"$", std::regex::multiline);
  for (const std::regex* pattern : {&function, &global}) {
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
      declared.names.insert((*it)[1]);
  }
  for (std::sregex_iterator it(text.begin(), text.end(), valueName), end; it != end; ++it)
    declared.valueNames.insert((*it)[1]);
  return declared;
}

/// The names that the client's code calls, reads or asks for, from the calls that take a name.
/// `value` is true for the typed getters, which ask `GetLuaValue`.
struct Called {
  std::string name;
  std::string where;
  bool value;
};

std::vector<Called> CalledNames() {
  struct Pattern {
    std::regex regex;
    bool value;
    const char* prefix;  // put before the name: the global config's own calls
  };
  const std::string name = "\\(\\s*\"([A-Za-z_][A-Za-z0-9_.]*)\"";
  const std::string tmpl = "<[^;]*?>";
  const Pattern patterns[] = {
      {std::regex("\\bCallLuaFunc(?:" + tmpl + ")?" + name), false, ""},
      {std::regex("\\bCallLua(?:Int|Bool|Float|String|Vector2|Vector3|Vector2Int|Rect)Func" + name),
       true, ""},
      {std::regex("CallGlobalLuaFunction" + tmpl + name), false, "GlobalConfig."},
      {std::regex("\\bConfig" + tmpl + name), false, "GlobalConfig."},
      {std::regex("(?:Env\\(\\)|env)->(?:Find|Call" + tmpl + ")" + name), false, ""},
      {std::regex("GetLuaGlobalTable" + tmpl + name), false, ""},
      {std::regex("\\b(?:CallOptionalScript(?:Test)?|FirstResult|CallScript|Ask(?:Number|String)?|"
                  "ScriptTable" +
                  tmpl + ")" + name),
       false, ""},
      // Helpers over the typed getters.
      {std::regex("\\b(?:camera_script::\\w+|script_values::Float|CallGlobalFloat|ScriptFloat|"
                  "ScriptVector2|ScriptPath|ScriptString|ConfigString|ConfigInt)" +
                  name),
       true, ""},
      // Named constants of call names.
      {std::regex(
           "constexpr const char\\*\\s+(?:k\\w*(?:Function|Query)|luaFunName\\w+)\\s*=\\s*\"("
           "[^\"]+)\""),
       false, ""},
  };
  std::vector<Called> called;
  for (const auto& [path, text] : Sources()) {
    if (path.rfind("src/script/", 0) == 0) continue;  // the host's own calls, run as text
    for (const Pattern& pattern : patterns) {
      for (std::sregex_iterator it(text.begin(), text.end(), pattern.regex), end; it != end; ++it)
        called.push_back({pattern.prefix + (*it)[1].str(), path, pattern.value});
    }
  }
  // The shooting game's one list of the names it calls.
  const std::string& list = Sources().at("src/shooting/events/shoot_script_functions.h");
  const std::regex constant("static constexpr const char\\* k\\w+\\s*=\\s*\"([^\"]+)\"");
  for (std::sregex_iterator it(list.begin(), list.end(), constant), end; it != end; ++it)
    called.push_back({(*it)[1], "src/shooting/events/shoot_script_functions.h", false});
  return called;
}

TEST(LuaReference, DeclaresEveryScriptFunctionTheClientCallsByName) {
  const Declared declared = ReadEntry();
  const std::vector<Called> called = CalledNames();
  ASSERT_GT(called.size(), 150u);
  std::set<std::string> distinct;
  for (const Called& call : called) {
    distinct.insert(call.name);
    EXPECT_TRUE(declared.names.count(call.name))
        << call.name << " (" << call.where << ") is not declared in tools/bindgen/entry.lua";
    if (call.value) {
      EXPECT_TRUE(declared.valueNames.count(call.name))
          << call.name << " (" << call.where << ") is asked through GetLuaValue but is no "
          << "LuaValueName in tools/bindgen/entry.lua";
    }
  }
  EXPECT_GT(distinct.size(), 150u);
  // A few that script writers look for first.
  for (const char* name : {"GetSkillCSharpInfo", "showHintTip", "Game.LeaveGame",
                           "NetSystem.OnNoticeNetState", "GlobalConfig.GetSeasonNum",
                           "ShootData.DceShootClientReportLog", "EntryTable.HandleEvent"}) {
    EXPECT_TRUE(declared.names.count(name)) << name;
  }
}

TEST(LuaReference, DeclaresNoScriptFunctionTheClientNoLongerCalls) {
  const Declared declared = ReadEntry();
  std::string all;
  for (const auto& [path, text] : Sources())
    all += text;
  for (const std::string& name : declared.names) {
    if (name.rfind("EntryTable", 0) == 0) continue;
    const std::string last = name.substr(name.rfind('.') + 1);
    // Named as it stands, as a table's entry, as the table of dotted names, or set by a text
    // that the host runs.
    const bool named = all.find("\"" + name + "\"") != std::string::npos ||
                       all.find("\"" + last + "\"") != std::string::npos ||
                       all.find("\"" + name + ".") != std::string::npos ||
                       all.find("\"" + name + " = ") != std::string::npos;
    EXPECT_TRUE(named) << name << " is declared in tools/bindgen/entry.lua, but nothing calls it";
  }
  for (const std::string& name : declared.valueNames)
    EXPECT_TRUE(declared.names.count(name)) << name << " is a LuaValueName without a declaration";
}

/// Every `static constexpr int32_t Name = value;` of a class in a header, in order.
std::vector<std::pair<std::string, std::string>> Constants(const std::string& header,
                                                           const std::string& className) {
  std::string text = Sources().at(header);
  text = text.substr(text.find("class VELK_REFLECT " + className + " "));
  text = text.substr(0, text.find("\n};"));
  const std::regex constant("static constexpr int32_t (\\w+) = (\\d+);");
  std::vector<std::pair<std::string, std::string>> found;
  for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it)
    found.emplace_back((*it)[1], (*it)[2]);
  return found;
}

TEST(LuaReference, DeclaresEveryNumberedEventWithItsArguments) {
  const std::string events = Reference().at("events.lua");
  // Which events the client sends: those its code names, beside the list itself.
  std::set<std::string> sent;
  const std::regex use("LuaEventKey::(\\w+)");
  for (const auto& [path, text] : Sources()) {
    if (path == "src/script/lua_event_key.h") continue;
    for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it)
      sent.insert((*it)[1]);
  }
  // The shooting game names its numbers in classes of its own.
  std::set<std::string> sentNumbers;
  for (const char* owner :
       {"ShootingShowEventKey", "ShootingGameEventKey", "ShootingScriptEvent"}) {
    for (const auto& [name, value] :
         Constants("src/shooting/runtime/level/map_event_show.h", owner))
      if (value.size() > 3) sentNumbers.insert(value);
  }
  const auto keys = Constants("src/script/lua_event_key.h", "LuaEventKey");
  ASSERT_EQ(keys.size(), 162u);
  const std::string keyBlock = ClassBlock("LuaEventKey");
  std::set<std::string> named;
  for (const auto& [name, value] : keys) {
    named.insert(name);
    // The bound class shows each number where a script reads it.
    EXPECT_NE(keyBlock.find("---@field " + name + " integer constant " + value + "\n"),
              std::string::npos)
        << name;
    const std::string alias = "---@alias ScriptEvent." + name + " fun(id: " + value;
    const size_t at = events.find(alias);
    ASSERT_NE(at, std::string::npos) << name << " " << value << " has no alias in events.lua";
    const size_t start = events.rfind("\n\n", at);
    const std::string doc = events.substr(start, at - start);
    const bool unsent = doc.find("the client does not send it") != std::string::npos;
    const bool sends = sent.count(name) || sentNumbers.count(value);
    EXPECT_EQ(unsent, !sends) << name << ": events.lua says it is "
                              << (unsent ? "not sent" : "sent") << ", the code "
                              << (sends ? "sends" : "does not send") << " it";
  }
  EXPECT_GT(sent.size(), 120u);
  // No alias outlives its number.
  const std::regex alias("^---@alias ScriptEvent\\.(\\w+) fun", std::regex::multiline);
  for (std::sregex_iterator it(events.begin(), events.end(), alias), end; it != end; ++it)
    EXPECT_TRUE(named.count((*it)[1])) << (*it)[1] << " is no LuaEventKey";
  // The shooting game's screen notices by sub-code.
  const auto subCodes =
      Constants("src/shooting/runtime/level/map_event_show.h", "ShootingShowEventKey");
  ASSERT_EQ(subCodes.size(), 23u);
  for (const auto& [name, value] : subCodes) {
    if (name == "EventId") continue;
    EXPECT_NE(events.find("---@alias ScriptEvent.ShootingShow." + name + " fun(id: 10001, "),
              std::string::npos)
        << name;
  }
  // The map events' notices by sub-code.
  const auto gameCodes =
      Constants("src/shooting/runtime/level/map_event_show.h", "ShootingGameEventKey");
  ASSERT_EQ(gameCodes.size(), 28u);
  for (const auto& [name, value] : gameCodes) {
    if (name == "EventId") continue;
    EXPECT_NE(events.find("---@alias ScriptEvent.ShootingGame." + name + " fun(id: 10000, "),
              std::string::npos)
        << name;
  }
  // Shapes as they are sent: a list of two points, integers, floats, a list with a sub-code.
  for (const char* shape :
       {"ScriptEvent.ClickTerrain fun(id: 9010, points: {[1]: Vector2, [2]: Vector3})\n",
        "ScriptEvent.DownloadFilesState fun(id: 9505, downloaded: integer, total: integer, "
        "package: integer, packages: integer)\n",
        "ScriptEvent.DownloadFilesProgress fun(id: 9506, unzipping: number, progress: number)\n",
        "ScriptEvent.ShootingShow.ShootBulletChange fun(id: 10001, values: {[1]: 2, [2]: "
        "boolean})\n",
        "ScriptEvent.ShootingGame.GetItem fun(id: 10000, values: {[1]: 17, [2]: "
        "Velk.ShootingGame.MapEventNode, [3]: integer, [4]: integer})\n"}) {
    EXPECT_NE(events.find(shape), std::string::npos) << shape;
  }
}

}  // namespace
