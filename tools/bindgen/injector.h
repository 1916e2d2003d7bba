// The patch-guard pass over one source file.
#pragma once

#include <clang-c/Index.h>

#include <string>

namespace bindgen {

/// Fills `copy` with `source` (the text the parse read) plus a guard at the start of the body of
/// each out-of-line method of a marked class. False when a body does not start where the parse
/// says, which means the text and the parse disagree.
bool Inject(CXTranslationUnit unit, const std::string& source, const std::string& lineName,
            std::string& copy);

}  // namespace bindgen
