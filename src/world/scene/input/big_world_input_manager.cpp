/*
 * Turns the touch state of each tick into calls on the touched actor, events for the Lua scripts
 * and camera movement. A press casts a ray and remembers the actor it hits; drag and release then
 * go to that actor and not to whatever lies under the finger later. Rays try marks first, then the
 * endless land and the registered handlers, and the terrain last. Touches and scripted flights
 * share one flag that says whether the camera controller still has to tick, and the card scene has
 * its own shorter tick.
 */
#include "world/scene/input/big_world_input_manager.h"

#include <algorithm>
#include <cmath>

#include "common/camera/camera_manager.h"
#include "common/hooks/home_hooks.h"
#include "common/input/world_input_hooks.h"
#include "core/defines/game_define.h"
#include "core/logging/logger.h"
#include "core/utility/game_utility.h"
#include "engine/gfx/camera.h"
#include "engine/physics/physics.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "script/lua_manager.h"
#include "shell/settings/game_settings.h"
#include "ui/kit/u_input.h"
#include "world/actors/base/l_actor.h"
#include "world/actors/mark/mark_manager.h"
#include "world/map/config/map_config_manager.h"
#include "world/map/streaming/map_manager.h"
#include "world/scene/camera/world_camera_helper.h"
#include "world/scene/control/scene_camera_controller.h"
#include "world/scene/control/world_camera_controller.h"
#include "world/scene/facade/big_world_manager.h"
#include "world/troops/arm/arm_manager.h"
#include "world/troops/arm/l_arm.h"

namespace {

/// Every layer but the ignore-ray layer: what an actor ray may hit.
constexpr int kActorRayLayers = ~(1 << velk::Physics::kIgnoreRaycastLayer);
constexpr const char* kPressBandOption = "fast_select_lod";

velk::LuaValue Script(velk::Vector2 value) { return LuaEventManager::ScriptValue(value); }
velk::LuaValue Script(velk::Vector3 value) { return LuaEventManager::ScriptValue(value); }

// Without an event manager the event is dropped silently, and the same holds for the two helpers
// below.
void Send(int32_t event) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) events->SendEventToLua(event);
}
void Send(int32_t event, velk::LuaValueList args) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(event, args);
  }
}
void SendInteger(int32_t event, int64_t value) {
  if (LuaEventManager* events = LuaEventManager::TryInstance()) {
    events->SendEventToLua(event, value);
  }
}

/// The actors, the troops and the UI kit reach the world input through these answers.
[[maybe_unused]] const bool kWorldInputHooksInstalled = [] {
  // Runs during static initialisation, before a manager has to exist. The lambdas therefore
  // capture nothing and look the manager up only when they are called.
  WorldInputHooks& hooks = WorldInput();
  hooks.registerCastHandler = [](IEventCastHandler* handler, int cityIndex, int worldIndex) {
    BigWorldInputManager::Instance()->RegisterEventModule(handler, cityIndex, worldIndex);
  };
  hooks.moveCameraToDir = [](float deltaTime) {
    BigWorldInputManager::Instance()->MoveCamraToDir(deltaTime);
  };
  // Uses TryInstance and so can answer no, while the other hooks use the instance straight away.
  // Ask this one first where the manager may be gone.
  hooks.exists = [] { return BigWorldInputManager::TryInstance() != nullptr; };
  hooks.rayWorldGameActor = [](velk::Camera* camera, velk::Vector2 screenPos, bool rayCastAll,
                               std::vector<LActor*>* allHits) {
    return BigWorldInputManager::Instance()->RayWorldGameActor(camera, screenPos, rayCastAll,
                                                               allHits);
  };
  hooks.rayToTerrain = [](velk::Camera* camera, velk::Vector2 screenPos, velk::Vector3& rayPoint) {
    return BigWorldInputManager::Instance()->RayToTerrian(camera, screenPos, rayPoint);
  };
  hooks.dragLegionToTerrain = [](int64_t uid) {
    BigWorldInputManager::Instance()->SetUiDargLegion(uid);
  };
  return true;
}();

/// The actor is still there to be told something.
bool Usable(const LActor* actor) { return !velk::IsNull(actor); }

// May be null, either without a camera manager or without a current controller, so each caller
// checks it.
SceneCameraController* CurrentController() {
  CameraManager* cameras = CameraManager::TryInstance();
  return cameras ? cameras->GetCurCameraController() : nullptr;
}

}  // namespace

