// Writes the copy of a source file in which every out-of-line method of a marked class begins with
// its patch guard. The guard goes on the line of the opening brace, so every line keeps its number.
#include "injector.h"

#include <algorithm>
#include <set>

#include "clang_util.h"
#include "model.h"

namespace bindgen {
namespace {

struct Edit {
  unsigned offset;
  std::string text;
};

bool IsCoroutine(CXTranslationUnit unit, CXCursor method) {
  CXType result = clang_getCanonicalType(clang_getResultType(clang_getCursorType(method)));
  CXCursor declaration = clang_getCursorDefinition(clang_getTypeDeclaration(result));
  if (!clang_Cursor_isNull(declaration)) {
    for (CXCursor child : Children(declaration)) {
      if (Spelling(child) == "promise_type") return true;
    }
  }
  CXToken* tokens = nullptr;
  unsigned count = 0;
  clang_tokenize(unit, clang_getCursorExtent(method), &tokens, &count);
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    if (clang_getTokenKind(tokens[i]) != CXToken_Keyword) continue;
    std::string word = Str(clang_getTokenSpelling(unit, tokens[i]));
    found = word == "co_await" || word == "co_yield" || word == "co_return";
  }
  clang_disposeTokens(unit, tokens, count);
  return found;
}

class Injector {
 public:
  explicit Injector(CXTranslationUnit unit) : _unit(unit) {}

  void Visit(CXCursor parent) {
    for (CXCursor child : Children(parent)) {
      if (!clang_Location_isFromMainFile(clang_getCursorLocation(child))) continue;
      CXCursorKind kind = clang_getCursorKind(child);
      if (kind == CXCursor_Namespace || kind == CXCursor_LinkageSpec) {
        Visit(child);
      } else if (kind == CXCursor_CXXMethod && clang_isCursorDefinition(child)) {
        Consider(child);
      }
    }
  }

  std::vector<Edit> edits;
  std::vector<std::string> slots;

 private:
  void Consider(CXCursor method) {
    CXCursor owner = clang_getCursorSemanticParent(method);
    CXCursor lexical = clang_getCursorLexicalParent(method);
    if (clang_equalCursors(owner, lexical)) return;  // defined inside its class: inline
    CXCursorKind ownerKind = clang_getCursorKind(owner);
    if (ownerKind != CXCursor_ClassDecl && ownerKind != CXCursor_StructDecl) return;
    CXCursor ownerDefinition = clang_getCursorDefinition(owner);
    if (clang_Cursor_isNull(ownerDefinition) || !HasAnnotation(ownerDefinition, "velk:reflect")) {
      return;
    }
    if (Spelling(method).rfind("operator", 0) == 0) return;
    if (clang_CXXMethod_isDefaulted(method) || clang_CXXMethod_isDeleted(method)) return;
    if (clang_Cursor_isVariadic(method) || IsCoroutine(_unit, method)) return;
    CXCursor body = clang_getNullCursor();
    for (CXCursor child : Children(method)) {
      if (clang_getCursorKind(child) == CXCursor_CompoundStmt) body = child;
    }
    if (clang_Cursor_isNull(body)) return;  // a function-try-block keeps no slot
    unsigned offset = 0;
    clang_getSpellingLocation(clang_getRangeStart(clang_getCursorExtent(body)), nullptr, nullptr,
                              nullptr, &offset);

    const std::string slot = SlotSymbol(Str(clang_getCursorUSR(method)));
    CXType result = clang_getCanonicalType(clang_getResultType(clang_getCursorType(method)));
    std::string args;
    for (int i = 0, n = clang_Cursor_getNumArguments(method); i < n; ++i) {
      std::string name = Spelling(clang_Cursor_getArgument(method, i));
      args += ", " + (name.empty() ? std::string("nullptr") : "&" + name);
    }
    const std::string self = clang_CXXMethod_isStatic(method) ? "nullptr" : "this";
    edits.push_back({offset + 1, " if (" + slot + ") [[unlikely]] return ::velk::RunPatch<" +
                                     TypeSpelling(result) + ">(" + slot + ", " + self + args +
                                     ");"});
    slots.push_back(slot);
  }

  CXTranslationUnit _unit;
};

}  // namespace

bool Inject(CXTranslationUnit unit, const std::string& source, const std::string& lineName,
            std::string& copy) {
  Injector injector(unit);
  injector.Visit(clang_getTranslationUnitCursor(unit));
  std::sort(injector.edits.begin(), injector.edits.end(),
            [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
  std::string body = source;
  for (const Edit& edit : injector.edits) {
    if (edit.offset == 0 || edit.offset > body.size() || body[edit.offset - 1] != '{') return false;
    body.insert(edit.offset, edit.text);
  }
  copy = "// " + lineName +
         " with patch guards, written by the class-table generator. Edit the original.\n"
         "#include \"engine/reflect/patch.h\"\n";
  std::set<std::string> declared;
  for (const std::string& slot : injector.slots) {
    // The class table defines the slot; this weak one stands in for a method it does not describe.
    if (declared.insert(slot).second) copy += "[[gnu::weak]] ::velk::PatchSlot " + slot + "{};\n";
  }
  copy += "#line 1 \"" + lineName + "\"\n" + body;
  return true;
}

}  // namespace bindgen
