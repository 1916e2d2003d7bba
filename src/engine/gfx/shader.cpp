/*
 * Turns shader text into passes, compiles them on demand and finds shaders by name. The library
 * looks for a name among the shaders it keeps, then in files, the loader and the built-in texts,
 * and hands the text to the parser, which reads `@` directives line by line and pulls includes
 * back through the library. A draw asks for a variant: the pass and the enabled keywords form a
 * key, and a missing or outdated entry is compiled and kept. Global keywords, global property
 * values and the library's state are function statics that the shaders share.
 */
#include "engine/gfx/shader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/embedded_shaders.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/texture.h"

namespace velk {
namespace {

/// The text of a built-in shader file, or null.
const char* BuiltinFile(std::string_view name) {
  return FindEmbeddedFile(detail::EmbeddedShaderFiles(), name);
}

int gGlobalMaximumLod = 100000;

std::set<std::string>& Keywords() {
  static std::set<std::string> keywords;
  return keywords;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The lengths are compared first, so the walk cannot run past the end of `b`. The casts matter
  // because `tolower` is undefined for negative chars.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string word;
  while (in >> word)
    words.push_back(word);
  return words;
}

/// "[_Name]" gives the id of `_Name`; anything else -1.
int PropertyRef(const std::string& word) {
  // The length test keeps "[]" from counting as a reference to an empty name.
  if (word.size() > 2 && word.front() == '[' && word.back() == ']') {
    return PropertyToID(word.substr(1, word.size() - 2));
  }
  return -1;
}

std::optional<CompareFunction> ParseCompare(std::string_view word) {
  static const std::pair<const char*, CompareFunction> kNames[] = {
      {"never", CompareFunction::Never},         {"less", CompareFunction::Less},
      {"equal", CompareFunction::Equal},         {"lequal", CompareFunction::LessEqual},
      {"greater", CompareFunction::Greater},     {"notequal", CompareFunction::NotEqual},
      {"gequal", CompareFunction::GreaterEqual}, {"always", CompareFunction::Always},
      {"off", CompareFunction::Disabled}};
  for (const auto& [name, value] : kNames) {
    if (EqualsNoCase(word, name)) return value;
  }
  return std::nullopt;
}

std::optional<BlendFactor> ParseBlend(std::string_view word) {
  static const std::pair<const char*, BlendFactor> kNames[] = {
      {"zero", BlendFactor::Zero},
      {"one", BlendFactor::One},
      {"dstcolor", BlendFactor::DstColor},
      {"srccolor", BlendFactor::SrcColor},
      {"oneminusdstcolor", BlendFactor::OneMinusDstColor},
      {"srcalpha", BlendFactor::SrcAlpha},
      {"oneminussrccolor", BlendFactor::OneMinusSrcColor},
      {"dstalpha", BlendFactor::DstAlpha},
      {"oneminusdstalpha", BlendFactor::OneMinusDstAlpha},
      {"srcalphasaturate", BlendFactor::SrcAlphaSaturate},
      {"oneminussrcalpha", BlendFactor::OneMinusSrcAlpha}};
  for (const auto& [name, value] : kNames) {
    if (EqualsNoCase(word, name)) return value;
  }
  return std::nullopt;
}

// Takes a band name, a band with an offset, or a plain number. "geometry+10" splits at the sign
// and gives `kGeometry` + 10; "geometry+" has no number after the sign and gives nothing.
std::optional<int> ParseQueue(std::string_view text) {
  static const std::pair<const char*, int> kBands[] = {{"background", RenderQueue::kBackground},
                                                       {"geometry", RenderQueue::kGeometry},
                                                       {"alphatest", RenderQueue::kAlphaTest},
                                                       {"transparent", RenderQueue::kTransparent},
                                                       {"overlay", RenderQueue::kOverlay}};
  size_t sign = text.find_first_of("+-");
  std::string_view band = text.substr(0, sign);
  int base = 0;
  bool found = false;
  for (const auto& [name, value] : kBands) {
    if (EqualsNoCase(band, name)) {
      base = value;
      found = true;
    }
  }
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up the whole text, so "10x" is refused rather than read as 10.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  // With no band the whole text is read again, sign included: "-5" splits into an empty band and
  // "5", yet gives -5.
  if (!found) return number(text);
  if (sign == std::string_view::npos) return base;
  auto offset = number(text.substr(sign + 1));
  if (!offset) return std::nullopt;
  return text[sign] == '+' ? base + *offset : base - *offset;
}

// Pastes the text of each included file in place of its #include line, and does the same inside
// that text. A file included twice is pasted twice, so it needs guards of its own if it declares
// anything.
std::string ResolveIncludes(const std::string& code, int depth) {
  // Stops files that include each other in a circle. The shader's own text is depth 0, so eight
  // levels of includes pass and the ninth throws.
  if (depth > 8) throw FormatError("shader includes nest too deeply");
  std::string out;
  std::istringstream in(code);
  std::string line;
  while (std::getline(in, line)) {
    auto first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 8, "#include") == 0) {
      auto open = line.find('"', first);
      auto close = open == std::string::npos ? open : line.find('"', open + 1);
      if (close == std::string::npos) throw FormatError("bad #include line: " + line);
      out += ResolveIncludes(ShaderLibrary::ReadInclude(line.substr(open + 1, close - open - 1)),
                             depth + 1);
      out += '\n';
      continue;
    }
    out += line;
    out += '\n';
  }
  return out;
}

