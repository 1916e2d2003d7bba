/*
 * Turns a model and a JSON recipe into a vertex animation: the model's clips are played frame by
 * frame, and the vertex places and normals they give are stored in a texture. Baker instantiates
 * the model, gathers its drawn meshes into one run of vertices and captures the bind pose before a
 * clip moves any node. It then samples the clips into consecutive frames, measures one box around
 * all of them and packs them as fractions of that box. The output is a prefab, a body data asset
 * and two PNG images, which refer to one another by names built from the recipe's name. The vertex
 * order set while gathering the meshes is shared by triangles, colours, lanes and texture columns,
 * so it must stay the same in every step.
 */
#include "vertex_bake.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "content_build.h"
#include "core/defines/shadow_layers.h"
#include "core/json/json_helper.h"
#include "engine/anim/animation.h"
#include "engine/anim/model_asset.h"
#include "engine/base/error.h"
#include "engine/base/object.h"
#include "engine/content/texture_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/math/color.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "world/actors/base/anim_type.h"

namespace {

// Frames sampled per second of clip time; it sets both the number of frames and the time at which
// each is taken.
constexpr float kBakedFps = 30.0f;
// Bounds both sides of the frames texture: its width is the vertex count and its height three
// times the frame count.
constexpr uint32_t kMaxSide = velk::kMaxImageSide;
/// Colours a skin holds at most; each is one texel of its single row.
constexpr size_t kMaxSkinColours = 256;
/// Baked soldiers move: they cast their shadows on the dynamic layer, drawn every frame over the
/// kept map of the static scenery.
constexpr uint32_t kMovingShadowLayer = shadow_layers::kDynamicMask;

// Pairs an animation state, by its AnimType name, with the name of the model's clip that plays for
// it.
struct ClipRecipe {
  std::string type;
  std::string clip;
  template <class V>
  void VisitFields(V& v) {
    v("type", type);
    v("clip", clip);
  }
};

// The parsed recipe. With upperJoints left empty no vertex counts as upper body, and the body data
// is written without lanes.
struct BakeRecipe {
  std::string model;
  std::vector<ClipRecipe> clips;
  std::vector<std::string> upperJoints;
  template <class V>
  void VisitFields(V& v) {
    // These strings are the keys in the recipe's JSON, so changing one changes the file format.
    v("model", model);
    v("clips", clips);
    v("upperJoints", upperJoints);
  }
};

// Parse errors are rethrown as ContentError with the recipe's name in front, since the text of a
// content error must name the file at fault.
BakeRecipe ReadRecipe(std::string_view text, std::string_view recipeName) {
  try {
    return Velk::Utility::JsonHelper::ObjectFromJson<BakeRecipe>(text);
  } catch (const velk::Error& error) {
    throw ContentError(fmt::format("{}: {}", recipeName, error.what()));
  }
}

/// One drawn part of the model, as the bake walks it every frame.
struct Part {
  velk::Renderer* renderer = nullptr;
  velk::Mesh* source = nullptr;
  bool skinned = false;
  // Where this part begins in the merged vertex run. Parts of 100 and 50 vertices start at 0 and
  // 100, so index 7 of the second part becomes 107.
  size_t firstVertex = 0;
};

/// Positions and normals of every vertex in one frame, in the model root's space.
struct Frame {
  std::vector<velk::Vector3> positions;
  std::vector<velk::Vector3> normals;
};

// Good for one Run: frames, parts and colours pile up in the members and are not reset. It keeps a
// reference to the recipe, which must outlive it.
class Baker {
 public:
  Baker(std::string_view recipeName, const BakeRecipe& recipe)
      : _recipeName(recipeName), _recipe(recipe) {}