// The cast finds out whether the handler is also an engine object. If it is not, the owner stays
// empty and the slot cannot notice the handler's end.
BigWorldInputManager::HandlerSlot::HandlerSlot(IEventCastHandler* handler)
    : _handler(handler), _owner(dynamic_cast<velk::Object*>(handler)) {}

// Returns null for an empty slot and for a handler whose object has died. A handler that is not an
// object is returned unchecked, so it has to live until End clears the slots.
IEventCastHandler* BigWorldInputManager::HandlerSlot::Get() const {
  if (!_handler) return nullptr;
  // A handler that is an object counts only while it lives.
  if (_owner.Handle().slot != 0 && !_owner) return nullptr;
  return _handler;
}

// Both lists get their full size here and never grow, so a slot index is also a fixed place in the
// order of asking.
BigWorldInputManager::BigWorldInputManager()
    : _castEventInHomeStack(kHomeHandlerSlots), _castEventWorldStack(kWorldHandlerSlots) {}

// Reads the two camera heights between which a press on the terrain is reported to the scripts.
// The option comes from Lua, so the Lua manager has to be running for the band to be set.
void BigWorldInputManager::Start() {
  ModuleManager<BigWorldInputManager>::Start();
  LuaManager* lua = LuaManager::TryInstance();
  std::vector<int32_t> band;
  if (lua) {
    band = lua->CallLuaFunc<std::vector<int32_t>>("GetIntListGlobalOption",
                                                  velk::LuaValueList{kPressBandOption});
  }
  // A missing Lua manager leaves the list empty and ends in the same error as an option that is
  // too short.
  if (band.size() < 2) {
    // Without the band no terrain press is reported by height.
    Logger::LogError(std::string("BigWorldInputManager: the global option \"") + kPressBandOption +
                     "\" needs two heights");
    return;
  }
  // The lower height has to come first: {10, 40} reports presses from 10 up to 40, while {40, 10}
  // would report none. Further entries are ignored.
  pressTerrainLow = band[0];
  pressTerrainHight = band[1];
}

void BigWorldInputManager::End() {
  // The slots are overwritten and not erased, so the lists keep their size and handlers can be
  // registered again later.
  std::fill(_castEventInHomeStack.begin(), _castEventInHomeStack.end(), HandlerSlot());
  std::fill(_castEventWorldStack.begin(), _castEventWorldStack.end(), HandlerSlot());
  _cameraWaitMoveData.reset();
  ModuleManager<BigWorldInputManager>::End();
}

// Puts a handler into the home list, the world list or both; a negative index leaves that list
// out. A lower slot is asked earlier when a ray is cast.
void BigWorldInputManager::RegisterEventModule(IEventCastHandler* module, int cityIndex,
                                               int worldIndex) {
  auto put = [module](std::vector<HandlerSlot>& list, int index) {
    if (index < 0) return;
    if (size_t(index) >= list.size()) {
      Logger::LogError("BigWorldInputManager.RegisterEventModule: no handler slot " +
                       std::to_string(index));
      return;
    }
    // A handler that already has a slot in the list keeps it, and the new index is ignored, so no
    // handler is asked twice. Otherwise it replaces whatever the slot held.
    const bool held = std::any_of(list.begin(), list.end(),
                                  [module](const HandlerSlot& slot) { return slot.Holds(module); });
    if (!held) list[size_t(index)] = HandlerSlot(module);
  };
  put(_castEventInHomeStack, cityIndex);
  put(_castEventWorldStack, worldIndex);
}

bool BigWorldInputManager::IsInHome() const {
  BigWorldManager* world = BigWorldManager::TryInstance();
  return world && world->GetIsInHome();
}

// The list is chosen anew at each call, so entering or leaving home switches the handlers without
// registering them again.
const std::vector<BigWorldInputManager::HandlerSlot>& BigWorldInputManager::curCastEventStack()
    const {
  return IsInHome() ? _castEventInHomeStack : _castEventWorldStack;
}

