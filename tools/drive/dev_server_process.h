// The dev server that a drive starts for itself: a child process on ephemeral loopback ports that
// ends when its standard input closes, so it goes with the drive however the drive ends. The same
// pipes carry its answers about its game traffic.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DevServerProcess {
 public:
  struct Ports {
    uint16_t content = 0;
    uint16_t game = 0;
    uint16_t chat = 0;
  };

  /// Starts `program` serving `contentRoot` and reads the ports it took. Throws
  /// `velk::IoError` when it cannot be started or names no ports.
  static std::unique_ptr<DevServerProcess> Start(const std::string& program,
                                                 const std::string& contentRoot,
                                                 const std::vector<std::string>& extraArgs = {});
  /// Finishes it, unless that was done.
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  /// The frames the game server has dealt with, as it counts them: client frames answered and
  /// server frames written, over all connections.
  struct GameTraffic {
    uint64_t handled = 0;
    uint64_t sent = 0;
  };

  const Ports& GetPorts() const { return _ports; }
  /// Asks the server for its game traffic; nothing once it has ended or when it does not answer.
  std::optional<GameTraffic> AskGameTraffic();
  /// Closes its standard input, waits for it to end and gives its exit status, or 128 plus the
  /// signal that ended it; a later call gives the same. A sanitizer that reports at the server's
  /// exit makes it nonzero.
  int Finish();

 private:
  DevServerProcess(pid_t pid, int input) : _pid(pid), _input(input) {}

  pid_t _pid;
  int _input;
  /// Its standard output, kept open while it runs so that later lines find a reader.
  FILE* _output = nullptr;
  Ports _ports;
  bool _finished = false;
  int _status = 0;
};