// A name's place here is its stream's number: `Compile` stores the attribute's location at the
// same index, so the order must follow the vertex streams.
const char* const kStreamNames[kVertexStreamCount] = {
    "in_Position", "in_Normal", "in_Tangent",     "in_Color",
    "in_UV0",      "in_UV1",    "in_BoneWeights", "in_BoneIndices"};

// `files` and `builtins` map the name on a text's @shader line to a path or an embedded file's
// name, not to the text itself, which is fetched when the shader is first asked for. While
// `indexed` is false, the next `Find` scans the directories again.
struct LibraryState {
  std::vector<std::string> paths;
  ShaderLibrary::Loader loader;
  std::unordered_map<std::string, Ref<Shader>> shaders;
  std::unordered_map<std::string, std::string> files;
  std::unordered_map<std::string, std::string> builtins;
  bool indexed = false;
};

LibraryState& Library() {
  static LibraryState state;
  return state;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IoError("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The name on a file's @shader line, or empty.
std::string ShaderNameOf(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("@shader", 0) == 0) {
      auto words = Words(line.substr(7));
      // A name may hold spaces, so the rest of the line is taken and not the first word: "@shader
      // Lit Body" gives "Lit Body".
      if (!words.empty()) return line.substr(line.find(words[0]));
    }
  }
  return {};
}

