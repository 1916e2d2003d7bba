/*
 * Pairs a logic half and a render half under one uid in two parallel maps; spawning takes both
 * from pools and deleting returns both. Commands by uid look up the logic half, which then
 * messages its render half to redraw. A hit travels the other way: the struck node is matched to a
 * render half, whose logic actor is handed back. One uid at most is selected, and a change made
 * through ChangeBlockSelect ends in a script event whose handlers may delete blocks.
 */
#include "home/modes/endless/endless_land_manager.h"

#include "engine/lua/lua_value.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "home/modes/endless/r_endless_land_block.h"
#include "script/lua_event_manager.h"

namespace {

constexpr const char* kRootName = "REndless";
/// Where a deleted block's node waits in its pool.
constexpr velk::Vector3 kParked{1000.0f, 1000.0f, 1000.0f};

// Sends a flag and, only with a selection, the block's position index: index 12 gives {true, 12},
// while a deselection gives {false} alone.
void SendSelection(const LEndlessLandBlock* selected) {
  LuaEventManager* events = LuaEventManager::TryInstance();
  if (!events) return;
  velk::LuaValueList args{velk::LuaValue(selected != nullptr)};
  if (selected) args.push_back(velk::LuaValue(int64_t(selected->GetPosIndex())));
  events->SendEventToLua(EndlessLandManager::kSelectEvent, args);
}

}  // namespace

EndlessLandManager::EndlessLandManager() {
  // The manager holds the root only weakly, so Destroy has to destroy the node itself and copes
  // with one that is already gone.
  _root = velk::Weak<velk::Transform>(velk::SceneObject::Create(kRootName)->GetTransform());
}

EndlessLandManager::~EndlessLandManager() = default;

void EndlessLandManager::Start() {}

LEndlessLandBlock* EndlessLandManager::GetLBlock(int32_t uid) const {
  const velk::Ref<LEndlessLandBlock>* block = _aliveLBlocks.Find(uid);
  return block ? block->Get() : nullptr;
}

REndlessLandBlock* EndlessLandManager::GetRBlock(int32_t uid) const {
  const velk::Ref<REndlessLandBlock>* block = _aliveRBlocks.Find(uid);
  return block ? block->Get() : nullptr;
}

LEndlessLandBlock* EndlessLandManager::SpawnEndlessBlock(int32_t uid, int32_t posIndex,
                                                         velk::Vector3 pos, bool isSelf) {
  if (LEndlessLandBlock* live = GetLBlock(uid)) return live;
  velk::Ref<LEndlessLandBlock> logic;
  // True means the pool made a new object, which gets Start; a reused one gets Enable instead.
  const bool newLogic = _lBlockPool.Spwan(logic);
  logic->SetID(uid);
  logic->SetData(posIndex, pos, isSelf);
  logic->SetCurPosition({pos.x, 0.0f, pos.z}, false);
  if (newLogic) {
    logic->Start();
  } else {
    logic->Enable();
  }
  velk::Ref<REndlessLandBlock> render;
  const bool newRender = _rBlockPool.Spwan(render);
  render->SetID(uid);
  // The logic half must be attached, and already placed, before the render half starts:
  // REndlessLandBlock::Enable casts this actor and copies its position to the node.
  render->SetLogicActor(logic.Get());
  render->SetParent(_root.Get());
  if (newRender) {
    render->Start();
  } else {
    render->Enable();
  }
  _aliveLBlocks.Set(uid, logic);
  _aliveRBlocks.Set(uid, render);
  return logic.Get();
}

void EndlessLandManager::DeleteEndlessBlock(int32_t uid) {
  // These local references keep both halves alive after the maps drop them, until the pools have
  // taken them back.
  velk::Ref<LEndlessLandBlock> logic(GetLBlock(uid));
  velk::Ref<REndlessLandBlock> render(GetRBlock(uid));
  if (!logic || !render) return;
  if (render->IsResReady()) {
    render->transAgent().SetPosition(kParked);
    render->GetTarget()->GetSceneObject()->SetName("Unused EndlessBlock");
  }
  render->ClearHandlers();
  render->Disable();
  logic->Disable();
  _aliveLBlocks.Remove(uid);
  _aliveRBlocks.Remove(uid);
  _rBlockPool.Close(render.Get());
  _lBlockPool.Close(logic.Get());
}

