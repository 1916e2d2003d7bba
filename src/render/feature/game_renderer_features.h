// The game's renderer features with their built-in shaders, for a pipeline configuration that does
// not come from content: colour grading (baked on request), mixed main-light shadows, land bake,
// inside-land base map, water rings, depth write, war fog, screen fog, fog-mask defaults, fur and
// per-object shadows. The features decide per camera from its feature mask and flags, so cameras
// that ask for nothing pay next to nothing.
#pragma once

namespace velk {
class RenderPipelineAsset;
}  // namespace velk

namespace render_features {
/// Adds the features to `asset` once (a second call finds them there and adds nothing).
void InstallGameFeatures(velk::RenderPipelineAsset& asset);
}  // namespace render_features