// Updates the input, hands the touch to the handlers and moves the camera last, so that a drag
// acts on the camera in the same tick. The handlers do not exclude each other: a tick may run
// several, and then a later one has the last word on the camera flag.
void BigWorldInputManager::Tick(float deltaTime) {
  UInput* input = UInput::Instance();
  // Has to come first, because the queries below read the state that this call updates.
  input->Tick(deltaTime);
  CameraManager* cameras = CameraManager::Instance();
  // The card scene ends the tick here, so none of the world's handlers and camera events run for
  // it.
  if (cameras->GetCurCameraEnum() == CamEnum::Card) {
    CardInputTick(deltaTime);
    return;
  }
  velk::Camera* camera = cameras->GetCurCamera();
  if (input->isTapScreen() && camera) {
    // A touch lets the camera move unless a handler below withdraws it. Without a touch the flag
    // keeps its value, so a glide from an earlier tick can run out.
    _bCameraNeedUpdate = true;
    if (input->isPress()) HandlePress(camera);
    if (input->isDrag()) HandleDrag(deltaTime);
    if (input->isInputScale()) HandlePinch();
    if (input->isRelease()) HandleRelease(camera);
  }
  if (input->isTouchChange && input->curTouchCount > 1) {
    Logger::Log("测试 多点触发");
    Send(LuaEventKey::MulTouchChange);
  }
  TickCamera(deltaTime);
}

// Decides for the whole gesture whether it belongs to the UI or to the world, and remembers the
// actor under the finger for the drag and the release.
void BigWorldInputManager::HandlePress(velk::Camera* camera) {
  const UInput* input = UInput::Instance();
  const velk::Vector2 tap = input->TapPosition();
  _isScreenScaled = false;
  _bPressInUI = input->isTapUI;
  if (_bPressInUI) {
    // A press on the UI stops a gliding camera but not a scripted flight.
    _bCameraNeedUpdate = _isCameraAutoMove;
    Send(LuaEventKey::OnBeginClickUI, {Script(tap)});
    return;
  }
  // Marks a gesture that began on the world; the release treats it as a possible tap only when
  // this is set.
  _bPressRay = true;
  velk::Vector3 ground;
  const WorldRayTarget hit = OnRayToWorld(camera, tap, m_RayCastActors, ground, false, false);
  if (!m_RayCastActors.empty()) pressActor = m_RayCastActors.front();
  switch (hit) {
    case WorldRayTarget::None:
    case WorldRayTarget::Fog:
      // Without an actor or open terrain under the finger, the scripts do not get PressOnWorld
      // either.
      return;
    case WorldRayTarget::Terrian: {
      const float height = CameraManager::Instance()->GetCurCameraHeight();
      // Both limits belong to the band: with heights 10 and 40, a camera at 40 reports the press
      // and one at 40.5 does not. The home event below is sent at any height.
      if (height >= float(pressTerrainLow) && height <= float(pressTerrainHight)) {
        Send(LuaEventKey::ClickTerrainBegin, {Script(tap), Script(ground)});
      }
      if (IsInHome()) Send(LuaEventKey::HomeClickTerrainBegin, {Script(tap), Script(ground)});
      break;
    }
    case WorldRayTarget::Mark:
    case WorldRayTarget::WorldActor:
      if (LActor* pressed = pressActor.Get()) pressed->OnTouchBegin();
      break;
  }
  SendInteger(LuaEventKey::PressOnWorld, -1);
}

// The pressed actor is offered the drag first. When its OnTouchDrag returns true it has used the
// drag, and the camera stays still.
void BigWorldInputManager::HandleDrag(float deltaTime) {
  const UInput* input = UInput::Instance();
  _isScreenScaled = false;
  _bCameraMovingToDir = false;
  LActor* pressed = pressActor.Get();
  if (_bPressInUI) {
    // A drag that began over the UI reaches the world only while a scripted move runs.
    _bCameraNeedUpdate = _isCameraAutoMove;
    if (_isCameraAutoMove && pressed) _bCameraNeedUpdate = !pressed->OnTouchDrag(deltaTime);
  } else {
    _bCameraNeedUpdate = true;
    if (pressed) _bCameraNeedUpdate = !pressed->OnTouchDrag(deltaTime);
  }
  // The first moving tick sends StartDragScreen and the later ones DragingScreen. The flag also
  // tells the release that this gesture was not a tap.
  if (input->isMoving() && !input->isTapUI) {
    if (_bScreenMoving) {
      Send(LuaEventKey::DragingScreen);
    } else {
      _bScreenMoving = true;
      Send(LuaEventKey::StartDragScreen);
    }
  }
}

// StartScaleScreen is sent once while the pinch lasts. A drag clears the mark, so a pinch that
// follows a drag is announced again.
void BigWorldInputManager::HandlePinch() {
  _bCameraNeedUpdate = !_bPressInUI;
  if (_isScreenScaled) return;
  _isScreenScaled = true;
  Send(LuaEventKey::StartScaleScreen);
}

