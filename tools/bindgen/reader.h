// Reads the marked classes and enumerations declared in the main file of a parse.
#pragma once

#include <clang-c/Index.h>

#include "model.h"

namespace bindgen {

/// Fills `module` with what the main file declares. Members that cannot be bound are recorded in
/// `module.errors`, each with its place and name.
void ReadModule(CXTranslationUnit unit, Module& module);

}  // namespace bindgen
