/*
 * Draws a block from what its logic half holds, choosing among three markers of one model.
 * Enabling places the node and either redraws a model kept from an earlier use or starts an
 * asynchronous load, whose callback hangs the model under the node and draws it. From then on
 * messages drive it: StateChange redraws everything, while DragValid only recolours and moves the
 * selection marker. Drawing calls that come before the model is in have no visible effect on it,
 * so the load callback draws the current state itself.
 */
#include "home/modes/endless/r_endless_land_block.h"

#include <string>

#include "assets/system/asset_reference.h"
#include "core/logging/logger.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "home/modes/endless/endless_land_manager.h"
#include "home/modes/endless/l_endless_land_block.h"
#include "world/actors/base/actor_asset_loads.h"

namespace {

constexpr const char* kNodeName = "EndlessBlock";
constexpr const char* kAddMarker = "gfx_common_gz_03";
constexpr const char* kOccupiedMarker = "gfx_common_gz_02";
constexpr const char* kSelectMarker = "gfx_common_gz_01";
constexpr const char* kSelectRenderer = "fx_common_gz_01";
constexpr float kModelScale = 0.8f;
constexpr velk::Vector3 kColliderSize{5.0f, 0.1f, 5.0f};
/// Below this squared distance the drag point is the block's own position.
constexpr float kSamePointSqr = 1e-10f;

// Searches one level only, and returns null for a null parent, so lookups can be chained without
// checks between them.
velk::Transform* DirectChild(velk::Transform* parent, const char* name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    velk::Transform* child = parent->GetChild(i);
    if (child->GetSceneObject()->GetName() == name) return child;
  }
  return nullptr;
}

void Show(const velk::Weak<velk::Transform>& node, bool shown) {
  if (velk::Transform* transform = node.Get()) transform->GetSceneObject()->SetActive(shown);
}

// Without a manager the maximum counts as not reached. TryInstance is used so that drawing does
// not depend on one being there.
bool LegionMax() {
  const EndlessLandManager* manager = EndlessLandManager::TryInstance();
  return manager && manager->LegionMax;
}

}  // namespace

REndlessLandBlock::REndlessLandBlock() {
  velk::SceneObject* node = velk::SceneObject::Create(kNodeName);
  SetTarget(node->GetTransform());
}

REndlessLandBlock::~REndlessLandBlock() = default;

velk::Transform* REndlessLandBlock::Model() const { return _transform.Get(); }
velk::Transform* REndlessLandBlock::AddMarker() const { return _addTrans.Get(); }
velk::Transform* REndlessLandBlock::OccupiedMarker() const { return _hadTrans.Get(); }
velk::Transform* REndlessLandBlock::SelectMarker() const { return _selectTrans.Get(); }
velk::MeshRenderer* REndlessLandBlock::SelectRenderer() const { return _selectMeshRenderer.Get(); }

// Both tests are needed: _isLoaded is already true while the load runs and stays true after a
// failed one, when _transform is still null.
bool REndlessLandBlock::IsModelLoaded() const { return _isLoaded && _transform; }

void REndlessLandBlock::Start() {
  ruleMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  RActor::Start();
}

void REndlessLandBlock::Enable() {
  RActor::Enable();
  // Looked up on each enable, because a pooled render half may be paired with a different logic
  // half than before.
  _lEndlessLandBlock =
      velk::Weak<LEndlessLandBlock>(velk::Cast<LEndlessLandBlock>(GetLogicActor()));
  velk::Transform* node = target.Get();
  if (!node) return;
  // The local pose is kept on reparenting, then scale and position are set outright, which also
  // brings a reused node back from its parking place.
  node->SetParent(GetParent(), false);
  node->SetLocalScale(velk::Vector3::One());
  if (const LEndlessLandBlock* logic = _lEndlessLandBlock.Get()) {
    const velk::Vector3 position = logic->GetCurPosition();
    node->SetPosition({position.x, 0.0f, position.z});
  }
  node->GetSceneObject()->SetActive(true);
  if (_isLoaded) {
    SetCurState();
  } else {
    LoadRes();
  }
  SetCollider();
}

