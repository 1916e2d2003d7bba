/*
 * Keeps each map mark as a logic and render pair, both filed under the mark's uid and both taken
 * from pools. SpawnMark builds and files the pair, DeleteMark takes it apart and returns both
 * halves, and the lookups and touch casts in between go through the two maps. Camera zoom arrives
 * as an event; the last value is kept so that marks spawned later start at the right scale. Ticks
 * and updates are passed to the render halves.
 */
#include "world/actors/mark/mark_manager.h"

#include "common/camera/scene_camera_helper.h"
#include "core/events/event_manager.h"
#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_manager.h"
#include "world/actors/building/script_values.h"
#include "world/actors/mark/l_mark.h"
#include "world/actors/mark/r_mark.h"
#include "world/map/config/map_config_manager.h"

MarkManager::MarkManager() {
  _root = velk::SceneObject::Create("RMarks")->GetTransform();
  LuaManager* lua = LuaManager::TryInstance();
  // Without a script environment hideFov keeps the value it already had.
  if (!lua || !lua->LuaEnvExist()) return;
  const int32_t mapId = MapConfigManager::Instance()->GetSmallWorldMapId();
  hideFov = script_values::Float("GlobalConfig.GetHideFov", {velk::LuaValue(mapId)}, hideFov);
}

void MarkManager::Start() {
  EventManager::Instance()->AddListener(EEventType::OnCameraLodChange,
                                        MessageListener(this, &MarkManager::OnCameraLodChange));
}

velk::Transform* MarkManager::Root() const { return _root.Get(); }

LMark* MarkManager::GetLMark(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveLMarks)&>(_aliveLMarks).Find(uid);
  return found ? found->Get() : nullptr;
}

RMark* MarkManager::GetRMark(int64_t uid) const {
  auto* found = const_cast<decltype(_aliveRMarks)&>(_aliveRMarks).Find(uid);
  return found ? found->Get() : nullptr;
}

LMark* MarkManager::SpawnMark(int64_t uid, int32_t tabId, velk::Vector2 pos, int32_t markType,
                              bool isPlaceState) {
  // A uid in use returns its live mark unchanged: the new position, type and placing state are
  // ignored.
  if (LMark* live = GetLMark(uid)) return live;
  const velk::Vector3 place{pos.x, 0.0f, pos.y};
  velk::Ref<LMark> logic;
  const bool madeLogic = _lMarkPool.Spwan(logic);
  logic->SetID(tabId);
  logic->SetUid(uid);
  logic->SetTabId(tabId);
  // Set before Start or Enable, like the other fields, so the mark begins with its final state;
  // the Enable of LMark leaves bPlacing alone.
  logic->bPlacing = isPlaceState;
  logic->SetMarkType(markType);
  logic->SetCurPosition(place, false);
  // A true result from the pool leads to Start and a false one to Enable, so exactly one of them
  // runs per spawn. The render half below follows the same rule.
  if (madeLogic) {
    logic->Start();
  } else {
    logic->Enable();
  }
  velk::Ref<RMark> render;
  const bool madeRender = _rMarkPool.Spwan(render);
  render->SetID(tabId);
  // The render half gets its logic actor and parent before it starts, so both are in place when it
  // is enabled.
  render->SetLogicActor(logic.Get());
  render->SetParent(_root.Get());
  if (madeRender) {
    render->Start();
  } else {
    render->Enable();
  }
  render->SetTargetName("rMark_" + std::to_string(uid));
  render->SetPosition(place);
  // A pooled mark has its model already: a zoom rate of 0 standing for "none yet" would hide it.
  if (_zoomKnown) render->SetMarkScale(_curFov);
  _aliveLMarks.Set(uid, logic);
  _aliveRMarks.Set(uid, render);
  return logic.Get();
}