void EndlessLandManager::SetLegionByUid(int32_t uid, int64_t legionUid) {
  if (LEndlessLandBlock* block = GetLBlock(uid)) block->SetLegionId(legionUid);
}

void EndlessLandManager::SetLegionNumMax(bool max) {
  if (max == LegionMax) return;
  // Written before the loop because SetCurState reads the flag back through the manager. The flag
  // only alters the look of own blocks without a legion.
  LegionMax = max;
  for (auto& entry : _aliveRBlocks)
    if (entry.value) entry.value->SetCurState();
}

bool EndlessLandManager::CheckPointInBounds(velk::Vector3 point) const {
  for (const auto& entry : _aliveLBlocks)
    if (entry.value && entry.value->CheckPointInBounds(point)) return true;
  return false;
}

void EndlessLandManager::ChangeBlockSelect(int32_t uid) {
  if (uid == _curSelectBlockUid) return;
  if (_curSelectBlockUid != 0) {
    // The previous block may have been deleted since it was selected, in which case there is
    // nothing to deselect.
    if (LEndlessLandBlock* previous = GetLBlock(_curSelectBlockUid)) previous->ChangeSelect(false);
  }
  LEndlessLandBlock* next = uid != 0 ? GetLBlock(uid) : nullptr;
  // Stored before the block and the scripts are told, so a nested call with the same uid returns
  // at once. With 7 selected, a call for 9 puts 7 back to normal, selects 9 and reports its index;
  // a call for 0 only deselects 7 and reports false.
  _curSelectBlockUid = uid;
  if (next) next->ChangeSelect(true);
  SendSelection(next);
}

void EndlessLandManager::ExchangeBlockLegion(int32_t uid1, int32_t uid2) {
  LEndlessLandBlock* first = GetLBlock(uid1);
  LEndlessLandBlock* second = GetLBlock(uid2);
  if (!first || !second) return;
  // Both uids are read before either is written, or the second block would get its own legion
  // back. With 11 on the first and 22 on the second, the first ends with 22, the second with 11,
  // and each troop is moved to its new block.
  const int64_t legion1 = first->GetLegionUid();
  const int64_t legion2 = second->GetLegionUid();
  first->SetLegionId(legion2);
  second->SetLegionId(legion1);
  LEndlessLandBlock::MoveLegion(legion2, first->GetCurPosition());
  LEndlessLandBlock::MoveLegion(legion1, second->GetCurPosition());
  ChangeBlockSelect(uid2);
}

void EndlessLandManager::SetBlockVisible(bool visible, bool onlyHideEnemy) {
  for (auto& entry : _aliveLBlocks) {
    LEndlessLandBlock* block = entry.value.Get();
    if (!block || (onlyHideEnemy && block->CheckIsSelf())) continue;
    block->SetVisible(visible);
  }
}

bool EndlessLandManager::CheckInEndless() const { return _aliveLBlocks.Count() > 0; }

void EndlessLandManager::ResetAllBlocks() {
  _curSelectBlockUid = 0;
  // The logic halves go first: with their legions at 0, the render halves' Reset only drops the
  // valid flag and leaves the renderer alone.
  for (auto& entry : _aliveLBlocks)
    if (entry.value) entry.value->Reset();
  for (auto& entry : _aliveRBlocks)
    if (entry.value) entry.value->Reset();
}

bool EndlessLandManager::OnCast(velk::SceneObject* castObj, LActor*& outActor) const {
  outActor = nullptr;
  if (!castObj) return false;
  for (const auto& entry : _aliveRBlocks) {
    REndlessLandBlock* block = entry.value.Get();
    if (!block || !block->IsMarkCanCast() || !block->IsResReady()) continue;
    // The pick collider sits on the block's own node, so comparing pointers with that node is
    // enough and the model's children need no search.
    if (block->GetTarget()->GetSceneObject() != castObj) continue;
    outActor = block->GetLogicActor();
    return outActor != nullptr;
  }
  return false;
}

bool EndlessLandManager::OnCastArrar(const std::vector<velk::SceneObject*>&, std::vector<LActor*>&,
                                     int& index, velk::Vector3, bool) const {
  index = -1;
  return false;
}

void EndlessLandManager::Destroy() {
  if (velk::Transform* root = _root.Get()) root->GetSceneObject()->Destroy();
  _root.Reset();
  _rBlockPool.Destroy();
  _lBlockPool.Destroy();
  _aliveRBlocks.Clear();
  _aliveLBlocks.Clear();
}
