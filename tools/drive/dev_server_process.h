// The dev server that a drive starts for itself: a child process on ephemeral loopback ports that
// ends when its standard input closes, so it goes with the drive however the drive ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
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

  const Ports& GetPorts() const { return _ports; }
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