// Ends the gesture. It counts as a tap only if it began on the world and neither moved nor scaled
// the screen.
void BigWorldInputManager::HandleRelease(velk::Camera* camera) {
  const UInput* input = UInput::Instance();
  if (_bPressRay && !_bPressInUI) {
    if (!_bScreenMoving && !_isScreenScaled) HandleTap(camera);
    // Cleared only after HandleTap, which still has to tell the pressed actor that the touch has
    // ended.
    pressActor.Reset();
    _bPressRay = false;
  } else {
    // The end of a drag that began on the UI must not push the camera.
    if (input->isMoving()) _bCameraNeedUpdate = false;
    if (input->isTapUI) Send(LuaEventKey::ClickUI);
  }
  SendInteger(LuaEventKey::SwitchEmptyTag, 0);
  // Every touch ends its drag here, also one that began over the UI and left it: the next touch
  // on the world is a tap of its own.
  _bScreenMoving = false;
  _bPressInUI = false;
  _isScreenScaled = false;
}

// Settles a tap: several foreign troops go to the scripts as a choice, otherwise the pressed actor
// learns where the touch ended, and a tap on bare terrain is reported as such.
void BigWorldInputManager::HandleTap(velk::Camera* camera) {
  const velk::Vector2 tap = UInput::Instance()->TapPosition();
  velk::Vector3 ground;
  // Casts for all actors under the finger this time, where the press asked only for the first.
  const WorldRayTarget hit = OnRayToWorld(camera, tap, m_RayCastActors, ground, false, true);
  // Taken before the list is thinned out. With an own troop in front of one foreign troop, a
  // single entry remains below, no choice is offered, and the own troop is still the actor of the
  // tap.
  LActor* rayActor = m_RayCastActors.empty() ? nullptr : m_RayCastActors.front();

  if (m_RayCastActors.size() > 1) {
    // Several troops of other players under the finger: the scripts choose.
    std::erase_if(m_RayCastActors, [](LActor* actor) {
      const auto* arm = dynamic_cast<const LArm*>(actor);
      return !Usable(actor) || !arm || arm->IsMyself;
    });
    if (m_RayCastActors.size() > 1) {
      LuaManager* lua = LuaManager::TryInstance();
      velk::LuaTable troops = lua ? lua->CreateNewLuaTable() : velk::LuaTable();
      // Lua lists start at 1. The key moves on only when a troop is stored, so the list has no
      // gaps that would cut it short for the scripts.
      int64_t key = 1;
      for (LActor* troop : m_RayCastActors) {
        if (!Usable(troop)) continue;
        troop->ResetState();
        if (troops) troops.Set(key++, velk::LuaValue(velk::Ref<velk::Object>(troop)));
      }
      Send(LuaEventKey::OnClickMoreActor, {velk::LuaValue(troops)});
      Send(LuaEventKey::ClickWorld);
      // The choice now lies with the scripts, so neither the pressed actor nor the terrain is told
      // about this tap.
      return;
    }
  }
  // Tries once more for a single actor, with a separate list because the cast clears the one it is
  // given. The value of hit stays None; only the actor passed to OnTouchEnd can change.
  if (hit == WorldRayTarget::None) {
    std::vector<LActor*> single;
    velk::Vector3 unused;
    OnRayToWorld(camera, tap, single, unused, false, false);
    if (!single.empty()) rayActor = single.front();
  }
  // The actor from the press gets the end of the touch even if the finger now rests on another
  // one, which is passed as the target. Terrain events are sent only when no actor was pressed.
  if (LActor* pressed = pressActor.Get()) {
    pressed->OnTouchEnd(hit, Usable(rayActor) ? rayActor : nullptr, ground);
  } else if (hit == WorldRayTarget::Terrian) {
    // At home the scripts get both events, the home one first.
    if (IsInHome()) Send(LuaEventKey::HomeClickTerrain, {Script(tap), Script(ground)});
    Send(LuaEventKey::ClickTerrain, {Script(tap), Script(ground)});
  }
  Send(LuaEventKey::ClickWorld);
}

