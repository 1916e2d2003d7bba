// Asynchronous loads of the map actors' models and effects by resource path, and the making of
// their instances. The caller owns the returned reference and releases it; releasing it before the
// load ends drops the callback.
#pragma once

#include <string>

#include "engine/base/delegate.h"
#include "engine/base/object.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace actor_assets {

using LoadCallback = velk::Delegate<void(velk::Object* asset)>;

/// Starts the load through the resource facade; `loadCb` gets the loaded object, or null when it
/// failed. An empty path logs an error, calls `loadCb` with null at once and returns null.
velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& path, LoadCallback loadCb);

/// Loads at once; null when the asset is missing.
velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& path, velk::Object*& asset);

/// A new instance of a loaded template under `parent`, or null with a logged error naming
/// `path` when the asset is missing or is no template.
velk::SceneObject* Instantiate(velk::Object* asset, velk::Transform* parent,
                               const std::string& path);

/// Gives the reference back; null does nothing.
void Release(velk::Ref<Velk::Res::AssetReference>& reference);

}  // namespace actor_assets
