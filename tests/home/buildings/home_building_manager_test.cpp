/*
 * Drives home buildings from the script side and checks what the scene, the physics and the event
 * list hold afterwards. Most tests spawn through the Lua global `homes`, call Pump() so that
 * pending loads arrive, then read the result through the logic half (GetLBuilding) and the render
 * half (GetRBuilding) of the same id. The node of a building exists right after the spawn, while
 * its model exists only after Pump(). Deletion takes the building out of the manager at once, but
 * its objects live until Frame() ends the frame. Script failures collect in `errors`, which
 * several tests expect to be empty at their end.
 */
#include "home/buildings/home_building_manager.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "../home_fixture.h"
#include "engine/anim/model_asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/data_asset.h"
#include "engine/content/prefab_asset.h"
#include "engine/gfx/mesh.h"
#include "engine/physics/collider.h"
#include "engine/reflect/class_info.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/buildings/l_home_building.h"
#include "home/buildings/r_home_building.h"
#include "world/actors/base/trans_agent.h"
#include "world/troops/bake/anim_queue_manager.h"
#include "world/troops/bake/bake_role_controller.h"

namespace home_test {
namespace {

using velk::Vector3;

constexpr const char* kMill = "models/home/mill";
constexpr const char* kBarn = "models/home/barn";
constexpr const char* kSmoke = "effects/home/smoke";

/// A model of one triangle, 3 units high, under `path`.
void RegisterTriangleModel(const std::string& path) {
  velk::BuiltinResources::Register(path, []() -> velk::Ref<velk::Asset> {
    // The buffer holds one triangle: 3 vertices of three 4-byte floats make the 36 bytes named in
    // byteLength. The accessor's max of 3 on y is the height that the pick box test expects, so
    // the bounds and that test must change together.
    const std::string gltf =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
        R"("nodes":[{"name":"hall","mesh":0}],"meshes":[{"primitives":[{"attributes":)"
        R"({"POSITION":0}}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,)"
        R"("type":"VEC3","min":[0,0,0],"max":[1,3,1]}],"bufferViews":[{"buffer":0,)"
        R"("byteLength":36}],"buffers":[{"byteLength":36,"uri":)"
        R"("data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAQEAAAAAAAAAAAAAAAAAAAIA/"}]})";
    std::string error;
    return velk::ModelAsset::FromBytes("hall.gltf", std::as_bytes(std::span(gltf)), error);
  });
}

/// A model "models/home/shepherd" whose root carries a baked-animation controller.
void RegisterBakedModel() {
  velk::BuiltinResources::Register("models/home/shepherd", []() -> velk::Ref<velk::Asset> {
    // The controller sits on the root object because the tests look it up with GetComponent on the
    // model's own object, not on its children.
    const std::string json =
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "shepherd",)"
        R"( "components": [{"id": 2, "type": "BakeRoleController"}]}})";
    std::string error;
    return velk::PrefabAsset::FromJson("models/home/shepherd", json, error);
  });
}

class HomeBuildingTest : public HomeWorld {
 protected:
  // The base fixture comes first because Run and Give need its script state. The records in
  // `models` must stand before a spawn names their ids. 7 and 9 share one skin so that a change of
  // id without a change of path can be tested, and 8 has no area.
  void SetUp() override {
    HomeWorld::SetUp();
    velk::test::ServeTemplate(kMill, {"roof"});
    velk::test::ServeTemplate(kBarn);
    velk::test::ServeTemplate(kSmoke);
    Run(R"(
      models[7] = {skin = "models/home/mill", inCityScale = 2, area = {3, 4}}
      models[8] = {skin = "models/home/barn", inCityScale = 1}
      models[9] = {skin = "models/home/mill", inCityScale = 2}
    )");
    root = velk::SceneObject::Create("HomeRoot")->GetTransform();
    Give("root", root->GetSceneObject()->GetTransform());
    // The root is handed over before any test spawns, since each building's node is expected to
    // become its child.
    Run("homes = Native.HomeBuildingManager.Instance\nhomes:SetRoot(root)");
  }

