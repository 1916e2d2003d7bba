// The game server's side of the world map: the client reports each area of the map that its camera
// shows (the area of interest), and the server answers with the number of areas it has heard of
// since it started. A real server would send the objects inside the area; the sample's has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "devserver/game_server.h"

namespace devserver {

namespace world {
/// Client to server: "x z width depth height beyond preview", the area's centre and size on the
/// ground, the camera's height, and two flags (0 or 1): the camera is in the server's highest
/// band; the area is only a preview.
inline constexpr uint16_t kViewReport = 1101;
/// Server to client: the number of areas heard of, in decimal.
inline constexpr uint16_t kViewAnswer = 1102;
}  // namespace world

struct ViewArea {
  float x = 0.0f;
  float z = 0.0f;
  float width = 0.0f;
  float depth = 0.0f;
  float height = 0.0f;
  bool beyondTopBand = false;
  bool preview = false;
};

/// The area of a report, or nothing when the text is not seven numbers, a number is not finite,
/// the size is negative or a flag is neither 0 nor 1.
std::optional<ViewArea> ParseViewArea(std::string_view text);

/// Answers view reports; a report that does not parse is logged and dropped.
void RegisterWorldViewHandlers(GameHandlers& handlers);

}  // namespace devserver