std::string Trim(std::string text) {
  // Any trailing white space goes, which includes the '\r' that `getline` leaves on a line ended
  // by CRLF; at the front only spaces and tabs are stripped.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

/// Reports a parse error at the current line; it throws.
using ParseFail = std::function<void(const std::string&)>;

/// A "@property name kind defaults..." line: the declared name and its default value.
void ParseProperty(const std::vector<std::string>& args, PropertySheet& defaults,
                   std::set<int>& declared, const ParseFail& fail) {
  // The caller has already made sure that a name and a kind are there; the defaults after them may
  // be missing.
  int id = PropertyToID(args[0]);
  declared.insert(id);
  const std::string& kind = args[1];
  std::vector<float> numbers;
  for (size_t i = 2; i < args.size(); ++i) {
    try {
      numbers.push_back(std::stof(args[i]));
    } catch (const std::exception&) {
      // A texture's default is a word such as "black", so a failed conversion is expected there.
      // For the other kinds `fail` throws out of the handler.
      if (kind != "texture") fail("bad number " + args[i]);
    }
  }
  if (kind == "float" || kind == "int" || kind == "range") {
    defaults.SetFloat(id, numbers.empty() ? 0.0f : numbers[0]);
  } else if (kind == "color" || kind == "vector") {
    // Missing components become 0, alpha too: "color 1 0.5" gives (1, 0.5, 0, 0). Numbers past the
    // fourth are dropped.
    numbers.resize(4, 0.0f);
    defaults.SetVector(id, {numbers[0], numbers[1], numbers[2], numbers[3]});
  } else if (kind == "texture") {
    std::string fill = args.size() > 2 ? args[2] : "white";
    // Any fill word other than "black" and "gray" gives white, without an error.
    defaults.SetTexture(id, fill == "black"  ? Texture::Black()
                            : fill == "gray" ? Texture::Gray()
                                             : Texture::White());
  } else {
    fail("unknown property kind " + kind);
  }
}

/// A pass's render-state line (cull, zwrite, ztest, blend, colormask, offset, stencil); false
/// for any other directive.
bool ParsePassState(ShaderPassState& state, const std::string& directive,
                    const std::vector<std::string>& args, const ParseFail& fail) {
  auto need = [&](size_t count) {
    if (args.size() < count) fail("@" + directive + " needs " + std::to_string(count) + " words");
  };
  if (directive == "cull") {
    need(1);
    int ref = PropertyRef(args[0]);
    // A bracketed name stores the property's id beside the fixed state and leaves the fixed value
    // as it was. The other states that accept a property do the same.
    if (ref >= 0) {
      state.cullProperty = ref;
    } else if (EqualsNoCase(args[0], "off")) {
      state.fixed.cull = CullMode::Off;
    } else if (EqualsNoCase(args[0], "front")) {
      state.fixed.cull = CullMode::Front;
    } else if (EqualsNoCase(args[0], "back")) {
      state.fixed.cull = CullMode::Back;
    } else {
      fail("bad cull " + args[0]);
    }
  } else if (directive == "zwrite") {
    need(1);
    int ref = PropertyRef(args[0]);
    if (ref >= 0) {
      state.zWriteProperty = ref;
    } else {
      state.fixed.depthWrite = EqualsNoCase(args[0], "on");
    }
  } else if (directive == "ztest") {
    need(1);
    int ref = PropertyRef(args[0]);
    auto compare = ParseCompare(args[0]);
    if (ref >= 0) {
      state.zTestProperty = ref;
    } else if (compare) {
      state.fixed.depthTest = *compare;
    } else {
      fail("bad ztest " + args[0]);
    }
  } else if (directive == "blend") {
    need(1);
    // "off" stands alone, so it is dealt with before two words are demanded.
    if (EqualsNoCase(args[0], "off")) {
      state.fixed.blend = false;
      return true;
    }
    need(2);
    state.fixed.blend = true;
    for (int i = 0; i < 2; ++i) {
      // The first word is the source factor and the second the destination. Each may be a property
      // or a fixed name independently of the other, as in "@blend [_Src] zero".
      int ref = PropertyRef(args[i]);
      auto factor = ParseBlend(args[i]);
      if (ref < 0 && !factor) fail("bad blend factor " + args[i]);
      int& property = i == 0 ? state.srcBlendProperty : state.dstBlendProperty;
      BlendFactor& fixed = i == 0 ? state.fixed.srcBlend : state.fixed.dstBlend;
      if (ref >= 0) property = ref;
      if (factor) fixed = *factor;
    }
  } else if (directive == "colormask") {
    need(1);
    // Only small r, g, b and a set bits, in any order: "rgb" gives 1 + 2 + 4 = 7. Other characters
    // add nothing, so "0" gives an empty mask, which turns colour writes off.
    uint8_t mask = 0;
    for (char c : args[0]) {
      mask |= c == 'r' ? 1 : c == 'g' ? 2 : c == 'b' ? 4 : c == 'a' ? 8 : 0;
    }
    state.fixed.colorMask = mask;
  } else if (directive == "offset") {
    need(2);
    try {
      state.fixed.depthOffsetFactor = std::stof(args[0]);
      state.fixed.depthOffsetUnits = std::stof(args[1]);
    } catch (const std::exception&) {
      fail("bad offset " + args[0] + " " + args[1]);
    }
  } else if (directive == "stencil") {
    need(2);
    // The reference is shared by the "write" and the compare form, so with two stencil lines in
    // one pass the later number holds for both. It is kept in 8 bits.
    state.fixed.stencilRef = static_cast<uint8_t>(std::atoi(args[1].c_str()));
    if (args[0] == "write") {
      state.fixed.stencilWrite = true;
    } else if (auto compare = ParseCompare(args[0])) {
      state.fixed.stencilTest = *compare;
    } else {
      fail("bad stencil " + args[0]);
    }
  } else {
    // Tells `Parse` that the word is no render state, and it then reports the directive as
    // unknown.
    return false;
  }
  return true;
}

}  // namespace