void MarkManager::DeleteMark(int64_t uid) {
  // These local references keep both halves at hand after the maps drop them, because the pools
  // are handed the objects last. If either half is missing, nothing is changed.
  velk::Ref<LMark> logic(GetLMark(uid));
  velk::Ref<RMark> render(GetRMark(uid));
  if (!logic || !render) return;
  if (velk::Transform* root = render->GetTarget()) {
    // Moves the scene object far off and replaces its uid name, so a pooled mark is not taken for
    // a live one in the scene.
    render->transAgent().SetPosition({1000.0f, 1000.0f, 1000.0f});
    root->GetSceneObject()->SetName("Unused Mark");
  }
  render->ClearHandlers();
  render->Disable();
  logic->Disable();
  _aliveLMarks.Remove(uid);
  _aliveRMarks.Remove(uid);
  _lMarkPool.Close(logic.Get());
  _rMarkPool.Close(render.Get());
}

velk::Vector3 MarkManager::GetMarkWorldPos(int64_t uid) const {
  RMark* render = GetRMark(uid);
  return render ? render->GetWorldPos() : velk::Vector3::Zero();
}

velk::Vector3 MarkManager::GetMarkBandPos(int64_t uid) const {
  RMark* render = GetRMark(uid);
  return render ? render->GetBandPos() : velk::Vector3::Zero();
}

// Only the mark's own target object matches, not a child of it. On a false return castLMark is
// null.
bool MarkManager::OnCast(velk::SceneObject* go, LActor*& castLMark) const {
  castLMark = nullptr;
  if (!go) return false;
  for (const auto& entry : _aliveRMarks) {
    RMark* render = entry.value.Get();
    if (!render || !render->IsMarkCanCast() || !render->GetTarget()) continue;
    if (render->GetTarget()->GetSceneObject() == go) {
      castLMark = render->GetLogicActor();
      return castLMark != nullptr;
    }
  }
  return false;
}

// With bRayCastAll false the search stops at the first mark and index is its place in go;
// otherwise all marks are gathered and index is 0. For {ground, mark A, mark B} the first way
// gives A with index 1, the second gives A and B with index 0.
bool MarkManager::OnCastArrar(const std::vector<velk::SceneObject*>& go,
                              std::vector<LActor*>& outActorList, int& index,
                              velk::Vector3 worldPos, bool bRayCastAll) const {
  for (size_t i = 0; i < go.size(); ++i) {
    LActor* mark = nullptr;
    if (!go[i] || !OnCast(go[i], mark)) continue;
    outActorList.push_back(mark);
    if (!bRayCastAll) {
      index = int(i);
      return true;
    }
  }
  // The list is appended to and not cleared here, so entries it held on entry count as well.
  if (outActorList.empty()) {
    index = -1;
    return false;
  }
  index = 0;
  return true;
}

void MarkManager::OnCameraLodChange(IMessage* msg) {
  auto* lod = dynamic_cast<LodChangeMessage*>(msg);
  if (!lod) return;
  // Stored before the loop and kept afterwards, since SpawnMark applies it to marks that appear
  // between two zoom events.
  _curFov = lod->CurFovVal;
  _zoomKnown = true;
  for (const velk::Ref<RMark>& render : _aliveRMarks.Values())
    if (render) render->SetMarkScale(_curFov);
}

void MarkManager::Tick(float deltaTime) {
  ModuleManager<MarkManager>::Tick(deltaTime);
  for (const velk::Ref<RMark>& render : _aliveRMarks.Values())
    if (render) render->Tick(deltaTime);
}

void MarkManager::Update() {
  ModuleManager<MarkManager>::Update();
  for (const velk::Ref<RMark>& render : _aliveRMarks.Values())
    if (render) render->Update();
}

void MarkManager::Destroy() {
  // Takes back the listener that Start added, so no zoom event reaches this manager once its marks
  // are gone. The event manager may already have ended, hence TryInstance.
  if (EventManager* events = EventManager::TryInstance())
    events->RemoveListener(EEventType::OnCameraLodChange,
                           MessageListener(this, &MarkManager::OnCameraLodChange));
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->Destroy();
  _rMarkPool.Destroy();
  _lMarkPool.Destroy();
  _aliveLMarks.Clear();
  _aliveRMarks.Clear();
  ModuleManager<MarkManager>::Destroy();
}