  static HomeBuildingManager& Homes() { return *HomeBuildingManager::Instance(); }
  static RHomeBuilding* Render(int32_t id) { return Homes().GetRBuilding(id); }

  velk::Transform* root = nullptr;
};

TEST_F(HomeBuildingTest, ABuildingStandsWhereTheScriptsPutItWithItsModelRecord) {
  // Each listener writes its own text, so the list shows which one ran and how often. The second
  // also writes its two arguments, which gives "truetrue" when both are true.
  Run(R"(
    loads = {}
    mill = homes:SpawnHomeBuilding(11, 7, Native.Vector3(5, 0, 6), nil, 0)
    mill:AddModelLoadListener(function(a, b) loads[#loads + 1] = "first" end)
    mill:AddModelLoadListener(function(a, b) loads[#loads + 1] = tostring(a) .. tostring(b) end)
  )");
  velk::Transform* node = Homes().GetHomeBuildingView(11);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetParent(), root);
  EXPECT_EQ(node->GetLocalPosition(), Vector3(5, 0, 6));
  EXPECT_EQ(node->GetLocalScale(), Vector3(2, 2, 2)) << "inCityScale";
  // The node faces half a turn about y after this spawn. The comparison is a near one because
  // converting a quaternion to Euler angles rounds.
  EXPECT_NEAR(node->GetLocalRotation().EulerAngles().y, 180.0f, 1e-3f);
  EXPECT_EQ(Render(11)->Model(), nullptr) << "the model arrives later";

  Pump();
  velk::Transform* model = Render(11)->Model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetParent(), node);
  EXPECT_EQ(model->GetSceneObject()->GetName(), "mill");
  // The model keeps a zero local position, so the node alone carries the placement, and moving the
  // node moves the model with it.
  EXPECT_EQ(model->GetLocalPosition(), Vector3(0, 0, 0));
  const velk::BoxCollider* collider = Render(11)->Collider();
  ASSERT_NE(collider, nullptr);
  EXPECT_TRUE(collider->IsTrigger());
  // The box takes the area of the record as written, 3 by 4. It is not multiplied by the
  // inCityScale of 2, which the node already carries in its own scale.
  EXPECT_EQ(collider->GetSize().x, 3.0f) << "area x";
  EXPECT_EQ(collider->GetSize().z, 4.0f) << "area z";
  EXPECT_EQ(Global<std::vector<std::string>>("loads"), (std::vector<std::string>{"truetrue"}))
      << "only the second listener, once";

  // A listener added after the model is placed hears at once.
  Run("mill:AddModelLoadListener(function(a, b) loads[#loads + 1] = 'late' end)");
  EXPECT_EQ(Global<std::vector<std::string>>("loads").back(), "late");
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomeBuildingTest, ThePickBoxTakesTheModelsHeight) {
  RegisterTriangleModel("models/home/hall");
  Run(R"(models[20] = {skin = "models/home/hall", inCityScale = 1, area = {5, 6}}
         homes:SpawnHomeBuilding(11, 20, Native.Vector3(0, 0, 0), nil, 0))");
  // The pointer is taken before the model arrives and used again after Pump(), so the test also
  // relies on the collider being resized in place and not replaced.
  const velk::BoxCollider* collider = Render(11)->Collider();
  ASSERT_NE(collider, nullptr);
  EXPECT_EQ(collider->GetSize(), Vector3(5, 2, 6)) << "before the model: 2 high";
  Pump();
  ASSERT_NE(Render(11)->Model(), nullptr);
  EXPECT_EQ(collider->GetSize(), Vector3(5, 3, 6));
  // The centre lies at half the height, 3 / 2 = 1.5, which puts the bottom of the box on the
  // ground. A change to the height has to move the centre too.
  EXPECT_EQ(collider->GetCenter(), Vector3(0, 1.5f, 0));

  // A model whose root filter is empty takes the height of the first filter with a mesh.
  velk::BuiltinResources::Register("meshes/home/block", []() -> velk::Ref<velk::Asset> {
    return velk::MakeRef<velk::DataAsset>("meshes/home/block", velk::ClassOf<velk::Mesh>(),
                                          velk::Mesh::CreateCube(), "");
  });
  velk::BuiltinResources::Register("models/home/shed", []() -> velk::Ref<velk::Asset> {
    // The root's filter names no mesh and only the child "body" has the cube. This makes the
    // height search pass over a filter that exists but is empty.
    const std::string json =
        R"({"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "shed",)"
        R"( "components": [{"id": 2, "type": "MeshFilter"}], "children": [{"id": 3,)"
        R"( "name": "body", "components": [{"id": 4, "type": "MeshFilter", "fields":)"
        R"( {"_mesh": {"$asset": "meshes/home/block"}}}]}]}})";
    std::string error;
    return velk::PrefabAsset::FromJson("models/home/shed", json, error);
  });
  Run(R"(models[21] = {skin = "models/home/shed", inCityScale = 1, area = {2, 2}}
         homes:SpawnHomeBuilding(12, 21, Native.Vector3(6, 0, 0), nil, 0))");
  Pump();
  ASSERT_NE(Render(12)->Model(), nullptr);
  // The cube is 1 high, so the box becomes 2 x 1 x 2. A height still at 2 would mean that the
  // search had stopped at the root and left the starting value.
  EXPECT_EQ(Render(12)->Collider()->GetSize(), Vector3(2, 1, 2));
}

TEST_F(HomeBuildingTest, ABuildingEnabledAgainComesBackWithoutLoadingAgain) {
  Run("homes:SpawnHomeBuilding(11, 7, Native.Vector3(5, 0, 6), nil, 0)");
  Pump();
  RHomeBuilding* render = Render(11);
  velk::Transform* node = render->GetTarget();
  render->Disable();
  EXPECT_FALSE(node->GetSceneObject()->GetActiveSelf());
  // The node is moved away while disabled, so the position expected below can only come from
  // Enable() placing it again.
  node->SetLocalPosition({0, 0, 0});
  render->Enable();
  EXPECT_TRUE(node->GetSceneObject()->GetActiveSelf());
  EXPECT_EQ(node->GetLocalPosition(), Vector3(5, 0, 6)) << "placed from its logic half";
  EXPECT_EQ(render->ReferenceCount(), 1) << "no second load";
  EXPECT_NE(render->Model(), nullptr);
}

TEST_F(HomeBuildingTest, ABakedModelGetsItsRoleAndQueuesTheScriptsAnimations) {
  RegisterBakedModel();
  // The rolemodelid of the record is what the controller must report as its role once the model is
  // placed, so the record carries a 7 that can be recognised.
  Run(R"(models[30] = {skin = "models/home/shepherd", inCityScale = 1, rolemodelid = 7}
         shepherd = homes:SpawnHomeBuilding(11, 30, Native.Vector3(0, 0, 0), nil, 0))");
  Pump();
  ASSERT_NE(Render(11)->Model(), nullptr);
  auto* controller = Render(11)->Model()->GetSceneObject()->GetComponent<BakeRoleController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetRoleId(), 7);
  auto* queue = Velk::Anim::AnimQueueManager::Instance();
  // The queue is a singleton shared with other code, so the test counts from whatever is already
  // pending instead of assuming zero.
  const size_t before = queue->PendingCount();
  Run("shepherd:BakePlayAnimation(13)");
  EXPECT_EQ(queue->PendingCount(), before + 1);
  Run("shepherd:BakePlayAnimation(14)");
  EXPECT_EQ(queue->PendingCount(), before + 1) << "a newer request replaces the pending one";
  queue->End();
}

TEST_F(HomeBuildingTest, SpawningALiveIdIsRefusedAndTheBuildingStays) {
  Run("homes:SpawnHomeBuilding(11, 7, Native.Vector3(5, 0, 6), nil, 0)");
  // The pcall turns the refusal into values the test can read: `ok` becomes false and `message`
  // keeps the text, which must name the id.
  Run(R"(ok, message = pcall(function()
    homes:SpawnHomeBuilding(11, 8, Native.Vector3(1, 0, 1), nil, 0) end))");
  EXPECT_FALSE(Global<bool>("ok"));
  EXPECT_NE(Global<std::string>("message").find("11 is live"), std::string::npos);
  // Position and model id are both those of the first spawn. The refusal must therefore come
  // before anything of the live building is touched.
  EXPECT_EQ(Homes().GetHomeBuildingView(11)->GetLocalPosition(), Vector3(5, 0, 6));
  EXPECT_EQ(Render(11)->ModelId(), 7);
  // Deleted, the id may be spawned again; unknown ids do nothing.
  Run("homes:DeleteBuilding(11)\nhomes:DeleteBuilding(99)");
  EXPECT_EQ(Homes().GetHomeBuildingView(11), nullptr);
  Run("homes:SpawnHomeBuilding(11, 8, Native.Vector3(1, 0, 1), nil, 0)");
  EXPECT_EQ(Render(11)->ModelId(), 8);
}

