// Small helpers over libclang's C interface.
#pragma once

#include <clang-c/Index.h>

#include <string>
#include <vector>

namespace bindgen {

std::string Str(CXString text);
std::string Spelling(CXCursor cursor);
std::string TypeSpelling(CXType type);
std::vector<CXCursor> Children(CXCursor cursor);
/// The texts of the cursor's annotate attributes ("velk:field", ...).
std::vector<std::string> Annotations(CXCursor cursor);
bool HasAnnotation(CXCursor cursor, const std::string& text);
/// The value of an annotation "prefix=value", or empty.
std::string AnnotationValue(CXCursor cursor, const std::string& prefix);
/// Namespaces and classes from the outermost inward, inline namespaces left out; the cursor's own
/// name last. An anonymous namespace or class appears as an empty part.
std::vector<std::string> QualifiedParts(CXCursor cursor);
std::string Join(const std::vector<std::string>& parts, const std::string& separator);
/// The text of the documentation comment (`///` or `/** */`) before a declaration, its markers
/// removed and its lines joined by newlines; empty when there is none.
std::string DocComment(CXCursor cursor);
/// "file:line:col".
std::string Where(CXCursor cursor);
std::string FileOf(CXCursor cursor);
unsigned LineOf(CXCursor cursor);
/// The source text of a cursor's extent, tokens joined by single spaces.
std::string TokenText(CXTranslationUnit unit, CXCursor cursor);

/// Parses a file; returns null and prints the errors when it does not compile.
CXTranslationUnit Parse(CXIndex index, const std::string& file,
                        const std::vector<std::string>& args, unsigned options,
                        CXUnsavedFile* unsaved = nullptr);
/// Every file the parse read.
std::vector<std::string> Inclusions(CXTranslationUnit unit);

}  // namespace bindgen