  std::vector<BakedEntry> Run(std::span<const std::byte> bytes) {
    std::string error;
    velk::Ref<velk::ModelAsset> model = velk::ModelAsset::FromBytes(_recipe.model, bytes, error);
    if (!model) Fail(fmt::format("{}: {}", _recipe.model, error));
    _root = model->Instantiate(nullptr);
    if (!_root) Fail(_recipe.model + ": the model has no nodes");
    try {
      return Bake();
    } catch (...) {
      // On success Bake destroys the instantiated model itself; this covers the failures thrown on
      // the way, so the model's nodes do not stay behind.
      _root->Destroy();
      throw;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw ContentError(fmt::format("{}: {}", _recipeName, why));
  }

  // The recipe's file name without folder and suffix, used as the stem of all entry names. It cuts
  // by length without comparing, so the name passed in must end in kBakeRecipeSuffix.
  std::string Name() const {
    std::string_view name = _recipeName;
    name = name.substr(0, name.size() - kBakeRecipeSuffix.size());
    const size_t slash = name.find_last_of('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
  }

  std::vector<BakedEntry> Bake() {
    // The order matters: FindParts records the node poses and the parts that ReadBindPose needs,
    // and both must run before a clip is sampled, or the bind pose would be a clip's pose.
    FindParts();
    ReadBindPose();
    auto* player = _root->GetComponent<velk::Animation>();
    std::vector<std::optional<std::pair<int32_t, int32_t>>> clips;  // per state: start, count
    for (const ClipRecipe& clip : _recipe.clips) {
      const std::optional<AnimType> type = AnimTypeFromName(clip.type);
      if (!type || *type == AnimType::None || *type == AnimType::AnimEnd) {
        Fail(fmt::format("\"{}\" is no animation state", clip.type));
      }
      // The table is indexed by the state's number, not by recipe order. Baking states 1 and 4
      // gives five slots, of which 0, 2 and 3 stay empty and are written with no frames.
      const size_t index = size_t(*type);
      if (clips.size() <= index) clips.resize(index + 1);
      // A second clip for the same state would overwrite the first one's range and leave its
      // frames in the texture with nothing pointing to them.
      if (clips[index]) Fail(fmt::format("{} is baked twice", clip.type));
      velk::AnimationState* state = player ? player->GetState(clip.clip) : nullptr;
      if (!state) Fail(fmt::format("the model has no clip \"{}\"", clip.clip));
      const int32_t start = int32_t(_frames.size());
      // A clip of 1.5 seconds gives 45 frames, taken at 0 to 44/30 seconds; the pose at the very
      // end is not taken. A clip too short for half a frame still gives one.
      const int32_t count =
          std::max(1, int32_t(std::lround(double(state->GetLength()) * kBakedFps)));
      for (int32_t f = 0; f < count; ++f) {
        // What a clip leaves unkeyed stays in its bind pose, not where the last clip left it.
        RestorePose();
        player->Play(clip.clip);
        player->GetState(clip.clip)->SetTime(float(f) / kBakedFps);
        player->Sample();
        _frames.push_back(Capture());
      }
      clips[index] = std::make_pair(start, count);
    }
    if (_frames.empty()) Fail("no clips to bake");
    // Each frame takes three texture rows: high bytes, low bytes and normals.
    if (_frames.size() * 3 > kMaxSide) {
      Fail(fmt::format("{} frames are more than one texture holds", _frames.size()));
    }
    // Must follow the last capture and precede the writing of the body data and the frames image,
    // which both use the box.
    MeasureBounds();
    const std::string name = Name();
    std::vector<BakedEntry> entries;
    entries.push_back({name + ".prefab", Prefab(name, clips)});
    entries.push_back({name + "_body.asset", BodyData(name)});
    entries.push_back({name + "_frames.png", Png(FramesImage())});
    entries.push_back({name + "_skin.png", Png(SkinImage())});
    _root->Destroy();
    return entries;
  }

  /// Every node's local pose as the model was made.
  void KeepPose(velk::Transform* node) {
    _pose.push_back(
        {node, node->GetLocalPosition(), node->GetLocalRotation(), node->GetLocalScale()});
    for (int i = 0; i < node->ChildCount(); ++i)
      KeepPose(node->GetChild(i));
  }

  void RestorePose() {
    for (const NodePose& pose : _pose) {
      pose.node->SetLocalPosition(pose.position);
      pose.node->SetLocalRotation(pose.rotation);
      pose.node->SetLocalScale(pose.scale);
    }
  }

  void FindParts() {
    KeepPose(_root->GetTransform());
    for (auto* renderer : _root->GetComponentsInChildren<velk::Renderer>(true)) {
      Part part{renderer};
      if (auto* skin = dynamic_cast<velk::SkinnedMeshRenderer*>(renderer)) {
        part.source = skin->GetSharedMesh();
        part.skinned = true;
      } else if (auto* filter = renderer->GetSceneObject()->GetComponent<velk::MeshFilter>()) {
        part.source = filter->GetSharedMesh();
      }
      // A renderer without vertices gets no part, so it takes up no place in the vertex run.
      if (!part.source || part.source->VertexCount() == 0) continue;
      part.firstVertex = _vertexCount;
      _vertexCount += size_t(part.source->VertexCount());
      _parts.push_back(part);
    }
    if (_parts.empty()) Fail(_recipe.model + ": the model draws no mesh");
    if (_vertexCount > kMaxSide) {
      Fail(fmt::format("{} vertices are more than one texture row holds", _vertexCount));
    }
    for (const std::string& joint : _recipe.upperJoints) {
      velk::Transform* found = FindNode(_root->GetTransform(), joint);
      if (!found) Fail(fmt::format("the model has no joint \"{}\"", joint));
      _upper.push_back(found);
    }
  }

  // Searches depth first, the start node included, and returns the first match, so of several
  // nodes with the same name the earliest wins. Null when there is none.
  static velk::Transform* FindNode(velk::Transform* under, std::string_view name) {
    if (under->GetSceneObject()->GetName() == name) return under;
    for (int i = 0; i < under->ChildCount(); ++i) {
      if (velk::Transform* found = FindNode(under->GetChild(i), name)) return found;
    }
    return nullptr;
  }

  // True for a named joint and for everything below it, so a recipe needs to name just the top
  // joint of a limb or torso.
  bool IsUpper(velk::Transform* node) const {
    for (velk::Transform* joint : _upper) {
      if (node == joint || node->IsChildOf(joint)) return true;
    }
    return false;
  }

  /// The vertices in their bind pose with their skin colours, triangles and lanes.
  void ReadBindPose() {
    // Maps a colour packed to 8 bits per channel to its column in the skin row. Colours that
    // differ by less than that rounding share a texel.
    std::map<uint32_t, size_t> colourIndex;
    for (const Part& part : _parts) {
      const velk::Mesh& mesh = *part.source;
      const auto& colours = mesh.GetColors();
      const auto& weights = mesh.GetBoneWeights();
      const std::vector<velk::Transform*> bones =
          part.skinned ? static_cast<velk::SkinnedMeshRenderer*>(part.renderer)->GetBones()
                       : std::vector<velk::Transform*>{};
      // Vertices that no triangle uses stay white, which leaves their own mesh colour unchanged in
      // the product below.
      std::vector<velk::Color> tint(size_t(mesh.VertexCount()), velk::Color(1, 1, 1, 1));
      for (int sub = 0; sub < mesh.SubMeshCount(); ++sub) {
        velk::Material* material = part.renderer->GetSharedMaterial(sub);
        const velk::Color base = material ? material->GetMainColor() : velk::Color(1, 1, 1, 1);
        const int baseVertex = int(mesh.GetBaseVertex(sub));
        for (int index : mesh.GetIndices(sub)) {
          // A vertex used by several submeshes ends up with the colour of the last one, since a
          // vertex has room for one colour.
          tint[size_t(index + baseVertex)] = base;
          // Three offsets add up here: the part's place in the merged run, the submesh's base
          // vertex and the index itself. With 100, 20 and 3 the triangle corner is vertex 123.
          _triangles.push_back(int32_t(part.firstVertex) + index + baseVertex);
        }
      }
      for (size_t v = 0; v < size_t(mesh.VertexCount()); ++v) {
        velk::Color colour = tint[v];
        if (v < colours.size()) colour = colour * colours[v];
        const uint32_t key = velk::Color32(colour).Rgba();
        // The current size is the column a new colour will get, as it is appended right after. For
        // a known colour try_emplace changes nothing and the old column is used.
        auto [found, added] = colourIndex.try_emplace(key, _skin.size());
        if (added) {
          if (_skin.size() == kMaxSkinColours) Fail("the model has too many colours");
          _skin.push_back(velk::Color32(colour));
        }
        _vertexColour.push_back(found->second);
        // An unskinned vertex moves with its renderer's node. A skinned one is assigned to its
        // strongest bone, the first on a tie, and falls back to the renderer's node if that bone
        // index is out of range or its bone is null.
        velk::Transform* follows = part.renderer->GetTransform();
        if (part.skinned && v < weights.size()) {
          const velk::BoneWeight& weight = weights[v];
          const auto strongest = std::max_element(weight.weight.begin(), weight.weight.end());
          const int bone = weight.index[size_t(strongest - weight.weight.begin())];
          if (bone >= 0 && size_t(bone) < bones.size() && bones[size_t(bone)]) {
            follows = bones[size_t(bone)];
          }
        }
        _lanes.push_back(IsUpper(follows) ? 1 : 0);
      }
    }
    _bindPose = Capture();
  }

  // Reads the model as it is posed now and changes none of its nodes. Parts are walked in _parts
  // order, so entry v is the same vertex in every frame and in the bind pose.
  Frame Capture() {
    Frame frame;
    frame.positions.reserve(_vertexCount);
    frame.normals.reserve(_vertexCount);
    // Taking the root's own transform out keeps the result independent of where the root stands.
    const velk::Matrix4x4 toRoot = _root->GetTransform()->GetWorldToLocalMatrix();
    for (const Part& part : _parts) {
      const velk::Mesh* mesh = part.source;
      velk::Ref<velk::Mesh> posed;
      if (part.skinned) {
        // Skinning goes into a temporary mesh so that the shared source mesh keeps its bind pose;
        // the temporary is destroyed once its vertices are copied.
        posed = velk::MakeRef<velk::Mesh>();
        static_cast<velk::SkinnedMeshRenderer*>(part.renderer)->BakeMesh(*posed);
        mesh = posed.Get();
      }
      const velk::Matrix4x4 matrix =
          toRoot * part.renderer->GetTransform()->GetLocalToWorldMatrix();
      const auto& positions = mesh->GetVertices();
      const auto& normals = mesh->GetNormals();
      // The count comes from the source mesh, with defaults for missing data, so each frame holds
      // exactly _vertexCount entries and later loops can index without checking.
      for (size_t v = 0; v < size_t(part.source->VertexCount()); ++v) {
        const velk::Vector3 p = v < positions.size() ? positions[v] : velk::Vector3();
        const velk::Vector3 n = v < normals.size() ? normals[v] : velk::Vector3(0, 1, 0);
        frame.positions.push_back(matrix.MultiplyPoint3x4(p));
        frame.normals.push_back(velk::Vector3::Normalize(matrix.MultiplyVector(n)));
      }
      if (posed) posed->Destroy();
    }
    return frame;
  }

  // One box serves all clips, so the shader needs a single minimum and size. The bind pose is not
  // included. Bake has made sure there is at least one frame, without which the limits would stay
  // inverted.
  void MeasureBounds() {
    velk::Vector3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max());
    velk::Vector3 high = -low;
    for (const Frame& frame : _frames) {
      for (const velk::Vector3& p : frame.positions) {
        // A NaN or infinite coordinate would spoil the box that all positions are scaled by, so it
        // stops the bake here.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
          Fail("a clip poses a vertex at no finite place");
        }
        low = velk::Vector3::Min(low, p);
        high = velk::Vector3::Max(high, p);
      }
    }
    _boundsMin = low;
    // A flat box still divides: give every side some size.
    _boundsSize = velk::Vector3::Max(high - low, velk::Vector3(1e-4f, 1e-4f, 1e-4f));
  }