TEST_F(HomeBuildingTest, ATapNearItsPressReportsTheBuildingsIdToTheScripts) {
  Run("homes:SpawnHomeBuilding(11, 7, Native.Vector3(5, 0, 6), nil, 0)");
  LHomeBuilding* building = Homes().GetLBuilding(11);
  UInput* touches = UInput::Instance();
  const float bias = GameDefine::ClickCityBias();
  // The first case below moves by bias - 1, which is a real movement inside the limit only if the
  // bias is above 1.
  ASSERT_GT(bias, 1.0f);
  struct Case {
    float moved;
    bool reported;
  };
  // The limit itself is excluded: a move of bias - 1 is a tap, a move of exactly bias is not. The
  // last case repeats a still tap after a refused one, to show that nothing of the refused press
  // lingers.
  for (const Case& tap : {Case{bias - 1.0f, true}, Case{bias, false}, Case{0.0f, true}}) {
    touches->curTouchPos = {100, 100};
    EXPECT_FALSE(building->OnTouchBegin());
    EXPECT_FALSE(building->OnTouchDrag(1.0f / 30.0f)) << "the camera follows a drag";
    // Only x changes, so the distance between press and release is exactly `moved`.
    touches->curTouchPos = {100 + tap.moved, 100};
    building->OnTouchEnd(WorldRayTarget::WorldActor, building, Vector3());
    // An event is recorded as its id followed by its argument, here 10304 and building 11. Taking
    // the events in each round keeps the rounds apart.
    EXPECT_EQ(TakeEvents(),
              tap.reported ? std::vector<std::string>{"10304 11"} : std::vector<std::string>{})
        << "moved " << tap.moved;
  }
}

