// Bakes the clips of a skinned (or node-animated) glTF model into vertex animation for the game's
// baked models. A bundle folder holds the recipe "<name>.bake.json" beside its model:
//   {"model": "footman.gltf",
//    "clips": [{"type": "Idle", "clip": "idle"}, {"type": "Run", "clip": "run"}, ...],
//    "upperJoints": ["Spine"]}
// "type" names the animation state the clip plays as; "upperJoints", when given, splits the model:
// vertices that follow those joints (or nodes below them) form its upper lane. The bake samples
// each clip at 30 frames a second and writes, in place of the model:
//   <name>.prefab        the model: its root with the role controller; the first child "Body" with
//                        a mesh renderer, the baked body and the player with one clip per state
//   <name>_body.asset    the mesh in its bind pose, the bounds and the textures below
//   <name>_frames.png    every vertex's position and normal in every frame
//   <name>_skin.png      the colours of the model's materials and vertices
// Clips play at their own length: each is written with speed 1.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One file the bake makes, named as it goes into the bundle.
struct BakedEntry {
  std::string name;
  std::string bytes;
};

/// The suffix of a bake recipe's file name.
inline constexpr std::string_view kBakeRecipeSuffix = ".bake.json";

/// The model file a recipe names. Throws `ContentError` for a recipe that cannot be read.
std::string BakeModelFile(std::string_view recipeText, std::string_view recipeName);

/// Bakes the model of a recipe named "<name>.bake.json". Throws `ContentError`, naming the recipe,
/// for a damaged recipe or model, a clip or joint the model lacks, or a model too big to bake.
std::vector<BakedEntry> BakeVertexAnimation(std::string_view recipeName,
                                            std::string_view recipeText,
                                            std::span<const std::byte> model);
