// Writes the script view of one header as annotations for Lua language servers: the reference that
// script writers read.
#include <algorithm>
#include <set>
#include <sstream>

#include "writer.h"

namespace bindgen {
namespace {

std::string LuaType(const Type* type) { return type ? type->lua : "nil"; }

bool IsKeyword(const std::string& name) {
  static const std::set<std::string> kKeywords = {
      "and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
      "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
      "repeat",   "return", "then", "true", "until",  "while"};
  return kKeywords.count(name) != 0;
}

// Scripts pass arguments by position, so a parameter named after a Lua keyword only needs another
// name in the reference.
std::string ParamName(const Param& param) {
  return IsKeyword(param.name) ? param.name + "_" : param.name;
}

// A table key as written in a constructor: keywords need the bracketed form.
std::string Key(const std::string& name) { return IsKeyword(name) ? "[\"" + name + "\"]" : name; }

std::string Path(const std::string& fullName) { return "Native." + fullName; }

// A documentation comment, as description lines before what it describes.
void WriteDoc(std::ostringstream& out, const std::string& doc) {
  if (doc.empty()) return;
  std::istringstream lines(doc);
  std::string line;
  while (std::getline(lines, line))
    out << "---" << (line.empty() ? "" : " " + line) << "\n";
}

// The same on the annotation's own line, after its type.
std::string Trailing(const std::string& doc) {
  if (doc.empty()) return "";
  std::string text = " " + doc;
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

void WriteSignature(std::ostringstream& out, const Method& method, bool withSelf) {
  out << "fun(";
  bool first = true;
  if (withSelf) {
    out << "self";
    first = false;
  }
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    out << (first ? "" : ", ") << ParamName(param) << (param.hasDefault ? "?" : "") << ": "
        << LuaType(param.type);
    first = false;
  }
  out << ")";
  std::vector<std::string> results;
  if (method.result) results.push_back(LuaType(method.result));
  for (const Param& param : method.params) {
    if (param.mode != "In") results.push_back(LuaType(param.type));
  }
  for (size_t i = 0; i < results.size(); ++i)
    out << (i ? ", " : ": ") << results[i];
}

void WriteFunction(std::ostringstream& out, const std::string& owner,
                   const std::vector<const Method*>& overloads) {
  const Method& method = *overloads.front();
  for (const Method* overload : overloads) {
    if (overload->doc.empty()) continue;
    WriteDoc(out, overload->doc);
    break;
  }
  for (size_t i = 1; i < overloads.size(); ++i) {
    out << "---@overload ";
    WriteSignature(out, *overloads[i], !overloads[i]->isStatic);
    out << "\n";
  }
  // A lookup by class name (AddComponent, GetComponent, ...) gives an object of the class named.
  const Type* found =
      method.result && method.result->kind == "List" ? method.result->element : method.result;
  const bool byClassName = !method.params.empty() && method.params[0].name == "className" &&
                           LuaType(method.params[0].type) == "string" && found &&
                           (found->kind == "Pointer" || found->kind == "Ref");
  if (byClassName) out << "---@generic T: " << found->lua << "\n";
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    const bool named = byClassName && &param == &method.params[0];
    out << "---@param " << ParamName(param) << (param.hasDefault ? "?" : "") << " "
        << (named ? "`T`" : LuaType(param.type)) << "\n";
  }
  if (byClassName) {
    out << "---@return " << (found == method.result ? "T" : "T[]") << "\n";
  } else if (method.result) {
    out << "---@return " << LuaType(method.result) << "\n";
  }
  for (const Param& param : method.params) {
    if (param.mode != "In")
      out << "---@return " << LuaType(param.type) << " " << ParamName(param) << "\n";
  }
  if (IsKeyword(method.name)) {
    out << owner << "[\"" << method.name << "\"] = function(" << (method.isStatic ? "" : "self");
  } else {
    out << "function " << owner << (method.isStatic ? "." : ":") << method.name << "(";
  }
  bool first = !IsKeyword(method.name) || method.isStatic;
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    out << (first ? "" : ", ") << ParamName(param);
    first = false;
  }
  out << ") end\n\n";
}

// The operators a language server should know of, as the class binds them: `a + b` with a of this
// class. An operand of this class on the right only (`2 * v`) is declared too, as language servers
// look at both sides. Comparisons have no such annotation.
void WriteOperators(std::ostringstream& out, const Class& cls) {
  static const std::pair<const char*, const char*> kOperators[] = {
      {"__add", "add"}, {"__sub", "sub"}, {"__mul", "mul"}, {"__div", "div"}, {"__unm", "unm"}};
  std::set<std::string> written;
  for (const Method& method : cls.methods) {
    const auto* known = std::find_if(std::begin(kOperators), std::end(kOperators),
                                     [&](const auto& entry) { return method.name == entry.first; });
    if (known == std::end(kOperators) || !method.result) continue;
    std::vector<const Type*> operands;
    if (!method.isStatic) operands.push_back(cls.selfType);
    for (const Param& param : method.params)
      operands.push_back(param.type);
    std::string line = std::string("---@operator ") + known->second;
    if (operands.size() == 2) {
      const bool selfLeft = LuaType(operands[0]) == cls.fullName;
      const bool selfRight = LuaType(operands[1]) == cls.fullName;
      if (!selfLeft && !selfRight) continue;
      line += "(" + LuaType(selfLeft ? operands[1] : operands[0]) + ")";
    } else if (operands.size() != 1 || std::string(known->second) != "unm") {
      continue;
    }
    line += ": " + LuaType(method.result);
    if (written.insert(line).second) out << line << "\n";
  }
}

}  // namespace