TEST_F(HomeBuildingTest, PickingFindsTheBuildingsAmongTheHits) {
  Run(R"(homes:SpawnHomeBuilding(1, 8, Native.Vector3(0, 0, 0), nil, 0)
         homes:SpawnHomeBuilding(2, 8, Native.Vector3(9, 0, 0), nil, 0))");
  velk::SceneObject* other = velk::SceneObject::Create("tree");
  velk::SceneObject* a = Homes().GetHomeBuildingView(1)->GetSceneObject();
  velk::SceneObject* b = Homes().GetHomeBuildingView(2)->GetSceneObject();
  // The tree comes first on purpose. It belongs to no building, so the search must step over it
  // and report index 1, the place of building 1 in this list.
  const std::vector<velk::SceneObject*> hits{other, a, b};
  std::vector<LActor*> found;
  int index = -1;
  EXPECT_TRUE(Homes().OnCastArrar(hits, found, index, Vector3(), false));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(found, (std::vector<LActor*>{Homes().GetLBuilding(1)}));
  // The list belongs to the caller and is emptied between calls, so each check sees only what its
  // own call added.
  found.clear();
  // With the last argument true the search goes on past the first building and collects both, in
  // the order of the hits.
  EXPECT_TRUE(Homes().OnCastArrar(hits, found, index, Vector3(), true));
  EXPECT_EQ(found, (std::vector<LActor*>{Homes().GetLBuilding(1), Homes().GetLBuilding(2)}));
  found.clear();
  // Without hits the index is 0, which is also a valid position. Callers have to test the returned
  // bool before they use it.
  EXPECT_FALSE(Homes().OnCastArrar({}, found, index, Vector3(), false));
  EXPECT_EQ(index, 0);
  LActor* actor = nullptr;
  EXPECT_FALSE(Homes().OnCast(other, actor));
  EXPECT_EQ(actor, nullptr);
}

