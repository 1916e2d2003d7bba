// Models read from the glTF format: the node tree, meshes, skins and clips, and what damaged or
// hostile input gives.
#include "engine/anim/model_asset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/template_instance.h"
#include "engine/base/log.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fixture.h"

namespace velk::test {
namespace {

// Standard base64 with padding, so the buffer can sit in a data URI. Bytes past the end count as
// zero bits, and '=' replaces the digits they would fill: the single byte 1 gives the chunk
// 0x010000 and so "AQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += kDigits[(chunk >> 18) & 63];
    out += kDigits[(chunk >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
  }
  return out;
}

/// Builds the one buffer of a test model, section by section.
struct Buffer {
  std::vector<uint8_t> bytes;
  // Returns the offset at which the section starts, to be used as its byteOffset. The floats keep
  // the host's byte order, which has to be little-endian as glTF buffers are.
  size_t Floats(std::initializer_list<float> values) {
    size_t at = bytes.size();
    for (float v : values) {
      uint8_t raw[4];
      std::memcpy(raw, &v, 4);
      bytes.insert(bytes.end(), raw, raw + 4);
    }
    return at;
  }
  size_t Bytes(std::initializer_list<uint8_t> values) {
    size_t at = bytes.size();
    bytes.insert(bytes.end(), values);
    // Zeros fill up to a multiple of four so that floats added next start aligned. Six index bytes
    // take eight here, while their view still states a length of 6.
    while (bytes.size() % 4)
      bytes.push_back(0);
    return at;
  }
};

// A bent arm: the root "Hip" holds "Arm" one unit up; the mesh's one triangle has its first
// corner at (1, 1, 0) of the format, bound wholly to the arm; the clip turns the arm a quarter
// about z over one second.
std::string ArmModel(int jointOfFirstCorner = 1, int indexCount = 3) {
  // Sections are added in the order of the buffer views, and each accessor uses the view of its
  // own number, so a section put in between shifts the numbers after it. A changed argument breaks
  // one rule alone: joint 7 is not in the skin's list of two, and 40 two-byte indices need 80
  // bytes where their view has 6.
  Buffer b;
  size_t positions = b.Floats({1, 1, 0, 0, 0, 0, 0, 1, 0});
  // Joint numbers index the skin's list [1,2], not the nodes: 1 means node 2, the arm, and 0 means
  // node 1, the hip, which holds the other two corners.
  size_t joints = b.Bytes({uint8_t(jointOfFirstCorner), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  size_t weights = b.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  size_t indices = b.Bytes({0, 0, 1, 0, 2, 0});
  // The matrices are stored by columns, so the 0, -1, 0 ending the second one is a translation. It
  // undoes the arm's height: the corner (1, 1, 0) becomes (1, 0, 0) as seen from the arm.
  size_t poses = b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});
  size_t times = b.Floats({0, 1});
  const float s = std::sqrt(0.5f);
  // Quaternions in the order x, y, z, w: no turn, then the sine and cosine of 45 degrees, half of
  // the 90 they stand for.
  size_t turns = b.Floats({0, 0, 0, 1, 0, 0, s, s});
  auto view = [](size_t offset, size_t length) {
    return "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
           ",\"byteLength\":" + std::to_string(length) + "}";
  };
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,1]}],)";
  json += R"("nodes":[{"name":"Body","mesh":0,"skin":0},{"name":"Hip","children":[2]},)";
  json += R"({"name":"Arm","translation":[0,1,0]}],)";
  json += R"("skins":[{"joints":[1,2],"inverseBindMatrices":4}],)";
  json += R"("meshes":[{"name":"arm","primitives":[{"attributes":{"POSITION":0,"JOINTS_0":1,)";
  json += R"("WEIGHTS_0":2},"indices":3}]}],)";
  json += R"("animations":[{"name":"bend","channels":[{"sampler":0,"target":{"node":2,)";
  json += R"("path":"rotation"}}],"samplers":[{"input":5,"output":6}]}],)";
  json += "\"accessors\":[";
  json +=
      R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)";
  json += R"({"bufferView":1,"componentType":5121,"count":3,"type":"VEC4"},)";
  json += R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC4"},)";
  json += R"({"bufferView":3,"componentType":5123,"count":)" + std::to_string(indexCount) +
          R"(,"type":"SCALAR"},)";
  json += R"({"bufferView":4,"componentType":5126,"count":2,"type":"MAT4"},)";
  json += R"({"bufferView":5,"componentType":5126,"count":2,"type":"SCALAR","min":[0],"max":[1]},)";
  json += R"({"bufferView":6,"componentType":5126,"count":2,"type":"VEC4"}],)";
  json += "\"bufferViews\":[" + view(positions, 36) + "," + view(joints, 12) + "," +
          view(weights, 48) + "," + view(indices, 6) + "," + view(poses, 128) + "," +
          view(times, 8) + "," + view(turns, 32) + "],";
  json += "\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
          ",\"uri\":\"data:application/octet-stream;base64," + Base64(b.bytes) + "\"}]}";
  return json;
}

