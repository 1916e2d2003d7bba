// Copying object trees: the objects and transforms by hand, the other components through their
// class tables, and then every reference inside the copy that names a part of the original is
// pointed at the matching part of the copy.
#include <typeinfo>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/reflect/class_info.h"
#include "engine/reflect/field_walker.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_world.h"
#include "engine/scene/transform.h"

namespace velk {

namespace {

using CloneMap = std::unordered_map<const Object*, Object*>;

void Remap(const TypeDesc& type, void* at, const CloneMap& map);

struct MapVisit {
  const TypeDesc* value;
  const CloneMap* map;
};

/// Whether a value of the type can name an object: only those are walked, so that a copy's lists
/// of plain records (which a shared list keeps shared until written) are not visited for writing.
/// A type that holds itself deeper than any record nests is taken to name objects.
bool CanNameObjects(const TypeDesc& type, int depth = 0) {
  constexpr int kDeepest = 8;
  if (depth > kDeepest) return true;
  switch (type.kind) {
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak:
      return true;
    case ValueKind::List:
    case ValueKind::Optional:
    case ValueKind::Map:
      return type.element && CanNameObjects(*type.element, depth + 1);
    case ValueKind::Struct:
      for (const ClassInfo* info = type.classInfo; info; info = info->base) {
        for (const FieldInfo& field : info->fields) {
          if (field.IsStatic() || !(field.flags & kFieldSerialized)) continue;
          if (CanNameObjects(*field.type, depth + 1)) return true;
        }
      }
      return false;
    default:
      return false;
  }
}

void Remap(const TypeDesc& type, void* at, const CloneMap& map) {
  if (!CanNameObjects(type)) return;
  switch (type.kind) {
    case ValueKind::Pointer:
    case ValueKind::Ref:
    case ValueKind::Weak: {
      Object* object = type.ops->getObject(at);
      if (!object) return;
      auto copy = map.find(object);
      if (copy != map.end()) type.ops->setObject(at, copy->second);
      return;
    }
    case ValueKind::Struct:
      ForEachField(
          *type.classInfo, at, FieldSet::Serialized,
          [&](const FieldInfo& field, void* fieldAt) { Remap(*field.type, fieldAt, map); });
      return;
    case ValueKind::List: {
      const size_t count = type.ops->size(at);
      for (size_t i = 0; i < count; ++i)
        Remap(*type.element, type.ops->element(at, i), map);
      return;
    }
    case ValueKind::Map: {
      MapVisit visit{type.element, &map};
      type.ops->forEach(at, &visit, [](void* context, const void*, const void* value) {
        auto* v = static_cast<MapVisit*>(context);
        // The map is the copy's own: its values may be written.
        Remap(*v->value, const_cast<void*>(value), *v->map);
      });
      return;
    }
    default:
      return;
  }
}

/// A new component of exactly the class of `source`, made by its class table, or null when the
/// class is not described or cannot be made without arguments.
Ref<Component> MakeLike(const Component& source, const ClassInfo*& info) {
  info = ClassOf(&source);
  if (!info || *info->type != typeid(source)) return nullptr;
  return Cast<Component>(detail::ConstructByTable(*info));
}

struct PendingCopy {
  const Component* source;
  Component* copy;
  const ClassInfo* info;
};

class TreeCopier {
 public:
  SceneObject* CopyRoot(const SceneObject& original, Transform* parent) {
    SceneObject* root = MakeObject(original, original.GetName() + "(Clone)", parent);
    // Held inactive until the whole tree is there, so that no callback sees half a copy.
    root->SetActive(false);
    CopyInto(original, *root);
    for (const PendingCopy& pending : _pending) {
      void* to = pending.info->FromObject(pending.copy);
      CopyFields(*pending.info, to,
                 pending.info->FromObject(const_cast<Component*>(pending.source)));
      ForEachField(*pending.info, to, FieldSet::Serialized,
                   [&](const FieldInfo& field, void* at) { Remap(*field.type, at, _map); });
    }
    return root;
  }