TEST_F(HomeBuildingTest, AnAttachmentIsLoadedOnceAndKeptWhileHidden) {
  // The same path is played twice, at heights 2 and 3, and a path that was never played is
  // stopped. The second play must reuse the holder of the first, and the stray stop must do
  // nothing.
  Run(R"(mill = homes:SpawnHomeBuilding(11, 7, Native.Vector3(0, 0, 0), nil, 0)
         local one, zero = Native.Vector3(1, 1, 1), Native.Vector3(0, 2, 0)
         mill:PlayEffect("effects/home/smoke", one, zero, Native.Quaternion.Identity())
         mill:PlayEffect("effects/home/smoke", one, Native.Vector3(0, 3, 0),
                         Native.Quaternion.Identity())
         mill:StopModelSkill("effects/never/shown"))");
  RHomeBuilding* render = Render(11);
  EXPECT_EQ(render->ReferenceCount(), 2) << "the model and one load of the effect";
  velk::SceneObject* holder = render->Attachment(kSmoke);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetTransform()->GetLocalPosition(), Vector3(0, 3, 0)) << "placed anew";
  Pump();
  // The holder exists before the effect has loaded. After Pump() it has a single child, although
  // the effect was played twice.
  ASSERT_EQ(holder->GetTransform()->ChildCount(), 1);
  Run("mill:StopEffect('effects/home/smoke')");
  EXPECT_FALSE(holder->GetActiveSelf());
  EXPECT_EQ(render->ReferenceCount(), 2) << "hidden, not released";
  // A message short of its arguments is refused and changes nothing.
  Homes().GetLBuilding(11)->SendMessage(LHomeBuilding::kMsgModelSkill, {true, std::string("x")});
  EXPECT_EQ(render->Attachment("x"), nullptr);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(HomeBuildingTest, AnAnimationOutsideTheClipListIsAScriptError) {
  Run("mill = homes:SpawnHomeBuilding(11, 7, Native.Vector3(0, 0, 0), nil, 0)");
  // The values lie below and above the accepted numbers. 2147483648 is one more than an int32_t
  // can hold, so it has to be refused and must not wrap into a negative number.
  for (const char* value : {"-1", "41", "100", "2147483648"}) {
    Run(std::string("ok = pcall(function() mill:BakePlayAnimation(") + value + ") end)");
    EXPECT_FALSE(Global<bool>("ok")) << value;
  }
  Run("ok = pcall(function() mill:BakePlayAnimation(13) end)");
  EXPECT_TRUE(Global<bool>("ok")) << "IdleA; without a baked model nothing plays";
}

TEST_F(HomeBuildingTest, AModelChangeLoadsTheNewPathAndNeverPlacesTheOld) {
  // There is no Pump() here, so the mill is still loading during both model changes below.
  Run("homes:SpawnHomeBuilding(11, 7, Native.Vector3(0, 0, 0), nil, 0)");
  RHomeBuilding* render = Render(11);
  // Model 9 shares model 7's path: only the id changes.
  Homes().ChangeHomeBuildingModel(11, 9);
  EXPECT_EQ(render->ModelId(), 9);
  // An equal path keeps the running load: the count stays at 1 where a second load would make it
  // 2.
  EXPECT_EQ(render->ReferenceCount(), 1);
  // A change while the mill still loads: the barn comes, the mill never does.
  Homes().ChangeHomeBuildingModel(11, 8);
  EXPECT_EQ(render->BuildSkin(), kBarn);
  Pump();
  ASSERT_NE(render->Model(), nullptr);
  EXPECT_EQ(render->Model()->GetSceneObject()->GetName(), "barn");
  // One child and one reference together show that the mill was neither placed beside the barn nor
  // left held after the change.
  EXPECT_EQ(Homes().GetHomeBuildingView(11)->ChildCount(), 1);
  EXPECT_EQ(render->ReferenceCount(), 1);
}

