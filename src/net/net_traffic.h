// What the game-server connections have carried since start, counted in frames over every
// channel. A caller that also knows the server's own counts can tell when the server has answered
// everything the client sent: the fixed-step drive waits for that before each frame, so that an
// answer reaches the game in the same frame on every play. Any thread.
#pragma once

#include <cstdint>

struct NetTraffic {
  /// Frames handed to a channel to send.
  uint64_t queued = 0;
  /// Of those, frames written to the socket.
  uint64_t written = 0;
  /// Frames that will never be written: their channel ended, refused them or failed to send.
  uint64_t dropped = 0;
  /// Frames that channels hold back now, until their key exchange ends.
  uint64_t held = 0;
  /// Server frames read and handed on, to the scripts' queue or to the key exchange.
  uint64_t received = 0;
};

NetTraffic CurrentNetTraffic();
