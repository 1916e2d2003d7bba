/*
 * Approximates two circles on the character's local ground plane with straight debug lines, both
 * using the same angle step.
 */
#include "home/modes/door/door_character_debug.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/gfx/debug_lines.h"
#include "engine/scene/transform.h"

void DoorCharacterDebug::DrawDebugView() {
  // A zero or negative step would never bring the loop in DrawCircle to a full turn.
  m_Theta = std::max(m_Theta, kMinTheta);
  DrawCircle(m_Radius, m_Color);
  DrawCircle(m_AttackRadius, m_AttackColor);
}

void DoorCharacterDebug::DrawCircle(float radius, velk::Color color) const {
  const velk::Transform* frame = GetTransform();
  if (!frame) return;
  auto point = [&](float t) {
    return frame->TransformPoint({radius * std::cos(t), 0.0f, radius * std::sin(t)});
  };
  constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
  const velk::Vector3 first = point(0.0f);
  velk::Vector3 last = first;
  // A step of 0.5 draws 12 chords, up to t = 6.0, and the line after the loop closes the rest.
  for (float t = m_Theta; t < kTurn; t += m_Theta) {
    const velk::Vector3 next = point(t);
    velk::DebugLines::DrawLine(last, next, color);
    last = next;
  }
  velk::DebugLines::DrawLine(last, first, color);
}