  /// Texel (v, r) as the shader reads it; rows are written top first, so the last row leads.
  velk::Image FramesImage() const {
    // One column per vertex. Rows run in three blocks: with 2 frames the height is 6, and frame 1
    // has its high bytes in row 1, low bytes in row 3 and normals in row 5, where row 0 is the
    // last line of the image.
    const uint32_t width = uint32_t(_vertexCount);
    const uint32_t rows = uint32_t(_frames.size());
    velk::Image image{width, rows * 3, {}};
    image.rgba.assign(size_t(width) * image.height * 4, 0);
    auto texel = [&](uint32_t x, uint32_t row) {
      return &image.rgba[(size_t(image.height - 1 - row) * width + x) * 4];
    };
    for (uint32_t f = 0; f < rows; ++f) {
      const Frame& frame = _frames[f];
      for (uint32_t v = 0; v < width; ++v) {
        uint8_t* high = texel(v, f);
        uint8_t* low = texel(v, f + rows);
        uint8_t* normal = texel(v, f + rows * 2);
        const velk::Vector3 p = frame.positions[v];
        const float fractions[3] = {(p.x - _boundsMin.x) / _boundsSize.x,
                                    (p.y - _boundsMin.y) / _boundsSize.y,
                                    (p.z - _boundsMin.z) / _boundsSize.z};
        const velk::Vector3 n = frame.normals[v];
        const float directions[3] = {n.x, n.y, n.z};
        for (int c = 0; c < 3; ++c) {
          // Eight bits would be too coarse for positions, so each fraction is spread over two
          // bytes. The middle of the box, 0.5, becomes 32768: high byte 128, low byte 0. The
          // reader gets it back as (high * 256 + low) / 65535 * size + minimum.
          const auto q = uint32_t(std::lround(std::clamp(fractions[c], 0.0f, 1.0f) * 65535.0f));
          high[c] = uint8_t(q >> 8);
          low[c] = uint8_t(q & 0xff);
          // Maps -1 to 0, 0 to 128 and 1 to 255; a reader undoes it with value / 255 * 2 - 1.
          normal[c] =
              uint8_t(std::lround((std::clamp(directions[c], -1.0f, 1.0f) * 0.5f + 0.5f) * 255));
        }
        // Alpha carries no data; it is set to opaque.
        high[3] = low[3] = normal[3] = 255;
      }
    }
    return image;
  }

