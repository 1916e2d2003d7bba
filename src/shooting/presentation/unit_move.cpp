/*
 * Turns wanted and forced velocities into a new position. `MoveBy` stores both, `DoUpdate` fetches
 * the level's map, and `Step` applies the wanted move, then the forced one from where that ended,
 * and clears both, so each moving frame needs its own `MoveBy` beforehand.
 */
#include "shooting/presentation/unit_move.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"
#include "shooting/map/level_info.h"
#include "shooting/map/map_info.h"
#include "shooting/runtime/character/cha_state.h"
#include "shooting/runtime/level/shoot_game_manager.h"

namespace Velk::ShootingGame {

namespace {
// Compared with squared lengths, so it stands for a speed of 0.00001.
constexpr float kStill = 1e-10f;
constexpr float kMinEaseStep = 0.2f;
constexpr float kEaseShare = 5.0f;
}  // namespace

void UnitMove::MoveBy(velk::Vector3 wanted, velk::Vector3 forced) {
  if (!canMove) return;
  velocity = wanted;
  forceMove = forced;
}

void UnitMove::DoUpdate(float deltaTime, ChaState* chaState) {
  const bool mainPlayer = chaState && chaState->IsMainPlayer();
  MapInfo* map = nullptr;
  if (ShootGameManager* level = ShootGameManager::TryInstance()) map = level->mapInfo.Get();
  Step(deltaTime, mainPlayer, map);
}

// Covers a fifth of the gap per call, but at least 0.2, without passing `wanted`. From 5 towards
// 10 the result is 6; from 9.9 it is 10, not 10.1. From rest the full speed applies at once.
float UnitMove::EaseSpeed(float wanted) {
  const float last = lastMoveDistance;
  if (last == 0.0f) return wanted;
  const float gap = last - wanted;
  if (gap > 0.0f) return std::max(last - std::max(gap / kEaseShare, kMinEaseStep), wanted);
  return std::min(last + std::max(-gap / kEaseShare, kMinEaseStep), wanted);
}

void UnitMove::Step(float deltaTime, bool mainPlayer, MapInfo* map) {
  if (!canMove) return;
  if (velocity.SqrMagnitude() < kStill && forceMove.SqrMagnitude() < kStill) return;
  velk::Transform* body = GetTransform();

  if (mainPlayer) {
    const float speed = EaseSpeed(velocity.Magnitude());
    const float length = velocity.Magnitude();
    const velk::Vector3 direction = length > 1e-5f ? velocity / length : velk::Vector3::Zero();
    velocity = direction * speed;
    lastMoveDistance = speed;
  }

  const velk::Vector3 from = body->GetPosition();
  velk::Vector3 target(from.x + velocity.x * deltaTime, from.y, from.z + velocity.z * deltaTime);
  // Only the main player's own movement is corrected by the map; the forced move below is checked
  // for everyone when there is a map.
  if (mainPlayer && map) {
    const bool flyOverBorder = ignoreBorder && moveType == MoveType::fly;
    target = map->FixTargetPosition(from, bodyRadius, target, moveType, flyOverBorder).suggestPos;
  }
  body->SetPosition(target);

  if (forceMove.SqrMagnitude() >= kStill) {
    const velk::Vector3 at = body->GetPosition();
    const velk::Vector3 pushed(at.x + forceMove.x * deltaTime, at.y,
                               at.z + forceMove.z * deltaTime);
    velk::Vector3 landed(pushed.x, 0.0f, pushed.z);
    if (velk::Vector3 hit; map && map->GetPosByRay(at, pushed, hit)) landed = hit;
    body->SetPosition(landed);
  }
  velocity = velk::Vector3::Zero();
  forceMove = velk::Vector3::Zero();
}

}  // namespace Velk::ShootingGame