std::string WriteAnnotations(const Module& module) {
  std::ostringstream out;
  out << "---@meta\n-- The script view of " << module.name
      << ", written by the class-table generator.\n\n";
  // Namespace tables first, then classes and enumerations outer before inner, so that every
  // table exists before a member is put in it.
  std::set<std::string> classNames, namespaces;
  for (const Class& cls : module.classes)
    classNames.insert(cls.fullName);
  auto addPrefixes = [&](const std::string& fullName) {
    for (size_t at = fullName.find('.'); at != std::string::npos; at = fullName.find('.', at + 1)) {
      std::string prefix = fullName.substr(0, at);
      if (!classNames.count(prefix)) namespaces.insert(prefix);
    }
  };
  for (const Class& cls : module.classes)
    addPrefixes(cls.fullName);
  for (const Enum& info : module.enums) {
    if (info.own) addPrefixes(info.fullName);
  }
  out << "Native = Native or {}\n";
  for (const std::string& name : namespaces) {
    out << Path(name) << " = " << Path(name) << " or {}\n";
  }
  out << "\n";
  auto depth = [](const std::string& name) { return std::count(name.begin(), name.end(), '.'); };
  std::vector<const Class*> classes;
  for (const Class& cls : module.classes)
    classes.push_back(&cls);
  std::stable_sort(classes.begin(), classes.end(), [&](const Class* a, const Class* b) {
    return depth(a->fullName) < depth(b->fullName);
  });
  // An enumeration is written once, by the module that declares it; the others only use its name.
  std::vector<const Enum*> enums;
  for (const Enum& info : module.enums) {
    if (info.own) enums.push_back(&info);
  }
  std::stable_sort(enums.begin(), enums.end(), [&](const Enum* a, const Enum* b) {
    return depth(a->fullName) < depth(b->fullName);
  });
  for (const Class* described : classes) {
    const Class& cls = *described;
    WriteDoc(out, cls.doc);
    out << "---@class " << cls.fullName;
    std::vector<std::string> parents;
    const bool marked = !cls.baseSymbol.empty() && cls.baseCpp != "velk::Object";
    // Every object class ends at Object (declared with the host's functions), however far down
    // its nearest marked base is.
    if (!marked && cls.kind == "Object") parents.push_back("Object");
    if (marked) {
      std::string baseName = cls.baseCpp;
      if (baseName.rfind("velk::", 0) == 0) baseName = baseName.substr(6);
      std::replace(baseName.begin(), baseName.end(), ':', '.');
      size_t at;
      while ((at = baseName.find("..")) != std::string::npos)
        baseName.erase(at, 1);
      parents.push_back(baseName);
    }
    parents.insert(parents.end(), cls.plainBaseNames.begin(), cls.plainBaseNames.end());
    parents.insert(parents.end(), cls.interfaceNames.begin(), cls.interfaceNames.end());
    for (size_t i = 0; i < parents.size(); ++i)
      out << (i ? ", " : " : ") << parents[i];
    out << "\n";
    for (const Field& field : cls.fields) {
      out << "---@field " << field.name << " " << LuaType(field.type) << Trailing(field.doc)
          << "\n";
    }
    for (const Constant& constant : cls.constants) {
      out << "---@field " << constant.name << " " << LuaType(constant.type) << " constant"
          << (constant.value.empty() ? "" : " " + constant.value) << Trailing(constant.doc) << "\n";
    }
    std::set<std::string> properties;
    for (const Method& method : cls.methods) {
      if (method.property.empty() || !properties.insert(method.property).second) continue;
      const Type* type =
          method.result ? method.result : (method.params.empty() ? nullptr : method.params[0].type);
      out << "---@field " << method.property << " " << LuaType(type) << Trailing(method.doc)
          << "\n";
    }
    WriteOperators(out, cls);
    std::vector<const Method*> constructors;
    std::vector<std::vector<const Method*>> groups;
    for (const Method& method : cls.methods) {
      if (!method.property.empty()) continue;
      if (method.isConstructor) {
        constructors.push_back(&method);
        continue;
      }
      auto it = std::find_if(groups.begin(), groups.end(),
                             [&](const auto& g) { return g.front()->name == method.name; });
      if (it == groups.end()) {
        groups.push_back({&method});
      } else {
        it->push_back(&method);
      }
    }
    // Constructors are called as the class itself: Native.Vector3(1, 2, 3).
    for (const Method* ctor : constructors) {
      std::ostringstream signature;
      WriteSignature(signature, *ctor, false);
      std::string text = signature.str();
      out << "---@overload " << text.substr(0, text.rfind(')') + 1) << ": " << cls.fullName << "\n";
    }
    const std::string owner = Path(cls.fullName);
    out << owner << " = {}\n\n";
    for (const auto& group : groups)
      WriteFunction(out, owner, group);
  }
  for (const Enum* info : enums) {
    out << "---@enum " << info->fullName << "\n" << Path(info->fullName) << " = {\n";
    for (const EnumEntry& entry : info->entries) {
      out << "  " << Key(entry.name) << " = " << entry.value << ",\n";
    }
    out << "}\n\n";
  }
  return out.str();
}

}  // namespace bindgen
