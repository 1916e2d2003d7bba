// Writes the class tables of one header as a C++ source file of constant data and small invokers.
#include "writer.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace bindgen {
namespace {

// Escapes only the double quote and the backslash; every other character is copied unchanged. The
// text a"b comes out as "a\"b", outer quotes included.
std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A null type stands for "no result" and is written as the shared void descriptor, so the
// generated pointer is never null.
std::string TypeRef(const Type* type) { return type ? "&" + type->symbol : "&velk::kVoidType"; }

// WriteArray emits nothing for an empty list, so a span over zero elements must not name the
// array: the generated file would refer to an undeclared symbol. The count is used only for this
// choice; otherwise the span takes its length from the array itself.
std::string Span(const std::string& element, const std::string& array, size_t count) {
  if (count == 0) return "std::span<const " + element + ">()";
  return "std::span<const " + element + ">(" + array + ")";
}

// Builds the text of one generated file. The streams, slot list and per-class maps only ever grow,
// so an instance serves a single Write call. The module is held by reference and must outlive the
// writer.
class TableWriter {
 public:
  explicit TableWriter(const Module& module) : _module(module) {}

  // The order of the sections matters, because the generated C++ must declare each symbol before
  // using it: enums, operation tables, forward declarations, invokers, type descriptors, member
  // arrays, class records, and last the registration.
  std::string Write() {
    _out << "// Class tables of " << _module.name << ", written by the class-table generator.\n"
         << "#include <cstddef>\n#include <span>\n#include <type_traits>\n#include <typeinfo>\n\n"
         << "#include \"engine/reflect/type_ops.h\"\n";
    for (const std::string& header : _module.headers)
      _out << "#include " << Quote(header) << "\n";
    // The layout checks from WriteFields apply offsetof to classes that may not be standard
    // layout, which clang warns about.
    _out << "\n#pragma clang diagnostic ignored \"-Winvalid-offsetof\"\n\n";
    // Enum records come first because type descriptors, class enum lists and the final table all
    // take their addresses.
    WriteEnums();
    // Classes described elsewhere are referred to weakly: a class that these headers only declare
    // and that no table describes leaves `classInfo` and `ops` null instead of failing the link.
    std::set<std::string> own;
    for (const Class& cls : _module.classes) {
      for (const char* kind : {"ptr", "ref", "weak"}) {
        own.insert(std::string("velk_") + kind + "ops_" + cls.mangled);
      }
    }
    for (const std::string& symbol : _module.externOps) {
      // Symbols belonging to this module's own classes are skipped: a weak attribute on an earlier
      // declaration would carry over to the definition and make that weak too.
      if (!own.count(symbol))
        _out << "extern const velk::TypeOps " << symbol << " [[gnu::weak]];\n";
    }
    for (const Class& cls : _module.classes) {
      const std::string type = "::" + cls.cppName;
      // Interfaces get a pointer table only, while objects get all three kinds below. The extern
      // line before the definition is needed because a const variable at namespace scope otherwise
      // has internal linkage, and other generated files could not link to it.
      if (cls.kind == "Interface") {
        _out << "extern const velk::TypeOps velk_ptrops_" << cls.mangled << ";\n"
             << "const velk::TypeOps velk_ptrops_" << cls.mangled
             << " = velk::reflect::kInterfaceOps<" << type << ">;\n";
      }
      if (cls.kind != "Object") continue;
      for (const char* kind : {"ptr", "ref", "weak"}) {
        // Maps the symbol part to the template name: "ptr" selects kPointerOps, "ref" kRefOps and
        // "weak" kWeakOps.
        std::string what = std::string(kind) == "ptr"   ? "Pointer"
                           : std::string(kind) == "ref" ? "Ref"
                                                        : "Weak";
        _out << "extern const velk::TypeOps velk_" << kind << "ops_" << cls.mangled << ";\n"
             << "const velk::TypeOps velk_" << kind << "ops_" << cls.mangled
             << " = velk::reflect::k" << what << "Ops<" << type << ">;\n";
      }
    }
    for (const std::string& symbol : _module.externClasses) {
      _out << "extern const velk::ClassInfo " << symbol << " [[gnu::weak]];\n";
    }
    // Class records and patch slots are defined near the end, but type descriptors, method owners,
    // base links and ancestor lists point to them earlier, also across classes. These declarations
    // make any order of classes work.
    for (const Class& cls : _module.classes) {
      _out << "extern const velk::ClassInfo " << cls.symbol << ";\n";
      for (const Method& method : cls.methods) {
        if (!method.slot.empty()) _out << "extern velk::PatchSlot " << method.slot << ";\n";
      }
      // Unlike the public methods above, hidden ones are not tested for an empty slot name, so
      // each must carry one.
      for (const Method& method : cls.hidden) {
        _out << "extern velk::PatchSlot " << method.slot << ";\n";
      }
    }
    // WriteMembers prints to _out but also fills _invokers, and the invokers have to appear before
    // the arrays that point to them. The member text is therefore collected in a side buffer: the
    // first swap parks the main output in `members`, the second brings it back and leaves the
    // member text there.
    std::ostringstream members;
    std::swap(_out, members);
    for (size_t i = 0; i < _module.classes.size(); ++i)
      WriteMembers(_module.classes[i], i);
    std::swap(_out, members);
    // Invokers sit in their class's namespace, where the defaults of its parameters were written.
    _out << "\n" << _invokers.str() << "\nnamespace {\n\n";
    WriteTypes();
    _out << members.str();
    _out << "}  // namespace\n\n";
    // Needs the slots, counts and constructor spans of WriteMembers, so it runs only after that
    // has handled every class, with the same indexes.
    for (size_t i = 0; i < _module.classes.size(); ++i)
      WriteClass(_module.classes[i], i);
    WriteTable();
    return _out.str();
  }

