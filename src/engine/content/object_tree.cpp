/*
 * Checks, builds and writes hierarchies of scene objects as JSON, for templates with one root and
 * scenes with a list of them. Reading parses the text, checks format and version, then validates
 * the whole tree before handing it out; building relies on that check and does not test member
 * types again. The build makes all objects and components first and fills fields second, so
 * references may point forward. Writing numbers all nodes first for the same reason, and ids hold
 * only within one written tree.
 */
#include "engine/content/object_tree.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/error.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/content/scene_asset.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/reflect/field_walker.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace velk::detail {
namespace {

constexpr int kMaxLayer = 31;

std::string_view StringOf(const rapidjson::Value& value) {
  return {value.GetString(), value.GetStringLength()};
}

// Null means the key is absent. A key whose value is JSON null is still returned, so "name": null
// fails the checker's string test instead of counting as missing.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

bool IsNumbers(const rapidjson::Value* value, rapidjson::SizeType count) {
  if (!value->IsArray() || value->Size() != count) return false;
  for (const auto& number : value->GetArray()) {
    if (!number.IsNumber()) return false;
  }
  return true;
}

// Validates a tree without making any object. The first error stops the walk and is the one
// reported. A checker serves one tree, since ids and references pile up in its members.
class TreeChecker {
 public:
  bool Check(const JsonTree& tree, std::string& error) {
    for (size_t i = 0; i < tree.roots.size(); ++i) {
      if (!Node(*tree.roots[i], fmt::format("roots[{}]", i), 0)) break;
    }
    // References are looked up only after the walk, because a field may name a node that comes
    // later in the document.
    if (_error.empty()) {
      for (const auto& [id, where] : _refs) {
        if (!_ids.contains(id)) {
          _error = fmt::format("{}: local reference {} names no object or component", *where, id);
          break;
        }
      }
    }
    error = _error;
    return _error.empty();
  }

 private:
  bool Fail(const std::string& where, std::string_view what) {
    _error = fmt::format("{}: {}", where, what);
    return false;
  }

  // Nodes and components share one set of ids, so a component may not reuse its node's. Zero is
  // refused; the writer's `idOf` returns it for an object outside the tree.
  bool Id(const rapidjson::Value& object, const std::string& where) {
    const rapidjson::Value* id = Member(object, "id");
    if (!id || !id->IsInt64() || id->GetInt64() <= 0) {
      return Fail(where, "\"id\" is a positive integer");
    }
    if (!_ids.insert(id->GetInt64()).second) {
      return Fail(where, fmt::format("id {} is used twice", id->GetInt64()));
    }
    return true;
  }

  bool Node(const rapidjson::Value& node, const std::string& where, int depth) {
    // Bounds the recursion here and in the builder, which walks the same tree. Roots are at depth
    // 0.
    if (depth > kMaxTreeDepth) return Fail(where, "the hierarchy is too deep");
    if (!node.IsObject()) return Fail(where, "a node is an object");
    if (!Id(node, where)) return false;
    for (const char* key : {"name", "tag"}) {
      if (const auto* value = Member(node, key); value && !value->IsString()) {
        return Fail(where, fmt::format("\"{}\" is a string", key));
      }
    }
    if (const auto* layer = Member(node, "layer");
        layer && (!layer->IsInt() || layer->GetInt() < 0 || layer->GetInt() > kMaxLayer)) {
      return Fail(where, "\"layer\" is an integer in 0..31");
    }
    if (const auto* active = Member(node, "active"); active && !active->IsBool()) {
      return Fail(where, "\"active\" is true or false");
    }
    for (auto [key, count] : {std::pair{"position", 3u}, {"rotation", 4u}, {"scale", 3u}}) {
      if (const auto* value = Member(node, key); value && !IsNumbers(value, count)) {
        return Fail(where, fmt::format("\"{}\" is an array of {} numbers", key, count));
      }
    }
    if (const auto* components = Member(node, "components")) {
      if (!components->IsArray()) return Fail(where, "\"components\" is an array");
      for (rapidjson::SizeType i = 0; i < components->Size(); ++i) {
        if (!Component((*components)[i], fmt::format("{}.components[{}]", where, i))) {
          return false;
        }
      }
    }
    if (const auto* children = Member(node, "children")) {
      if (!children->IsArray()) return Fail(where, "\"children\" is an array");
      for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
        if (!Node((*children)[i], fmt::format("{}.children[{}]", where, i), depth + 1)) {
          return false;
        }
      }
    }
    return true;
  }

