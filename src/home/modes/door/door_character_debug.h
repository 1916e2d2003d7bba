// A door-mode character's body and attack circles, drawn as debug lines when a debug view asks
// for them; a running game never does. A component on the character's object.
#pragma once

#include "engine/math/color.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT DoorCharacterDebug : public velk::Component {
 public:
  /// The smallest angle step of a circle, in radians.
  static constexpr float kMinTheta = 0.0001f;

  /// Draws both circles in the character's frame for this frame.
  void DrawDebugView();

  VELK_FIELD float m_Radius = 1.0f;
  VELK_FIELD float m_AttackRadius = 2.0f;
  /// The angle step of the circles, in radians.
  VELK_FIELD float m_Theta = 0.5f;
  VELK_FIELD velk::Color m_Color{0.0f, 1.0f, 0.0f, 1.0f};
  VELK_FIELD velk::Color m_AttackColor{1.0f, 0.0f, 0.0f, 1.0f};

 private:
  void DrawCircle(float radius, velk::Color color) const;
};
