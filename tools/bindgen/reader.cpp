// Reads the marked classes of one header into a `Module`.
#include "reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "clang_util.h"

namespace bindgen {
namespace {

// Stands for `velk::Object` wherever a class symbol is needed. ClassSymbol returns it before it
// records an extern, so the root does not reach `externClasses` that way, and ReadClass puts it
// first among the ancestors of an object class.
const char kObjectSymbol[] = "velk::kObjectClass";

// The mark is looked up on the definition, so a forward declaration answers correctly as long as
// the parse also holds the class body. A class that is only declared counts as unmarked;
// ObjectType and IsObjectClass therefore test for a definition themselves before they trust a "no"
// from here.
bool IsMarkedClass(CXCursor cursor) {
  CXCursor definition = clang_getCursorDefinition(cursor);
  if (clang_Cursor_isNull(definition)) return false;
  return HasAnnotation(definition, "velk:reflect");
}

// Only a leading part spelled exactly "velk" is dropped: {"velk", "Fsm", "State"} gives
// "Fsm.State", while {"Velk", "Fsm"} keeps both parts and gives "Velk.Fsm".
std::string ScriptName(const std::vector<std::string>& parts) {
  std::vector<std::string> path = parts;
  if (!path.empty() && path.front() == "velk") path.erase(path.begin());
  return Join(path, ".");
}

// Compares the qualified name alone, so it needs neither a definition nor an annotation and also
// works on a forward declaration of the root.
bool IsObjectRoot(CXCursor cursor) {
  return QualifiedParts(cursor) == std::vector<std::string>{"velk", "Object"};
}

// Gives the direct bases in declaration order, each as its definition where the parse has one. A
// base that is a template instance comes back as the template's own cursor, so its arguments are
// lost here; FlattenTemplateBase starts from the base's type instead because it needs them.
std::vector<CXCursor> BaseDeclarations(CXCursor cls) {
  std::vector<CXCursor> bases;
  for (CXCursor child : Children(cls)) {
    if (clang_getCursorKind(child) != CXCursor_CXXBaseSpecifier) continue;
    CXCursor base = clang_getTypeDeclaration(clang_getCanonicalType(clang_getCursorType(child)));
    // An implicit instantiation shows no members or bases of its own: read its template.
    CXCursor pattern = clang_getSpecializedCursorTemplate(base);
    if (!clang_Cursor_isNull(pattern)) base = pattern;
    CXCursor definition = clang_getCursorDefinition(base);
    bases.push_back(clang_Cursor_isNull(definition) ? base : definition);
  }
  return bases;
}

// Follows every base, marked or not and through templates, until it meets the root. The class
// itself is not tested, so the answer for `velk::Object` is false and callers that may meet the
// root check IsObjectRoot first.
bool DerivesFromObject(CXCursor cls) {
  for (CXCursor base : BaseDeclarations(cls)) {
    if (IsObjectRoot(base) || DerivesFromObject(base)) return true;
  }
  return false;
}

/// A marked abstract class that is no object: a set of virtual methods that object classes
/// implement beside their base, crossing as the object that implements it.
bool IsInterface(CXCursor cls) {
  // This test also rejects a class without a definition, so the cursor fetched below is not null.
  if (!IsMarkedClass(cls)) return false;
  CXCursor definition = clang_getCursorDefinition(cls);
  return clang_CXXRecord_isAbstract(definition) && !DerivesFromObject(definition);
}

/// The nearest marked base along the first base that leads to one; interfaces are not bases.
CXCursor MarkedBase(CXCursor cls) {
  for (CXCursor base : BaseDeclarations(cls)) {
    if (IsInterface(base)) continue;
    if (IsMarkedClass(base)) return base;
    // The search goes to the bottom of one base before it looks at the next. With `C : Plain, B`
    // and `Plain : A`, where A and B are marked, the answer is A. A null cursor means that no base
    // leads to a marked class.
    CXCursor further = MarkedBase(base);
    if (!clang_Cursor_isNull(further)) return further;
  }
  return clang_getNullCursor();
}

// Separates "Value" from "Static" in KindOfClass: one instance member here or in any base is
// enough.
bool HasStorage(CXCursor cls) {
  for (CXCursor child : Children(cls)) {
    CXCursorKind kind = clang_getCursorKind(child);
    if (kind == CXCursor_FieldDecl) return true;
    // A non-static method counts as well as a field, since it needs an instance to be called on. A
    // struct with nothing but `int Size() const` is therefore a value class, and one with only
    // static functions is not.
    if (kind == CXCursor_CXXMethod && !clang_CXXMethod_isStatic(child)) return true;
  }
  for (CXCursor base : BaseDeclarations(cls)) {
    if (HasStorage(base)) return true;
  }
  return false;
}

// The order of the tests decides: an abstract class that derives from the root must come out as
// "Object", so that test precedes the one for "Interface". Callers pass the definition, because
// the bases and members are what is examined.
std::string KindOfClass(CXCursor cls) {
  if (DerivesFromObject(cls)) return "Object";
  if (clang_CXXRecord_isAbstract(cls)) return "Interface";
  return HasStorage(cls) ? "Value" : "Static";
}

// A text that ends before `at` gives false, so a method called just "Get" keeps its name as a
// property. The cast is needed because std::isupper is undefined for negative char values.
bool StartsWithUpper(const std::string& text, size_t at) {
  return text.size() > at && std::isupper(static_cast<unsigned char>(text[at]));
}

// A type counts as a coroutine's result when its definition directly declares a member named
// `promise_type`; a type without a definition gives false. ReadMethod uses this to withhold the
// patch slot from such methods.
bool IsCoroutineType(CXType type) {
  CXCursor declaration = clang_getTypeDeclaration(clang_getCanonicalType(type));
  if (clang_Cursor_isNull(declaration)) return false;
  CXCursor definition = clang_getCursorDefinition(declaration);
  if (clang_Cursor_isNull(definition)) return false;
  for (CXCursor child : Children(definition)) {
    if (Spelling(child) == "promise_type") return true;
  }
  return false;
}

// Walks one parse and fills the Module. Visit finds the marked declarations, ReadClass turns a
// class into a Class, and its members pass through ReadField, ReadStatic or ReadMethod, which ask
// Describe for every type they mention. Describe calls itself for element types, and its results
// are shared through Intern. Naming a class, an enumeration or an object's operations also records
// its symbol in one of the sets below, so describing a type has side effects. `_substitution` is
// filled only while members of a template base are read, and several methods test it as a flag for
// that state.
class Reader {
 public:
  // Both arguments are borrowed and must outlive the reader. `module.headerFiles` has to be filled
  // before Run, since InModule compares against it and remembers each answer.
  Reader(CXTranslationUnit unit, Module& module) : _unit(unit), _module(module) {}

  // The extern list can only be settled after the whole walk, because a class may be used before
  // it is read. If A holds a `Ref<B>` and B follows in the same header, B's symbol enters
  // `_externs` while A is read and `_defined` later, and is then left out here.
  void Run() {
    Visit(clang_getTranslationUnitCursor(_unit));
    for (const std::string& symbol : _externs) {
      if (!_defined.count(symbol)) _module.externClasses.push_back(symbol);
    }
    // Unlike class symbols, these are passed on without subtracting the module's own classes. The
    // set has already removed duplicates and put them in a stable sorted order.
    for (const std::string& symbol : _opsExterns)
      _module.externOps.push_back(symbol);
  }

