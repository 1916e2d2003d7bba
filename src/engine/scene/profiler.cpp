/*
 * Writes frame timings from an end-of-frame hook, with its settings and open file in one shared
 * state. Turning the binary log on adds the hook, and the file is opened only when the first
 * record is due. Turning the log off or changing the path closes the file.
 */
#include "engine/scene/profiler.h"

#include <cstdint>
#include <cstdio>

#include "engine/base/clock.h"
#include "engine/base/delegate.h"
#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"

namespace velk {

namespace {

/// "VPRF", then version 1; each record is a 32-bit frame number and two 32-bit floats.
constexpr char kMagic[4] = {'V', 'P', 'R', 'F'};
constexpr uint32_t kVersion = 1;

struct ProfilerState {
  std::string path;
  bool enabled = false;
  bool binaryLog = false;
  std::FILE* file = nullptr;
  int frames = 0;
};

ProfilerState& State() {
  static ProfilerState state;
  return state;
}

void CloseFile() {
  ProfilerState& s = State();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Record() {
  ProfilerState& s = State();
  if (!s.enabled || !s.binaryLog || s.path.empty()) return;
  if (!s.file) {
    s.file = std::fopen((s.path + ".raw").c_str(), "wb");
    if (!s.file) {
      LogError("profiler: cannot write {}.raw", s.path);
      // Turns the log off so that a path that can't be opened is reported once, not every frame;
      // SetEnableBinaryLog(true) tries again.
      s.binaryLog = false;
      return;
    }
    // The header takes 8 bytes and each record 12, in the machine's own byte order, so 100 frames
    // make 1208 bytes.
    std::fwrite(kMagic, 1, sizeof(kMagic), s.file);
    std::fwrite(&kVersion, sizeof(kVersion), 1, s.file);
    s.frames = 0;
  }
  const int32_t frame = Time::FrameCount();
  const float step = Time::UnscaledDeltaTime();
  const float real = Time::RealtimeSinceStartup();
  std::fwrite(&frame, sizeof(frame), 1, s.file);
  std::fwrite(&step, sizeof(step), 1, s.file);
  std::fwrite(&real, sizeof(real), 1, s.file);
  // Hands each record to the system at once, so an app that is killed doesn't lose buffered
  // frames.
  std::fflush(s.file);
  ++s.frames;
}

}  // namespace

void Profiler::SetLogFile(const std::string& path) {
  ProfilerState& s = State();
  if (path == s.path) return;
  CloseFile();
  s.path = path;
}

const std::string& Profiler::LogFile() { return State().path; }

// Leaves the file open, so records resume in the same file after a pause.
void Profiler::SetEnabled(bool enabled) { State().enabled = enabled; }

bool Profiler::IsEnabled() { return State().enabled; }

void Profiler::SetEnableBinaryLog(bool enabled) {
  ProfilerState& s = State();
  s.binaryLog = enabled;
  if (!enabled) {
    CloseFile();
    return;
  }
  // A reset of the scene layer drops its hooks, so look rather than remember.
  const Delegate<void()> record(&Record);
  auto& hook = FrameLoop::Hook(FramePhase::EndOfFrame);
  // A second copy of the hook would write two records per frame.
  if (!hook.Contains(record)) hook.Add(record);
}

bool Profiler::IsBinaryLogEnabled() { return State().binaryLog; }

int Profiler::RecordedFrames() { return State().frames; }

}  // namespace velk
