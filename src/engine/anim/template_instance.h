// Copies of the assets that stand for a tree of scene objects: prefabs and models. Code that loads
// "a model" by path takes either, since content may author a drawn object as either.
#pragma once

namespace velk {

class Object;
class SceneObject;
class Transform;

/// Whether `asset` is a prefab or a model.
bool IsTemplateAsset(const Object* asset);
/// A new copy of a prefab or model under `parent` (null: at the root of the active scene); null
/// for any other object, for null, and when the copy cannot be made.
SceneObject* InstantiateTemplate(Object* asset, Transform* parent = nullptr);

}  // namespace velk