Ref<ModelAsset> Read(const std::string& text, std::string& error) {
  return ModelAsset::FromBytes("models/arm.gltf",
                               std::as_bytes(std::span(text.data(), text.size())), error);
}

// The tests leave the objects they instantiate in the scene; the base's TearDown resets it before
// the next test.
class ModelAssetTest : public AnimTest {};

TEST_F(ModelAssetTest, ASkinnedCornerFollowsItsBone) {
  std::string error;
  Ref<ModelAsset> model = Read(ArmModel(), error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->GetClipCount(), 1);
  SceneObject* root = model->Instantiate();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetName(), "arm");
  Transform* arm = root->GetTransform()->Find("Hip/Arm");
  ASSERT_NE(arm, nullptr);
  auto* skin = root->GetComponentInChildren<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  auto baked = MakeRef<Mesh>();
  // Baking writes the vertices as the bones pose them at this moment, so it has to be repeated
  // after the player has moved them.
  skin->BakeMesh(*baked);
  // The engine's x is the format's mirrored.
  Vector3 corner = baked->GetVertices()[0];
  EXPECT_NEAR(corner.x, -1.0f, 1e-5f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-5f);

  auto* player = root->GetComponent<Animation>();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(player->Play("bend"));
  // One second lands exactly on the last key, and its pose must hold there: (1, 0, 0) seen from
  // the arm turns to (0, 1, 0), and the arm's height makes that (0, 2, 0).
  player->Advance(1.0f);
  skin->BakeMesh(*baked);
  corner = baked->GetVertices()[0];
  // A quarter turn about z takes the corner from beside the arm's root to above it.
  EXPECT_NEAR(corner.x, 0.0f, 1e-4f);
  EXPECT_NEAR(corner.y, 2.0f, 1e-4f);
  EXPECT_NEAR(corner.z, 0.0f, 1e-4f);
  // Halfway, the linear keys give a turn of 45 degrees.
  ASSERT_TRUE(player->Play("bend"));
  player->GetState("bend")->SetTime(0.5f);
  // Sample applies the pose of the time just set without letting time pass. Halfway between two
  // quaternions, spherical and normalised linear interpolation agree, so the check holds for
  // either.
  player->Sample();
  EXPECT_NEAR(Quaternion::Angle(arm->GetLocalRotation(), Quaternion::Identity()), 45.0f, 0.5f);
}

TEST_F(ModelAssetTest, DamagedModelsAreRefusedWithAReason) {
  std::string good = ArmModel();
  struct Case {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "empty"},
      {"{not json", "not json"},
      {good.substr(0, good.size() / 2), "cut short"},
      {ArmModel(7), "a joint the skin lacks"},
      {ArmModel(1, 40), "indices past their buffer"},
      {R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"../secret.bin"}]})",
       "an external file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The error is new in each round, so a reason left by an earlier case cannot hide a refusal
    // that gives none.
    std::string error;
    EXPECT_FALSE(Read(c.text, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ModelAssetTest, BundlesReadModelEntriesThroughTheImporter) {
  ModelAsset::InstallImporter();
  BundleWriter writer;
  writer.Add("models/arm.gltf", AssetKind::Model, ArmModel());
  // The length is passed because the text holds zero bytes; without it the string would end after
  // five characters. The eight bytes are the magic and version of a binary glTF, so its 12-byte
  // header stops before the length field.
  writer.Add("models/broken.glb", AssetKind::Model, std::string("glTF\x02\0\0\0", 8));
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  ASSERT_TRUE(bundle);
  auto model = bundle->LoadAsset<ModelAsset>("models/arm");
  ASSERT_TRUE(model);
  EXPECT_EQ(model->GetKind(), AssetKind::Model);
  EXPECT_EQ(model->GetMeshCount(), 1);
  EXPECT_NE(model->FindClip("bend"), nullptr);
  EXPECT_FALSE(bundle->LoadAsset("models/broken"));
  // Unloading with true destroys the loaded assets too, and a Ref to a destroyed object tests
  // false although it is still held.
  bundle->Unload(true);
  EXPECT_FALSE(model);
}

// One triangle drawn twice, by materials that name their shaders: one the library has, one it
// lacks.
std::string ShadedModel() {
  // Both primitives use the same accessors and differ in their material alone. No skin is given,
  // so the node is expected to get a plain MeshRenderer.
  Buffer b;
  size_t positions = b.Floats({1, 1, 0, 0, 0, 0, 0, 1, 0});
  size_t indices = b.Bytes({0, 0, 1, 0, 2, 0});
  std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)";
  json += R"("nodes":[{"name":"Leaf","mesh":0}],"meshes":[{"primitives":[)";
  json += R"({"attributes":{"POSITION":0},"indices":1,"material":0},)";
  json += R"({"attributes":{"POSITION":0},"indices":1,"material":1}]}],)";
  json += R"("materials":[{"name":"known","extras":{"shader":"Velk/Unlit"}},)";
  json += R"({"name":"unknown","extras":{"shader":"No/Such/Shader"}}],)";
  json +=
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)";
  json += R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)";
  json += "\"bufferViews\":[{\"buffer\":0,\"byteOffset\":" + std::to_string(positions) +
          ",\"byteLength\":36},{\"buffer\":0,\"byteOffset\":" + std::to_string(indices) +
          ",\"byteLength\":6}],";
  json += "\"buffers\":[{\"byteLength\":" + std::to_string(b.bytes.size()) +
          ",\"uri\":\"data:application/octet-stream;base64," + Base64(b.bytes) + "\"}]}";
  return json;
}