// Reads the text in one walk: a line with '@' in its first column is a directive, and other lines
// go to the code section that is open. The first error throws with the origin and line number, so
// a half-read shader never reaches the caller. Includes and missing stages are dealt with after
// the walk, once the sections are complete.
Ref<Shader> Shader::Parse(std::string_view text, std::string_view origin) {
  Ref<Shader> shader(new Shader());
  enum class Section { Header, Common, Vertex, Fragment };
  Section section = Section::Header;
  ShaderPass* pass = nullptr;
  // `pass` and `code` point into vectors of the shader. Adding a pass or a level can move what
  // they point at, so the branches that add one set both again or clear them.
  std::string* code = nullptr;
  std::istringstream in{std::string(text)};
  std::string line;
  int lineNumber = 0;
  const ParseFail fail = [&](const std::string& why) {
    throw FormatError(fmt::format("{}:{}: {}", origin, lineNumber, why));
  };
  auto level = [&]() -> Level& {
    // A shader without an @lod line gets its single level here, at its first pass.
    if (shader->_levels.empty()) shader->_levels.push_back({});
    return shader->_levels.back();
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    // Blank lines inside a section are kept as code, because the line count that #line starts
    // depends on them. Outside a section only blank lines and // comments may stand.
    if (line.empty() || line[0] != '@') {
      if (code) {
        *code += line;
        *code += '\n';
      } else if (!Trim(line).empty() && Trim(line).rfind("//", 0) != 0) {
        fail("text outside a code section");
      }
      continue;
    }
    auto words = Words(line.substr(1));
    if (words.empty()) fail("empty directive");
    const std::string directive = words[0];
    auto args = std::vector<std::string>(words.begin() + 1, words.end());
    auto need = [&](size_t count) {
      if (args.size() < count) fail("@" + directive + " needs " + std::to_string(count) + " words");
    };
    if (directive == "shader") {
      need(1);
      shader->_name = Trim(line.substr(line.find(args[0])));
      code = nullptr;
    } else if (directive == "queue") {
      need(1);
      auto queue = ParseQueue(args[0]);
      if (!queue) fail("bad queue " + args[0]);
      shader->_queue = *queue;
    } else if (directive == "tags") {
      for (const auto& tag : args) {
        // Tags before the first pass belong to the shader, later ones to the pass they follow. The
        // split is at the first '=', so a value may contain more of them.
        auto eq = tag.find('=');
        if (eq == std::string::npos) fail("tag without '=': " + tag);
        (pass ? pass->tags : shader->_tags)[tag.substr(0, eq)] = tag.substr(eq + 1);
      }
    } else if (directive == "keywords") {
      for (const auto& keyword : args) {
        if (std::find(shader->_keywords.begin(), shader->_keywords.end(), keyword) ==
            shader->_keywords.end()) {
          shader->_keywords.push_back(keyword);
        }
      }
      // A variant's key keeps instancing in bit 0 and keyword i in bit i + 1, so the 62nd keyword
      // takes bit 62 and the key fits in 64 bits. Raising the limit needs a look at `GetVariant`.
      if (shader->_keywords.size() > 62) fail("too many keywords");
    } else if (directive == "instancing") {
      shader->_instancing = true;
    } else if (directive == "property") {
      need(2);
      ParseProperty(args, shader->_defaults, shader->_declared, fail);
    } else if (directive == "common") {
      section = Section::Common;
      code = &shader->_common;
    } else if (directive == "lod") {
      need(1);
      int lod = std::atoi(args[0].c_str());
      // A new level begins only when the last one has passes; otherwise the line just sets the
      // number of the level at hand. So @lod 300, a pass, @lod 100 and a pass make two levels.
      if (!shader->_levels.empty() && !shader->_levels.back().passes.empty()) {
        shader->_levels.push_back({});
      }
      level().lod = lod;
      pass = nullptr;
      code = nullptr;
    } else if (directive == "pass") {
      level().passes.push_back({});
      pass = &level().passes.back();
      pass->name = args.empty() ? std::string() : args[0];
      code = nullptr;
    } else if (directive == "vertex" || directive == "fragment") {
      if (!pass) fail("@" + directive + " outside a pass");
      section = directive == "vertex" ? Section::Vertex : Section::Fragment;
      code = section == Section::Vertex ? &pass->vertex : &pass->fragment;
      *code += fmt::format("#line {}\n", lineNumber + 1);
    } else if (pass && ParsePassState(pass->state, directive, args, fail)) {
    } else {
      // Render states before the first pass end up here too, since they are tried only inside a
      // pass.
      fail("unknown directive @" + directive);
    }
  }
  if (shader->_name.empty()) throw FormatError(fmt::format("{}: no @shader name", origin));
  // Includes are pasted while parsing, so a compile reads no files, and a changed include shows
  // only once the shader is parsed again. Lines starting with '@' in included text are not taken
  // as directives.
  shader->_common = ResolveIncludes(shader->_common, 0);
  for (auto& level : shader->_levels) {
    for (auto& p : level.passes) {
      // An opened section holds at least its #line, so an empty text means that the pass had no
      // such section at all.
      if (p.vertex.empty() || p.fragment.empty()) {
        throw FormatError(fmt::format("{}: pass {} lacks a stage", origin, p.name));
      }
      p.vertex = ResolveIncludes(p.vertex, 0);
      p.fragment = ResolveIncludes(p.fragment, 0);
    }
  }
  return shader;
}