  bool Component(const rapidjson::Value& component, const std::string& where) {
    if (!component.IsObject()) return Fail(where, "a component is an object");
    if (!Id(component, where)) return false;
    const rapidjson::Value* type = Member(component, "type");
    if (!type || !type->IsString()) return Fail(where, "\"type\" is a class name");
    // Only the name and kind are tested here; whether the class can be created and attached as a
    // component shows in `AddComponent`.
    const ClassInfo* info = FindClass(StringOf(*type));
    if (!info || info->kind != ClassKind::Object) {
      return Fail(where, fmt::format("unknown component type \"{}\"", StringOf(*type)));
    }
    if (const auto* enabled = Member(component, "enabled"); enabled && !enabled->IsBool()) {
      return Fail(where, "\"enabled\" is true or false");
    }
    if (const auto* fields = Member(component, "fields")) {
      if (!fields->IsObject()) return Fail(where, "\"fields\" is an object");
      // On the heap so the string keeps its address while `_places` grows: `_refs` holds pointers
      // to it until the end of `Check`.
      _places.push_back(std::make_unique<std::string>(where + ".fields"));
      return References(*fields, *_places.back(), 0);
    }
    return true;
  }

  // Gathers the local ids that the fields name.
  bool References(const rapidjson::Value& value, const std::string& where, int depth) {
    if (depth > kMaxJsonDepth) return Fail(where, "fields are nested too deeply");
    if (value.IsArray()) {
      for (const auto& element : value.GetArray()) {
        if (!References(element, where, depth + 1)) return false;
      }
    } else if (value.IsObject()) {
      // Only an object with `$ref` as its sole member is a reference; with further members it is
      // walked like any other object. The address kept below is that of the string in `_places`,
      // since the recursion passes `where` on unchanged.
      if (const auto* ref = Member(value, "$ref"); ref && value.MemberCount() == 1) {
        if (!ref->IsInt64()) return Fail(where, "a local id is an integer");
        _refs.emplace_back(ref->GetInt64(), &where);
        return true;
      }
      for (const auto& member : value.GetObject()) {
        if (!References(member.value, where, depth + 1)) return false;
      }
    }
    return true;
  }

  std::unordered_set<int64_t> _ids;
  /// Each reference with the fields it stands in, kept for the message of one that names nothing.
  std::vector<std::unique_ptr<std::string>> _places;
  std::vector<std::pair<int64_t, const std::string*>> _refs;
  std::string _error;
};

// Makes the objects of a validated tree in two passes: `MakeNode` creates nodes and components and
// records their ids, then `FillFields` reads the fields. A builder serves one build, as its state
// is not reset.
class TreeBuilder {
 public:
  // On failure the roots made so far are destroyed, `error` is set and the result is empty. A tree
  // without roots also gives an empty result, so only `error` tells the two apart; success leaves
  // it untouched, so it should be empty beforehand.
  std::vector<SceneObject*> Build(const JsonTree& tree, Transform* parent, std::string& error) {
    try {
      for (const rapidjson::Value* root : tree.roots) {
        MakeNode(*root, parent, true);
        if (!_error.empty()) break;
      }
      FillFields();
    } catch (const std::exception& e) {
      if (_error.empty()) _error = e.what();
    }
    if (!_error.empty()) {
      for (auto& root : _roots) {
        if (root.object) root.object->Destroy();
      }
      error = _error;
      return {};
    }
    std::vector<SceneObject*> made;
    // Roots get their own active flag only now, with the fields under every root filled, since
    // fields may refer across roots.
    for (auto& root : _roots) {
      root.object->SetActive(root.active);
      made.push_back(root.object);
    }
    return made;
  }

 private:
  struct Root {
    SceneObject* object;
    bool active;
  };
  // A component waiting for its fields. `fields` points into the JSON document, which must outlive
  // the build, and is null when the component has none.
  struct Made {
    const rapidjson::Value* fields;
    const ClassInfo* type;
    velk::Component* component;
    std::string where;
  };

  static bool BoolOr(const rapidjson::Value& node, const char* key, bool fallback) {
    const rapidjson::Value* value = Member(node, key);
    return value ? value->GetBool() : fallback;
  }

  static Vector3 Vector(const rapidjson::Value& numbers) {
    return {float(numbers[0].GetDouble()), float(numbers[1].GetDouble()),
            float(numbers[2].GetDouble())};
  }