// Ticks the camera controller while it has work and tells the scripts about the movement and its
// end.
void BigWorldInputManager::TickCamera(float deltaTime) {
  CameraManager* cameras = CameraManager::Instance();
  const bool visible = cameras->IsMainCameraVisible();
  if (_bCameraNeedUpdate) {
    if (visible) {
      SceneCameraController* controller = cameras->GetCurCameraController();
      // The controller's answer decides about the next tick: true keeps the camera going without a
      // touch, false lets it come to rest. Without a controller it rests at once.
      _bCameraNeedUpdate = controller && controller->Tick(deltaTime);
      // Limits how often the scripts hear of the movement: with an interval of 3, every third
      // moving tick sends the centre. An interval of 1 or less sends it every tick.
      if (++tickCount >= _tickInterval) {
        tickCount = 0;
        const velk::Vector2 centre = cameras->GetCurCameraCenter();
        if (LuaEventManager* events = LuaEventManager::TryInstance()) {
          events->SendEventToLua(LuaEventKey::CameraMoving, centre.x, centre.y);
        }
      }
    }
    // Set even in the tick in which the controller finishes, so the next idle tick sends
    // CameraStopMove, and only once.
    _isCameraLastMove = true;
  } else if (_isCameraLastMove) {
    // With the main camera hidden, the stop is noted but not reported, and it is not made up for
    // later.
    if (visible) Send(LuaEventKey::CameraStopMove);
    _isCameraLastMove = false;
  }
}

// The card scene's version of the tick. It keeps no pressed actor; instead each event carries the
// ground point, the card block under the finger and the screen position.
void BigWorldInputManager::CardInputTick(float deltaTime) {
  const UInput* input = UInput::Instance();
  CameraManager* cameras = CameraManager::Instance();
  velk::Camera* camera = cameras->GetCurCamera();
  if (input->isTapScreen() && camera) {
    _bCameraNeedUpdate = true;
    const velk::Vector2 tap = input->TapPosition();
    const velk::Vector3 eye = camera->GetTransform()->GetPosition();
    // The ray runs from the eye through the tap to height zero. An eye at (0, 10, 0) with
    // direction (0, -0.8, 0.6) gives 10 / -0.8 = -12.5, and so the ground point (0, 0, 7.5).
    const velk::Vector3 direction =
        (camera->ScreenToWorldPoint(velk::Vector3(tap.x, tap.y, 1.0f)) - eye).Normalized();
    // Where the tap's ray meets the ground; a level ray never does, and keeps the eye.
    const velk::Vector3 ground =
        direction.y != 0.0f ? eye - direction * (eye.y / direction.y) : eye;
    // Stays null when no card lies under the finger; the events are sent all the same.
    velk::SceneObject* block = CheckRayInCardBlock(camera, tap);
    const velk::LuaValue blockValue{velk::Ref<velk::Object>(block)};
    if (input->isPress()) {
      _bPressInUI = input->isTapUI;
      if (_bPressInUI) {
        Send(LuaEventKey::OnBeginClickUI, {Script(tap)});
      } else {
        Send(LuaEventKey::CardBeginTouch, {Script(ground), blockValue, Script(tap)});
        Send(LuaEventKey::PressOnWorld);
      }
    }
    if (input->isDrag()) {
      _bCameraNeedUpdate = !_bPressInUI;
      // Looks at where the finger is now and not at where it began, so a drag that starts on the
      // UI reports to the scripts once it leaves it. The last argument says whether the finger is
      // moving, since a finger held still is reported too.
      if (!input->isTapUI) {
        if (input->isMoving()) _bScreenMoving = true;
        Send(LuaEventKey::CardDragingTouch,
             {Script(ground), blockValue, Script(tap), input->isMoving()});
      }
    }
    if (input->isRelease()) {
      if (_bPressInUI) {
        if (input->isMoving()) _bCameraNeedUpdate = false;
        if (input->isTapUI) Send(LuaEventKey::ClickUI);
      } else {
        // Any movement since the press turns the release from a click into the end of a drag.
        Send(_bScreenMoving ? LuaEventKey::CardReleaseTouch : LuaEventKey::CardReleaseClick,
             {Script(ground), blockValue, Script(tap)});
      }
      _bPressInUI = false;
      _bScreenMoving = false;
    }
  }
  // Stands outside the touch block, so scaling works without a tap on the screen, but not when the
  // gesture began on the UI.
  if (input->isInputScale()) _bCameraNeedUpdate = !_bPressInUI;
  // Unlike TickCamera, this sends no events about the camera's movement.
  if (_bCameraNeedUpdate && cameras->IsMainCameraVisible()) {
    SceneCameraController* controller = cameras->GetCurCameraController();
    _bCameraNeedUpdate = controller && controller->Tick(deltaTime);
  }
}