Shader::~Shader() { ReleaseVariants(); }

void Shader::OnDestroy() {
  ReleaseVariants();
  Object::OnDestroy();
}

// Runs from both `OnDestroy` and the destructor; the second run finds the map empty. Programs from
// another epoch are forgotten without a destroy call, since their handles do not belong to the
// current device, where the same number may name another program. Variant pointers handed out
// earlier are dead after this.
void Shader::ReleaseVariants() {
  auto* device = GraphicsDevice::Current();
  for (auto& [key, variant] : _variants) {
    if (device && variant.program && variant.epoch == GraphicsDevice::CurrentEpoch()) {
      device->DestroyProgram(variant.program);
    }
  }
  _variants.clear();
}

Shader* Shader::Find(std::string_view name) { return ShaderLibrary::Find(name); }

// Takes the first level in written order whose number is within the limit, so a shader must list
// its levels from the highest down. With 300, 200 and 100 under a limit of 250 it gives 200; with
// 100 written first it would give 100. A negative limit on the shader leaves just the global one.
const Shader::Level* Shader::ActiveLevel() const {
  int limit = _maximumLod >= 0 ? std::min(_maximumLod, gGlobalMaximumLod) : gGlobalMaximumLod;
  for (const auto& level : _levels) {
    if (level.lod <= limit) return &level;
  }
  return nullptr;
}

int Shader::ActiveLOD() const {
  const Level* level = ActiveLevel();
  return level ? level->lod : -1;
}

int Shader::GlobalMaximumLOD() { return gGlobalMaximumLod; }
// Pass indices count within the active level, so after a change an index found earlier may name a
// different pass.
void Shader::SetGlobalMaximumLOD(int lod) { gGlobalMaximumLod = lod; }

int Shader::PassCount() const {
  const Level* level = ActiveLevel();
  // With no level in the limit the count is 0, which keeps the searches below from reaching
  // `GetPass`, which would throw.
  return level ? static_cast<int>(level->passes.size()) : 0;
}

const ShaderPass& Shader::GetPass(int index) const {
  const Level* level = ActiveLevel();
  if (!level) throw StateError("shader " + _name + " has no detail level within the limit");
  CheckIndex(index, level->passes.size(), "pass");
  return level->passes[index];
}

int Shader::FindPass(std::string_view name) const {
  for (int i = 0; i < PassCount(); ++i) {
    if (EqualsNoCase(GetPass(i).name, name)) return i;
  }
  return -1;
}

int Shader::FindPassByTag(std::string_view tag, std::string_view value) const {
  for (int i = 0; i < PassCount(); ++i) {
    const auto& tags = GetPass(i).tags;
    auto it = tags.find(std::string(tag));
    // The tag's name must match exactly, while its value is compared without regard to case.
    if (it != tags.end() && EqualsNoCase(it->second, value)) return i;
  }
  return -1;
}

std::string Shader::GetTag(std::string_view tag, std::string_view fallback) const {
  auto it = _tags.find(std::string(tag));
  return it == _tags.end() ? std::string(fallback) : it->second;
}

const ShaderVariant* Shader::GetVariant(int passIndex, const std::set<std::string>& keywords,
                                        bool instanced) {
  return GetVariant(passIndex, keywords, {}, instanced);
}

