// Writes the copy of a source file in which every out-of-line method of a marked class begins with
// its patch guard. The guard goes on the line of the opening brace, so every line keeps its number.
#include "injector.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "clang_util.h"
#include "model.h"

namespace bindgen {
namespace {

struct Edit {
  unsigned offset;
  std::string text;
};

constexpr unsigned kLookAhead = 400;

class Injector {
 public:
  explicit Injector(CXTranslationUnit unit) : _unit(unit) {}

  void Visit(CXCursor parent) {
    for (CXCursor child : Children(parent)) {
      if (!clang_Location_isFromMainFile(clang_getCursorLocation(child))) continue;
      CXCursorKind kind = clang_getCursorKind(child);
      if (kind == CXCursor_Namespace || kind == CXCursor_LinkageSpec) {
        Visit(child);
      } else if (kind == CXCursor_CXXMethod) {
        // Out of its class a method can only be defined, so every one met here has a body.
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
    if (clang_Cursor_isVariadic(method)) return;
    unsigned offset = 0;
    if (!BodyStart(method, offset)) return;  // a function-try-block keeps no slot
    if (IsCoroutine(method, offset)) return;

    const std::string slot = SlotSymbol(Str(clang_getCursorUSR(method)));
    CXType result = clang_getCanonicalType(clang_getResultType(clang_getCursorType(method)));
    std::string args;
    for (int i = 0, n = clang_Cursor_getNumArguments(method); i < n; ++i) {
      CXCursor argument = clang_Cursor_getArgument(method, i);
      std::string name = Spelling(argument);
      CXTypeKind kind = clang_getCursorType(argument).kind;
      bool reference = kind == CXType_LValueReference || kind == CXType_RValueReference;
      if (name.empty()) {
        args += ", nullptr";
      } else if (reference) {
        args += ", &" + name;
      } else {
        args += ", ::velk::detail::Keep(std::move(" + name + "))";
      }
    }
    const std::string self = clang_CXXMethod_isStatic(method) ? "nullptr" : "this";
    if (const std::string base = HiddenBase(method); !base.empty()) {
      // The base version is out of the scripts' reach; this body, with the class's own access,
      // lends the patch a thunk that calls it.
      const std::string thunk = "[this](auto&... a) -> decltype(auto) { return this->::" + base +
                                "::" + Spelling(method) + "(a...); }";
      edits.push_back(
          {offset + 1, Guard(slot, "::velk::RunPatchWithBase<" + TypeSpelling(result) + ">(" +
                                       slot + ", this, \"" + base + "\", " + thunk + args + ")")});
      slots.push_back(slot);
      return;
    }
    edits.push_back({offset + 1, Guard(slot, "::velk::RunSlotPatch<" + slot + ", " +
                                                 TypeSpelling(result) + ">(" + self + args + ")")});
    slots.push_back(slot);
  }

  // The text that begins a patched body. The slot's own test is the only branch on the unpatched
  // path and falls through into the body; the thread is asked only once the slot is filled.
  static std::string Guard(const std::string& slot, const std::string& call) {
    return " if (" + slot + ".patch) [[unlikely]] { if (::velk::detail::OnPatchThread()) return " +
           call + "; }";
  }

  // The C++ name of the class whose version `method` overrides, when that version is protected
  // (so only the override itself may call it) and has a body; empty otherwise. Parameters that
  // are unnamed or taken as rvalues cannot be handed on, and a template base has no plain name.
  std::string HiddenBase(CXCursor method) {
    if (clang_CXXMethod_isStatic(method)) return {};
    for (int i = 0, n = clang_Cursor_getNumArguments(method); i < n; ++i) {
      CXCursor argument = clang_Cursor_getArgument(method, i);
      if (Spelling(argument).empty()) return {};
      if (clang_getCursorType(argument).kind == CXType_RValueReference) return {};
    }
    CXCursor* overridden = nullptr;
    unsigned count = 0;
    clang_getOverriddenCursors(method, &overridden, &count);
    std::string base;
    if (count == 1) {
      CXCursor version = overridden[0];
      CXCursor owner = clang_getCursorSemanticParent(version);
      const bool plainClass = clang_getCursorKind(owner) == CXCursor_ClassDecl ||
                              clang_getCursorKind(owner) == CXCursor_StructDecl;
      if (plainClass && clang_getCXXAccessSpecifier(version) == CX_CXXProtected &&
          !clang_CXXMethod_isPureVirtual(version) &&
          clang_Type_getNumTemplateArguments(clang_getCursorType(owner)) <= 0) {
        base = Join(QualifiedParts(owner), "::");
      }
    }
    clang_disposeOverriddenCursors(overridden);
    return base;
  }

  // A coroutine keeps no slot: a guard's `return` cannot stand in its body. It shows in its result
  // type (one with a promise) or in a co_ keyword of its body.
  bool IsCoroutine(CXCursor method, unsigned bodyStart) {
    CXType result = clang_getCanonicalType(clang_getResultType(clang_getCursorType(method)));
    CXCursor declaration = clang_getCursorDefinition(clang_getTypeDeclaration(result));
    if (!clang_Cursor_isNull(declaration)) {
      for (CXCursor child : Children(declaration)) {
        if (Spelling(child) == "promise_type") return true;
      }
    }
    CXFile file;
    clang_getSpellingLocation(clang_getRangeStart(clang_getCursorExtent(method)), &file, nullptr,
                              nullptr, nullptr);
    size_t size = 0;
    const char* text = clang_getFileContents(_unit, file, &size);
    if (!text) return false;
    int depth = 0;
    for (size_t at = bodyStart; at < size; ++at) {
      if (text[at] == '{') ++depth;
      if (text[at] == '}' && --depth == 0) break;
      if (text[at] == 'c' && at + 3 < size && text[at + 1] == 'o' && text[at + 2] == '_') {
        std::string_view rest(text + at, std::min<size_t>(10, size - at));
        bool boundary = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) ||
                                     text[at - 1] == '_');
        if (boundary && (rest.rfind("co_await", 0) == 0 || rest.rfind("co_yield", 0) == 0 ||
                         rest.rfind("co_return", 0) == 0)) {
          return true;
        }
      }
    }
    return false;
  }