TEST_F(ModelAssetTest, MaterialsTakeTheShaderTheyNameOrTheLitOne) {
  std::string error;
  // The capture must be alive before the model is read, since the missing shader is reported
  // during the read. It is a warning and not a failure: the model still loads, with the lit shader
  // in that place.
  LogCapture capture;
  Ref<ModelAsset> model = Read(ShadedModel(), error);
  ASSERT_TRUE(model) << error;
  ASSERT_EQ(model->GetMaterialCount(), 2);
  EXPECT_EQ(model->GetMaterial(0)->GetShader(), Shader::Find("Velk/Unlit"));
  EXPECT_EQ(model->GetMaterial(1)->GetShader(), Shader::Find("Velk/Lit"));
  EXPECT_TRUE(capture.Contains("No/Such/Shader", LogLevel::Warning));
}

TEST_F(ModelAssetTest, AFrontOfTheFormatStaysAFrontOnceMirrored) {
  std::string error;
  Ref<ModelAsset> model = Read(ShadedModel(), error);
  ASSERT_TRUE(model) << error;
  // The triangle turns counter-clockwise seen from -z, its front in the format. The engine's own
  // faces (the primitive cube's) wind so that the cross product of their first two edges points
  // out of the front: so must the mirrored triangle, or it is drawn from behind.
  const Mesh* mesh = model->GetMesh(0);
  ASSERT_NE(mesh, nullptr);
  const std::vector<int> indices = mesh->GetIndices(0);
  ASSERT_EQ(indices.size(), 3u);
  const std::vector<Vector3>& v = mesh->GetVertices();
  const Vector3 a = v[size_t(indices[0])];
  // Mirroring alone would turn the face round. The corners become (-1, 1, 0), (0, 0, 0) and (0, 1,
  // 0), whose edges (1, -1, 0) and (1, 0, 0) have a cross product with z = 1. Swapping the last
  // two corners gives z = -1, the side that was the front before.
  const Vector3 front = Vector3::Cross(v[size_t(indices[1])] - a, v[size_t(indices[2])] - a);
  EXPECT_LT(front.z, 0.0f);
  EXPECT_EQ(v[size_t(indices[0])], Vector3(-1, 1, 0)) << "the first corner stays first";
}

TEST_F(ModelAssetTest, ModelsAndPrefabsAreTemplatesThatMakeCopies) {
  std::string error;
  Ref<ModelAsset> model = Read(ShadedModel(), error);
  ASSERT_TRUE(model) << error;
  EXPECT_TRUE(IsTemplateAsset(model.Get()));
  SceneObject* copy = InstantiateTemplate(model.Get());
  ASSERT_NE(copy, nullptr);
  Transform* leaf = copy->GetTransform()->Find("Leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_NE(leaf->GetSceneObject()->GetComponent<MeshRenderer>(), nullptr);

  std::string prefabError;
  Ref<PrefabAsset> prefab = PrefabAsset::FromJson(
      "models/stage.prefab",
      R"({"format":"velk.prefab","version":1,"root":{"id":1,"name":"Stage"}})", prefabError);
  ASSERT_TRUE(prefab) << prefabError;
  // The second argument is the parent the copy is placed under.
  SceneObject* stage = InstantiateTemplate(prefab.Get(), copy->GetTransform());
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->GetTransform()->GetParent(), copy->GetTransform());

  // A live scene object's transform is an object but no template, so making a copy of it gives
  // null, just as null itself does, rather than an error.
  EXPECT_FALSE(IsTemplateAsset(leaf));
  EXPECT_EQ(InstantiateTemplate(leaf), nullptr);
  EXPECT_EQ(InstantiateTemplate(nullptr), nullptr);
}

}  // namespace
}  // namespace velk::test