// Gives null without a device, for a destroyed shader and for a variant that failed to compile, so
// callers must check. A combination asked for the first time is compiled inside this call, which
// can stall a frame; `ShaderVariantCollection::WarmUp` does it ahead.
const ShaderVariant* Shader::GetVariant(int passIndex, const std::set<std::string>& keywords,
                                        std::span<const std::string> extra, bool instanced) {
  auto* device = GraphicsDevice::Current();
  if (!device || !IsAlive()) return nullptr;
  const ShaderPass& pass = GetPass(passIndex);
  // Asking for instancing from a shader that does not declare it gives the plain variant.
  uint64_t key = instanced && _instancing ? 1 : 0;
  const auto& globals = Keywords();
  // Every draw asks: the key is found without building any text, the defines only for a compile.
  for (size_t i = 0; i < _keywords.size(); ++i) {
    const std::string& name = _keywords[i];
    // Only keywords that the shader declares reach the key, so unrelated ones cause no extra
    // compiles. With A, B and C declared, B and C on and instancing, the key is 1 + 4 + 8 = 13.
    if (keywords.contains(name) || globals.contains(name) ||
        std::find(extra.begin(), extra.end(), name) != extra.end()) {
      key |= uint64_t{1} << (i + 1);
    }
  }
  // A pass is known by its address, so the vectors of levels and passes must not change once
  // variants exist.
  auto it = _variants.find({&pass, key});
  // A failed compile is kept as well, so that it is logged once an epoch and not at every draw. An
  // entry of another epoch falls through and is overwritten by the new compile.
  if (it != _variants.end() && it->second.epoch == GraphicsDevice::CurrentEpoch()) {
    return it->second.failed ? nullptr : &it->second;
  }
  std::vector<std::string> defines;
  for (size_t i = 0; i < _keywords.size(); ++i) {
    if (key & (uint64_t{1} << (i + 1))) defines.push_back(_keywords[i]);
  }
  auto& variant = _variants[{&pass, key}] = Compile(pass, defines, (key & 1) != 0);
  return variant.failed ? nullptr : &variant;
}

ShaderVariant Shader::Compile(const ShaderPass& pass, const std::vector<std::string>& defines,
                              bool instanced) const {
  auto& device = GraphicsDevice::Get();
  // GLSL ES wants #version before anything else, so the defines can only follow it.
  std::string prelude = "#version 310 es\n";
  for (const auto& define : defines)
    prelude += "#define " + define + " 1\n";
  if (instanced) prelude += "#define INSTANCING_ON 1\n";
  const char* precision =
      "precision highp float;\nprecision highp int;\nprecision highp sampler2DArray;\n"
      "precision highp sampler2DShadow;\n";
  GpuProgramSource source;
  // The common code goes into both stages and can tell them apart by these two defines. The
  // precision lines come before it because fragment code has no default precision for floats.
  source.vertex = prelude + "#define VELK_VERTEX 1\n" + precision + _common + pass.vertex;
  source.fragment = prelude + "#define VELK_FRAGMENT 1\n" + precision + _common + pass.fragment;
  static std::atomic<uint64_t> serials{0};
  ShaderVariant variant;
  // Numbers start at 1, and compiling the same pass and keywords again gives a new one.
  variant.serial = ++serials;
  variant.epoch = GraphicsDevice::CurrentEpoch();
  variant.instanced = instanced;
  std::string error;
  variant.program = device.CreateProgram(source, variant.info, error);
  if (!variant.program) {
    variant.failed = true;
    LogError("Shader {} pass {} does not compile: {}", _name, pass.name, error);
    return variant;
  }
  for (const auto& uniform : variant.info.uniforms) {
    ShaderVariant::Uniform entry{PropertyToID(uniform.name), uniform};
    (IsSamplerType(uniform.type) ? variant.samplers : variant.uniforms).push_back(entry);
  }
  // Attributes fall into three kinds by name: a vertex stream, the instance matrix, and anything
  // else, which is taken as a per-instance value under the property of that name. A misspelt
  // stream name therefore ends up as a per-instance value.
  for (const auto& attribute : variant.info.attributes) {
    bool stream = false;
    for (int s = 0; s < kVertexStreamCount; ++s) {
      if (attribute.name == kStreamNames[s]) {
        variant.streamLocations[s] = attribute.location;
        stream = true;
      }
    }
    if (stream) continue;
    if (attribute.name == "in_InstanceMatrix") {
      variant.instanceMatrixLocation = attribute.location;
      continue;
    }
    variant.instanceAttributes.push_back(
        {PropertyToID(attribute.name), attribute.location, ComponentCount(attribute.type)});
  }
  for (const auto& block : variant.info.storageBlocks) {
    constexpr std::string_view kCounter = "_Counter";
    std::string_view name = block.name;
    // A block `_Items_Counter` is filed under the property `_Items` with the counter mark, so that
    // the buffer and its counter share one id. A block named just `_Counter` keeps its name.
    bool counter = name.size() > kCounter.size() && name.ends_with(kCounter);
    if (counter) name.remove_suffix(kCounter.size());
    variant.blocks.push_back({PropertyToID(name), block.binding, counter});
  }
  return variant;
}

