/*
 * Starts the dev server as a child process with pipes on its standard input and output, reads its
 * ports, asks it for traffic figures and ends it. `Start` returns only once three port lines were
 * read. Closing the input pipe is the request to end, after which `Finish` collects the exit
 * status.
 */
#include "dev_server_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/error.h"

extern char** environ;

std::unique_ptr<DevServerProcess> DevServerProcess::Start(
    const std::string& program, const std::string& contentRoot,
    const std::vector<std::string>& extraArgs) {
  int input[2];
  int output[2];
  if (pipe(input) != 0) throw velk::IoError("no pipe for the dev server");
  if (pipe(output) != 0) {
    close(input[0]);
    close(input[1]);
    throw velk::IoError("no pipe for the dev server");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  // The child must not keep the writing end of its own input, or it would never see that input
  // close.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  std::vector<std::string> args = {program, "--content-root", contentRoot, "--exit-with-stdin"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // These point into the strings of `args`, so they are collected only after the last argument was
  // added.
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies. With `output[1]` still open here, reading would not see the end
  // of the output when the child ends.
  close(input[0]);
  close(output[1]);
  // `posix_spawn` returns the error number itself, hence `strerror(spawned)`.
  if (spawned != 0) {
    close(input[1]);
    close(output[0]);
    throw velk::IoError(program + ": cannot be started: " + std::strerror(spawned));
  }
  // From here on the object owns the process and the input pipe, so a throw below also closes the
  // pipe and waits for the child.
  std::unique_ptr<DevServerProcess> server(new DevServerProcess(pid, input[1]));

  // The server prints its three ports, one a line, then nothing more until it ends.
  server->_output = fdopen(output[0], "r");
  if (!server->_output) {
    close(output[0]);
    throw velk::IoError("the dev server's output cannot be read");
  }
  FILE* lines = server->_output;
  char line[128];
  int found = 0;
  while (found < 3 && std::fgets(line, sizeof line, lines)) {
    unsigned port = 0;
    if (std::sscanf(line, "content %u", &port) == 1)
      server->_ports.content = uint16_t(port);
    else if (std::sscanf(line, "game %u", &port) == 1)
      server->_ports.game = uint16_t(port);
    else if (std::sscanf(line, "chat %u", &port) == 1)
      server->_ports.chat = uint16_t(port);
    else
      continue;
    ++found;
  }
  if (found < 3) throw velk::IoError(program + ": ended without naming its ports");
  return server;
}

std::optional<DevServerProcess::GameTraffic> DevServerProcess::AskGameTraffic() {
  if (_finished || !_output) return std::nullopt;
  const char ask = 't';
  // One byte is the whole question. The read below blocks until a traffic line or the end of the
  // output; other lines are skipped.
  if (write(_input, &ask, 1) != 1) return std::nullopt;
  char line[128];
  while (std::fgets(line, sizeof line, _output)) {
    unsigned long long handled = 0;
    unsigned long long sent = 0;
    if (std::sscanf(line, "traffic %llu %llu", &handled, &sent) == 2)
      return GameTraffic{handled, sent};
  }
  return std::nullopt;
}

DevServerProcess::~DevServerProcess() { Finish(); }

int DevServerProcess::Finish() {
  if (_finished) return _status;
  _finished = true;
  // Has to come before the wait: the child was started with `--exit-with-stdin`.
  close(_input);
  if (_output) std::fclose(_output);
  _output = nullptr;
  int status = 0;
  // A signal to this process can interrupt the wait, which is then repeated; another failure
  // counts as status 128.
  while (waitpid(_pid, &status, 0) < 0) {
    if (errno != EINTR) return _status = 128;
  }
  // An exit with 3 gives 3; an end by signal 9 gives 137.
  _status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return _status;
}
