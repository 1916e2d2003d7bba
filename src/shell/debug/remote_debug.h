// The developer's remote listener: an HTTP endpoint that takes script text from an authenticated
// developer tool, runs it in the script runtime on the main thread and sends back what the script
// returned. It listens only while a developer credential is configured; every request must carry a
// keyed digest of its time, a one-off nonce and its body, so that a captured request cannot be
// replayed. A component on the SDK layer's listener object; it listens from its start, stops on
// pause and listens again on resume.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/macros.h"
#include "engine/scene/component.h"
#include "shell/debug/remote_debug_auth.h"

struct RemoteDebugRequest {
  std::string method;
  std::string timestamp;
  std::string nonce;
  std::string digest;
  std::string body;
};

struct RemoteDebugResponse {
  int status = 200;
  std::string reason = "200";
};

class RemoteDebugListener;

class VELK_REFLECT RemoteDebug : public velk::Component {
 public:
  VELK_NATIVE static constexpr const char* kCredentialVariable = "VELK_REMOTE_DEBUG_KEY";
  /// Larger bodies are refused with 413 before anything runs.
  static constexpr size_t kMaxBodyBytes = 1 << 20;
  /// A request must arrive whole within this time.
  static constexpr int kReadTimeoutSeconds = 10;
  static inline int32_t Port = 10088;

  RemoteDebug();
  ~RemoteDebug() override;

  /// The developer credential; empty means none (no listener). Until it is set the environment
  /// variable `kCredentialVariable` is read when listening starts.
  VELK_NATIVE static void SetCredential(std::string credential);
  VELK_NATIVE static void SetClock(RemoteDebugAuth::Clock clock);

  void StartListen();
  void Stop();
  /// The port listened on, or 0 while not listening.
  int32_t ListeningPort() const;
  /// Runs an authenticated request's script; main thread.
  VELK_NATIVE std::string HandleRequest(const RemoteDebugRequest& request,
                                        RemoteDebugResponse& response);

 protected:
  void Start() override { StartListen(); }
  void OnAppPause(bool paused) override;
  void OnDestroy() override { Stop(); }

 private:
  std::shared_ptr<RemoteDebugListener> _httpListener;
  std::shared_ptr<RemoteDebugAuth> _auth;
};
