// The packets of the game-server connection: what the scripts send and what the server sends back.
// Message bodies are opaque here; the scripts build and decode them.
#pragma once

#include <cstdint>
#include <vector>

/// An outgoing packet. An explicit packet has no message id on the wire (the key-exchange packet,
/// text sent with `NetManager.SendExplicit`).
struct NetSendPackage {
  /// Never set by the client, so always 0.
  uint32_t Flag = 0;
  uint16_t Num = 0;
  std::vector<uint8_t> BytesData;
  bool IsExplicit = false;
};

/// An incoming packet; the body is empty for an empty body.
struct NetReceivePackage {
  uint16_t Num = 0;
  std::vector<uint8_t> BytesData;
};