  // The parse skips bodies to stay cheap, so the body's brace is found among the definition's
  // tokens: the first '{' outside brackets after the parameter list has closed.
  bool BodyStart(CXCursor method, unsigned& offset) {
    // With bodies skipped the extent ends at the declarator; read on a little past it.
    CXSourceRange extent = clang_getCursorExtent(method);
    CXFile file;
    unsigned end = 0;
    clang_getSpellingLocation(clang_getRangeEnd(extent), &file, nullptr, nullptr, &end);
    size_t size = 0;
    clang_getFileContents(_unit, file, &size);
    unsigned last = static_cast<unsigned>(std::min<size_t>(size, end + kLookAhead));
    CXSourceRange range =
        clang_getRange(clang_getRangeStart(extent), clang_getLocationForOffset(_unit, file, last));
    CXToken* tokens = nullptr;
    unsigned count = 0;
    clang_tokenize(_unit, range, &tokens, &count);
    int depth = 0;
    bool closed = false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
      if (clang_getTokenKind(tokens[i]) != CXToken_Punctuation) continue;
      std::string text = Str(clang_getTokenSpelling(_unit, tokens[i]));
      if (text == "(" || text == "[") {
        ++depth;
      } else if (text == ")" || text == "]") {
        --depth;
        if (depth == 0 && text == ")") closed = true;
      } else if (text == "{" && depth == 0 && closed) {
        clang_getSpellingLocation(clang_getTokenLocation(_unit, tokens[i]), nullptr, nullptr,
                                  nullptr, &offset);
        found = true;
      } else if (text == ":" && depth == 0 && closed) {
        break;  // a constructor's initialisers: constructors keep no slot
      }
    }
    bool tryBlock = false;
    if (found) {
      for (unsigned i = 0; i < count; ++i) {
        if (clang_getTokenKind(tokens[i]) == CXToken_Keyword &&
            Str(clang_getTokenSpelling(_unit, tokens[i])) == "try") {
          unsigned at = 0;
          clang_getSpellingLocation(clang_getTokenLocation(_unit, tokens[i]), nullptr, nullptr,
                                    nullptr, &at);
          tryBlock |= at < offset;
        }
      }
    }
    clang_disposeTokens(_unit, tokens, count);
    return found && !tryBlock;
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