  // Creates the node under `parent`, then its components, then its children, recursively. After an
  // error it returns at once; what was made hangs below a root in `_roots`, which `Build`
  // destroys.
  SceneObject* MakeNode(const rapidjson::Value& node, Transform* parent, bool isRoot) {
    const rapidjson::Value* name = Member(node, "name");
    SceneObject* object = SceneObject::Create(
        name ? std::string(StringOf(*name)) : std::string("SceneObject"), parent);
    // Roots wait inactive until the whole tree is filled; children take their own flag.
    object->SetActive(isRoot ? false : BoolOr(node, "active", true));
    // Recorded before components and children are made, so cleanup finds this root if one of them
    // fails.
    if (isRoot) _roots.push_back({object, BoolOr(node, "active", true)});
    _ids[Member(node, "id")->GetInt64()] = object;
    if (const auto* tag = Member(node, "tag")) object->SetTag(std::string(StringOf(*tag)));
    if (const auto* layer = Member(node, "layer")) object->SetLayer(layer->GetInt());
    Transform* transform = object->GetTransform();
    if (const auto* position = Member(node, "position")) {
      transform->SetLocalPosition(Vector(*position));
    }
    if (const auto* rotation = Member(node, "rotation")) {
      const auto& r = *rotation;
      transform->SetLocalRotation(Quaternion(float(r[0].GetDouble()), float(r[1].GetDouble()),
                                             float(r[2].GetDouble()), float(r[3].GetDouble())));
    }
    if (const auto* scale = Member(node, "scale")) transform->SetLocalScale(Vector(*scale));
    if (const auto* components = Member(node, "components")) {
      for (rapidjson::SizeType i = 0; i < components->Size(); ++i) {
        AddComponent(*object, (*components)[i],
                     fmt::format("{}.components[{}]", object->GetName(), i));
        if (!_error.empty()) return object;
      }
    }
    if (const auto* children = Member(node, "children")) {
      for (const auto& child : children->GetArray()) {
        MakeNode(child, transform, false);
        if (!_error.empty()) return object;
      }
    }
    return object;
  }

  void AddComponent(SceneObject& object, const rapidjson::Value& node, std::string where) {
    std::string_view typeName = StringOf(*Member(node, "type"));
    const ClassInfo* type = FindClass(typeName);
    std::string error;
    Ref<Object> made = type ? CreateInstance(*type, error) : nullptr;
    Ref<velk::Component> component = Cast<velk::Component>(made);
    // A null `component` covers an unknown class, a failed creation and an object that is not a
    // component. A transform is refused as well, because the node already has its own, set from
    // the position, rotation and scale keys. The rejected instance is destroyed here, as no scene
    // object has taken it.
    if (!component || Cast<Transform>(component.Get())) {
      if (made) made->Destroy();
      _error = fmt::format("{}: {} cannot be added as a component{}{}", where, typeName,
                           error.empty() ? "" : ": ", error);
      return;
    }
    velk::Component* attached = object.AddComponent(component);
    if (!BoolOr(node, "enabled", true)) attached->SetEnabled(false);
    _ids[Member(node, "id")->GetInt64()] = attached;
    // Fields wait for `FillFields`; read now, a reference to a later node would find no entry in
    // `_ids`.
    _made.push_back({Member(node, "fields"), type, attached, std::move(where)});
  }

  void FillFields() {
    if (!_error.empty()) return;
    JsonLocalRefs refs;
    // Maps a local id to an object for the field reader. If node 1 is a scene object, a transform
    // field holding {"$ref": 1} gets that node's transform, the counterpart of `idOf` in the
    // writer.
    refs.find = [this](int64_t id, const ClassInfo* want) -> Object* {
      auto found = _ids.find(id);
      if (found == _ids.end()) return nullptr;
      Object* object = found->second;
      if (want && want->isInstance && !want->isInstance(object)) {
        // A node's id also stands for its transform.
        if (auto* node = dynamic_cast<SceneObject*>(object)) {
          if (want->isInstance(node->GetTransform())) return node->GetTransform();
        }
      }
      return object;
    };
    FieldReader reader(&refs);
    for (const Made& made : _made) {
      if (!made.fields) continue;
      // Messages from here start with the object's name, such as Player.components[0].fields,
      // while the checker's start with a path from roots[0].
      if (!reader.ReadFields(*made.fields, *made.type, made.type->FromObject(made.component),
                             made.where + ".fields")) {
        _error = reader.Error();
        return;
      }
    }
  }

