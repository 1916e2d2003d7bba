// Whether the names the scripts use resolve, as the scripts' member lookup resolves them: through
// the class or one of its bases, to a bound method, property, script field or constant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/class_info.h"

namespace velk::test {

/// A class by its script name and the names the scripts use on it.
struct ScriptNames {
  const char* cls;
  std::vector<std::string> names;
};

inline bool Reachable(const ClassInfo& cls, std::string_view name) {
  for (uint32_t depth = 0; depth <= cls.depth; ++depth) {
    const ClassInfo& at = *cls.ancestors[depth];
    if (!at.FindMethods(name).empty() || at.FindProperty(name) || at.FindConstant(name)) {
      return true;
    }
    const FieldInfo* field = at.FindField(name);
    if (field && (field->flags & kFieldScript)) return true;
  }
  return false;
}

/// "Class.name" of every name that does not resolve, and every class that is not described.
inline std::vector<std::string> Unreachable(const std::vector<ScriptNames>& expected) {
  std::vector<std::string> missing;
  for (const ScriptNames& entry : expected) {
    const ClassInfo* cls = FindClass(entry.cls);
    if (!cls) {
      missing.push_back(entry.cls);
      continue;
    }
    for (const std::string& name : entry.names) {
      if (!Reachable(*cls, name)) missing.push_back(std::string(entry.cls) + "." + name);
    }
  }
  return missing;
}

}  // namespace velk::test
