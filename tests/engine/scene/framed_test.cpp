// A component that overrides a frame callback may take itself out of the frame list, from its
// creation on or later, and come back: out of it, it gets no start and no frame callbacks, and
// its enables and disables keep it out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/scene_world.h"
#include "scene_fixture.h"

namespace velk::test {
namespace {

using ::testing::ElementsAre;

class Framable : public Probe {
 public:
  using Component::SetFramed;
  using Probe::Probe;
};

size_t CountOf(const Journal& journal, const std::string& entry) {
  return static_cast<size_t>(std::count(journal.begin(), journal.end(), entry));
}

class Framed : public SceneTest {
 protected:
  // Outlives the teardown, whose destroys the probes still note.
  Journal journal;
};

TEST_F(Framed, AComponentOutOfTheFrameListGetsNoFrameCallbacksUntilItAsksBack) {
  SceneObject* object = SceneObject::Create("body");
  auto* quiet = object->AddComponent<Framable>("a", &journal);
  object->AddComponent<Probe>("b", &journal);
  quiet->SetFramed(false);
  Frame(2);
  EXPECT_THAT(journal, ElementsAre("a.create", "a.enable", "b.create", "b.enable", "b.start",
                                   "b.update", "b.late", "b.update", "b.late"));
  EXPECT_FALSE(detail::SceneWorld::Get().Listed(*quiet));

  journal.clear();
  quiet->SetEnabled(false);
  quiet->SetEnabled(true);
  object->SetActive(false);
  object->SetActive(true);
  Frame();
  EXPECT_EQ(CountOf(journal, "a.update"), 0u) << "enabled again, it stays out";
  EXPECT_EQ(CountOf(journal, "b.update"), 1u);

  journal.clear();
  quiet->SetFramed(true);
  Frame(2);
  EXPECT_EQ(CountOf(journal, "a.start"), 1u);
  EXPECT_EQ(CountOf(journal, "a.update"), 2u);
  EXPECT_EQ(CountOf(journal, "b.update"), 2u);

  // Out of the list while disabled, it is not listed by its next enable.
  journal.clear();
  quiet->SetEnabled(false);
  quiet->SetFramed(false);
  quiet->SetEnabled(true);
  Frame();
  EXPECT_EQ(CountOf(journal, "a.update"), 0u);
  // Taken out before its object is first active, it is never listed at all.
  SceneObject* later = SceneObject::Create("later");
  later->SetActive(false);
  auto* waiting = later->AddComponent<Framable>("d", &journal);
  waiting->SetFramed(false);
  later->SetActive(true);
  Frame();
  EXPECT_FALSE(detail::SceneWorld::Get().Listed(*waiting));
  EXPECT_EQ(CountOf(journal, "d.update"), 0u);
  EXPECT_EQ(CountOf(journal, "d.create"), 1u);
}

}  // namespace
}  // namespace velk::test