  std::vector<Root> _roots;
  std::unordered_map<int64_t, Object*> _ids;
  std::vector<Made> _made;
  std::string _error;
};

// Writes live objects as nodes. Each writer numbers afresh from 1, so the same object may have
// another id in another tree.
class TreeWriter {
 public:
  explicit TreeWriter(JsonWriter& writer) : _writer(writer) {
    // A transform has no entry of its own and answers with its node's id; the builder turns that
    // back into the transform where the field asks for one. The lambda holds `this`, so the writer
    // must not be copied or moved.
    _refs.idOf = [this](const Object* object) -> int64_t {
      if (auto* transform = dynamic_cast<const Transform*>(object)) {
        object = transform->GetSceneObject();
      }
      auto found = _ids.find(object);
      return found == _ids.end() ? 0 : found->second;
    };
  }

  // All roots are numbered before the first is written, so a field can name an object that comes
  // later, even under another root. Without `asArray` there must be exactly one root, as several
  // nodes would stand side by side with no array around them.
  void Write(std::span<SceneObject* const> roots, bool asArray) {
    for (SceneObject* root : roots)
      Number(*root);
    if (asArray) _writer.StartArray();
    for (SceneObject* root : roots)
      Node(*root);
    if (asArray) _writer.EndArray();
  }

 private:
  // Leaves out the transform: its values go in the node's own keys, and the builder refuses one as
  // a component.
  static std::vector<velk::Component*> Components(const SceneObject& object) {
    std::vector<velk::Component*> components = object.GetAllComponents();
    std::erase_if(components, [](velk::Component* c) { return dynamic_cast<Transform*>(c); });
    return components;
  }

  static std::vector<SceneObject*> Children(const SceneObject& object) {
    std::vector<SceneObject*> children;
    Transform* transform = object.GetTransform();
    for (int i = 0; i < transform->ChildCount(); ++i) {
      children.push_back(transform->GetChild(i)->GetSceneObject());
    }
    return children;
  }

  // Ids in the order nodes are written: a node, its components, then its children.
  void Number(const SceneObject& object) {
    // Counting starts at 1 because 0 means no id. A root with two components and one child gets 1,
    // its components 2 and 3, and the child 4.
    _ids[&object] = ++_next;
    for (velk::Component* component : Components(object))
      _ids[component] = ++_next;
    for (SceneObject* child : Children(object))
      Number(*child);
  }

  // The format option lasts until changed, so it is set back at the end; otherwise later arrays
  // would go on one line too.
  void Floats(const char* key, std::initializer_list<float> values) {
    _writer.Key(key);
    _writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    _writer.StartArray();
    for (float value : values)
      WriteFloating(_writer, value, true);
    _writer.EndArray();
    _writer.SetFormatOptions(rapidjson::kFormatDefault);
  }

  void Node(const SceneObject& object) {
    _writer.StartObject();
    _writer.Key("id");
    _writer.Int64(_ids.at(&object));
    _writer.Key("name");
    _writer.String(object.GetName().c_str(), rapidjson::SizeType(object.GetName().size()));
    // Tag, layer and active are left out at their defaults; the builder then leaves tag and layer
    // as created and takes active as true.
    if (object.GetTag() != SceneObject::kUntagged) {
      _writer.Key("tag");
      _writer.String(object.GetTag().c_str(), rapidjson::SizeType(object.GetTag().size()));
    }
    if (object.GetLayer() != 0) {
      _writer.Key("layer");
      _writer.Int(object.GetLayer());
    }
    if (!object.GetActiveSelf()) {
      _writer.Key("active");
      _writer.Bool(false);
    }
    Transform* transform = object.GetTransform();
    Vector3 position = transform->GetLocalPosition();
    Quaternion rotation = transform->GetLocalRotation();
    Vector3 scale = transform->GetLocalScale();
    Floats("position", {position.x, position.y, position.z});
    Floats("rotation", {rotation.x, rotation.y, rotation.z, rotation.w});
    Floats("scale", {scale.x, scale.y, scale.z});

    std::vector<velk::Component*> components = Components(object);
    if (!components.empty()) {
      _writer.Key("components");
      _writer.StartArray();
      for (velk::Component* component : components)
        Component(*component);
      _writer.EndArray();
    }
    std::vector<SceneObject*> children = Children(object);
    if (!children.empty()) {
      _writer.Key("children");
      _writer.StartArray();
      for (SceneObject* child : children)
        Node(*child);
      _writer.EndArray();
    }
    _writer.EndObject();
  }