 private:
  // Enters namespaces and nothing else; marked classes nested in a class are reached by ReadClass.
  // Namespace blocks from other files are dropped by InModule before they are entered, which keeps
  // included headers out of the tables.
  void Visit(CXCursor parent) {
    for (CXCursor child : Children(parent)) {
      CXCursorKind kind = clang_getCursorKind(child);
      if (!InModule(child)) continue;
      if (kind == CXCursor_Namespace) {
        Visit(child);
      } else if ((kind == CXCursor_ClassDecl || kind == CXCursor_StructDecl) &&
                 clang_isCursorDefinition(child) && HasAnnotation(child, "velk:reflect")) {
        ReadClass(child);
      } else if (kind == CXCursor_EnumDecl && clang_isCursorDefinition(child) &&
                 HasAnnotation(child, "velk:reflect")) {
        // Called for its side effect: a marked enumeration is added to the module even if no
        // member uses it.
        EnumSymbol(child);
      }
    }
  }

  bool InModule(CXCursor cursor) {
    // A cursor without a file belongs to no header, so it is refused before the cache is touched.
    const std::string file = FileOf(cursor);
    if (file.empty()) return false;
    // The entry starts as false and the loop turns it true on a match, so the header list is
    // scanned once per file, not once per declaration. The comparison is by exact text, so
    // `headerFiles` must spell paths as the parse does.
    auto [it, fresh] = _fileInModule.emplace(file, false);
    if (fresh) {
      for (const std::string& header : _module.headerFiles) {
        if (header == file) it->second = true;
      }
    }
    return it->second;
  }

  void Fail(CXCursor at, const std::string& owner, const std::string& member,
            const std::string& why) {
    if (!_substitution.empty()) return;  // an inherited template member that does not fit: skipped
    // Errors are collected and reading goes on with the next member, so one run can report several
    // unbindable members. Callers must still drop the member themselves.
    _module.errors.push_back(Where(at) + ": error: cannot bind " + owner + "::" + member + ": " +
                             why + " (mark it VELK_NATIVE to keep it native)");
  }

  // Asking for a symbol also marks it as used; Run later removes those this module defines.
  // `velk::Castle` gives "velk_class_4velk6Castle".
  std::string ClassSymbol(CXCursor cls) {
    if (IsObjectRoot(cls)) return kObjectSymbol;
    std::string symbol = "velk_class_" + Mangle(QualifiedParts(cls));
    _externs.insert(symbol);
    return symbol;
  }

  // ---- members inherited from templates ----

  // A base that is an instance of a class template (`ManagerBase<Game>`) and not marked itself
  // lends its public members to the marked class: `Game.Instance`. Its members are read from the
  // template with each type parameter standing for its argument; members whose types depend on
  // the parameters in other ways are left out.
  void FlattenTemplateBase(Class& info, CXType baseType, int depth) {
    CXCursor declaration = clang_getTypeDeclaration(clang_getCanonicalType(baseType));
    // A marked base has a table of its own and is linked through `baseSymbol`, so lending its
    // members here would list them twice. The depth limit allows levels 0 to 4 and ends the
    // recursion for templates that keep deriving from further instances.
    if (clang_Cursor_isNull(declaration) || IsObjectRoot(declaration) ||
        IsMarkedClass(declaration) || depth > 4) {
      return;
    }
    // Seen from inside another template, a base such as `B<T>` may already resolve to the template
    // itself; a concrete instance has to be traced back to it.
    CXCursor pattern = clang_getCursorKind(declaration) == CXCursor_ClassTemplate
                           ? declaration
                           : clang_getSpecializedCursorTemplate(declaration);
    // A base that is no template instance ends here: it lends no members, and its own bases are
    // not searched either.
    if (clang_Cursor_isNull(pattern)) return;
    std::map<std::string, CXType> substitution;
    int index = 0;
    for (CXCursor child : Children(pattern)) {
      if (clang_getCursorKind(child) != CXCursor_TemplateTypeParameter) continue;
      CXType argument = clang_Type_getTemplateArgumentAsType(baseType, index);
      // An argument that cannot be read as a type leaves out this base and everything above it, as
      // its members could not be described.
      if (argument.kind == CXType_Invalid) return;
      // The argument may itself be a parameter of the level below. With `Game : A<Game>` and `A<T>
      // : B<T>`, the argument found for B is `T`, and the map still active from A turns it into
      // `Game`. This is why the new map is installed only after the loop.
      argument = Substitute(argument);
      // Written and canonical spellings of the parameter.
      substitution[Spelling(child)] = argument;
      substitution["type-parameter-0-" + std::to_string(index)] = argument;
      ++index;
    }
    // The recursion below installs maps of its own, so the old one is put back at the end.
    // Otherwise later members would be read with the wrong arguments, and a map left non-empty
    // would make Fail silent and deny patch slots to ordinary methods.
    auto saved = _substitution;
    _substitution = substitution;
    // This level's own methods first: they hide those of its bases.
    std::vector<CXCursor> members = Children(pattern);
    for (CXCursor member : members) {
      if (clang_getCursorKind(member) != CXCursor_CXXMethod) continue;
      std::string name = Spelling(member);
      if (IsPublic(member) && !info.declared.count(name)) ReadMethod(info, member, false);
    }
    // Names are added in a second pass so that overloads do not hide each other: with two `Find`
    // methods at this level, adding the name during the first pass would drop the second one.
    // Non-public names are added too, since they hide a base's method just as in C++.
    for (CXCursor member : members) {
      if (clang_getCursorKind(member) == CXCursor_CXXMethod) info.declared.insert(Spelling(member));
    }
    for (CXCursor member : members) {
      if (clang_getCursorKind(member) == CXCursor_CXXBaseSpecifier) {
        FlattenTemplateBase(info, clang_getCursorType(member), depth + 1);
      }
    }
    _substitution = saved;
  }

  // The argument a template parameter stands for, when the type is one (cv and all).
  CXType Substitute(CXType type) {
    // Only a type that is the bare parameter is replaced, because the lookup is by its whole
    // spelling: `T` becomes its argument, while `std::vector<T>` is not found in the map and comes
    // back unchanged.
    if (_substitution.empty()) return type;
    std::string spelling = TypeSpelling(clang_getUnqualifiedType(type));
    auto it = _substitution.find(spelling);
    return it == _substitution.end() ? type : it->second;
  }

  // ---- enumerations ----

  // The module of a marked enumeration, or of one nested in a marked class, writes it in its
  // script view; any other enumeration is written by the modules that use it.
  static bool DescribedWhereDeclared(CXCursor definition) {
    if (HasAnnotation(definition, "velk:reflect")) return true;
    CXCursor parent = clang_getCursorSemanticParent(definition);
    const CXCursorKind kind = clang_getCursorKind(parent);
    return (kind == CXCursor_ClassDecl || kind == CXCursor_StructDecl) &&
           HasAnnotation(parent, "velk:reflect");
  }