void REndlessLandBlock::LoadRes() {
  // Both flags are set before the request, so a callback running inside AsyncLoad would still
  // leave _loadPending false.
  _isLoaded = true;
  _loadPending = true;
  _assetRef = actor_assets::AsyncLoad(
      kModelPath, actor_assets::LoadCallback(this, &REndlessLandBlock::OnModelLoaded));
}

void REndlessLandBlock::OnModelLoaded(velk::Object* asset) {
  // Cleared first, on failure too. A null asset leaves _isLoaded true and _transform null: nothing
  // is drawn and no new load starts.
  _loadPending = false;
  velk::Transform* node = target.Get();
  velk::SceneObject* model =
      asset && node ? actor_assets::Instantiate(asset, nullptr, kModelPath) : nullptr;
  if (!model) return;
  velk::Transform* instance = model->GetTransform();
  instance->SetLocalPosition(velk::Vector3::Zero());
  instance->SetLocalScale(velk::Vector3::One());
  instance->SetLocalRotation(velk::Quaternion::Identity());
  instance->SetParent(node, true);
  // Names the instance after the last path segment: "models/prefabs/endlessblock" gives
  // "endlessblock". A path without a slash would be kept whole, as npos + 1 wraps to 0.
  const std::string path = kModelPath;
  model->SetName(path.substr(path.find_last_of('/') + 1));
  // Attaching with the world pose kept may rewrite the local values, so scale and position are set
  // again relative to the node.
  instance->SetLocalScale(velk::Vector3::One() * kModelScale);
  instance->SetLocalPosition(velk::Vector3::Zero());
  _transform = velk::Weak<velk::Transform>(instance);
  _addTrans = velk::Weak<velk::Transform>(DirectChild(instance, kAddMarker));
  _hadTrans = velk::Weak<velk::Transform>(DirectChild(instance, kOccupiedMarker));
  _selectTrans = velk::Weak<velk::Transform>(DirectChild(instance, kSelectMarker));
  velk::Transform* ring = DirectChild(_selectTrans.Get(), kSelectRenderer);
  _selectMeshRenderer = velk::Weak<velk::MeshRenderer>(
      ring ? ring->GetSceneObject()->GetComponent<velk::MeshRenderer>() : nullptr);
  // A missing part is only logged; the drawing code checks each weak reference and leaves out what
  // is not there.
  if (!_addTrans || !_hadTrans || !_selectTrans || !_selectMeshRenderer) {
    Logger::LogError(std::string("REndlessLandBlock: ") + kModelPath +
                     " lacks a marker or the selection renderer");
  }
  // A block that went back to its pool while its model was loading stays hidden.
  if (isEnable) SetCurState();
}

void REndlessLandBlock::SetCollider() {
  velk::Transform* node = target.Get();
  if (!node) return;
  velk::SceneObject* object = node->GetSceneObject();
  auto* collider = object->GetComponent<velk::BoxCollider>();
  // The collider outlives pool reuse, so one is added only the first time. It belongs to the
  // unscaled node, not to the model at 0.8, and so spans the full 5 x 5 of the logic bounds.
  if (!collider) collider = object->AddComponent<velk::BoxCollider>();
  collider->SetTrigger(true);
  collider->SetSize(kColliderSize);
  collider->SetCenter(velk::Vector3::Zero());
  collider->SetEnabled(true);
  _boxCollider = velk::Weak<velk::BoxCollider>(collider);
}

void REndlessLandBlock::Disable() {
  RActor::Disable();
  // With the flag down, the next selection in SetCurState counts as a change and writes the green
  // colour again.
  _valid = false;
  if (velk::Transform* node = target.Get()) node->GetSceneObject()->SetActive(false);
  // A load still under way is dropped and the next spawn asks again; a model that failed to load
  // is not asked for again.
  if (_loadPending) {
    actor_assets::Release(_assetRef);
    _loadPending = false;
    _isLoaded = false;
  }
}

void REndlessLandBlock::Destroy() {
  if (GetIsDestroyed()) return;
  RActor::Destroy();
  actor_assets::Release(_assetRef);
  _loadPending = false;
  _boxCollider.Reset();
  _transform.Reset();
  _addTrans.Reset();
  _hadTrans.Reset();
  _selectTrans.Reset();
  _selectMeshRenderer.Reset();
  _valid = false;
}

