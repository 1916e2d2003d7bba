// Serves the content server's tree (as `velk-content` writes it) over plain HTTP on loopback:
// GET and HEAD of static files, with single byte ranges answered as 206 so that cut downloads can
// resume. Paths that leave the tree are refused. A download can be cut once on purpose, to show a
// client resuming it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devserver/server_threads.h"

namespace devserver {

class ContentServer : public LoopbackServer {
 public:
  /// Listens on 127.0.0.1:`port` (0: an ephemeral port) and serves files under `root`.
  ContentServer(std::string root, uint16_t port = 0);
  ~ContentServer();

  /// The next GET of a file whose path ends with `suffix` sends its headers and only `bytes` of
  /// its body, then closes the connection.
  void CutOnce(std::string suffix, uint64_t bytes);
  /// Answers a GET of `path` ("/servers.txt") with `text`, in place of any file there.
  void ServeText(std::string path, std::string text);
  /// The "Range" headers of the GET requests answered so far, in order.
  std::vector<std::string> RangesAsked() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace devserver
