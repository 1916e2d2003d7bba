// How the map parts load their content: asynchronous loads by resource path whose completion
// hands over the loaded object, and a load that finishes at once. The returned reference keeps the
// asset loaded; releasing it before the load completes cancels the completion.
#pragma once

#include <functional>
#include <string>

#include "engine/base/object.h"

namespace Velk::Res {
class AssetReference;
}  // namespace Velk::Res

namespace world_map {

/// Called once with the loaded object: the value of a data asset, the asset itself for any other
/// kind, null when the load failed.
using LoadedCallback = std::function<void(velk::Object* loaded)>;

/// Delivered through the resource facade's paced queue, a limited number a frame.
velk::Ref<Velk::Res::AssetReference> AsyncLoad(const std::string& path, LoadedCallback onLoaded);
/// Delivered as soon as the load completes, outside the paced queue.
velk::Ref<Velk::Res::AssetReference> AsyncLoadAsset(const std::string& path,
                                                    LoadedCallback onLoaded);
/// Loads now; `loaded` is set as for `AsyncLoad`.
velk::Ref<Velk::Res::AssetReference> LoadSync(const std::string& path, velk::Object*& loaded);
/// Whether the reference still holds its loader.
bool IsActive(const Velk::Res::AssetReference* reference);

}  // namespace world_map