  // Returns the symbol and, on the first request, also adds the enumeration to the module. Any
  // member that uses an enumeration thus brings it into the tables, whether it is marked or not.
  std::string EnumSymbol(CXCursor declaration) {
    CXCursor definition = clang_getCursorDefinition(declaration);
    if (clang_Cursor_isNull(definition)) definition = declaration;
    std::vector<std::string> parts = QualifiedParts(definition);
    std::string symbol = "velk_enum_" + Mangle(parts);
    if (_enums.count(symbol)) return symbol;
    _enums.insert(symbol);
    Enum info;
    info.name = Spelling(definition);
    info.fullName = ScriptName(parts);
    info.cppName = Join(parts, "::");
    info.symbol = symbol;
    // True for a definition in this module's headers, and also for a foreign one that no other
    // module would describe. It stays false for an enumeration that is only declared, or one from
    // elsewhere that is marked or nested in a marked class.
    info.own = clang_isCursorDefinition(definition) &&
               (InModule(definition) || !DescribedWhereDeclared(definition));
    CXType underlying = clang_getEnumDeclIntegerType(definition);
    // ScalarType interns what it finds, so the underlying type also gets an entry in `types`. If
    // the type is not in the scalar table, "Int32" is used.
    const Type* type = ScalarType(clang_getCanonicalType(underlying));
    info.underlying = type ? type->kind : "Int32";
    bool isUnsigned = info.underlying.rfind("UInt", 0) == 0;
    for (CXCursor child : Children(definition)) {
      if (clang_getCursorKind(child) != CXCursor_EnumConstantDecl) continue;
      // The values share one signed field, so large unsigned ones keep their bits and not their
      // sign: 18446744073709551615 is stored as -1. `underlying` tells a reader of the entry how
      // to take it.
      int64_t value = isUnsigned
                          ? static_cast<int64_t>(clang_getEnumConstantDeclUnsignedValue(child))
                          : clang_getEnumConstantDeclValue(child);
      info.entries.push_back({Spelling(child), value});
    }
    _module.enums.push_back(std::move(info));
    return symbol;
  }

  // ---- types ----

  const Type* Intern(Type type) {
    // Kind and storage type together identify a type; when both match, the earlier entry is
    // returned and the new one dropped with its `lua` and `ops`. Two types that need different
    // operations must therefore differ in one of these two.
    for (const auto& known : _module.types) {
      if (known->kind == type.kind && known->cpp == type.cpp) return known.get();
    }
    // The number is the position in the list, so the first type is "kType0" and entries must not
    // be removed or reordered. The pointers handed out stay valid while the list grows, because
    // each Type is allocated on its own.
    type.symbol = "kType" + std::to_string(_module.types.size());
    _module.types.push_back(std::make_unique<Type>(std::move(type)));
    return _module.types.back().get();
  }

  // Compares type kinds, so the caller must pass a canonical type; an alias would match nothing.
  // Null only means "not a scalar" and is no error: Describe goes on to its other cases.
  const Type* ScalarType(CXType canonical) {
    struct Scalar {
      CXTypeKind kind;
      const char* name;
      const char* cpp;
      const char* lua;
    };
    // Plain `char` has two rows because its signedness depends on the target: libclang reports
    // Char_S where it is signed and Char_U where it is not.
    static const Scalar kScalars[] = {
        {CXType_Bool, "Bool", "bool", "boolean"},
        {CXType_Char_S, "Int8", "char", "integer"},
        {CXType_SChar, "Int8", "signed char", "integer"},
        {CXType_Char_U, "UInt8", "char", "integer"},
        {CXType_UChar, "UInt8", "unsigned char", "integer"},
        {CXType_Short, "Int16", "short", "integer"},
        {CXType_UShort, "UInt16", "unsigned short", "integer"},
        {CXType_Int, "Int32", "int", "integer"},
        {CXType_UInt, "UInt32", "unsigned int", "integer"},
        {CXType_Long, "Int64", "long", "integer"},
        {CXType_ULong, "UInt64", "unsigned long", "integer"},
        {CXType_LongLong, "Int64", "long long", "integer"},
        {CXType_ULongLong, "UInt64", "unsigned long long", "integer"},
        {CXType_Float, "Float", "float", "number"},
        {CXType_Double, "Double", "double", "number"},
    };
    for (const Scalar& scalar : kScalars) {
      if (canonical.kind == scalar.kind) {
        Type type;
        type.kind = scalar.name;
        type.cpp = scalar.cpp;
        type.lua = scalar.lua;
        return Intern(std::move(type));
      }
    }
    return nullptr;
  }

  // Leaves out template arguments, so `std::vector<int>` and `std::vector<float>` share the name
  // "std::vector" and Describe can choose a case by comparing text.
  static std::string RecordName(CXType canonical) {
    return Join(QualifiedParts(clang_getTypeDeclaration(canonical)), "::");
  }

  /// An annotation type that may stand before "[]" or "?": a signature needs parentheses there.
  static std::string Grouped(const std::string& lua) {
    // Without the parentheses the suffix would bind to the last part only: "integer|string" must
    // become "(integer|string)[]", and in "fun(): integer[]" the brackets would belong to the
    // result. The condition covers both tests before the `?` is applied.
    return lua.rfind("fun(", 0) == 0 || lua.find('|') != std::string::npos ? "(" + lua + ")" : lua;
  }

  static CXType TemplateArg(CXType canonical, int index) {
    return clang_getCanonicalType(clang_Type_getTemplateArgumentAsType(canonical, index));
  }

  // `std::byte` is an enumeration to the compiler, so without this test a vector of it would be
  // described as a list of enumeration values instead of a string.
  static bool IsStdByte(CXType canonical) {
    canonical = clang_getCanonicalType(clang_getUnqualifiedType(canonical));
    return canonical.kind == CXType_Enum && TypeSpelling(canonical) == "std::byte";
  }