 private:
  void WriteEnums() {
    for (const Enum& info : _module.enums) {
      // C++ has no zero-length arrays, so an enum without entries gets no array; its record then
      // holds nullptr and a count of 0.
      if (!info.entries.empty()) {
        _out << "inline constexpr velk::EnumEntry " << info.symbol << "_entries[] = {\n";
        for (const EnumEntry& entry : info.entries) {
          _out << "    {" << Quote(entry.name) << ", " << entry.value << "ll},\n";
        }
        _out << "};\n";
      }
      _out << "inline constexpr velk::EnumInfo " << info.symbol << "{" << Quote(info.name) << ", "
           << Quote(info.fullName) << ", " << Quote(info.cppName)
           << ", velk::ValueKind::" << info.underlying << ", "
           << (info.entries.empty() ? "nullptr" : info.symbol + "_entries") << ", "
           << info.entries.size() << "};\n";
    }
    if (!_module.enums.empty()) _out << "\n";
  }

  // Each descriptor takes the addresses of its element, key and alternatives, so `_module.types`
  // must list those types before the ones built from them. The use of sizeof and alignof also
  // requires every listed type to be complete in the included headers.
  void WriteTypes() {
    for (const auto& type : _module.types) {
      if (!type->alternatives.empty()) {
        _out << "constexpr const velk::TypeDesc* " << type->symbol << "_alternatives[] = {";
        for (const Type* alternative : type->alternatives)
          _out << "&" << alternative->symbol << ", ";
        _out << "};\n";
      }
      _out << "[[maybe_unused]] constexpr velk::TypeDesc " << type->symbol << "{\n"
           << "    .kind = velk::ValueKind::" << type->kind << ",\n"
           << "    .size = sizeof(" << type->cpp << "),\n"
           << "    .align = alignof(" << type->cpp << "),\n"
           << "    .name = " << Quote(type->cpp) << ",\n";
      // Optional members are left out when empty and keep the defaults of TypeDesc. Designated
      // initialisers follow the order of the struct's members in C++, so these lines must stay in
      // that order.
      if (!type->classSym.empty()) _out << "    .classInfo = &" << type->classSym << ",\n";
      if (!type->enumSym.empty()) _out << "    .enumInfo = &" << type->enumSym << ",\n";
      if (type->element) _out << "    .element = &" << type->element->symbol << ",\n";
      if (type->key) _out << "    .key = &" << type->key->symbol << ",\n";
      if (!type->ops.empty()) _out << "    .ops = " << type->ops << ",\n";
      if (!type->alternatives.empty()) {
        _out << "    .alternatives = " << type->symbol << "_alternatives,\n"
             << "    .alternativeCount = " << type->alternatives.size() << ",\n";
      }
      _out << "};\n";
    }
    _out << "\n";
  }

