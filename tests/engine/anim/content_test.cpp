// Clips, controllers and models as content: data assets that name one another, and model entries
// of bundles read through the importer.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/model_asset.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_writer.h"
#include "engine/content/data_asset.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fixture.h"

namespace velk::test {
namespace {

// Gives the shared animation setup a name of its own for the content tests.
class AnimContentTest : public AnimTest {};

// Packs a clip and a controller into one bundle in memory and plays the result. The controller
// refers to its clip by asset path without the extension, so loading the controller must also find
// and load the clip.
TEST_F(AnimContentTest, AControllerAssetPlaysTheClipAssetItNames) {
  auto idle = MoveX("idle", {{0, 0}, {1, 6}}, WrapMode::Loop);
  const std::string controller = std::string(R"({"format": "velk.data", "version": 1, "type": ")") +
                                 ClassOf<AnimatorController>().fullName +
                                 R"(", "fields": {"_name": "soldier",
          "_parameters": [{"name": "Fire", "type": 9}],
          "_layers": [{"name": "Base", "states": [{"name": "Idle",
                                                    "motion": {"$asset": "anim/idle"}}]}]}})";
  BundleWriter writer;
  writer.Add("anim/idle.asset", AssetKind::Data, DataAsset::ToJson(*idle));
  writer.Add("anim/soldier.asset", AssetKind::Data, controller);
  Ref<Bundle> bundle = Bundle::OpenMemory(writer.Build());
  ASSERT_TRUE(bundle);
  auto data = bundle->LoadAsset<DataAsset>("anim/soldier");
  ASSERT_TRUE(data);
  auto* loaded = data->ValueAs<AnimatorController>();
  ASSERT_NE(loaded, nullptr);
  // Loading the controller has already resolved the path to a clip, although the test never asked
  // for the clip.
  ASSERT_EQ(loaded->GetAnimationClips().size(), 1u);
  EXPECT_EQ(loaded->GetAnimationClips()[0]->GetName(), "idle");

  SceneObject* object = SceneObject::Create("Soldier");
  auto* animator = object->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(loaded);
  animator->Advance(0.5f);
  // The clip runs from 0 to 6 in one second, so half a second gives 3.
  EXPECT_NEAR(object->GetTransform()->GetLocalPosition().x, 3.0f, 1e-4f);
  bundle->Unload(false);
}

}  // namespace
}  // namespace velk::test