  /// Describes a value type (references and top-level const already removed). Empty `why` on
  /// success.
  const Type* Describe(CXType type, std::string& why) {
    type = Substitute(type);
    CXType canonical = clang_getCanonicalType(clang_getUnqualifiedType(type));
    // Enumerations, pointers and records follow, each with its own rules. Whatever fails below
    // sets `why` and returns null, and the enclosing call passes both on unchanged, so the message
    // names the innermost type that did not fit.
    if (const Type* scalar = ScalarType(canonical)) return scalar;
    std::string cpp = TypeSpelling(canonical);
    if (canonical.kind == CXType_Enum) {
      // The tables name the type from outside its class, which a non-public one forbids.
      CXCursor declaration = clang_getTypeDeclaration(canonical);
      if (clang_getCXXAccessSpecifier(declaration) == CX_CXXPrivate ||
          clang_getCXXAccessSpecifier(declaration) == CX_CXXProtected) {
        why = "a non-public nested enumeration has no script form";
        return nullptr;
      }
      return EnumType(canonical, cpp);
    }
    if (canonical.kind == CXType_Pointer) {
      CXType pointee = clang_getCanonicalType(clang_getPointeeType(canonical));
      // Only a pointer to const characters is text. A writable `char *` goes on to ObjectType,
      // which refuses it because its target is not a class.
      if ((pointee.kind == CXType_Char_S || pointee.kind == CXType_Char_U) &&
          clang_isConstQualifiedType(pointee)) {
        return Plain("StringView", "const char *", "string", "&velk::reflect::kCStringOps");
      }
      // Any other pointer must lead to an object class or an interface, so `int *` and a pointer
      // to a value class are both refused there.
      return ObjectType("Pointer", clang_getUnqualifiedType(pointee), why);
    }
    if (canonical.kind != CXType_Record) {
      why = "the type " + cpp + " has no script form";
      return nullptr;
    }
    const std::string record = RecordName(canonical);
    if (record == "std::basic_string") {
      return Plain("String", "std::string", "string", "&velk::reflect::kStringOps");
    }
    if (record == "std::basic_string_view") {
      return Plain("StringView", "std::string_view", "string", "&velk::reflect::kStringViewOps");
    }
    if (record == "velk::LuaValue") {
      // Any script value; a list of them is an argument array.
      return Plain("Any", "velk::LuaValue", "any", "&velk::reflect::kValueOps<velk::LuaValue>");
    }
    if (record == "velk::Ref" || record == "velk::Weak") {
      const char* kind = record == "velk::Ref" ? "Ref" : "Weak";
      return ObjectType(kind, TemplateArg(canonical, 0), why);
    }
    if (record == "velk::Delegate" || record == "velk::MulticastDelegate") {
      return DelegateType(canonical, cpp, record == "velk::MulticastDelegate", why);
    }
    if (record == "std::optional") {
      const Type* element = Describe(TemplateArg(canonical, 0), why);
      if (!element) return nullptr;
      Type described;
      described.kind = "Optional";
      described.cpp = cpp;
      described.lua = Grouped(element->lua) + "?";
      described.ops = "&velk::reflect::kOptionalOps<" + cpp + ">";
      described.element = element;
      return Intern(std::move(described));
    }
    // This has to come before the list cases, which would otherwise turn the same containers into
    // lists of integers. Spans and vectors of bytes share one description whose storage is the
    // vector.
    if (record == "std::span" || record == "std::vector") {
      // Byte arrays are strings; a span parameter is called with one.
      CXType elementType = clang_getUnqualifiedType(TemplateArg(canonical, 0));
      if (elementType.kind == CXType_UChar || elementType.kind == CXType_Char_U) {
        return Plain("Bytes", "std::vector<uint8_t>", "string", "&velk::reflect::kBytesOps");
      }
      if (IsStdByte(elementType)) {
        return Plain("Bytes", "std::vector<std::byte>", "string",
                     "&velk::reflect::kByteArrayOps<std::byte>");
      }
    }
    if (record == "std::span") {
      // A span parameter is called with a list.
      CXType elementType = clang_getUnqualifiedType(TemplateArg(canonical, 0));
      // The empty storage name makes ListType pick a vector of the element, since a span owns
      // nothing that could hold the converted list: `std::span<const int>` is kept as
      // "std::vector<int>".
      return ListType(elementType, "", "kListOps", "a span of views cannot be stored", why);
    }
    if (record == "std::variant") return VariantType(canonical, cpp, why);
    if (record == "std::deque") {
      return ListType(TemplateArg(canonical, 0), cpp, "kListOps",
                      "a list of views cannot be stored", why);
    }
    if (record == "std::vector") {
      return ListType(TemplateArg(canonical, 0), cpp, "kListOps",
                      "a list of views cannot be stored", why);
    }
    if (record == "velk::SlimList") {
      return ListType(TemplateArg(canonical, 0), cpp, "kListOps",
                      "a list of views cannot be stored", why);
    }
    if (record == "velk::SharedList") {
      return ListType(TemplateArg(canonical, 0), cpp, "kSharedListOps",
                      "a list of views cannot be stored", why);
    }
    if (record == "std::array") {
      return ListType(TemplateArg(canonical, 0), cpp, "kArrayOps",
                      "an array of views cannot be stored", why);
    }
    if (record == "std::map" || record == "std::unordered_map" || record == "velk::OrderedMap") {
      return MapType(canonical, cpp, record == "velk::OrderedMap", why);
    }
    // Every other record has to be a marked value class, so a library template without a case
    // above ends in StructType's "not marked" message.
    return StructType(canonical, cpp, why);
  }

  /// A type that is its kind, storage, annotation and operations alone.
  const Type* Plain(const char* kind, const char* cpp, const char* lua, std::string ops) {
    Type described;
    described.kind = kind;
    described.cpp = cpp;
    described.lua = lua;
    described.ops = std::move(ops);
    return Intern(std::move(described));
  }

  const Type* EnumType(CXType canonical, const std::string& cpp) {
    CXCursor declaration = clang_getTypeDeclaration(canonical);
    Type described;
    described.kind = "Enum";
    described.cpp = cpp;
    // Not just a lookup: this adds the enumeration to the module if it is new.
    described.enumSym = EnumSymbol(declaration);
    described.lua = ScriptName(QualifiedParts(clang_getCursorDefinition(declaration)));
    return Intern(std::move(described));
  }

  /// A container that scripts see as a list of `elementType`, kept in `cpp` (empty: the vector
  /// of the element) with the operations template `ops`. A list of views is refused with
  /// `viewsWhy`: what a view points into is gone once the call returns.
  const Type* ListType(CXType elementType, std::string cpp, const char* ops, const char* viewsWhy,
                       std::string& why) {
    const Type* element = Describe(elementType, why);
    if (!element) return nullptr;
    if (element->kind == "StringView") {
      why = viewsWhy;
      return nullptr;
    }
    // Built from the element's storage type and not from its written type, so the list can hold
    // exactly what the element's own description converts to.
    if (cpp.empty()) cpp = "std::vector<" + element->cpp + ">";
    Type described;
    described.kind = "List";
    described.cpp = cpp;
    described.lua = Grouped(element->lua) + "[]";
    described.ops = std::string("&velk::reflect::") + ops + "<" + cpp + ">";
    described.element = element;
    return Intern(std::move(described));
  }

  const Type* DelegateType(CXType canonical, const std::string& cpp, bool event, std::string& why) {
    // The result goes into `element` and the parameters, in order, into `alternatives`; a null
    // `element` means that the delegate returns nothing.
    CXType signature = clang_getCanonicalType(TemplateArg(canonical, 0));
    if (signature.kind != CXType_FunctionProto) {
      why = "a delegate needs a function signature";
      return nullptr;
    }
    Type described;
    described.kind = event ? "Event" : "Delegate";
    described.cpp = cpp;
    described.ops =
        std::string("&velk::reflect::k") + (event ? "Event" : "Delegate") + "Ops<" + cpp + ">";
    CXType result = clang_getResultType(signature);
    if (result.kind == CXType_LValueReference || result.kind == CXType_RValueReference) {
      why = "a delegate returns a value, not a reference";
      return nullptr;
    }
    if (result.kind != CXType_Void) {
      described.element = Describe(result, why);
      if (!described.element) return nullptr;
    }
    int count = clang_getNumArgTypes(signature);
    for (int i = 0; i < count; ++i) {
      CXType argument = clang_getArgType(signature, i);
      // Arguments pass by address, so a reference to a value is the value itself; a writable
      // reference or one to an object has no script form.
      if (argument.kind == CXType_LValueReference || argument.kind == CXType_RValueReference) {
        CXType value = clang_getNonReferenceType(argument);
        // `const std::string &` passes and is described as a string, while `int &` and `int &&`
        // are refused. A parameter taken by value does not reach this test.
        if (!clang_isConstQualifiedType(value)) {
          why = "a delegate takes no writable reference";
          return nullptr;
        }
        argument = value;
      }
      const Type* type = Describe(argument, why);
      if (!type) return nullptr;
      described.alternatives.push_back(type);
    }
    // A callback is written as its signature; an event as the view scripts get, whose Add and
    // Remove take such a callback.
    std::string callback = "fun(";
    // `bool(int, const std::string &)` becomes "fun(arg1: integer, arg2: string): boolean". The
    // names are made up from the position because a function type carries none.
    for (size_t i = 0; i < described.alternatives.size(); ++i)
      callback +=
          (i ? ", " : "") + ("arg" + std::to_string(i + 1)) + ": " + described.alternatives[i]->lua;
    callback += ")";
    if (described.element) callback += ": " + described.element->lua;
    described.lua = event ? "{Add: fun(self, handler: " + callback +
                                "), Remove: fun(self, handler: " + callback + ")}"
                          : callback;
    return Intern(std::move(described));
  }