  // Builds the C++ expression for one argument, read from slot `index` of the invoker's array `a`.
  // Object references are dereferenced, modes other than In are passed as they are so the callee
  // can write to them, and In arguments are moved. Defaults are honoured only for In arguments
  // that are not object references.
  static std::string ArgExpr(const Param& param, size_t index) {
    std::string at =
        "velk::reflect::Arg<" + param.type->cpp + ">(a, " + std::to_string(index) + ")";
    if (param.objectByReference) return "*" + at;
    if (param.mode != "In") return at;
    std::string moved = "std::move(" + at + ")";
    if (!param.hasDefault) return moved;
    const std::string& text = param.defaultExpr;
    // A braced default is attached directly and any other is put in parentheses: "{}" gives
    // Id<T>{} and "5" gives Id<T>(5). The Id wrapper is needed because a type such as const char*
    // cannot be written directly in front of parentheses.
    std::string fallback = "velk::reflect::Id<" + param.type->cpp + ">" +
                           (text.rfind("{", 0) == 0 ? text : "(" + text + ")");
    // A null slot means the caller left the argument out. For an int at index 1 with default 5 the
    // result is (a[1] ? std::move(velk::reflect::Arg<int>(a, 1)) : velk::reflect::Id<int>(5)).
    return "(a[" + std::to_string(index) + "] ? " + moved + " : " + fallback + ")";
  }

  static std::string Args(const Method& method) {
    std::string args;
    // Slots are numbered by parameter position with Out parameters included, so the array a caller
    // passes has one slot per C++ parameter, not one per script argument.
    for (size_t i = 0; i < method.params.size(); ++i) {
      if (i) args += ", ";
      args += ArgExpr(method.params[i], i);
    }
    return args;
  }

  // Adds one function with the common invoker signature to _invokers: `self` is the instance, `a`
  // the argument slots and `r` the place for the result. With `exact` set, the call names the
  // class explicitly, which turns off virtual dispatch and runs this class's own body.
  void WriteInvoker(const Class& cls, const Method& method, const std::string& name, bool exact) {
    const std::string type = "::" + cls.cppName;
    std::string call;
    if (method.isConstructor) {
      // Objects are created through MakeRef and returned as a reference; other kinds are built as
      // plain values.
      call = cls.kind == "Object" ? "velk::MakeRef<" + type + ">(" + Args(method) + ")"
                                  : type + "(" + Args(method) + ")";
    } else if (method.isFriend) {
      // Friends are called without a class prefix, since they are not members; lookup works from
      // the class's namespace, in which the invoker is placed.
      call = method.cppName + "(" + Args(method) + ")";
    } else if (method.isStatic) {
      call = type + "::" + method.cppName + "(" + Args(method) + ")";
    } else {
      // The cast keeps const for const methods. An exact call reads like
      // static_cast<::game::Actor*>(self)->::game::Actor::Update().
      std::string self = "static_cast<" + std::string(method.isConst ? "const " : "") + type +
                         "*>(self)->" + (exact ? type + "::" : "");
      call = self + method.cppName + "(" + Args(method) + ")";
    }
    OpenScope(cls);
    // decltype(auto) passes a returned reference through as a reference, where plain auto would
    // copy the object first.
    _invokers << "void " << name << "(void* self, void* const* a, void* r) {\n"
              << "  velk::reflect::" << (method.pointerResult ? "ReturnPointer" : "ReturnOf")
              << "(r, [&]() -> decltype(auto) { return " << call << "; });\n"
              << "}\n";
    CloseScope(cls);
  }