 private:
  /// An object with a transform of the original's kind: a plain one, or one of a described
  /// subclass, whose fields are copied with the components'.
  SceneObject* MakeObject(const SceneObject& original, std::string name, Transform* parent) {
    const Transform& from = *original.GetTransform();
    if (typeid(from) == typeid(Transform)) return SceneObject::Create(std::move(name), parent);
    const ClassInfo* info = nullptr;
    Ref<Component> made = MakeLike(from, info);
    Ref<Transform> transform = Cast<Transform>(made);
    if (!transform) {
      LogError("'{}' is copied with a plain transform: its own kind has no description",
               original.GetName());
      return SceneObject::Create(std::move(name), parent);
    }
    SceneObject* copy = SceneObject::Create(std::move(name), parent, transform);
    _pending.push_back({&from, transform.Get(), info});
    return copy;
  }

  void CopyInto(const SceneObject& original, SceneObject& copy) {
    _map[&original] = &copy;
    copy.SetTag(original.GetTag());
    copy.SetLayer(original.GetLayer());
    const Transform& from = *original.GetTransform();
    Transform& to = *copy.GetTransform();
    _map[&from] = &to;
    to.SetLocalPositionAndRotation(from.GetLocalPosition(), from.GetLocalRotation());
    to.SetLocalScale(from.GetLocalScale());

    for (Component* source : original.GetAllComponents()) {
      if (source == &from) continue;
      const ClassInfo* info = nullptr;
      Ref<Component> made = MakeLike(*source, info);
      if (!made) {
        LogError("'{}' is copied without its {}: that class has no description to copy it by",
                 original.GetName(), typeid(*source).name());
        continue;
      }
      made->SetEnabled(source->IsEnabled());
      copy.AddComponent(made);
      _map[source] = made.Get();
      _pending.push_back({source, made.Get(), info});
    }

    for (int i = 0; i < from.ChildCount(); ++i) {
      const Transform* child = from.GetChild(i);
      const SceneObject* childObject = child ? child->GetSceneObject() : nullptr;
      if (!childObject) continue;
      SceneObject* childCopy = MakeObject(*childObject, childObject->GetName(), &to);
      childCopy->SetActive(childObject->GetActiveSelf());
      CopyInto(*childObject, *childCopy);
    }
  }

  CloneMap _map;
  std::vector<PendingCopy> _pending;
};

}  // namespace

SceneObject* SceneObject::Instantiate(const SceneObject& original, Transform* parent,
                                      bool inWorldSpace) {
  if (!original.IsAlive()) detail::ThrowNullReference(typeid(SceneObject).name());
  if (parent && IsNull(parent)) throw NullReferenceError("the parent of a copy is destroyed");
  TreeCopier copier;
  SceneObject* root = copier.CopyRoot(original, parent);
  if (inWorldSpace && parent) {
    root->GetTransform()->SetPositionAndRotation(original.GetTransform()->GetPosition(),
                                                 original.GetTransform()->GetRotation());
  }
  root->SetActive(original.GetActiveSelf());
  return root->IsAlive() ? root : nullptr;
}

SceneObject* SceneObject::Instantiate(const SceneObject& original, Vector3 position,
                                      Quaternion rotation, Transform* parent) {
  if (!original.IsAlive()) detail::ThrowNullReference(typeid(SceneObject).name());
  if (parent && IsNull(parent)) throw NullReferenceError("the parent of a copy is destroyed");
  TreeCopier copier;
  SceneObject* root = copier.CopyRoot(original, parent);
  root->GetTransform()->SetPositionAndRotation(position, rotation);
  root->SetActive(original.GetActiveSelf());
  return root->IsAlive() ? root : nullptr;
}

void SceneObject::InstantiateAsync(const SceneObject& original, Transform* parent,
                                   Delegate<void(SceneObject*)> done) {
  Weak<SceneObject> source(&original);
  Weak<Transform> under(parent);
  const bool hasParent = parent != nullptr;
  detail::SceneWorld::Get().nextFrame.push_back([source, under, hasParent, done] {
    SceneObject* from = source.Get();
    Transform* to = under.Get();
    SceneObject* copy = from && (!hasParent || to) ? Instantiate(*from, to) : nullptr;
    done(copy);
  });
}

}  // namespace velk