  // `alternatives` keeps the order of the template arguments, so an entry's position is the
  // variant's index. `std::variant<std::monostate, int, std::string>` is annotated as
  // "nil|integer|string".
  const Type* VariantType(CXType canonical, const std::string& cpp, std::string& why) {
    Type described;
    described.kind = "Variant";
    described.cpp = cpp;
    described.ops = "&velk::reflect::kVariantOps<" + cpp + ">";
    int count = clang_Type_getNumTemplateArguments(canonical);
    std::string lua;
    for (int i = 0; i < count; ++i) {
      CXType alternative = TemplateArg(canonical, i);
      // Tested by name first, because Describe would refuse the library's empty struct as an
      // unmarked class.
      const Type* type = RecordName(alternative) == "std::monostate"
                             ? Plain("Void", "std::monostate", "nil", "")
                             : Describe(alternative, why);
      if (!type) return nullptr;
      described.alternatives.push_back(type);
      lua += (i ? "|" : "") + Grouped(type->lua);
    }
    described.lua = lua;
    return Intern(std::move(described));
  }

  const Type* MapType(CXType canonical, const std::string& cpp, bool ordered, std::string& why) {
    const Type* key = Describe(TemplateArg(canonical, 0), why);
    if (!key) return nullptr;
    // Strings, enumerations and integers of any width may be keys; views, booleans and
    // floating-point numbers may not. The search for "Int" covers "Int8" to "UInt64" and is
    // case-sensitive, so it does not match "Pointer".
    if (key->kind != "String" && key->kind != "Enum" &&
        key->kind.find("Int") == std::string::npos) {
      why = "a map keyed by " + key->cpp + " has no script form";
      return nullptr;
    }
    const Type* value = Describe(TemplateArg(canonical, 1), why);
    if (!value) return nullptr;
    Type described;
    described.kind = "Map";
    described.cpp = cpp;
    described.lua = "table<" + key->lua + ", " + value->lua + ">";
    described.ops =
        std::string("&velk::reflect::k") + (ordered ? "OrderedMap" : "Map") + "Ops<" + cpp + ">";
    described.key = key;
    described.element = value;
    return Intern(std::move(described));
  }

  /// A marked class taken by value: a record whose fields cross by name.
  const Type* StructType(CXType canonical, const std::string& cpp, std::string& why) {
    CXCursor declaration = clang_getTypeDeclaration(canonical);
    // Checked before the mark, since IsMarkedClass also says no to a class without a definition,
    // and "not marked" would send the user to the wrong place.
    if (clang_Cursor_isNull(clang_getCursorDefinition(declaration))) {
      why = "the class " + cpp + " is only declared here; include its header";
      return nullptr;
    }
    if (!IsMarkedClass(declaration)) {
      why = "the class " + cpp + " is not marked VELK_REFLECT";
      return nullptr;
    }
    CXCursor definition = clang_getCursorDefinition(declaration);
    const std::string classKind = KindOfClass(definition);
    // Objects and interfaces cross by reference or handle, so taking one by value is refused here
    // with a message that names the kind.
    if (classKind == "Object" || classKind == "Interface") {
      why = "the " + std::string(classKind == "Object" ? "object class " : "interface ") + cpp +
            " is taken by value";
      return nullptr;
    }
    Type described;
    described.kind = "Struct";
    described.cpp = cpp;
    described.lua = ScriptName(QualifiedParts(definition));
    described.classSym = ClassSymbol(definition);
    described.ops = "&velk::reflect::kValueOps<" + cpp + ">";
    return Intern(std::move(described));
  }

  // A class that the parse sees only declared is taken to be a marked object class: its table
  // (where it is complete) defines the symbols used here, and the link fails with its name if not.
  const Type* ObjectType(const char* kind, CXType target, std::string& why) {
    // `kind` is "Pointer", "Ref" or "Weak" and `target` the class behind it. ReadSignature also
    // comes here for objects passed by reference, which are described as pointers.
    target = Substitute(target);
    CXType canonical = clang_getCanonicalType(clang_getUnqualifiedType(target));
    CXCursor declaration = clang_getTypeDeclaration(canonical);
    std::string cpp = TypeSpelling(canonical);
    if (canonical.kind != CXType_Record || clang_Cursor_isNull(declaration)) {
      why = "the type " + cpp + " is not a marked object class";
      return nullptr;
    }
    bool root = IsObjectRoot(declaration);
    CXCursor definition = clang_getCursorDefinition(declaration);
    bool complete = !clang_Cursor_isNull(definition);
    // The root needs no mark, and a class without a definition cannot show one, so the mark is
    // demanded only where it could be seen.
    if (!root && complete && !IsMarkedClass(declaration)) {
      why = "the class " + cpp + " is not marked VELK_REFLECT";
      return nullptr;
    }
    const std::string classKind = complete && !root ? KindOfClass(definition) : "Object";
    if (classKind == "Interface" && std::string(kind) != "Pointer") {
      why = "the interface " + cpp + " crosses by pointer or reference only";
      return nullptr;
    }
    // A value class such as a marked `Vector3` is refused behind a pointer or a handle; it must be
    // taken by value, or by a reference that ReadSignature reads as a value.
    if (classKind != "Object" && classKind != "Interface") {
      why = "the value class " + cpp + " is taken by pointer or reference";
      return nullptr;
    }
    Type described;
    described.kind = kind;
    std::string what = std::string(kind);
    // For `Castle` the three kinds give "Castle *", "velk::Ref<Castle>" and "velk::Weak<Castle>".
    described.cpp = what == "Pointer" ? cpp + " *" : "velk::" + what + "<" + cpp + ">";
    std::vector<std::string> parts = QualifiedParts(complete ? definition : declaration);
    if (root) {
      described.ops = "&velk::reflect::k" + what + "Ops<velk::Object>";
    } else {
      // Other classes refer to operations by symbol, "velk_ptrops_6Castle" for a pointer to
      // `Castle`, so this header need not see the class complete. The root names its operations
      // template directly and is not recorded as an extern.
      std::string lower = what == "Pointer" ? "ptr" : what == "Ref" ? "ref" : "weak";
      std::string symbol = "velk_" + lower + "ops_" + Mangle(parts);
      _opsExterns.insert(symbol);
      described.ops = "&" + symbol;
    }
    described.lua = root ? "Object" : ScriptName(parts);
    described.classSym = root ? kObjectSymbol : ClassSymbol(complete ? definition : declaration);
    return Intern(std::move(described));
  }

  // ---- classes ----

  static bool IsPublic(CXCursor cursor) {
    return clang_getCXXAccessSpecifier(cursor) == CX_CXXPublic;
  }

