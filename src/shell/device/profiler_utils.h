// Five seconds of the engine's frame profiler recorded into a binary log in the persistent data
// folder, with a count-down on the developer overlay. The recorder is a component on the
// persistent object "#Profiler#", made on first use. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class SceneObject;
}  // namespace velk

class ProfilerUtils {
 public:
  class VELK_REFLECT InternalBehaviour : public velk::Component {
   public:
    static constexpr float MaxRecordTime = 5.0f;

    /// Starts a recording unless one runs.
    void Begin();
    /// Ends the recording and the component.
    void End();
    /// The whole binary log of the last recording; throws `IoError` when it is missing.
    VELK_NATIVE std::vector<uint8_t> ReadFile() const;
    const std::string& DebugInfo() const { return m_DebugInfo; }
    bool IsRecording() const { return _isRecord; }
    const std::string& FilePath() const { return _filePath; }

    /// The overlay's label of the count-down.
    void OnOverlayGui();

   protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

   private:
    std::string m_DebugInfo;
    std::string _filePath;
    std::string _fileName;
    float _lastDeltaTime = 0.0f;
    bool _isRecord = false;
  };

  static void BeginRecord();
  static void EndRecord();
  /// The recorder while one exists.
  static InternalBehaviour* Recorder() { return _logBehaviours.Get(); }

  static inline std::string FileUrl;

 private:
  static velk::SceneObject& ProfilerObject();

  static inline velk::Weak<velk::SceneObject> profilerGameObject;
  static inline velk::Weak<InternalBehaviour> _logBehaviours;
};