  // The unnamed namespace gives invokers internal linkage. That matters because names such as
  // c0_m0 depend only on positions and recur in each generated file. Every call needs a matching
  // CloseScope with the same class.
  void OpenScope(const Class& cls) {
    if (!cls.scope.empty()) _invokers << "namespace " << cls.scope << " {\n";
    _invokers << "namespace {\n";
  }
  void CloseScope(const Class& cls) {
    _invokers << "}  // namespace\n";
    if (!cls.scope.empty()) _invokers << "}  // namespace " << cls.scope << "\n";
  }
  // Lookup through the enclosing namespace also finds members of its unnamed namespace, so that
  // level is not spelled out. With scope "game::ui", c0_m1 becomes &::game::ui::c0_m1; with an
  // empty scope it is &::c0_m1.
  static std::string Qualified(const Class& cls, const std::string& name) {
    return "&" + (cls.scope.empty() ? std::string() : "::" + cls.scope) + "::" + name;
  }

  // Yields an expression such as "velk::kMethodConst | velk::kMethodVirtual", or "0" when nothing
  // applies.
  static std::string Flags(const Method& method) {
    std::vector<std::string> flags;
    if (method.isStatic) flags.push_back("velk::kMethodStatic");
    if (method.isConst) flags.push_back("velk::kMethodConst");
    if (method.isVirtual) flags.push_back("velk::kMethodVirtual");
    if (method.isConstructor) flags.push_back("velk::kMethodConstructor");
    return flags.empty() ? "0" : Join(flags, " | ");
  }