  // Expects a marked definition. The Class is built in a local and appended at the end, so a
  // nested marked class, read by recursion on the way, lands in `classes` before the one that
  // encloses it.
  void ReadClass(CXCursor cls) {
    Class info;
    std::vector<std::string> parts = QualifiedParts(cls);
    info.name = Spelling(cls);
    info.doc = DocComment(cls);
    info.cppName = Join(parts, "::");
    info.fullName = ScriptName(parts);
    info.symbol = "velk_class_" + Mangle(parts);
    info.mangled = Mangle(parts);
    std::vector<std::string> scope;
    // Walks outward and keeps named scopes from the outside in. Enclosing classes and inline
    // namespaces are passed over, so for `velk::Outer::Inner`, with Outer a class, the scope is
    // just "velk".
    for (CXCursor at = clang_getCursorSemanticParent(cls); !clang_Cursor_isNull(at);
         at = clang_getCursorSemanticParent(at)) {
      CXCursorKind kind = clang_getCursorKind(at);
      if (kind == CXCursor_TranslationUnit || clang_isInvalid(kind)) break;
      if (kind == CXCursor_Namespace && !clang_Cursor_isInlineNamespace(at)) {
        scope.insert(scope.begin(), Spelling(at));
      }
    }
    info.scope = Join(scope, "::");
    _defined.insert(info.symbol);
    info.kind = KindOfClass(cls);
    info.abstract = clang_CXXRecord_isAbstract(cls);
    CXCursor base = MarkedBase(cls);
    // Three cases: a marked base is linked by its symbol; an object class without one hangs
    // directly below the root; any other class lists its unmarked bases by name only. Template
    // bases are missing from that list because their members are lent to the class further down.
    if (!clang_Cursor_isNull(base)) {
      info.baseCpp = Join(QualifiedParts(base), "::");
      info.baseSymbol = ClassSymbol(base);
    } else if (info.kind == "Object") {
      info.baseCpp = "velk::Object";
      info.baseSymbol = kObjectSymbol;
    } else {
      for (CXCursor plain : BaseDeclarations(cls)) {
        if (IsInterface(plain) || clang_getCursorKind(plain) == CXCursor_ClassTemplate) continue;
        info.plainBaseNames.push_back(ScriptName(QualifiedParts(plain)));
      }
    }
    // Each step inserts at the front, which turns the walk from the class up to its bases into a
    // list with the root first. For an object class `Tower` derived from a marked `Castle` the
    // result is the root's symbol, then Castle's, then Tower's.
    for (CXCursor at = cls; !clang_Cursor_isNull(at); at = MarkedBase(at)) {
      info.ancestorSymbols.insert(info.ancestorSymbols.begin(),
                                  clang_equalCursors(at, cls) ? info.symbol : ClassSymbol(at));
    }
    if (info.kind == "Object")
      info.ancestorSymbols.insert(info.ancestorSymbols.begin(), kObjectSymbol);
    CollectInterfaces(cls, info);
    // Interfaces and static classes get no self type and leave `selfType` null.
    if (info.kind == "Value" || info.kind == "Object") {
      const std::string canonical = TypeSpelling(clang_getCanonicalType(clang_getCursorType(cls)));
      Type self;
      self.classSym = info.symbol;
      self.lua = info.fullName;
      if (info.kind == "Value") {
        self.kind = "Struct";
        self.cpp = canonical;
        self.ops = "&velk::reflect::kValueOps<" + canonical + ">";
      } else {
        self.kind = "Ref";
        self.cpp = "velk::Ref<" + canonical + ">";
        self.ops = "&velk::reflect::kRefOps<" + canonical + ">";
      }
      // Interned before the members are read, so a member that uses the same type finds this entry
      // instead of adding another.
      info.selfType = Intern(std::move(self));
    }

    bool sawConstructor = false;
    for (CXCursor member : Children(cls)) {
      switch (clang_getCursorKind(member)) {
        case CXCursor_FieldDecl:
          ReadField(cls, info, member);
          break;
        case CXCursor_VarDecl:
          ReadStatic(info, member);
          break;
        case CXCursor_CXXMethod:
          // The name is recorded before ReadMethod can reject the method, so private, deleted and
          // native methods also hide a template base's method of the same name.
          info.declared.insert(Spelling(member));
          ReadMethod(info, member, false);
          break;
        case CXCursor_FriendDecl:
          ReadFriendOperator(info, member);
          break;
        case CXCursor_Constructor:
          // Set for every declared constructor, even one that ReadMethod then leaves out, so the
          // flag tells a class that declares none from one whose constructors are not offered to
          // scripts.
          sawConstructor = true;
          ReadMethod(info, member, true);
          break;
        case CXCursor_EnumDecl:
          if (IsPublic(member) && clang_isCursorDefinition(member)) {
            info.enums.push_back(EnumSymbol(member));
          }
          break;
        case CXCursor_FunctionTemplate:
          // A member template has no single signature: native by nature, like its instances.
          break;
        case CXCursor_ClassDecl:
        case CXCursor_StructDecl:
          if (clang_isCursorDefinition(member) && HasAnnotation(member, "velk:reflect")) {
            ReadClass(member);
          }
          break;
        default:
          break;
      }
    }
    info.explicitConstructors = sawConstructor;
    // Runs after the member loop because `declared` must hold all names of the class first;
    // otherwise a template base's method could appear beside the one that hides it.
    for (CXCursor child : Children(cls)) {
      if (clang_getCursorKind(child) == CXCursor_CXXBaseSpecifier) {
        FlattenTemplateBase(info, clang_getCursorType(child), 0);
      }
    }
    _module.classes.push_back(std::move(info));
  }

  // The interfaces a class implements itself: its interface bases, and those of bases that are
  // not marked (a marked base lists its own).
  void CollectInterfaces(CXCursor cls, Class& info) {
    for (CXCursor base : BaseDeclarations(cls)) {
      if (IsInterface(base)) {
        std::string symbol = ClassSymbol(base);
        auto& symbols = info.interfaceSymbols;
        // The same interface can be reached through two unmarked bases and is listed once. Names
        // and symbols are added together, so both lists match index by index.
        if (std::find(symbols.begin(), symbols.end(), symbol) != symbols.end()) continue;
        symbols.push_back(symbol);
        info.interfaceNames.push_back(ScriptName(QualifiedParts(base)));
      } else if (!IsMarkedClass(base) && !IsObjectRoot(base)) {
        CollectInterfaces(base, info);
      }
    }
  }

  void ReadField(CXCursor cls, Class& info, CXCursor member) {
    if (info.kind == "Interface") {
      Fail(member, info.cppName, Spelling(member), "an interface holds no data");
      return;
    }
    // The field annotation exposes a member whatever its access. Without it, public fields are
    // taken and the rest skipped without an error; the native annotation wins over both.
    bool marked = HasAnnotation(member, "velk:field");
    bool isPublic = IsPublic(member);
    if (HasAnnotation(member, "velk:native") || (!marked && !isPublic)) return;
    std::string name = Spelling(member);
    std::string why;
    CXType type = clang_getCursorType(member);
    const Type* described = Describe(type, why);
    if (!described || described->kind == "StringView") {
      Fail(member, info.cppName, name, described ? "a view cannot be stored" : why);
      return;
    }
    // Looks one level down as well, so a list, an optional or a map of script values is refused
    // like the value itself.
    if (described->kind == "Any" || (described->element && described->element->kind == "Any")) {
      Fail(member, info.cppName, name, "a script value cannot be stored");
      return;
    }
    Field field;
    field.name = name;
    field.doc = DocComment(member);
    field.type = described;
    field.isPublic = isPublic;
    field.script = true;
    // In an object class a public field without the annotation is visible to scripts but not
    // serialized; in a value class being public is enough.
    field.serialized = marked || (info.kind == "Value" && isPublic);
    field.readOnly = clang_isConstQualifiedType(type);
    // libclang answers in bits, with negative numbers for errors. An answer of 96 becomes byte
    // offset 12.
    long long bits = clang_Type_getOffsetOf(clang_getCursorType(cls), name.c_str());
    if (bits < 0) {
      Fail(member, info.cppName, name, "its offset is unknown (a bit field?)");
      return;
    }
    field.offset = static_cast<uint32_t>(bits / 8);
    info.fields.push_back(std::move(field));
  }

  void ReadStatic(Class& info, CXCursor member) {
    if (!IsPublic(member) || HasAnnotation(member, "velk:native")) return;
    std::string name = Spelling(member);
    std::string why;
    CXType type = clang_getCursorType(member);
    const Type* described = Describe(type, why);
    if (!described) {
      Fail(member, info.cppName, name, why);
      return;
    }
    // Constants go to a list of their own, with a value to display. A static view such as `const
    // char *` goes there even if the pointer itself can change; anything else writable becomes a
    // static field.
    if (clang_isConstQualifiedType(type) || described->kind == "StringView") {
      info.constants.push_back({name, described, DocComment(member), ConstantValue(member)});
      return;
    }
    Field field;
    field.name = name;
    field.type = described;
    field.isStatic = true;
    field.isPublic = true;
    field.script = true;
    info.fields.push_back(std::move(field));
  }

