/*
 * Records a binary profiler log for a limited time and shows the progress in the developer
 * overlay. `BeginRecord` puts a recorder component on a scene object that survives scene loads;
 * the component points the profiler at a new file, counts the time in `Update` and draws its
 * status text. Recording stops through `EndRecord` or when the time is up, and the component then
 * destroys itself. The object and the component are held by weak references, so both may disappear
 * in between.
 */
#include "shell/device/profiler_utils.h"

#include <cmath>

#include <fmt/format.h>

#include "core/io/u_file.h"
#include "engine/base/clock.h"
#include "engine/base/error.h"
#include "engine/io/stores.h"
#include "engine/scene/profiler.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/dev_overlay.h"

namespace {

constexpr const char* kObjectName = "#Profiler#";
// The tags are left open on purpose: `Update` appends the seconds left and then closes them.
constexpr const char* kRecording = "<color=blue><size=40>开始记录Profiler日志";
constexpr const char* kRecordingStarted =
    "<color=blue><size=40>开始记录Profiler日志</size></color>";

/// The local time as year, month, day, then the hour on a 12-hour clock, minutes and seconds.
std::string FileStamp() { return velk::Time::Now().ToString("yyyyMMddhhmmss"); }

}  // namespace

velk::SceneObject& ProfilerUtils::ProfilerObject() {
  // Reuses the object while it lives and creates a new one once it is gone.
  if (velk::SceneObject* object = profilerGameObject.Get()) return *object;
  velk::SceneObject* object = velk::SceneObject::Create(kObjectName);
  object->KeepAcrossSceneLoads();
  profilerGameObject = velk::Weak<velk::SceneObject>(object);
  return *object;
}

void ProfilerUtils::BeginRecord() {
  if (!_logBehaviours) {
    _logBehaviours =
        velk::Weak<InternalBehaviour>(ProfilerObject().AddComponent<InternalBehaviour>());
  }
  // Harmless during a recording, since `Begin` returns at once when one is running.
  _logBehaviours->Begin();
}

void ProfilerUtils::EndRecord() {
  if (InternalBehaviour* recorder = _logBehaviours.Get()) recorder->End();
  // Forgetting the recorder makes the next `BeginRecord` add a new component instead of reusing
  // the one being destroyed.
  _logBehaviours = nullptr;
}

void ProfilerUtils::InternalBehaviour::Begin() {
  if (_isRecord) return;
  m_DebugInfo = kRecordingStarted;
  // The stamp uses a 12-hour clock, so 14:30:05 ends in 023005, the same as half past two at
  // night.
  _fileName = "profiler_" + FileStamp();
  _filePath = velk::Stores::PersistentFolder() + "/" + _fileName;
  // The file is set before logging is switched on, so the log has its target from the start.
  velk::Profiler::SetLogFile(_filePath);
  velk::Profiler::SetEnabled(true);
  velk::Profiler::SetEnableBinaryLog(true);
  _isRecord = true;
  _lastDeltaTime = 0.0f;
}

void ProfilerUtils::InternalBehaviour::End() {
  velk::Profiler::SetEnableBinaryLog(false);
  m_DebugInfo = "记录完毕";
  // Cleared before `Destroy`, so that `OnDestroy` does not switch the log off a second time.
  _isRecord = false;
  Destroy();
}

void ProfilerUtils::InternalBehaviour::Update() {
  if (!_isRecord) return;
  // Holds the whole time recorded so far, not the length of one frame.
  _lastDeltaTime += velk::Time::DeltaTime();
  if (_lastDeltaTime >= MaxRecordTime) {
    End();
    // Returning here keeps the finished message from being overwritten by the countdown.
    return;
  }
  // Rounded down: with 10.4 seconds left the overlay shows 10.
  const int left = static_cast<int>(std::floor(MaxRecordTime - _lastDeltaTime));
  m_DebugInfo = fmt::format("{}{}</size></color>", kRecording, left);
}

void ProfilerUtils::InternalBehaviour::OnEnable() {
  velk::DevOverlay::Instance().OnGui() +=
      velk::Delegate<void()>(this, &InternalBehaviour::OnOverlayGui);
}

void ProfilerUtils::InternalBehaviour::OnDisable() {
  // The overlay may already be gone at this point, for example during shutdown; then there is
  // nothing to unsubscribe from.
  if (velk::DevOverlay* overlay = velk::DevOverlay::TryInstance()) {
    overlay->OnGui() -= velk::Delegate<void()>(this, &InternalBehaviour::OnOverlayGui);
  }
}

void ProfilerUtils::InternalBehaviour::OnDestroy() {
  // Covers a recorder destroyed in mid-recording without `End`, which would otherwise leave the
  // binary log running.
  if (_isRecord) velk::Profiler::SetEnableBinaryLog(false);
  _isRecord = false;
}

void ProfilerUtils::InternalBehaviour::OnOverlayGui() {
  velk::DevOverlay::Instance().Label(fmt::format("<size=50>{}</size>", m_DebugInfo));
}

std::vector<uint8_t> ProfilerUtils::InternalBehaviour::ReadFile() const {
  // `_filePath` has no extension; the log is looked for under that path with ".raw" added. A file
  // that cannot be read raises an `IoError` instead of giving an empty result.
  const std::string path = _filePath + ".raw";
  std::optional<UFile::Bytes> bytes = UFile::ReadFile(path);
  if (!bytes) throw velk::IoError("the profiler log " + path + " cannot be read");
  return {bytes->begin(), bytes->end()};
}