  static std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i)
      joined += (i ? separator : "") + parts[i];
    return joined;
  }

  void WriteParams(const Method& method, const std::string& name) {
    // Without parameters no array is written; the matching Span call in WriteMethodBodies sees a
    // count of 0 and does not name it.
    if (method.params.empty()) return;
    _out << "const velk::ParamInfo " << name << "[] = {\n";
    for (const Param& param : method.params) {
      _out << "    {" << Quote(param.name) << ", &" << param.type->symbol
           << ", velk::ParamMode::" << param.mode << ", "
           << (param.objectByReference ? "true" : "false") << ", "
           << (param.hasDefault ? "true" : "false") << "},\n";
    }
    _out << "};\n";
  }

  // Writes the invokers and parameter lists of a method list; returns the entry initialisers.
  std::vector<std::string> WriteMethodBodies(const Class& cls,
                                             const std::vector<const Method*>& list,
                                             const std::string& prefix, bool invokable) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < list.size(); ++i) {
      const Method& method = *list[i];
      // The name is the prefix plus the position in the list, for example c0_m3. WriteProperties
      // rebuilds the same names for accessors, so the prefix and list order must agree in both
      // places.
      const std::string id = prefix + std::to_string(i);
      WriteParams(method, id + "_params");
      if (invokable) WriteInvoker(cls, method, id, false);
      // Only a virtual method with a body needs a second invoker. A pure one has no implementation
      // to run directly, and for a non-virtual one the normal invoker already calls this class's
      // body.
      bool exact = invokable && method.isVirtual && !method.isPure;
      if (exact) WriteInvoker(cls, method, id + "_exact", true);
      int arity = 0, minArity = 0;
      // Out parameters are not supplied by the script and do not count. minArity ends as the
      // position of the last parameter without a default: for (In a, Out b, In c = 1) arity is 2
      // and minArity is 1.
      for (const Param& param : method.params) {
        if (param.mode == "Out") continue;
        ++arity;
        if (!param.hasDefault) minArity = arity;
      }
      std::ostringstream entry;
      entry << "    {.name = " << Quote(method.name) << ",\n"
            << "     .params = " << Span("velk::ParamInfo", id + "_params", method.params.size())
            << ",\n"
            << "     .result = " << TypeRef(method.isConstructor ? cls.selfType : method.result)
            << ",\n"
            << "     .invoke = " << (invokable ? Qualified(cls, id) : "nullptr") << ",\n"
            << "     .invokeExact = " << (exact ? Qualified(cls, id + "_exact") : "nullptr")
            << ",\n"
            << "     .slot = " << (method.slot.empty() ? "nullptr" : "&" + method.slot) << ",\n"
            << "     .flags = " << Flags(method) << ",\n"
            << "     .scriptArity = " << arity << ",\n"
            << "     .minArity = " << minArity << ",\n"
            << "     .owner = &" << cls.symbol << "},\n";
      entries.push_back(entry.str());
    }
    return entries;
  }

  // Writes the arrays of one class and records what WriteClass later needs to refer to them. The
  // tag, "c" plus the class index, prefixes every name, and WriteClass derives it again from the
  // same index.
  void WriteMembers(const Class& cls, size_t index) {
    const std::string tag = "c" + std::to_string(index);
    const std::string type = "::" + cls.cppName;
    _out << "// " << cls.cppName << "\n";

    // The lists hold pointers into the class's own vectors, which stay valid because the module is
    // not changed while writing. Constructors are picked out first, then property accessors; the
    // rest are ordinary methods.
    std::vector<const Method*> constructors, methods, accessors;
    for (const Method& method : cls.methods) {
      if (method.isConstructor) {
        constructors.push_back(&method);
      } else if (!method.property.empty()) {
        accessors.push_back(&method);
      } else {
        methods.push_back(&method);
      }
    }
    // Sorting puts overloads next to each other, and the stable sort keeps them in their original
    // order. It has to happen before any entry is written, because invoker names and slot targets
    // use positions in the sorted list.
    std::stable_sort(methods.begin(), methods.end(),
                     [](const Method* a, const Method* b) { return a->name < b->name; });
    std::vector<const Method*> hidden;
    for (const Method& method : cls.hidden)
      hidden.push_back(&method);

    auto ctorEntries = WriteMethodBodies(cls, constructors, tag + "_new", true);
    bool implicitDefault =
        constructors.empty() && !cls.explicitConstructors && !cls.abstract && cls.kind != "Static";
    if (implicitDefault) {
      Method defaultCtor;
      defaultCtor.name = "new";
      defaultCtor.isConstructor = true;
      OpenScope(cls);
      _invokers << "void " << tag << "_default(void*, void* const*, void* r) {\n"
                << "  if constexpr (std::is_default_constructible_v<" << type << ">) {\n"
                << "    velk::reflect::ReturnOf(r, [&]() -> decltype(auto) { return "
                << (cls.kind == "Object" ? "velk::MakeRef<" + type + ">()" : type + "()")
                << "; });\n"
                << "  }\n}\n";
      CloseScope(cls);
      std::ostringstream entry;
      entry << "    {.name = \"new\", .params = {}, .result = " << TypeRef(cls.selfType)
            << ", .invoke = " << Qualified(cls, tag + "_default")
            << ", .flags = velk::kMethodConstructor, .owner = &" << cls.symbol << "},\n";
      ctorEntries.push_back(entry.str());
    }
    WriteArray("velk::MethodInfo", tag + "_constructors", ctorEntries);
    _constructorSpans[index] =
        implicitDefault
            ? "std::is_default_constructible_v<" + type + "> ? std::span<const velk::MethodInfo>(" +
                  tag + "_constructors) : std::span<const velk::MethodInfo>()"
            : Span("velk::MethodInfo", tag + "_constructors", ctorEntries.size());

    auto methodEntries = WriteMethodBodies(cls, methods, tag + "_m", true);
    WriteArray("velk::MethodInfo", tag + "_methods", methodEntries);
    // Links each patch slot to its entry by array position, for example "c0_methods[2]".
    // WriteClass turns these pairs into slot definitions.
    for (size_t i = 0; i < methods.size(); ++i) {
      if (!methods[i]->slot.empty()) {
        _slots.push_back({methods[i]->slot, tag + "_methods[" + std::to_string(i) + "]"});
      }
    }
    // Non-public methods and property accessors: patchable under their C++ names.
    auto hiddenEntries = WriteMethodBodies(cls, hidden, tag + "_h", false);
    auto accessorEntries = WriteMethodBodies(cls, accessors, tag + "_p", true);
    // Hidden methods and accessors share one array, hidden ones first, so accessor positions are
    // shifted by the number of hidden methods. With three hidden methods, accessor 1 is found at
    // index 4.
    std::vector<std::string> patchOnly = hiddenEntries;
    patchOnly.insert(patchOnly.end(), accessorEntries.begin(), accessorEntries.end());
    WriteArray("velk::MethodInfo", tag + "_hidden", patchOnly);
    for (size_t i = 0; i < hidden.size(); ++i) {
      _slots.push_back({hidden[i]->slot, tag + "_hidden[" + std::to_string(i) + "]"});
    }
    for (size_t i = 0; i < accessors.size(); ++i) {
      if (accessors[i]->slot.empty()) continue;
      _slots.push_back(
          {accessors[i]->slot, tag + "_hidden[" + std::to_string(hidden.size() + i) + "]"});
    }

    WriteProperties(cls, accessors, tag);
    WriteFields(cls, tag);
    WriteConstants(cls, tag);

    std::vector<std::string> enumEntries;
    for (const std::string& symbol : cls.enums)
      enumEntries.push_back("    &" + symbol + ",\n");
    WriteArray("velk::EnumInfo* const", tag + "_enums", enumEntries);

    std::vector<std::string> ancestors;
    for (const std::string& symbol : cls.ancestorSymbols)
      ancestors.push_back("    &" + symbol + ",\n");
    WriteArray("velk::ClassInfo* const", tag + "_ancestors", ancestors);
    std::vector<std::string> interfaces;
    for (const std::string& symbol : cls.interfaceSymbols)
      interfaces.push_back("    &" + symbol + ",\n");
    WriteArray("velk::ClassInfo* const", tag + "_interfaces", interfaces);
    // The values are positional and must follow the member order of Counts. WriteProperties has to
    // run before this, because it sets _propertyCount for the current class.
    _counts[index] = {methodEntries.size(), patchOnly.size(),   _propertyCount,   cls.fields.size(),
                      cls.constants.size(), enumEntries.size(), interfaces.size()};
    _out << "\n";
  }

  // Merges accessors that share a property name into one entry, in order of first appearance.
  // `accessors` must be the list that was passed to WriteMethodBodies with the "_p" suffix, as the
  // invoker names are rebuilt from its positions.
  void WriteProperties(const Class& cls, const std::vector<const Method*>& accessors,
                       const std::string& tag) {
    struct Property {
      std::string name;
      const Type* type = nullptr;
      std::string get = "nullptr", set = "nullptr";
      bool isStatic = false;
    };
    std::vector<Property> properties;
    for (size_t i = 0; i < accessors.size(); ++i) {
      const Method& method = *accessors[i];
      auto it = std::find_if(properties.begin(), properties.end(),
                             [&](const Property& p) { return p.name == method.property; });
      if (it == properties.end()) {
        // Adding an element may move the vector's storage, so the iterator is taken again
        // afterwards.
        properties.push_back({method.property});
        it = properties.end() - 1;
      }
      it->isStatic = method.isStatic;
      const std::string invoker = Qualified(cls, tag + "_p" + std::to_string(i));
      // The signature decides the role: no parameters and a result is a getter, one parameter and
      // no result a setter. The getter's type wins whichever comes first, since it overwrites the
      // type while a setter only fills an empty one.
      if (method.params.empty() && method.result) {
        it->get = invoker;
        it->type = method.result;
      } else if (method.params.size() == 1 && !method.result) {
        it->set = invoker;
        if (!it->type) it->type = method.params[0].type;
      }
    }
    std::vector<std::string> entries;
    for (const Property& property : properties) {
      entries.push_back("    {" + Quote(property.name) + ", " + TypeRef(property.type) + ", " +
                        property.get + ", " + property.set + ", " +
                        (property.isStatic ? "true" : "false") + "},\n");
    }
    WriteArray("velk::PropertyInfo", tag + "_properties", entries);
    _propertyCount = entries.size();
  }

  void WriteFields(const Class& cls, const std::string& tag) {
    const std::string type = "::" + cls.cppName;
    std::vector<std::string> entries;
    for (const Field& field : cls.fields) {
      std::vector<std::string> flags;
      if (field.serialized) flags.push_back("velk::kFieldSerialized");
      if (field.script) flags.push_back("velk::kFieldScript");
      if (field.readOnly) flags.push_back("velk::kFieldReadOnly");
      if (field.isStatic) flags.push_back("velk::kFieldStatic");
      // A static field is reached by its address, an instance field by its offset, so the latter
      // gets nullptr here. The casts go through const void* so that the address of a const field
      // fits the same pointer type.
      std::string address = field.isStatic ? "const_cast<void*>(static_cast<const void*>(&" + type +
                                                 "::" + field.name + "))"
                                           : "nullptr";
      entries.push_back("    {" + Quote(field.name) + ", &" + field.type->symbol + ", " +
                        std::to_string(field.offset) + ", " +
                        (flags.empty() ? "0" : Join(flags, " | ")) + ", " + address + "},\n");
      // Makes the compiler of the generated file confirm the offset found during parsing, so a
      // difference in layout stops the build. Non-public fields are left out because offsetof
      // needs access to the member.
      if (field.isPublic && !field.isStatic) {
        _out << "static_assert(offsetof(" << type << ", " << field.name << ") == " << field.offset
             << ", \"layout of " << cls.cppName << "::" << field.name << "\");\n";
      }
    }
    WriteArray("velk::FieldInfo", tag + "_fields", entries);
  }

  void WriteConstants(const Class& cls, const std::string& tag) {
    const std::string type = "::" + cls.cppName;
    std::vector<std::string> entries;
    for (size_t i = 0; i < cls.constants.size(); ++i) {
      const Constant& constant = cls.constants[i];
      // The value is copied into a variable of its own and the entry points to that copy, so a
      // class constant without a separate definition can still be listed.
      const std::string value = tag + "_k" + std::to_string(i);
      // A constant's type may carry its own const ("const char*"): declare through an alias.
      _out << "const std::type_identity_t<" << constant.type->cpp << "> " << value << " = " << type
           << "::" << constant.name << ";\n";
      entries.push_back("    {" + Quote(constant.name) + ", &" + constant.type->symbol + ", &" +
                        value + "},\n");
    }
    WriteArray("velk::ConstantInfo", tag + "_constants", entries);
  }

  // Entries arrive complete with indentation, comma and line break. The leading const combines
  // with `element`: "velk::EnumInfo* const" gives an array of constant pointers to constant
  // records.
  void WriteArray(const std::string& element, const std::string& name,
                  const std::vector<std::string>& entries) {
    if (entries.empty()) return;
    _out << "const " << element << " " << name << "[] = {\n";
    for (const std::string& entry : entries)
      _out << entry;
    _out << "};\n";
  }

  void WriteClass(const Class& cls, size_t index) {
    const std::string tag = "c" + std::to_string(index);
    const std::string type = "::" + cls.cppName;
    const Counts& counts = _counts[index];
    for (const auto& [slot, method] : _slots) {
      // The underscore is part of the comparison so that class 1 does not claim the slots of class
      // 10: "c1_" differs from the start of "c10_methods[0]".
      if (method.compare(0, tag.size() + 1, tag + "_") == 0) {
        _out << "velk::PatchSlot " << slot << "{nullptr, &" << method << "};\n";
      }
    }
    _out << "const velk::ClassInfo " << cls.symbol << "{\n"
         << "    .name = " << Quote(cls.name) << ",\n"
         << "    .fullName = " << Quote(cls.fullName) << ",\n"
         << "    .cppName = " << Quote(cls.cppName) << ",\n"
         << "    .kind = velk::ClassKind::" << cls.kind << ",\n"
         << "    .type = &typeid(" << type << "),\n"
         << "    .size = sizeof(" << type << "),\n"
         << "    .align = alignof(" << type << "),\n"
         << "    .base = " << (cls.baseSymbol.empty() ? "nullptr" : "&" + cls.baseSymbol) << ",\n";
    // The base link and the conversion to it go together, so a class with a base symbol must also
    // have `baseCpp` filled in.
    if (!cls.baseSymbol.empty()) {
      _out << "    .toBase = &velk::reflect::ToBase<" << type << ", ::" << cls.baseCpp << ">,\n";
    }
    // The ancestor list must hold at least one entry. The array is named without a check, and the
    // depth is an unsigned size minus one: one entry gives depth 0, while an empty list would wrap
    // around.
    _out << "    .ancestors = " << tag << "_ancestors,\n"
         << "    .depth = " << cls.ancestorSymbols.size() - 1 << ",\n";
    if (cls.kind == "Object") {
      _out << "    .fromObject = &velk::reflect::FromObject<" << type << ">,\n"
           << "    .toObject = &velk::reflect::ToObject<" << type << ">,\n"
           << "    .isInstance = &velk::reflect::IsInstance<" << type << ">,\n";
    }
    if (cls.kind == "Interface") {
      _out << "    .fromObject = &velk::reflect::FromInterfaceObject<" << type << ">,\n"
           << "    .toObject = &velk::reflect::InterfaceToObject<" << type << ">,\n"
           << "    .isInstance = &velk::reflect::IsInstance<" << type << ">,\n";
    }
    // A Value class must have `selfType` set, as it is dereferenced here without a test.
    if (cls.kind == "Value") _out << "    .valueType = &" << cls.selfType->symbol << ",\n";
    _out << "    .constructors = " << _constructorSpans[index] << ",\n"
         << "    .methods = " << Span("velk::MethodInfo", tag + "_methods", counts.methods) << ",\n"
         << "    .patchOnly = " << Span("velk::MethodInfo", tag + "_hidden", counts.hidden) << ",\n"
         << "    .fields = " << Span("velk::FieldInfo", tag + "_fields", counts.fields) << ",\n"
         << "    .properties = "
         << Span("velk::PropertyInfo", tag + "_properties", counts.properties) << ",\n"
         << "    .constants = " << Span("velk::ConstantInfo", tag + "_constants", counts.constants)
         << ",\n"
         << "    .enums = " << Span("velk::EnumInfo* const", tag + "_enums", counts.enums) << ",\n"
         << "    .interfaces = "
         << Span("velk::ClassInfo* const", tag + "_interfaces", counts.interfaces) << ",\n"
         << "};\n"
         << "template <>\nconst velk::ClassInfo& velk::ClassOf<" << type << ">() {\n  return "
         << cls.symbol << ";\n}\n\n";
  }

  // Enums nested in a class are reached through that class's own list, so only the remaining ones
  // go into the table's enum array.
  void WriteTable() {
    std::set<std::string> nested;
    for (const Class& cls : _module.classes)
      nested.insert(cls.enums.begin(), cls.enums.end());
    std::vector<std::string> classes, enums;
    for (const Class& cls : _module.classes)
      classes.push_back("    &" + cls.symbol + ",\n");
    for (const Enum& info : _module.enums) {
      if (!nested.count(info.symbol)) enums.push_back("    &" + info.symbol + ",\n");
    }
    _out << "namespace {\n";
    WriteArray("velk::ClassInfo* const", "kClasses", classes);
    WriteArray("velk::EnumInfo* const", "kEnums", enums);
    // Registration happens as a side effect of initialising kRegistered when the program or
    // library loads; the comma expression supplies the value true. Variables of one source file
    // are initialised from top to bottom, so this must stay below the records it hands over.
    _out << "velk::ClassTable kTable{" << Span("velk::ClassInfo* const", "kClasses", classes.size())
         << ", " << Span("velk::EnumInfo* const", "kEnums", enums.size()) << "};\n"
         << "[[maybe_unused]] const bool kRegistered = (velk::RegisterClassTable(kTable), true);\n"
         << "}  // namespace\n";
  }

  // Array lengths of one class, carried from WriteMembers to WriteClass so that Span can tell
  // which arrays were written. WriteMembers fills it by position, so reordering members here means
  // changing it there too.
  struct Counts {
    size_t methods = 0, hidden = 0, properties = 0, fields = 0, constants = 0, enums = 0;
    size_t interfaces = 0;
  };

  const Module& _module;
  std::ostringstream _out;
  std::ostringstream _invokers;
  // Pairs of patch slot name and method entry for all classes together; WriteClass picks out its
  // own by tag.
  std::vector<std::pair<std::string, std::string>> _slots;
  std::map<size_t, std::string> _constructorSpans;
  std::map<size_t, Counts> _counts;
  // Result of the latest WriteProperties call, valid only until the next class is handled.
  size_t _propertyCount = 0;
};

}  // namespace

std::string WriteTables(const Module& module) { return TableWriter(module).Write(); }

}  // namespace bindgen
