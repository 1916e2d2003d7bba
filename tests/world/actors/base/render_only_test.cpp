/*
 * Checks how an OnlyRActor passes positions on to the transform it drives, and how a RenderEntity
 * changes a renderer's material and finds its quality feature. A position goes into the actor's
 * agent and is written to the target at once or on a later Update, depending on whether a target
 * exists and what is still pending. The material cases follow one renderer from its shared
 * material to a private one and back. Scene objects are built by hand for each case and cleared by
 * the fixture.
 */
#include <gtest/gtest.h>

#include "common/camera/camera_manager.h"
#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "shell/quality/nart_quality_feature.h"
#include "world/actors/base/only_r_actor.h"
#include "world/actors/base/parent_space.h"
#include "world/actors/base/render_entity.h"

namespace {

class RenderOnlyTest : public ::testing::Test {
 protected:
  // The camera manager goes first, while the scene still exists, and only if there is one. The
  // flush comes last so that it covers what the earlier steps destroyed.
  void TearDown() override {
    if (CameraManager* cameras = CameraManager::TryInstance()) cameras->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
  }
};

TEST_F(RenderOnlyTest, ValuesGivenBeforeTheTargetWaitInTheAgent) {
  auto actor = velk::MakeRef<OnlyRActor>();
  actor->Start();
  actor->SetPosition({5, 0, 0}, true);
  EXPECT_EQ(actor->GetPosition(), velk::Vector3::Zero()) << "a local position without a target";
  actor->SetPosition({1, 2, 3}, false);
  velk::Transform* model = velk::SceneObject::Create("Model")->GetTransform();
  // Setting the target writes nothing by itself; the waiting position reaches the model with the
  // next Update.
  actor->SetTarget(model);
  EXPECT_EQ(model->GetPosition(), velk::Vector3::Zero());
  actor->Update();
  EXPECT_EQ(model->GetPosition(), velk::Vector3(1, 2, 3));

  actor->Disable();
  // After Disable an update no longer keeps the model at (1, 2, 3): it ends at inVisiblePos.
  actor->Update();
  EXPECT_EQ(model->GetPosition(), OnlyRActor::inVisiblePos);
  actor->SetLayer(5);
  EXPECT_EQ(model->GetSceneObject()->GetLayer(), 0) << "the child list is empty";
}

TEST_F(RenderOnlyTest, AWorldPositionReachesTheTargetOnceAndAfterAPendingLocalOne) {
  auto actor = velk::MakeRef<OnlyRActor>();
  actor->Start();
  velk::Transform* model = velk::SceneObject::Create("Model")->GetTransform();
  actor->SetTarget(model);
  actor->SetPosition({1, 2, 3}, false);
  EXPECT_FALSE(actor->Agent().IsChange()) << "the target already holds the position";
  // Moves the model behind the actor's back. If the update wrote its kept position again, the
  // model would jump back to (1, 2, 3).
  model->SetPosition({7, 7, 7});
  actor->Update();
  EXPECT_EQ(model->GetPosition(), velk::Vector3(7, 7, 7)) << "the update wrote nothing again";

  // Leaves a local position pending in the agent. The world position set next must then stay
  // pending too: were it written at once and its flag cleared, the update would put the older (4,
  // 0, 0) over it.
  actor->Agent().SetLocalPosition({4, 0, 0});
  actor->SetPosition({1, 2, 3}, false);
  actor->Update();
  EXPECT_EQ(model->GetPosition(), velk::Vector3(1, 2, 3)) << "the sync writes local, then world";
}

TEST_F(RenderOnlyTest, TheAgentReadsBackWhereTheTargetEndsUnderItsParents) {
  struct Case {
    velk::Vector3 parentAt;
    velk::Vector3 parentTurn;
    velk::Vector3 parentScale;
    bool underGrandparent;
    velk::Vector3 pos;
    bool isLocal;
  };
  // The rows combine equal and uneven parent scales, turns about one and three axes, a second
  // parent level, and both local and world input, since each changes the way from the given
  // position to the world one.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, {1, 2, 3}, false},
      {{10, -3, 7}, {0, 37, 0}, {2, 2, 2}, false, {1.5f, 2, -3}, false},
      {{10, -3, 7}, {20, 37, 5}, {1, 0.5f, 3}, true, {1.5f, 2, -3}, true},
      {{-4, 1, 0}, {0, 200, 0}, {1, 1, 1}, true, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    velk::Transform* grandparent = velk::SceneObject::Create("Grandparent")->GetTransform();
    grandparent->SetPosition({1, 1, 1});
    grandparent->SetRotation(velk::Quaternion::Euler(0, 90, 0));
    velk::Transform* parent = velk::SceneObject::Create("Parent")->GetTransform();
    if (c.underGrandparent) parent->SetParent(grandparent, false);
    // The local values are set after attaching, so they are relative to the grandparent whatever
    // attaching did to them.
    parent->SetLocalPosition(c.parentAt);
    parent->SetLocalRotation(velk::Quaternion::Euler(c.parentTurn));
    parent->SetLocalScale(c.parentScale);
    velk::Transform* model = velk::SceneObject::Create("Model", parent)->GetTransform();
    model->SetLocalRotation(velk::Quaternion::Euler(0, 45, 0));
    auto actor = velk::MakeRef<OnlyRActor>();
    actor->Start();
    actor->SetTarget(model);
    actor->SetPosition(c.pos, c.isLocal);
    // The actor is compared with the model and not with the given position: a local input is no
    // world position, and a world one may be rounded on its way through the parents.
    EXPECT_EQ(actor->GetPosition(), model->GetPosition()) << c.parentTurn.y;
    EXPECT_EQ(model->GetLocalToWorldMatrix().GetPosition(), model->GetPosition());
  }
}

// A walk moves its figures through their parent's kept space; one whose model was destroyed in
// the meantime (under the kept parent, or as the parent's only child) is moved as a world move
// without a target would be: the position waits in the agent and nothing is written.
TEST_F(RenderOnlyTest, AWalkedMoveOfAFigureWhoseModelWentWaitsInTheAgent) {
  velk::Transform* parent = velk::SceneObject::Create("Parent")->GetTransform();
  parent->SetPosition({2, 0, -1});
  const auto figureUnder = [parent] {
    auto actor = velk::MakeRef<OnlyRActor>();
    actor->Start();
    actor->SetTarget(velk::SceneObject::Create("Model", parent)->GetTransform());
    return actor;
  };
  // Both figures share this space, so the parent values kept for one also serve the other.
  ParentSpace space;
  auto staying = figureUnder();
  auto going = figureUnder();
  staying->SetWorldPositionIn(space, {1, 2, 3});
  going->SetWorldPositionIn(space, {1, 2, 3});
  // Taken while the model still exists, because its last local position is read at the end of the
  // case, before TearDown flushes the heap.
  velk::Transform* gone = going->GetTarget();
  gone->GetSceneObject()->Destroy();
  // Two positions, so that the moves after the loss are checked both right after it and once the
  // space has been used again.
  for (const velk::Vector3 pos : {velk::Vector3(4, 5, 6), velk::Vector3(-1, 0, 2)}) {
    going->SetWorldPositionIn(space, pos);
    EXPECT_EQ(going->GetPosition(), pos);
    EXPECT_TRUE(going->Agent().isMove) << "the position waits for a target";
    staying->SetWorldPositionIn(space, pos);
    EXPECT_EQ(staying->GetTarget()->GetPosition(), pos) << "the space still holds for the others";
  }
  // This is still the first move: world (1, 2, 3) less the parent's (2, 0, -1) gives (-1, 2, 4),
  // as the parent is neither turned nor scaled. Either later position would give other numbers.
  EXPECT_EQ(gone->GetLocalPosition(), velk::Vector3(-1, 2, 4)) << "the gone model was not moved";
}

TEST_F(RenderOnlyTest, TheResourceCallbackRunsAtOnceWhenTheModelIsThere) {
  auto actor = velk::MakeRef<OnlyRActor>();
  actor->Start();
  int calls = 0;
  auto count = velk::Delegate<void()>::Closure(nullptr, [&] { ++calls; });
  // Without a target the handler is only kept, and OnResLoaded runs it later. Once a target is
  // set, handing over a handler runs it immediately, which makes the second call.
  actor->SetResLoadedHandler(count);
  EXPECT_EQ(calls, 0);
  actor->OnResLoaded();
  EXPECT_EQ(calls, 1);
  actor->SetTarget(velk::SceneObject::Create("Model")->GetTransform());
  actor->SetResLoadedHandler(count);
  EXPECT_EQ(calls, 2);
  actor->Disable();
  actor->OnResLoaded();
  EXPECT_EQ(calls, 2) << "Disable dropped the callback";
}

TEST_F(RenderOnlyTest, DestroyKeepsAHeldTarget) {
  velk::SceneObject* kept = velk::SceneObject::Create("Pooled");
  velk::SceneObject* owned = velk::SceneObject::Create("Owned");
  auto holding = velk::MakeRef<OnlyRActor>();
  holding->holdTarget = true;
  holding->SetTarget(kept->GetTransform());
  auto owning = velk::MakeRef<OnlyRActor>();
  owning->SetTarget(owned->GetTransform());
  // Weak references tell whether the objects survive without keeping them alive themselves.
  velk::Weak<velk::SceneObject> keptRef(kept);
  velk::Weak<velk::SceneObject> ownedRef(owned);
  holding->Destroy();
  owning->Destroy();
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(ownedRef);
}

TEST_F(RenderOnlyTest, TheSharedMaterialComesBackWhenTheLastChangeEnds) {
  velk::SceneObject* object = velk::SceneObject::Create("Model");
  auto* renderer = object->AddComponent<velk::MeshRenderer>();
  auto shared = velk::MakeRef<velk::Material>(nullptr);
  shared->SetRenderQueue(2000);
  renderer->SetSharedMaterial(shared.Get());
  // The 50 is added to the queue of the shared material while the queue change is on: 2000 + 50 =
  // 2050.
  auto entity = velk::MakeRef<RenderEntity>(renderer, 50);

  // The change must go to a material of the renderer's own, since writing to the shared one would
  // alter every other object that uses it.
  entity->ChangeRenderQueue(true);
  EXPECT_NE(renderer->GetSharedMaterial(), shared.Get());
  EXPECT_EQ(renderer->GetMaterial()->GetRenderQueue(), 2050);
  EXPECT_FALSE(renderer->GetReceiveShadows());
  entity->ChangeRenderQueue(false);
  EXPECT_EQ(renderer->GetSharedMaterial(), shared.Get());
  EXPECT_TRUE(renderer->GetReceiveShadows());

  // Two changes overlap here. Ending the queue change alone must not bring the shared material
  // back, or the keyword would be lost with the private one.
  entity->EnableKeyWord("_FLASH", true);
  entity->ChangeRenderQueue(true);
  entity->ChangeRenderQueue(false);
  EXPECT_NE(renderer->GetSharedMaterial(), shared.Get()) << "the keyword change is still on";
  entity->EnableKeyWord("_FLASH", false);
  EXPECT_EQ(renderer->GetSharedMaterial(), shared.Get());

  entity->CheckTransparentMat();
  velk::Material* transparent = renderer->GetSharedMaterial();
  ASSERT_NE(transparent, shared.Get());
  EXPECT_EQ(transparent->GetRenderQueue(), 3000);
  // After the reset a second check does not swap the transparent material in again, so the
  // renderer stays on the shared one.
  entity->ResetShareMat();
  entity->CheckTransparentMat();
  EXPECT_EQ(renderer->GetSharedMaterial(), shared.Get()) << "the copy is not given back";

  entity->ChangeRenderShadowPass(true);
  EXPECT_EQ(renderer->GetRenderingLayerMask(), 1u) << "no mode: nothing changes";
}

TEST_F(RenderOnlyTest, TheModelsQualityFeatureIsFoundOnTheRenderersObject) {
  velk::SceneObject* plain = velk::SceneObject::Create("Plain");
  auto plainEntity = velk::MakeRef<RenderEntity>(plain->AddComponent<velk::MeshRenderer>(), 0);
  EXPECT_FALSE(plainEntity->IsNArtQualityFeature());
  // Has no expectation of its own: without a feature the call simply has to return.
  plainEntity->ForceUpdateNArtQualityFeature();

  velk::SceneObject* object = velk::SceneObject::Create("Model");
  auto* renderer = object->AddComponent<velk::MeshRenderer>();
  auto* feature = object->AddComponent<NArtQualityFeature>();
  // None of these masks is 1, so the mask of 1 set below can change only if the feature writes to
  // the renderer.
  feature->RenderLayer = {2, 4, 8, 16};
  auto entity = velk::MakeRef<RenderEntity>(renderer, 0);
  ASSERT_TRUE(entity->IsNArtQualityFeature());
  // A forced update applies the current level even when it has not changed.
  feature->CurQualityLevel = 1;
  // Overwrites the mask directly while the level stays the same. An update that acted only on a
  // changed level would leave the 1 in place.
  renderer->SetRenderingLayerMask(1);
  entity->ForceUpdateNArtQualityFeature();
  EXPECT_NE(renderer->GetRenderingLayerMask(), 1u);

  // The entity was built while the feature existed, so its answer has to follow the feature's end
  // and not rest on what was found earlier.
  feature->Destroy();
  velk::ObjectHeap::FlushFrameEnd();
  EXPECT_FALSE(entity->IsNArtQualityFeature()) << "a destroyed feature is not found";
}

}  // namespace