  void Component(velk::Component& component) {
    const ClassInfo* type = ClassOf(&component);
    // The description must belong to the exact dynamic type, as `typeid` reports it; a component
    // whose own class is not described is refused, not written as some other class. The exception
    // leaves unfinished JSON in the writer, so its output must be dropped.
    if (!type || FindClass(typeid(component)) != type) {
      throw ArgumentError(fmt::format("component {} on {} has no described class",
                                      typeid(component).name(), component.GetName()));
    }
    _writer.StartObject();
    _writer.Key("id");
    _writer.Int64(_ids.at(&component));
    _writer.Key("type");
    _writer.String(type->fullName);
    if (!component.IsEnabled()) {
      _writer.Key("enabled");
      _writer.Bool(false);
    }
    _writer.Key("fields");
    WriteFields(_writer, *type, type->FromObject(&component), &_refs);
    _writer.EndObject();
  }

  JsonWriter& _writer;
  JsonLocalRefs _refs;
  std::unordered_map<const Object*, int64_t> _ids;
  int64_t _next = 0;
};

}  // namespace

bool ValidateTree(const JsonTree& tree, std::string& error) {
  return TreeChecker().Check(tree, error);
}

// Call only with a tree that `ValidateTree` has accepted: missing ids and members of the wrong
// type are not caught here.
std::vector<SceneObject*> BuildTree(const JsonTree& tree, Transform* parent, std::string& error) {
  return TreeBuilder().Build(tree, parent, error);
}

void WriteTree(JsonWriter& writer, std::span<SceneObject* const> roots) {
  TreeWriter(writer).Write(roots, true);
}

void WriteNode(JsonWriter& writer, const SceneObject& root) {
  SceneObject* roots[] = {const_cast<SceneObject*>(&root)};
  TreeWriter(writer).Write(roots, false);
}

namespace {

// The version must match exactly; an older or newer document is refused, not converted.
bool CheckFormat(const rapidjson::Value& document, std::string_view format, int version,
                 std::string& error) {
  if (!document.IsObject()) {
    error = fmt::format("a {} document is a JSON object", format);
    return false;
  }
  const rapidjson::Value* name = Member(document, "format");
  if (!name || !name->IsString() || StringOf(*name) != format) {
    error = fmt::format("the document has no \"format\": \"{}\"", format);
    return false;
  }
  const rapidjson::Value* number = Member(document, "version");
  if (!number || !number->IsInt() || number->GetInt() != version) {
    error = fmt::format("{} version is not {}", format, version);
    return false;
  }
  return true;
}

}  // namespace

// Returns a validated tree, or null with `error` set. `roots` points into `document`, so both live
// in one shared object and the document must not change afterwards.
std::shared_ptr<const JsonTree> ReadTemplateTree(std::string_view json, std::string& error) {
  auto tree = std::make_shared<JsonTree>();
  if (!ParseJson(json, tree->document, error) ||
      !CheckFormat(tree->document, kPrefabFormat, kPrefabFormatVersion, error)) {
    return nullptr;
  }
  const rapidjson::Value* root = Member(tree->document, "root");
  if (!root) {
    error = "a template has a \"root\" node";
    return nullptr;
  }
  tree->roots.push_back(root);
  if (!ValidateTree(*tree, error)) return nullptr;
  return tree;
}

std::shared_ptr<const JsonTree> ReadSceneTree(std::string_view json, std::string& error) {
  auto tree = std::make_shared<JsonTree>();
  if (!ParseJson(json, tree->document, error) ||
      !CheckFormat(tree->document, kSceneFormat, kSceneFormatVersion, error)) {
    return nullptr;
  }
  const rapidjson::Value* roots = Member(tree->document, "roots");
  if (!roots || !roots->IsArray()) {
    error = "a scene has an array of \"roots\"";
    return nullptr;
  }
  // An empty array is accepted and gives a tree that builds nothing.
  for (const auto& root : roots->GetArray())
    tree->roots.push_back(&root);
  if (!ValidateTree(*tree, error)) return nullptr;
  return tree;
}

}  // namespace velk::detail
