// Shared pieces of the scene tests: a clean world per test, a stepped frame clock, and a component
// that writes every callback it receives into a journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/component.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace velk::test {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::SetSource(&_clock);
    Time::SetFixedStep(1.0f / 30.0f);
  }
  void TearDown() override {
    SceneManager::Reset();
    ObjectHeap::FlushFrameEnd();
    Time::SetFixedStep(0.0f);
    Time::SetSource(nullptr);
  }
  static void Frame(int count = 1) {
    for (int i = 0; i < count; ++i)
      FrameLoop::Tick();
  }

  ManualTimeSource _clock;
};

using Journal = std::vector<std::string>;

/// Notes "<name>.<callback>" for each callback; an installed action runs inside that callback.
class Probe : public Component {
 public:
  Probe(std::string name, Journal* journal) : _name(std::move(name)), _journal(journal) {}

  std::function<void(Probe&)> onCreate, onEnable, onDisable, onStart, onUpdate, onLate, onDestroy;
  bool noteFrames = true;

 protected:
  void OnCreate() override { Note("create", onCreate); }
  void OnEnable() override { Note("enable", onEnable); }
  void OnDisable() override { Note("disable", onDisable); }
  void Start() override { Note("start", onStart); }
  void Update() override {
    if (noteFrames) Note("update", onUpdate);
  }
  void LateUpdate() override {
    if (noteFrames) Note("late", onLate);
  }
  void OnAppPause(bool paused) override { Note(paused ? "pause" : "resume", nullptr); }
  void OnAppQuit() override { Note("quit", nullptr); }
  void OnDestroy() override {
    Note("destroy", onDestroy);
    Component::OnDestroy();
  }

 private:
  void Note(const char* what, const std::function<void(Probe&)>& action) {
    _journal->push_back(_name + "." + what);
    if (action) action(*this);
  }

  std::string _name;
  Journal* _journal;
};

}  // namespace velk::test