PropertySheet& Shader::Globals() {
  static PropertySheet globals;
  return globals;
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
  Globals().SetFloat(PropertyToID(name), value);
}
void Shader::SetGlobalInt(std::string_view name, int value) {
  Globals().SetInt(PropertyToID(name), value);
}
void Shader::SetGlobalVector(std::string_view name, Vector4 value) {
  Globals().SetVector(PropertyToID(name), value);
}
void Shader::SetGlobalColor(std::string_view name, Color value) {
  Globals().SetColor(PropertyToID(name), value);
}
void Shader::SetGlobalMatrix(std::string_view name, const Matrix4x4& value) {
  Globals().SetMatrix(PropertyToID(name), value);
}
void Shader::SetGlobalTexture(std::string_view name, Texture* texture) {
  Globals().SetTexture(PropertyToID(name), texture);
}
void Shader::SetGlobalFloatArray(std::string_view name, std::span<const float> values) {
  Globals().SetFloatArray(PropertyToID(name), values);
}
void Shader::SetGlobalVectorArray(std::string_view name, std::span<const Vector4> values) {
  Globals().SetVectorArray(PropertyToID(name), values);
}
void Shader::SetGlobalMatrixArray(std::string_view name, std::span<const Matrix4x4> values) {
  Globals().SetMatrixArray(PropertyToID(name), values);
}
float Shader::GetGlobalFloat(std::string_view name) {
  return Globals().GetFloat(PropertyToID(name));
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
  return Globals().GetVector(PropertyToID(name));
}
Texture* Shader::GetGlobalTexture(std::string_view name) {
  return Globals().GetTexture(PropertyToID(name));
}
namespace {

// The global keywords are few, and they are switched every frame: a walk finds one without making
// a text of it, so that switching allocates nothing.
std::set<std::string>::iterator FindKeyword(std::string_view keyword) {
  std::set<std::string>& keywords = Keywords();
  // The set's order takes only strings, so its own find would make one; the keywords are few.
  // NOLINTNEXTLINE(performance-inefficient-algorithm)
  return std::find(keywords.begin(), keywords.end(), keyword);
}

}  // namespace

// Switching a keyword compiles nothing; shaders read the set when a variant is next asked for. A
// keyword that no shader declares has no effect on variants.
void Shader::EnableKeyword(std::string_view keyword) {
  if (FindKeyword(keyword) == Keywords().end()) Keywords().emplace(keyword);
}
void Shader::DisableKeyword(std::string_view keyword) {
  if (auto found = FindKeyword(keyword); found != Keywords().end()) Keywords().erase(found);
}
void Shader::SetKeyword(std::string_view keyword, bool enabled) {
  enabled ? EnableKeyword(keyword) : DisableKeyword(keyword);
}
bool Shader::IsKeywordEnabled(std::string_view keyword) {
  return FindKeyword(keyword) != Keywords().end();
}
const std::set<std::string>& Shader::GlobalKeywords() { return Keywords(); }

void ShaderVariantCollection::Add(Shader* shader, int pass, std::set<std::string> keywords,
                                  bool instanced) {
  if (IsNull(shader)) return;
  _entries.push_back({Ref<Shader>(shader), pass, std::move(keywords), instanced});
}