TEST_F(HomeBuildingTest, ABuildingDeletedFromItsOwnTapOrTickGoesAtTheFramesEnd) {
  // The handler deletes the building from inside its own OnTouchEnd: the tap raises 10304, the
  // script receives the id and calls DeleteBuilding before OnTouchEnd has returned.
  Run(R"(homes:SpawnHomeBuilding(11, 7, Native.Vector3(0, 0, 0), nil, 0)
         homes:SpawnHomeBuilding(12, 8, Native.Vector3(4, 0, 0), nil, 0)
         onEvent = function(id, configId) if id == 10304 then homes:DeleteBuilding(configId) end end)");
  Pump();
  // A weak pointer does not keep the node alive, so it can show both that the node outlasts the
  // delete and that the frame's end destroys it.
  velk::Weak<velk::Transform> node(Homes().GetHomeBuildingView(11));
  LHomeBuilding* building = Homes().GetLBuilding(11);
  // This reference keeps the logic half alive while OnTouchEnd runs on it, whatever the manager
  // lets go of during the delete.
  velk::Ref<LHomeBuilding> held(building);
  building->OnTouchBegin();
  building->OnTouchEnd(WorldRayTarget::WorldActor, building, Vector3());
  EXPECT_EQ(Homes().GetHomeBuildingView(11), nullptr) << "gone from the manager at once";
  ASSERT_TRUE(node) << "its objects wait for the frame's end";
  EXPECT_FALSE(node->GetSceneObject()->GetActiveSelf());
  // The manager ticks once between the delete and the frame's end, when the building is gone from
  // it but its objects still exist.
  Homes().Tick(1.0f / 30.0f);
  Frame();
  EXPECT_FALSE(node) << "destroyed at the frame's end";

  // A script that deletes the building in the middle of its tick, as an animation event may.
  Run(R"(local base = Native.base(Native.RActor, "Tick")
         Native.patch(Native.RHomeBuilding, "Tick", function(self, dt)
           homes:DeleteBuilding(self.ID)
           base(self, dt)
         end))");
  velk::Weak<velk::Transform> barn(Homes().GetHomeBuildingView(12));
  Homes().Tick(1.0f / 30.0f);
  // A patch applies to the class and not to one object, so it is taken off before anything else
  // ticks.
  Run("Native.patch(Native.RHomeBuilding, 'Tick', nil)");
  EXPECT_EQ(Homes().AliveCount(), 0);
  EXPECT_TRUE(barn);
  Frame();
  EXPECT_FALSE(barn);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HomeBuildingTest, ABakedBuildingDeletedFromItsAnimationsTickGoesAtTheFramesEnd) {
  RegisterBakedModel();
  Run(R"(models[30] = {skin = "models/home/shepherd", inCityScale = 1, rolemodelid = 7}
         homes:SpawnHomeBuilding(13, 30, Native.Vector3(0, 0, 0), nil, 0))");
  Pump();
  velk::Weak<velk::Transform> model(Render(13)->Model());
  ASSERT_TRUE(model);
  // Here the delete comes from one level deeper. The manager's tick reaches the controller on the
  // model, and the controller's tick deletes the building that owns the model.
  Run(R"(Native.patch(Native.BakeRoleController, "Tick", function(self, dt)
           homes:DeleteBuilding(13)
         end))");
  Homes().Tick(1.0f / 30.0f);
  Run("Native.patch(Native.BakeRoleController, 'Tick', nil)");
  EXPECT_EQ(Homes().AliveCount(), 0);
  EXPECT_TRUE(model) << "the model whose tick ran is whole until the frame's end";
  Frame();
  EXPECT_FALSE(model);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace home_test