// Casts against the mark layer alone. Something hit on that layer is not enough: the mark manager
// has to recognise the object, otherwise the result is null.
LActor* BigWorldInputManager::CheckRayInMarkActor(velk::Camera* camera, velk::Vector2 screenPos) {
  CameraManager* cameras = CameraManager::TryInstance();
  const bool bigWorld = cameras && cameras->GetBigWorldCamera() == camera;
  velk::SceneObject* hit = nullptr;
  velk::Vector3 point;
  const int marks = int(velk::Layers::MaskOf({GameDefine::MarkLayer}));
  if (!GameUtility::RayLineToScreen(camera, screenPos, hit, point, bigWorld, marks)) return nullptr;
  const MarkManager* marksManager = MarkManager::TryInstance();
  LActor* mark = nullptr;
  if (marksManager) marksManager->OnCast(hit, mark);
  return mark;
}

// Only the terrain layer is tested, so buildings and troops do not block the ray. Use rayPoint
// only when the result is true.
bool BigWorldInputManager::RayToTerrian(velk::Camera* camera, velk::Vector2 screenPos,
                                        velk::Vector3& rayPoint) {
  velk::SceneObject* hit = nullptr;
  const int ground = int(velk::Layers::MaskOf({GameDefine::TERRIAN_LAYER}));
  return GameUtility::RayLineToScreen(camera, screenPos, hit, rayPoint, false, ground);
}

// The ray's own result is not needed, because the hit stays null on a miss.
velk::SceneObject* BigWorldInputManager::CheckRayInCardBlock(velk::Camera* camera,
                                                             velk::Vector2 screenPos) {
  velk::SceneObject* hit = nullptr;
  velk::Vector3 point;
  const int cards = int(velk::Layers::MaskOf({GameDefine::CardLayer}));
  GameUtility::RayLineToScreen(camera, screenPos, hit, point, false, cards);
  return hit;
}

// Collects the actors under a screen point. The endless land's blocks go first, then the handlers
// of the current list in slot order. With bRayCastAll off, the first success ends the search; with
// it on, all of them add to the list and its first entry is returned.
LActor* BigWorldInputManager::RayWorldGameActor(velk::Camera* camera, velk::Vector2 screenPos,
                                                bool bRayCastAll,
                                                std::vector<LActor*>* allRayLActorList) {
  CameraManager* cameras = CameraManager::TryInstance();
  const bool bigWorld = cameras && cameras->GetBigWorldCamera() == camera;
  std::vector<velk::SceneObject*> hits;
  GameUtility::RayLineToScreenArrar(camera, screenPos, hits, bigWorld, kActorRayLayers);
  std::vector<LActor*> scratch;
  std::vector<LActor*>& found = allRayLActorList ? *allRayLActorList : scratch;
  // The caller's list is emptied first, so earlier results have to be copied if they are still
  // needed.
  found.clear();
  velk::Vector3 worldPos;
  // When no object was hit, the handlers get the terrain point under the finger. If there were
  // hits, this position stays zero.
  if (hits.empty()) RayToTerrian(camera, screenPos, worldPos);
  if (const auto& endless = HomeHooks().endlessCastHandler) {
    // The endless land's blocks take a hit before the actors of the handler lists.
    if (const IEventCastHandler* blocks = endless()) {
      for (velk::SceneObject* hit : hits) {
        LActor* block = nullptr;
        if (!blocks->OnCast(hit, block)) continue;
        found.push_back(block);
        // A block that is found in single mode wins outright, and the handlers are not asked at
        // all.
        if (!bRayCastAll) return block;
      }
    }
  }
  int index = 0;
  for (const HandlerSlot& slot : curCastEventStack()) {
    const IEventCastHandler* handler = slot.Get();
    if (!handler) continue;
    if (handler->OnCastArrar(hits, found, index, worldPos, bRayCastAll) && !bRayCastAll) break;
  }
  return found.empty() ? nullptr : found.front();
}