  /// A constant's value for the reference: an integer, a number or a quoted text.
  static std::string ConstantValue(CXCursor member) {
    // A null result means that the initializer cannot be evaluated, and the empty text then stands
    // for "unknown". The result belongs to this function: its text is copied into `value` before
    // it is disposed.
    CXEvalResult result = clang_Cursor_Evaluate(member);
    if (!result) return {};
    std::string value;
    switch (clang_EvalResult_getKind(result)) {
      case CXEval_Int:
        value = clang_EvalResult_isUnsignedInt(result)
                    ? std::to_string(clang_EvalResult_getAsUnsigned(result))
                    : std::to_string(clang_EvalResult_getAsLongLong(result));
        break;
      case CXEval_Float: {
        // The stream's default precision of six digits suits a text meant for reading: 3.14159265
        // is shown as "3.14159". Defaults that end up in C++ code go through FloatLiteral instead.
        std::ostringstream text;
        text << clang_EvalResult_getAsDouble(result);
        value = text.str();
        break;
      }
      case CXEval_StrLiteral:
        value = std::string("\"") + clang_EvalResult_getAsStr(result) + "\"";
        break;
      default:
        break;
    }
    clang_EvalResult_dispose(result);
    return value;
  }

  // `arity` counts the operands besides the first, which is what tells the two minus operators
  // apart: 0 gives "__unm" and 1 gives "__sub". An empty result means no script form. Lua answers
  // `~=`, `>` and `>=` through the listed comparisons, so those operators need no names.
  static std::string OperatorName(const std::string& name, int arity) {
    static const std::pair<const char*, const char*> kBinary[] = {
        {"operator+", "__add"}, {"operator-", "__sub"}, {"operator*", "__mul"},
        {"operator/", "__div"}, {"operator==", "__eq"}, {"operator<", "__lt"},
        {"operator<=", "__le"}};
    if (name == "operator-" && arity == 0) return "__unm";
    for (const auto& [cpp, lua] : kBinary) {
      if (name == cpp) return lua;
    }
    return {};
  }

  /// A hidden-friend operator (`friend Vector3 operator+(Vector3, Vector3)`): a static method
  /// under the operator's script name, called through argument-dependent lookup.
  void ReadFriendOperator(Class& info, CXCursor friendDecl) {
    // A friend declaration may also name a class; only functions spelled as operators are of
    // interest, and the rest is skipped without an error.
    for (CXCursor function : Children(friendDecl)) {
      if (clang_getCursorKind(function) != CXCursor_FunctionDecl) continue;
      std::string cppName = Spelling(function);
      if (cppName.rfind("operator", 0) != 0 || HasAnnotation(function, "velk:native")) continue;
      // The name table counts the operands besides `this`.
      std::string name = OperatorName(cppName, clang_Cursor_getNumArguments(function) - 1);
      if (name.empty()) continue;
      Method method;
      method.name = name;
      method.cppName = cppName;
      method.isStatic = true;
      method.isFriend = true;
      method.usr = Str(clang_getCursorUSR(function));
      CXType resultType = clang_getResultType(clang_getCursorType(function));
      // An operator with a type that cannot be described is left out quietly. All its operands
      // become parameters, the first included, because the method is static and has no `this`.
      if (!ReadSignature(info, function, method, resultType, /*report=*/false)) continue;
      info.methods.push_back(std::move(method));
    }
  }

  void ReadMethod(Class& info, CXCursor member, bool constructor) {
    if (clang_CXXMethod_isDeleted(member) || HasAnnotation(member, "velk:native")) return;
    std::string cppName = Spelling(member);
    bool isPublic = IsPublic(member);
    // A body that the header's own parse sees is inline: no slot.
    bool outOfLine = clang_Cursor_isNull(clang_getCursorDefinition(member));
    CXType functionType = clang_getCursorType(member);
    CXType resultType = clang_getResultType(functionType);

    Method method;
    method.cppName = cppName;
    method.doc = DocComment(member);
    method.isConstructor = constructor;
    method.isStatic = clang_CXXMethod_isStatic(member);
    method.isConst = clang_CXXMethod_isConst(member);
    method.isVirtual = clang_CXXMethod_isVirtual(member);
    method.isPure = clang_CXXMethod_isPureVirtual(member);
    method.isPublic = isPublic;
    method.usr = Str(clang_getCursorUSR(member));

    if (constructor) {
      // Constructors exist for scripts only where an instance can be made, so abstract and static
      // classes offer none. Copy and move constructors are skipped below for every class.
      if (!isPublic || info.abstract || info.kind == "Static") return;
      if (clang_CXXConstructor_isCopyConstructor(member) ||
          clang_CXXConstructor_isMoveConstructor(member)) {
        return;
      }
      method.name = "new";
    } else if (cppName.rfind("operator", 0) == 0) {
      int arity = clang_Cursor_getNumArguments(member);
      method.name = OperatorName(cppName, arity);
      // An operator without a script name is not an error, and a non-public one is ignored
      // altogether.
      if (method.name.empty() || !isPublic) return;
    } else {
      std::string rename = AnnotationValue(member, "velk:name");
      method.name = rename.empty() ? cppName : rename;
    }

    // A slot is given only to a method whose body lies outside what this parse sees. Members lent
    // by a template, constructors, operators, pure virtual, variadic and coroutine methods get
    // none. The name test uses the C++ name, so renaming a method for scripts does not affect it.
    bool patchable = _substitution.empty() && outOfLine && !constructor && !method.isPure &&
                     cppName.rfind("operator", 0) != 0 && !clang_Cursor_isVariadic(member) &&
                     !IsCoroutineType(resultType);
    if (!isPublic) {
      if (!patchable) return;
      // Non-public methods are patchable only; their types must still be describable for the
      // patch to see them, else they keep no slot.
      method.isPublic = false;
      if (!ReadSignature(info, member, method, resultType, /*report=*/false)) return;
      method.slot = SlotSymbol(method.usr);
      info.hidden.push_back(std::move(method));
      return;
    }
    if (clang_Cursor_isVariadic(member)) {
      Fail(member, info.cppName, cppName, "a variadic method has no script form");
      return;
    }
    if (!ReadSignature(info, member, method, resultType, /*report=*/true)) return;
    // Assigned only after the signature has been read, so a method that failed leaves no slot name
    // behind. The USR differs between overloads, which gives each its own slot.
    if (patchable) method.slot = SlotSymbol(method.usr);
    if (HasAnnotation(member, "velk:property")) {
      std::string property = AnnotationValue(member, "velk:name");
      // Getter and setter meet under one name: GetHealth and SetHealth both give "Health", while
      // "Getter" stays whole because no capital follows the prefix. An explicit name annotation
      // replaces this rule and has already renamed the method itself above.
      if (property.empty()) {
        property = cppName;
        if ((property.rfind("Get", 0) == 0 || property.rfind("Set", 0) == 0) &&
            StartsWithUpper(property, 3)) {
          property = property.substr(3);
        }
      }
      method.property = property;
    }
    info.methods.push_back(std::move(method));
  }

  // An object class, or a class only declared here (taken to be one).
  static bool IsObjectClass(CXType canonical, CXCursor declaration) {
    if (canonical.kind != CXType_Record || clang_Cursor_isNull(declaration)) return false;
    if (IsObjectRoot(declaration)) return true;
    CXCursor definition = clang_getCursorDefinition(declaration);
    if (clang_Cursor_isNull(definition)) {
      // Only declared: an object class unless it is a template's (std::vector<T> not yet
      // instantiated) or the standard library's.
      if (!clang_Cursor_isNull(clang_getSpecializedCursorTemplate(declaration))) return false;
      std::vector<std::string> parts = QualifiedParts(declaration);
      // libclang returns -1 for a type that is not a template specialization, hence the test for
      // zero or less and not for zero.
      return clang_Type_getNumTemplateArguments(canonical) <= 0 && !parts.empty() &&
             parts.front() != "std";
    }
    if (!IsMarkedClass(declaration)) return false;
    const std::string kind = KindOfClass(definition);
    return kind == "Object" || kind == "Interface";
  }