  // Texel i is skin colour i, in the order in which ReadBindPose first met the colours.
  velk::Image SkinImage() const {
    velk::Image image{uint32_t(_skin.size()), 1, {}};
    for (const velk::Color32& colour : _skin) {
      image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    return image;
  }

  std::string Png(const velk::Image& image) const {
    const std::vector<std::byte> png = velk::EncodePng(image);
    if (png.empty()) Fail("a texture could not be encoded");
    return std::string(reinterpret_cast<const char*>(png.data()), png.size());
  }

  // Without a precision fmt writes the shortest text that reads back as the same float, so nothing
  // is lost in the JSON.
  static std::string Number(float value) { return fmt::format("{}", value); }

  template <class T, class Format>
  static std::string List(const std::vector<T>& values, Format format) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) text += ',';
      text += format(values[i]);
    }
    return text + "]";
  }

  // Writes the mesh in its bind pose together with what is needed to unpack the frames texture. It
  // needs the box and the final number of skin colours.
  std::string BodyData(const std::string& name) const {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> uvs;
    for (size_t v = 0; v < _vertexCount; ++v) {
      const velk::Vector3 p = _bindPose.positions[v];
      const velk::Vector3 n = _bindPose.normals[v];
      positions.insert(positions.end(), {p.x, p.y, p.z});
      normals.insert(normals.end(), {n.x, n.y, n.z});
      // Aims at the middle of the colour's texel, so that filtering does not mix in a neighbour.
      // Colour 1 of 4 gives u = 1.5 / 4 = 0.375; v is the middle of the single row.
      uvs.insert(uvs.end(), {(float(_vertexColour[v]) + 0.5f) / float(_skin.size()), 0.5f});
    }
    const bool split = !_upper.empty();
    auto vector = [](velk::Vector3 v) {
      return fmt::format("{{\"x\":{},\"y\":{},\"z\":{}}}", v.x, v.y, v.z);
    };
    auto integer = [](int32_t i) { return std::to_string(i); };
    std::string text = "{\"format\":\"velk.data\",\"version\":1,\"type\":\"BakedModelData\",";
    text += "\"fields\":{\"modelName\":\"" + name + "\",";
    text += "\"positions\":" + List(positions, Number) + ",";
    text += "\"normals\":" + List(normals, Number) + ",";
    text += "\"uvs\":" + List(uvs, Number) + ",";
    if (split) text += "\"lanes\":" + List(_lanes, integer) + ",";
    text += "\"triangles\":" + List(_triangles, integer) + ",";
    text += fmt::format("\"frameCount\":{},", _frames.size());
    text += "\"boundsMin\":" + vector(_boundsMin) + ",\"boundsSize\":" + vector(_boundsSize) + ",";
    text += fmt::format("\"split\":{},", split);
    // The two references must match the entry names given in Bake, without their extensions.
    text += "\"frames\":{\"$asset\":\"" + name + "_frames\"},";
    text += "\"skin\":{\"$asset\":\"" + name + "_skin\"}}}\n";
    return text;
  }

  static std::string Prefab(const std::string& name,
                            const std::vector<std::optional<std::pair<int32_t, int32_t>>>& clips) {
    std::string list = "[";
    for (size_t i = 0; i < clips.size(); ++i) {
      // A state with no clip is written with start, end and count 0, which keeps each list
      // position equal to its CurAnimType.
      const auto [start, count] = clips[i].value_or(std::make_pair(0, 0));
      if (i) list += ",\n        ";
      list += fmt::format(
          "{{\"CurAnimType\":{},\"StartFrame\":{},\"EndFrame\":{},\"FrameCount\":{},"
          "\"Speed\":1}}",
          i, start, count > 0 ? start + count - 1 : start, count);
    }
    list += "]";
    // For fmt, doubled braces stand for single ones in the JSON; {0} is the name, {1} the clip
    // list and {2} the shadow layer.
    return fmt::format(
        R"({{"format": "velk.prefab", "version": 1, "root": {{
  "id": 1, "name": "{0}",
  "components": [{{"id": 2, "type": "BakeRoleController"}}],
  "children": [{{
    "id": 3, "name": "Body",
    "components": [
      {{"id": 4, "type": "MeshFilter"}},
      {{"id": 5, "type": "MeshRenderer", "fields": {{"_renderingLayerMask": {2}}}}},
      {{"id": 6, "type": "BakedModelBody", "fields": {{"data": {{"$asset": "{0}_body"}}}}}},
      {{"id": 7, "type": "SpriteBakerAnimController", "fields": {{"AnimFrameInfo": {1}}}}}]}}]}}}}
)",
        name, list, kMovingShadowLayer);
  }

  struct NodePose {
    velk::Transform* node;
    velk::Vector3 position;
    velk::Quaternion rotation;
    velk::Vector3 scale;
  };

  std::string _recipeName;
  const BakeRecipe& _recipe;
  // Filled parent first by KeepPose, before any sampling, and written back ahead of each frame.
  std::vector<NodePose> _pose;
  velk::SceneObject* _root = nullptr;
  std::vector<Part> _parts;
  std::vector<velk::Transform*> _upper;
  size_t _vertexCount = 0;
  std::vector<int32_t> _triangles;
  std::vector<int32_t> _lanes;
  // Per vertex, the column of its colour in _skin.
  std::vector<size_t> _vertexColour;
  std::vector<velk::Color32> _skin;
  Frame _bindPose;
  std::vector<Frame> _frames;
  velk::Vector3 _boundsMin;
  velk::Vector3 _boundsSize;
};

}  // namespace

// Gives the model named by the recipe, so that its bytes can be loaded and passed to
// BakeVertexAnimation.
std::string BakeModelFile(std::string_view recipeText, std::string_view recipeName) {
  BakeRecipe recipe = ReadRecipe(recipeText, recipeName);
  if (recipe.model.empty()) throw ContentError(fmt::format("{}: names no model", recipeName));
  return recipe.model;
}

std::vector<BakedEntry> BakeVertexAnimation(std::string_view recipeName,
                                            std::string_view recipeText,
                                            std::span<const std::byte> model) {
  // The recipe is a local here because the Baker refers to it until Run returns.
  const BakeRecipe recipe = ReadRecipe(recipeText, recipeName);
  if (recipe.model.empty()) throw ContentError(fmt::format("{}: names no model", recipeName));
  return Baker(recipeName, recipe).Run(model);
}