// Classifies what lies under the finger: a mark, then an actor, then the terrain. The point is
// filled in only by the terrain ray, so for a mark or an actor it stays zero.
WorldRayTarget BigWorldInputManager::OnRayToWorld(velk::Camera* camera, velk::Vector2 screenPos,
                                                  std::vector<LActor*>& targetListActor,
                                                  velk::Vector3& rayPoint, bool, bool rayCastAll) {
  rayPoint = velk::Vector3();
  targetListActor.clear();
  if (LActor* mark = CheckRayInMarkActor(camera, screenPos)) {
    targetListActor.push_back(mark);
    return WorldRayTarget::Mark;
  }
  LActor* actor = RayWorldGameActor(camera, screenPos, rayCastAll, &targetListActor);
  if (actor || (rayCastAll && !targetListActor.empty())) return WorldRayTarget::WorldActor;
  return RayToTerrian(camera, screenPos, rayPoint) ? WorldRayTarget::Terrian : WorldRayTarget::None;
}

// Flies the camera to a world position. With isWaitAoi it only stores the request and asks for a
// preview of the target area; the flight then begins in OnRecevieWaitAoiData or is dropped in
// OnCancelWaitAoi.
void BigWorldInputManager::MoveCameraToWorldPos(velk::Vector3 worldPos, Action finishCb,
                                                Action breakCb, bool isWaitAoi) {
  CameraManager* cameras = CameraManager::Instance();
  WorldCameraHelper* helper = cameras->GetWorldCamHelper();
  if (!helper) return;
  if (isWaitAoi) {
    // Only one request is held at a time, and a newer one takes its place.
    _cameraWaitMoveData = CameraWaitMoveData{worldPos, std::move(finishCb), std::move(breakCb)};
    helper->PreivewAoiView(velk::Vector2(worldPos.x, worldPos.z));
    return;
  }
  const velk::Vector2 preview = helper->PreviewPort.GetSize();
  const float blockHalf = MapConfigManager::Instance()->GetMapSize().x * 0.5f;
  // Half the longer side of the preview, but at most half of the map size's x: a 60 by 40 preview
  // and a size of 50 give min(30, 25) = 25. With the view at the origin and a target at (100, 0,
  // 0), the camera jumps to (75, 0, 0) and glides the last 25.
  const float radius = std::min(std::max(preview.x, preview.y) * 0.5f, blockHalf);
  const velk::Vector3 centre = GameUtility::GetScreenCenterToTerrainPos();
  std::optional<velk::Vector3> jumpFrom;
  if (velk::Vector3::Distance(worldPos, centre) > radius) {
    // From far away the camera jumps to one radius short of the target and glides the rest.
    const velk::Vector3 toTarget(worldPos.x - centre.x, worldPos.y, worldPos.z - centre.z);
    jumpFrom = worldPos - toTarget.Normalized() * radius;
  }
  StartFly(worldPos, jumpFrom, std::move(finishCb), std::move(breakCb));
}

// Prepares the flight as an action and lets the map decide when to run it, so that it can get the
// target area ready.
void BigWorldInputManager::StartFly(velk::Vector3 worldPos, std::optional<velk::Vector3> jumpFrom,
                                    Action finishCb, Action breakCb) {
  Action finished = Action::Closure(this, [this, finishCb] {
    // Cleared before the callback runs. If the callback starts another flight that begins at once,
    // its mark would otherwise be wiped here.
    _isCameraAutoMove = false;
    finishCb();
  });
  Action start = Action::Closure(this, [this, worldPos, jumpFrom, finished, breakCb] {
    // Looked up when the flight begins and not when it is ordered, since the current controller
    // may have changed in between.
    SceneCameraController* controller = CurrentController();
    if (!controller) return;
    _isCameraAutoMove = true;
    _bCameraNeedUpdate =
        jumpFrom ? controller->SetTargetPosWithResPos(*jumpFrom, worldPos, finished, breakCb)
                 : controller->SetTargetPos(worldPos, finished, breakCb);
  });
  if (MapManager* map = MapManager::TryInstance()) {
    map->WillMoveTo(velk::Vector2(worldPos.x, worldPos.z), start);
  } else {
    // Without a map there is nothing to wait for, so the flight begins at once.
    start();
  }
  GameSettings::OnWorldCameraMove();
}

void BigWorldInputManager::OnRecevieWaitAoiData() {
  if (!_cameraWaitMoveData) return;
  // The request is taken out and cleared before the move begins, so a callback that asks for a new
  // wait does not have its request erased. Passing false for isWaitAoi keeps this move from
  // waiting again.
  CameraWaitMoveData pending = std::move(*_cameraWaitMoveData);
  _cameraWaitMoveData.reset();
  MoveCameraToWorldPos(pending.TargetWorldPos, std::move(pending.FinishCB),
                       std::move(pending.BreakCB), false);
}