  // Stops at the first type that cannot be described and returns false, with `method` possibly
  // half filled, so callers must discard it then. `report` decides whether the failure becomes an
  // error or the method just disappears.
  bool ReadSignature(Class& info, CXCursor member, Method& method, CXType resultType, bool report) {
    std::string why;
    if (!method.isConstructor && resultType.kind != CXType_Void) {
      CXType value = resultType;
      if (resultType.kind == CXType_LValueReference || resultType.kind == CXType_RValueReference) {
        // Substituted here already, since IsObjectClass has to see the real class and not a
        // template parameter.
        value = Substitute(clang_getNonReferenceType(resultType));
        method.referenceResult = true;
        CXType canonical = clang_getCanonicalType(value);
        CXCursor declaration = clang_getTypeDeclaration(canonical);
        // A reference to an object is returned as a pointer to it, so scripts get the same object;
        // a reference to anything else is described as its value. `referenceResult` is set in both
        // cases.
        if (IsObjectClass(canonical, declaration)) {
          method.result = ObjectType("Pointer", value, why);
          method.pointerResult = true;
        } else {
          method.result = Describe(value, why);
        }
      } else {
        method.result = Describe(value, why);
      }
      if (!method.result) {
        if (report) Fail(member, info.cppName, method.cppName, "its result: " + why);
        return false;
      }
    }
    int count = clang_Cursor_getNumArguments(member);
    for (int i = 0; i < count; ++i) {
      CXCursor argument = clang_Cursor_getArgument(member, i);
      Param param;
      param.name = Spelling(argument);
      // An unnamed second parameter is called "arg2", counting from one.
      if (param.name.empty()) param.name = "arg" + std::to_string(i + 1);
      CXType type = clang_getCursorType(argument);
      CXType value = type;
      bool lvalueReference = type.kind == CXType_LValueReference;
      if (lvalueReference || type.kind == CXType_RValueReference) {
        value = clang_getNonReferenceType(type);
      }
      value = Substitute(value);
      CXType canonical = clang_getCanonicalType(value);
      CXCursor declaration = clang_getTypeDeclaration(canonical);
      bool objectClass = IsObjectClass(canonical, declaration);
      if (objectClass && (lvalueReference || type.kind == CXType_RValueReference)) {
        param.type = ObjectType("Pointer", value, why);
        param.objectByReference = true;
      } else {
        param.type = Describe(value, why);
        // A writable lvalue reference carries a result back: `int &count` is "Out", or "Ref" when
        // the annotation says that the incoming value matters too. Const references and rvalue
        // references keep the default "In".
        if (lvalueReference && !clang_isConstQualifiedType(value)) {
          param.mode = HasAnnotation(argument, "velk:ref") ? "Ref" : "Out";
          if (param.type && param.type->kind == "StringView") {
            why = "a view cannot be written back";
            // Clearing the type sends this case through the common failure path below.
            param.type = nullptr;
          }
        }
      }
      if (!param.type) {
        if (report) {
          Fail(member, info.cppName, method.cppName, "parameter " + param.name + ": " + why);
        }
        return false;
      }
      ReadDefault(argument, param);
      method.params.push_back(std::move(param));
    }
    return true;
  }

  /// C++ text for a floating default; "%g" would write infinity as `inf`, which is not C++.
  static std::string FloatLiteral(double value) {
    if (std::isnan(value)) return "__builtin_nan(\"\")";
    // The parentheses keep the minus sign attached to the call wherever the writers place the
    // text.
    if (std::isinf(value)) return value > 0 ? "__builtin_huge_val()" : "(-__builtin_huge_val())";
    char text[64];
    // Seventeen significant digits are enough to read back the same double: 0.1 is written as
    // "0.10000000000000001".
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }

  // The first child that is an expression is taken as the default, and other children, such as the
  // names in the parameter's type, are passed over. A constant is written as its value, so the
  // generated code does not depend on names visible only in the header.
  void ReadDefault(CXCursor argument, Param& param) {
    for (CXCursor child : Children(argument)) {
      if (!clang_isExpression(clang_getCursorKind(child))) continue;
      param.hasDefault = true;
      CXEvalResult result = clang_Cursor_Evaluate(child);
      if (result) {
        CXEvalResultKind kind = clang_EvalResult_getKind(result);
        if (kind == CXEval_Int) {
          // The suffix keeps large unsigned values from being read as signed literals: 4294967295
          // is written as "4294967295u".
          param.defaultExpr = clang_EvalResult_isUnsignedInt(result)
                                  ? std::to_string(clang_EvalResult_getAsUnsigned(result)) + "u"
                                  : std::to_string(clang_EvalResult_getAsLongLong(result));
        } else if (kind == CXEval_Float) {
          param.defaultExpr = FloatLiteral(clang_EvalResult_getAsDouble(result));
        }
        clang_EvalResult_dispose(result);
      }
      // Anything not reduced to a number, such as `Vector3()` or a string, is copied as source
      // text. The tokens may begin with the equals sign, so "= Vector3()" is cut down to
      // "Vector3()".
      if (param.defaultExpr.empty()) {
        std::string text = TokenText(_unit, child);
        if (text.rfind("=", 0) == 0) text = text.substr(text.find_first_not_of("= "));
        param.defaultExpr = text;
      }
      return;
    }
  }

  CXTranslationUnit _unit;
  Module& _module;
  // Symbols of the enumerations already added to the module; EnumSymbol checks it so that each is
  // written once.
  std::set<std::string> _enums;
  // Every class symbol requested through ClassSymbol, the module's own included, until Run
  // compares it with `_defined`.
  std::set<std::string> _externs;
  std::set<std::string> _opsExterns;
  std::set<std::string> _defined;
  std::map<std::string, bool> _fileInModule;
  // Argument by parameter spelling for the template base being read, and empty at all other times.
  // The CXType values refer to `_unit`, so they must not outlive it.
  std::map<std::string, CXType> _substitution;
};

}  // namespace

// The lengths keep different names apart: {"ab", "c"} gives "2ab1c" and {"a", "bc"} gives "1a2bc",
// where plain joining would give "abc" for both.
std::string Mangle(const std::vector<std::string>& parts) {
  std::string mangled;
  for (const std::string& part : parts)
    mangled += std::to_string(part.size()) + part;
  return mangled;
}

std::string SlotSymbol(const std::string& usr) {
  uint64_t hash = 14695981039346656037ull;
  // Bytes are taken as unsigned so that a non-ASCII name hashes alike whether `char` is signed or
  // not. Mixing the byte in before multiplying is what makes this the 1a variant, and the unsigned
  // product wraps by definition.
  for (unsigned char c : usr) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[32];
  // The fixed width of 16 digits gives all slot names the same length: 11 characters of prefix,
  // the digits and the terminator make 28, within the 32 reserved.
  std::snprintf(text, sizeof text, "velk_patch_%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The reader lives only for this call. What it leaves in the module is text, numbers and pointers
// into `module.types`, with no libclang handles, so the module does not depend on the parse
// afterwards.
void ReadModule(CXTranslationUnit unit, Module& module) { Reader(unit, module).Run(); }

}  // namespace bindgen