// Goes on from where the last call stopped and returns how many entries are left, so the work can
// be spread over frames: five entries at two a call return 3, 1 and 0. Global keywords that are on
// during the call join the entry's own.
int ShaderVariantCollection::WarmUp(int maxVariants) {
  for (int done = 0; done < maxVariants && _next < _entries.size(); ++done, ++_next) {
    const auto& entry = _entries[_next];
    // A pass outside the active level is skipped, as `GetPass` would throw. A skipped entry counts
    // towards `maxVariants` and is not tried again.
    if (!entry.shader || entry.pass < 0 || entry.pass >= entry.shader->PassCount()) continue;
    entry.shader->GetVariant(entry.pass, entry.keywords, entry.instanced);
  }
  return static_cast<int>(_entries.size() - _next);
}

void ShaderLibrary::AddSearchPath(const std::string& directory) {
  auto& library = Library();
  if (std::find(library.paths.begin(), library.paths.end(), directory) == library.paths.end()) {
    library.paths.push_back(directory);
  }
  // Shaders already found stay as they are; the new directory matters only for names not yet
  // loaded.
  library.indexed = false;
}

void ShaderLibrary::SetLoader(Loader loader) { Library().loader = std::move(loader); }

void ShaderLibrary::Register(Shader* shader) {
  if (!shader) return;
  // Takes the place of a shader kept under the same name, and is found before any file or built-in
  // text.
  Library().shaders[shader->GetName()] = Ref<Shader>(shader);
}

Shader* ShaderLibrary::Find(std::string_view name) {
  auto& library = Library();
  std::string key(name);
  auto it = library.shaders.find(key);
  // An entry whose `Ref` tests false is passed over, and the shader is loaded anew below.
  if (it != library.shaders.end() && it->second) return it->second.Get();
  if (!library.indexed) {
    library.files.clear();
    for (const EmbeddedShaderFile& builtin : detail::EmbeddedShaderFiles()) {
      std::string_view file = builtin.name;
      if (!file.ends_with(".shader")) continue;
      std::string found = ShaderNameOf(builtin.text);
      if (!found.empty()) library.builtins.emplace(found, std::string(file));
    }
    for (const auto& dir : library.paths) {
      std::error_code error;
      // With the error code, a directory that cannot be opened counts as empty instead of
      // throwing.
      for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() != ".shader") continue;
        std::string found = ShaderNameOf(ReadFile(entry.path()));
        // `emplace` keeps the first entry of a name, so an earlier search path wins over a later
        // one.
        if (!found.empty()) library.files.emplace(found, entry.path().string());
      }
    }
    library.indexed = true;
  }
  std::optional<std::string> text;
  std::string origin = key;
  // A file comes before the loader and the loader before the built-in text, so a project can
  // replace a built-in shader by giving a file the same name.
  if (auto file = library.files.find(key); file != library.files.end()) {
    text = ReadFile(file->second);
    origin = file->second;
  }
  if (!text && library.loader) text = library.loader(name);
  if (auto builtin = library.builtins.find(key); !text && builtin != library.builtins.end()) {
    text = BuiltinFile(builtin->second);
  }
  // A miss is not remembered, so the loader is asked again at the next call.
  if (!text) return nullptr;
  try {
    auto shader = Shader::Parse(*text, origin);
    // Kept under the name asked for, which for a loader's text may differ from the name on its
    // @shader line.
    library.shaders[key] = shader;
    return shader.Get();
  } catch (const Error& error) {
    LogError("Shader {} cannot be read: {}", key, error.what());
    return nullptr;
  }
}

std::string ShaderLibrary::ReadInclude(std::string_view name) {
  // Search paths come before the built-in files, so a file in one of them replaces a built-in
  // include of the same name.
  for (const auto& dir : Library().paths) {
    auto path = std::filesystem::path(dir) / std::string(name);
    std::error_code error;
    if (std::filesystem::exists(path, error)) return ReadFile(path);
  }
  if (const char* builtin = BuiltinFile(name)) return builtin;
  throw IoError("shader include not found: " + std::string(name));
}

// Search paths, the loader and the built-in index stay. Registered shaders are forgotten too, and
// whoever still holds an old shader keeps it, while the next `Find` parses a new one.
void ShaderLibrary::Clear() {
  auto& library = Library();
  library.shaders.clear();
  library.files.clear();
  library.indexed = false;
}

}  // namespace velk
