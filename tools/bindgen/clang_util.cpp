#include "clang_util.h"

#include <cstdio>
#include <set>

namespace bindgen {

std::string Str(CXString text) {
  const char* chars = clang_getCString(text);
  std::string result = chars ? chars : "";
  clang_disposeString(text);
  return result;
}

std::string Spelling(CXCursor cursor) { return Str(clang_getCursorSpelling(cursor)); }
std::string TypeSpelling(CXType type) { return Str(clang_getTypeSpelling(type)); }

std::vector<CXCursor> Children(CXCursor cursor) {
  std::vector<CXCursor> children;
  clang_visitChildren(
      cursor,
      [](CXCursor child, CXCursor, CXClientData data) {
        static_cast<std::vector<CXCursor>*>(data)->push_back(child);
        return CXChildVisit_Continue;
      },
      &children);
  return children;
}

std::vector<std::string> Annotations(CXCursor cursor) {
  std::vector<std::string> texts;
  for (CXCursor child : Children(cursor)) {
    if (clang_getCursorKind(child) == CXCursor_AnnotateAttr) texts.push_back(Spelling(child));
  }
  return texts;
}

bool HasAnnotation(CXCursor cursor, const std::string& text) {
  for (const std::string& annotation : Annotations(cursor)) {
    if (annotation == text) return true;
  }
  return false;
}

std::string AnnotationValue(CXCursor cursor, const std::string& prefix) {
  const std::string lead = prefix + "=";
  for (const std::string& annotation : Annotations(cursor)) {
    if (annotation.compare(0, lead.size(), lead) == 0) return annotation.substr(lead.size());
  }
  return {};
}

std::vector<std::string> QualifiedParts(CXCursor cursor) {
  std::vector<std::string> parts;
  for (CXCursor at = cursor; !clang_Cursor_isNull(at); at = clang_getCursorSemanticParent(at)) {
    CXCursorKind kind = clang_getCursorKind(at);
    if (kind == CXCursor_TranslationUnit || clang_isInvalid(kind)) break;
    if (kind == CXCursor_Namespace && clang_Cursor_isInlineNamespace(at)) continue;
    parts.push_back(Spelling(at));
  }
  return {parts.rbegin(), parts.rend()};
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += separator;
    joined += parts[i];
  }
  return joined;
}

namespace {
void Location(CXCursor cursor, std::string* file, unsigned* line, unsigned* column) {
  CXFile cxFile;
  unsigned l = 0, c = 0;
  clang_getSpellingLocation(clang_getCursorLocation(cursor), &cxFile, &l, &c, nullptr);
  if (file) *file = cxFile ? Str(clang_getFileName(cxFile)) : "";
  if (line) *line = l;
  if (column) *column = c;
}
}  // namespace

std::string FileOf(CXCursor cursor) {
  std::string file;
  Location(cursor, &file, nullptr, nullptr);
  return file;
}

unsigned LineOf(CXCursor cursor) {
  unsigned line = 0;
  Location(cursor, nullptr, &line, nullptr);
  return line;
}

std::string Where(CXCursor cursor) {
  std::string file;
  unsigned line = 0, column = 0;
  Location(cursor, &file, &line, &column);
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string TokenText(CXTranslationUnit unit, CXCursor cursor) {
  CXToken* tokens = nullptr;
  unsigned count = 0;
  clang_tokenize(unit, clang_getCursorExtent(cursor), &tokens, &count);
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += Str(clang_getTokenSpelling(unit, tokens[i]));
  }
  clang_disposeTokens(unit, tokens, count);
  return text;
}

CXTranslationUnit Parse(CXIndex index, const std::string& file,
                        const std::vector<std::string>& args, unsigned options,
                        CXUnsavedFile* unsaved) {
  std::vector<const char*> argv;
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  CXTranslationUnit unit = nullptr;
  CXErrorCode code =
      clang_parseTranslationUnit2(index, file.c_str(), argv.data(), static_cast<int>(argv.size()),
                                  unsaved, unsaved ? 1 : 0, options, &unit);
  if (code != CXError_Success || !unit) {
    std::fprintf(stderr, "%s: error: cannot parse (code %d)\n", file.c_str(), code);
    return nullptr;
  }
  bool failed = false;
  for (unsigned i = 0, n = clang_getNumDiagnostics(unit); i < n; ++i) {
    CXDiagnostic diagnostic = clang_getDiagnostic(unit, i);
    if (clang_getDiagnosticSeverity(diagnostic) >= CXDiagnostic_Error) {
      std::fprintf(
          stderr, "%s\n",
          Str(clang_formatDiagnostic(diagnostic, clang_defaultDiagnosticDisplayOptions())).c_str());
      failed = true;
    }
    clang_disposeDiagnostic(diagnostic);
  }
  if (failed) {
    clang_disposeTranslationUnit(unit);
    return nullptr;
  }
  return unit;
}

std::vector<std::string> Inclusions(CXTranslationUnit unit) {
  std::set<std::string> files;
  clang_getInclusions(
      unit,
      [](CXFile file, CXSourceLocation*, unsigned, CXClientData data) {
        static_cast<std::set<std::string>*>(data)->insert(Str(clang_getFileName(file)));
      },
      &files);
  return {files.begin(), files.end()};
}

std::string DocComment(CXCursor cursor) {
  const std::string raw = Str(clang_Cursor_getRawCommentText(cursor));
  std::string text;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    start = end + 1;
    size_t at = line.find_first_not_of(" \t");
    line = at == std::string::npos ? "" : line.substr(at);
    for (const char* marker : {"///<", "///", "//!<", "//!", "/**<", "/**", "/*!", "*/", "*"}) {
      if (line.rfind(marker, 0) == 0) {
        line = line.substr(std::string(marker).size());
        break;
      }
    }
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "*/") == 0)
      line.resize(line.size() - 2);
    at = line.find_first_not_of(" \t");
    line = at == std::string::npos ? "" : line.substr(at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty() && text.empty()) continue;
    text += (text.empty() ? "" : "\n") + line;
  }
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

}  // namespace bindgen
