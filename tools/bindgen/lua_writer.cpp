// Writes the script view of one header as annotations for Lua language servers: the reference that
// script writers read.
#include <algorithm>
#include <set>
#include <sstream>

#include "writer.h"

namespace bindgen {
namespace {

std::string LuaType(const Type* type) { return type ? type->lua : "nil"; }

std::string Path(const std::string& fullName) { return "Native." + fullName; }

void WriteSignature(std::ostringstream& out, const Method& method, bool withSelf) {
  out << "fun(";
  bool first = true;
  if (withSelf) {
    out << "self";
    first = false;
  }
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    out << (first ? "" : ", ") << param.name << (param.hasDefault ? "?" : "") << ": "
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
  for (size_t i = 1; i < overloads.size(); ++i) {
    out << "---@overload ";
    WriteSignature(out, *overloads[i], !overloads[i]->isStatic);
    out << "\n";
  }
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    out << "---@param " << param.name << (param.hasDefault ? "?" : "") << " " << LuaType(param.type)
        << "\n";
  }
  if (method.result) out << "---@return " << LuaType(method.result) << "\n";
  for (const Param& param : method.params) {
    if (param.mode != "In")
      out << "---@return " << LuaType(param.type) << " " << param.name << "\n";
  }
  out << "function " << owner << (method.isStatic ? "." : ":") << method.name << "(";
  bool first = true;
  for (const Param& param : method.params) {
    if (param.mode == "Out") continue;
    out << (first ? "" : ", ") << param.name;
    first = false;
  }
  out << ") end\n\n";
}

}  // namespace

std::string WriteAnnotations(const Module& module) {
  std::ostringstream out;
  out << "---@meta\n-- The script view of " << module.name
      << ", written by the class-table generator.\n\n";
  std::set<std::string> nested;
  for (const Class& cls : module.classes)
    nested.insert(cls.enums.begin(), cls.enums.end());
  for (const Enum& info : module.enums) {
    out << "---@enum " << info.fullName << "\n" << Path(info.fullName) << " = {\n";
    for (const EnumEntry& entry : info.entries) {
      out << "  " << entry.name << " = " << entry.value << ",\n";
    }
    out << "}\n\n";
  }
  for (const Class& cls : module.classes) {
    out << "---@class " << cls.fullName;
    if (!cls.baseSymbol.empty()) {
      std::string baseName = cls.baseCpp;
      if (baseName.rfind("velk::", 0) == 0) baseName = baseName.substr(6);
      std::replace(baseName.begin(), baseName.end(), ':', '.');
      size_t at;
      while ((at = baseName.find("..")) != std::string::npos)
        baseName.erase(at, 1);
      out << " : " << baseName;
    }
    out << "\n";
    for (const Field& field : cls.fields) {
      out << "---@field " << field.name << " " << LuaType(field.type) << "\n";
    }
    for (const Constant& constant : cls.constants) {
      out << "---@field " << constant.name << " " << LuaType(constant.type) << " constant\n";
    }
    std::set<std::string> properties;
    for (const Method& method : cls.methods) {
      if (method.property.empty() || !properties.insert(method.property).second) continue;
      const Type* type =
          method.result ? method.result : (method.params.empty() ? nullptr : method.params[0].type);
      out << "---@field " << method.property << " " << LuaType(type) << "\n";
    }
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
  return out.str();
}

}  // namespace bindgen
