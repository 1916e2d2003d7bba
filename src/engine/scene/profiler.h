// The engine's frame profiler: while enabled with its binary log on, it appends one record per
// frame (frame number, unscaled step, real time since start) to "<log file>.raw", for developers
// who pull the file off a device. Main thread only.
#pragma once

#include <string>

namespace velk {

class Profiler {
 public:
  /// The log's path without its ".raw" extension; changing it starts a new file.
  static void SetLogFile(const std::string& path);
  static const std::string& LogFile();
  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  /// Records go to the file only while this is on and the profiler is enabled.
  static void SetEnableBinaryLog(bool enabled);
  static bool IsBinaryLogEnabled();
  /// Frames recorded into the current file.
  static int RecordedFrames();
};

}  // namespace velk