// Picks the markers from state, owner and legion. Another player's block shows only the occupied
// marker. An own block without a legion shows the add marker, or the occupied one at the legion
// maximum. An own block with a legion shows the selection marker when selected and the occupied
// one otherwise.
void REndlessLandBlock::SetCurState() {
  const LEndlessLandBlock* logic = _lEndlessLandBlock.Get();
  if (!IsModelLoaded() || !logic) return;
  const EndlessState state = logic->GetState();
  if (state == EndlessState::Hide) {
    SetVisible(false);
    return;
  }
  if (state != EndlessState::Select && state != EndlessState::Normal) return;
  SetVisible(true);
  const bool select = state == EndlessState::Select;
  if (!logic->CheckIsSelf()) {
    Show(_addTrans, false);
    Show(_hadTrans, true);
    Show(_selectTrans, false);
    return;
  }
  if (logic->GetLegionUid() <= 0) {
    Show(_addTrans, !LegionMax());
    Show(_hadTrans, LegionMax());
    Show(_selectTrans, false);
    return;
  }
  Show(_addTrans, false);
  Show(_hadTrans, !select);
  Show(_selectTrans, select);
  // A drag moves this marker in world space, so each redraw brings it back to the centre of the
  // block.
  if (velk::Transform* marker = _selectTrans.Get()) marker->SetLocalPosition(velk::Vector3::Zero());
  if (select) ChangeSelectValid(true);
}

void REndlessLandBlock::ChangeSelectValid(bool valid) {
  // Drag messages arrive repeatedly, and this lets the renderer be touched only when the finger
  // crosses between valid and invalid ground.
  if (valid == _valid) return;
  _valid = valid;
  const LEndlessLandBlock* logic = _lEndlessLandBlock.Get();
  velk::MeshRenderer* renderer = _selectMeshRenderer.Get();
  if (!IsModelLoaded() || !logic || !logic->CheckIsSelf() || logic->GetLegionUid() == 0 ||
      !renderer) {
    return;
  }
  if (!ruleMPB) ruleMPB = velk::MakeRef<velk::MaterialPropertyBlock>();
  // The renderer's current overrides are read back first, so that only the colour changes when the
  // block is set again.
  renderer->GetPropertyBlock(*ruleMPB);
  ruleMPB->SetColor("_Color", valid ? greenRulerColor : redRulerColor);
  renderer->SetPropertyBlock(ruleMPB.Get());
}

void REndlessLandBlock::ChangeDragingShow(velk::Vector3 point) {
  const LEndlessLandBlock* logic = _lEndlessLandBlock.Get();
  if (!IsModelLoaded() || !logic || logic->GetLegionUid() == 0) return;
  // Away from home the add marker shows the block as vacated; on return the point equals the
  // block's position and the marker is hidden. The limit of 1e-10 squared is a distance of 0.00001
  // units.
  const bool moved = (point - logic->GetCurPosition()).SqrMagnitude() >= kSamePointSqr;
  Show(_addTrans, moved);
  if (velk::Transform* marker = _selectTrans.Get()) marker->SetPosition(point);
}

void REndlessLandBlock::OnReceiveMsg(int message, const ActorMsgParams& ps) {
  switch (static_cast<EndlessMsg>(message)) {
    case EndlessMsg::DragValid: {
      // std::get_if gives null for an argument of another type, so a wrong type is logged and
      // dropped just like a missing argument.
      const bool* valid = ps.size() > 0 ? std::get_if<bool>(&ps[0]) : nullptr;
      const velk::Vector3* point = ps.size() > 1 ? std::get_if<velk::Vector3>(&ps[1]) : nullptr;
      if (!valid || !point) {
        Logger::LogError("REndlessLandBlock: DragValid needs a flag and a point");
        return;
      }
      ChangeSelectValid(*valid);
      ChangeDragingShow(*point);
      return;
    }
    case EndlessMsg::StateChange:
      SetCurState();
      return;
  }
}
