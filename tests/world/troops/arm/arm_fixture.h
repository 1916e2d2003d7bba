// A world of arms without scripts or a camera: a manual clock, an injected server clock, the
// scripts' events collected, and a small formation configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/events/event_manager.h"
#include "core/time/game_time_manager.h"
#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/scene/scene_manager.h"
#include "script/lua_manager.h"
#include "world/troops/arm/arm_config_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"
#include "world/troops/arm/r_arm.h"
#include "world/troops/soldier/soldier_manager.h"
#include "world/troops/track/track_manager.h"

// One event sent to the scripts, with its arguments in order as integers; an event without
// arguments has empty `values`.
struct ScriptEvent {
  int32_t id = 0;
  std::vector<int64_t> values;
};

// SetUp builds the world in order of need: clock, server time, script delegates, formations, then
// the arm manager. Tests spawn arms, step time with Frame and read the collected events.
class ArmFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&clock);
    serverMs = 0.0;
    // The hooks have to be in place before Init. The first handler reads `serverMs` at each call,
    // so a test sets the server's time by writing the field.
    GameTimeManager::SetScriptHooks(
        [this]() -> std::optional<GameTimeManager::Handlers> {
          return GameTimeManager::Handlers{[this] { return serverMs; },
                                           [](const std::string&) { return std::string(); },
                                           [] { return 0.0; }};
        },
        [] { return true; });
    GameTimeManager::Instance()->Init();
    LuaManager* scripts = LuaManager::Instance();
    // Each number of arguments has a delegate of its own. All of them append to the same list, so
    // events keep their order across the different forms.
    scripts->FunHandleEvent(LuaManager::HandleEventDelegate::Closure(nullptr, [this](int32_t id) {
      events.push_back({id, {}});
    }));
    scripts->FunHandleEvent1(
        LuaManager::HandleEventDelegate1::Closure(nullptr, [this](int32_t id, int64_t a) {
          events.push_back({id, {a}});
        }));
    scripts->FunHandleEvent2(LuaManager::HandleEventDelegate2::Closure(
        nullptr, [this](int32_t id, int64_t a, int64_t b) {
          events.push_back({id, {a, b}});
        }));
    scripts->FunHandleEvent3(LuaManager::HandleEventDelegate3::Closure(
        nullptr, [this](int32_t id, int64_t a, int64_t b, int64_t c) {
          events.push_back({id, {a, b, c}});
        }));
    scripts->FunHandleEvent4(LuaManager::HandleEventDelegate4::Closure(
        nullptr, [this](int32_t id, int64_t a, int64_t b, int64_t c, int64_t d) {
          events.push_back({id, {a, b, c, d}});
        }));
    scripts->FunHandleSpecialEvent(LuaManager::HandleSpecialEventDelegate::Closure(
        nullptr, [this](int32_t id, const LuaManager::ObjectArray& values) {
          ScriptEvent event{id, {}};
          // Booleans are stored as 0 or 1 and the other values read as integers, so the arguments
          // 5 and true become {5, 1}.
          for (const auto& value : values)
            event.values.push_back(value.GetKind() == velk::LuaValue::Kind::Boolean
                                       ? int64_t(value.AsBool())
                                       : value.AsInteger());
          events.push_back(event);
        }));
    // The formations are indexed before the arm manager starts, so that they are there for the
    // first arm.
    IndexFormations();
    ArmManager::Instance()->Start();
  }

  // The arms go first, while the soldiers, tracks and configuration they use still exist.
  // TryInstance avoids creating a manager just to end it.
  void TearDown() override {
    ArmManager::Instance()->OnDestroy();
    if (auto* soldiers = SoldierManager::TryInstance()) soldiers->End();
    if (auto* tracks = TrackManager::TryInstance()) tracks->OnDestroy();
    ArmConfigManager::Instance()->Destroy();
    GameTimeManager::Instance()->OnDestroy();
    // The hooks and the script closures hold `this`, so they must be gone before the fixture is.
    GameTimeManager::SetScriptHooks(nullptr, nullptr);
    LuaManager::Instance()->OnDestroy();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    // The clock is a member of the fixture; the engine must not keep a pointer to it after the
    // test.
    velk::Time::SetSource(nullptr);
  }

  /// The stand at the centre of the stand grid.
  static constexpr int kCentreStand = 55 * 111 + 55;

  /// Stand group 1: one group of formation 100 with three soldiers; group 2: two groups; group 3:
  /// one group of formation 101, three two-part figures.
  void IndexFormations() {
    auto config = velk::MakeRef<FormationNewConfig>();
    // A formation of three soldiers of one kind, on three stands in a row.
    const auto addFormation = [&config](int32_t id, int32_t kind, float step) {
      auto formation = velk::MakeRef<FormationNewData>();
      formation->ID = id;
      // The stands are kCentreStand, one after it and two after it. With a step of 0.5 their
      // offsets are 0, 0.5 and 1; with a step of 0 all three coincide.
      for (int stand = 0; stand < 3; ++stand)
        formation->PositionParams.push_back(
            {kCentreStand + stand, {7, kind, step * float(stand), 0, 1.0f}, {}, 0});
      // The same positions serve the reduced detail level, so changing level moves no soldier.
      formation->PositionLod = formation->PositionParams;
      config->_formationData.push_back(formation);
    };
    const auto addGroup = [&config](int32_t id, std::vector<velk::Vector2> points,
                                    std::vector<int32_t> formations) {
      auto group = velk::MakeRef<FormationGroupData>();
      group->ID = id;
      group->pointList = std::move(points);
      group->formatDataID = std::move(formations);
      config->_formationGroupData.push_back(group);
      // Returned so that a caller can set further fields, as group 2 does with its click sound.
      return group;
    };
    addFormation(100, 1, 0.5f);
    addFormation(101, 3, 0.0f);
    addGroup(1, {{0.0f, 0.0f}}, {100});
    addGroup(2, {{-1.0f, 0.0f}, {1.0f, 0.0f}}, {100, 100})->clickSound = {"audio/click"};
    addGroup(3, {{0.0f, 0.0f}}, {101});
    ArmConfigManager::Instance()->IndexFormationConfig(config.Get());
  }

  // By default an own arm of kind HUMEN in group 1 at the origin, so a test names only what it
  // cares about.
  LArm* Spawn(int64_t uid, bool mine = true, ArmType kind = ArmType::HUMEN, int group = 1,
              velk::Vector3 at = velk::Vector3::Zero()) {
    return ArmManager::Instance()->SpwanArm(uid, at, kind, group, mine, {0.0f, 1.0f}, false, {},
                                            -1);
  }

  /// One frame of `seconds`.
  void Frame(float seconds) {
    // The clock moves before BeginFrame, so that the new frame sees the new time. `serverMs` does
    // not move along; a test that needs server time to pass has to raise it as well.
    clock.Advance(seconds);
    velk::Time::BeginFrame();
    ArmManager::Instance()->Tick(seconds);
    ArmManager::Instance()->Update();
  }

  // Returns copies in order of arrival and leaves `events` as it is, so a second call includes the
  // earlier ones again.
  std::vector<ScriptEvent> EventsOf(int32_t id) const {
    std::vector<ScriptEvent> found;
    for (const auto& event : events)
      if (event.id == id) found.push_back(event);
    return found;
  }

  velk::ManualTimeSource clock;
  // Server time in milliseconds, independent of `clock`.
  double serverMs = 0.0;
  std::vector<ScriptEvent> events;
};