void BigWorldInputManager::OnCancelWaitAoi() {
  if (!_cameraWaitMoveData) return;
  Action broken = std::move(_cameraWaitMoveData->BreakCB);
  // Cleared before the break callback runs, for the same reason: the callback may order a new
  // move.
  _cameraWaitMoveData.reset();
  broken();
}

// Moves the camera to a height. Whether the move finishes or is broken off, the controller's move
// time is set to the same values before the caller's callback runs.
void BigWorldInputManager::MoveCameraToHeight(float height, Action finishCb, Action breakCb, bool) {
  _isCameraAutoMove = true;
  SceneCameraController* controller = CurrentController();
  if (controller && controller->GetCam()) {
    // Held weakly, because the controller may be destroyed before the move ends; the caller's
    // callback still runs in that case.
    velk::Weak<SceneCameraController> moved(controller);
    Action finished = Action::Closure(this, [this, moved, finishCb] {
      if (SceneCameraController* c = moved.Get()) c->SetCameraMoveTime(0.1f, 1.0f);
      _isCameraAutoMove = false;
      finishCb();
    });
    Action broken = Action::Closure(this, [moved, breakCb] {
      if (SceneCameraController* c = moved.Get()) c->SetCameraMoveTime(0.1f, 1.0f);
      breakCb();
    });
    _bCameraNeedUpdate = controller->SetTargetHeight(height, finished, broken);
  }
  GameSettings::OnWorldCameraMove();
}

// A height below 0.1 means that none was asked for, so the camera follows the agent without being
// given one. Note that the longer call takes the height before the damping.
void BigWorldInputManager::TrackWorldTransform(TransAgent* agent, float damp, float height) {
  _isCameraAutoMove = true;
  if (SceneCameraController* controller = CurrentController()) {
    _bCameraNeedUpdate = height < 0.1f ? controller->TrackTransform(agent, damp)
                                       : controller->TrackTransform(agent, height, damp);
  }
  GameSettings::OnWorldCameraMove();
}

// Ends the scripted state first. The controller then says whether the camera still has some
// movement to finish.
void BigWorldInputManager::ClearTrackObj() {
  _isCameraAutoMove = false;
  if (SceneCameraController* controller = CurrentController()) {
    _bCameraNeedUpdate = controller->ClearTrackObject();
  }
}

// Moves the camera one step, so the caller has to repeat it each tick. The next drag by finger
// clears the flag that is set here.
void BigWorldInputManager::MoveCamraToDir(float deltaTime) {
  _bCameraMovingToDir = true;
  if (SceneCameraController* controller = CurrentController()) {
    controller->MoveCamraToDir(deltaTime);
  }
  GameSettings::OnWorldCameraMove();
}

// Applies only while the world camera controller is the current one; with any other controller the
// limit is ignored and not stored for later.
void BigWorldInputManager::LimitCamHeight(bool shouldLimit, float min, float max) {
  if (auto* world = dynamic_cast<WorldCameraController*>(CurrentController())) {
    world->SetCamHeightRangeLimit(shouldLimit, min, max);
  }
}

void BigWorldInputManager::SetLuaEventInterval(int tickNum) { _tickInterval = tickNum; }

// Lets a drag that began on a UI element go on as a drag of the troop. It sets up the state that a
// press on the troop would have left, so the drag and release handlers need no special case. An
// unknown uid just clears the pressed actor.
void BigWorldInputManager::SetUiDargLegion(int64_t uid) {
  ArmManager* arms = ArmManager::TryInstance();
  LActor* troop = arms ? arms->GetArmy(uid) : nullptr;
  pressActor = troop;
  if (!troop) return;
  troop->OnTouchBegin();
  _bPressInUI = false;
  _bPressRay = true;
}

// When the application is paused in the middle of a touch, the release may never arrive, so the
// pressed actor is told here that the touch has ended on nothing. Resuming needs no action.
void BigWorldInputManager::OnApplicationPause(bool isPause) {
  if (!isPause) return;
  LActor* pressed = pressActor.Get();
  if (!pressed) return;
  pressed->OnTouchEnd(WorldRayTarget::None, nullptr, velk::Vector3());
  SendInteger(LuaEventKey::SwitchEmptyTag, 0);
}
