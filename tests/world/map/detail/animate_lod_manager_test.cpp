/*
 * Checks in what order the manager starts its registered animations and what a pause does to a
 * running fan. Components are added to scene objects, the shared manager is driven, and the result
 * is read from gPlayed or from the component. Manager, scene and gPlayed outlive a single test, so
 * TearDown resets them.
 */
#include "world/map/detail/animate_lod_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace {

using Velk::AnimateLOD::AbstractAnimateLOD;
using Velk::AnimateLOD::AnimateLodManager;
using Velk::AnimateLOD::FanAnimate;

std::vector<std::string> gPlayed;

// Records the order in which the manager starts its components.
class Recorder : public AbstractAnimateLOD {
 public:
  void Play(int32_t lod) override { gPlayed.push_back(GetName() + ":" + std::to_string(lod)); }
  void Stop(int32_t lod) override {}
  void Contine() override {}
  void Pause() override {}
};

class AnimateLodManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AnimateLodManager::Instance()->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    gPlayed.clear();
  }

  // Keeps the object inactive until baseLOD is set, so that activation already finds the
  // component's level.
  template <class T>
  static T* Add(const std::string& name, int lod) {
    velk::SceneObject* object = velk::SceneObject::Create(name);
    object->SetActive(false);
    T* animate = object->AddComponent<T>();
    animate->baseLOD = lod;
    object->SetActive(true);
    return animate;
  }
};

TEST_F(AnimateLodManagerTest, PlaysLevelByLevelInTheOrderOfFirstRegistration) {
  Add<Recorder>("a", 4);
  Add<Recorder>("b", 2);
  Recorder* c = Add<Recorder>("c", 4);
  EXPECT_TRUE(gPlayed.empty()) << "no level is current, so registering starts nothing";
  // Level 4 was registered first, so both its members play before "b", although "b" was registered
  // ahead of "c".
  AnimateLodManager::Instance()->Play();
  EXPECT_EQ(gPlayed, std::vector<std::string>({"a:4", "c:4", "b:2"}));
  // "c" is never unregistered by hand; destroying its object must be enough to drop it from the
  // next Play.
  c->GetSceneObject()->Destroy();
  gPlayed.clear();
  AnimateLodManager::Instance()->Play();
  EXPECT_EQ(gPlayed, std::vector<std::string>({"a:4", "b:2"}));
}

TEST_F(AnimateLodManagerTest, AFanStoppedAndReenabledStaysStopped) {
  FanAnimate* fan = Add<FanAnimate>("fan", 4);
  AnimateLodManager::Instance()->Play();
  EXPECT_TRUE(fan->isPlaying);
  fan->GetSceneObject()->SetActive(false);  // a pause clears the mark
  fan->GetSceneObject()->SetActive(true);
  EXPECT_FALSE(fan->isPlaying);
  AnimateLodManager::Instance()->Play();
  AnimateLodManager::Instance()->Stop();
  EXPECT_FALSE(fan->isPlaying);
}

}  // namespace
