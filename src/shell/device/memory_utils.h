// The process's and the device's memory figures and names for developers and for device grading:
// memory used by the process and by graphics, the installed memory, the processor and board
// names, and the loaded resources by kind. The platform half (`MemoryAndroid`) asks the system's
// own utility classes and the platform's build information through the platform bridge; the
// rest reads the engine. Static; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

/// The loaded objects of one resource kind.
struct MemInfo {
  std::string typeName;
  int32_t totalNum = 0;
  int64_t totalSize = 0;
};

/// The figures every platform reads the same way, and the platform's own ones.
class MemoryCommon {
 public:
  virtual ~MemoryCommon() = default;

  /// Every loaded object of the kind, also those in no scene. Defined for `velk::Texture2D`,
  /// `velk::RenderTexture`, `velk::Mesh`, `velk::AnimationClip`, `velk::Shader`,
  /// `velk::Material`, `velk::AudioClip` and `velk::Bundle`.
  template <class T>
  MemInfo GetUsedByType() const;
  /// Loaded 2D textures whose pixels stay readable by the processor.
  int32_t ReadableTexture() const;
  /// The native heap in use, in bytes (the engine has no managed heap).
  int64_t MonoUsedSize() const;
  /// The script state's memory in kilobytes; 0 without one.
  int64_t LuaUsedSize() const;

  /// Bytes used by the process, and by its graphics; 0 when the platform does not say.
  virtual int64_t UsedTotalSize() const = 0;
  virtual int64_t UsedGLMemSize() const = 0;
  /// Empty when the platform does not say.
  virtual std::string cpuModel() const = 0;
  virtual std::string socHandware() const = 0;
  virtual std::string socBoard() const = 0;
  virtual std::string deviceBrand() const = 0;
  virtual std::string deviceModel() const = 0;
};

/// Asks the platform classes through the bridge; a class that is not there gives 0 or "".
class MemoryAndroid : public MemoryCommon {
 public:
  static constexpr const char* kMemInfoClass = "com.game.libutility.MemInfo";
  static constexpr const char* kCpuInfoClass = "com.game.libutility.CPUInfo";
  static constexpr const char* kBuildClass = "android.os.Build";

  /// Binds the classes and hands the current activity to the memory utility's `Init`. A failure
  /// while binding reaches the caller.
  MemoryAndroid();

  int64_t UsedTotalSize() const override;
  int64_t UsedGLMemSize() const override;
  std::string cpuModel() const override;
  std::string socHandware() const override;
  std::string socBoard() const override;
  std::string deviceBrand() const override;
  std::string deviceModel() const override;

 private:
  std::string BuildField(const char* field) const;

  bool memCls = false;
  bool cpuCls = false;
  bool buildCls = false;
};

class MemoryUtils {
 public:
  static int64_t UsedTotalSize() { return Imp().UsedTotalSize(); }
  static int64_t GraphicsUsedSize() { return Imp().UsedGLMemSize(); }
  /// Installed memory in megabytes.
  static int64_t SystemMemSize();
  static int32_t GetReadableTexture() { return Imp().ReadableTexture(); }
  static int64_t MonoUsedSize() { return Imp().MonoUsedSize(); }
  static int64_t LuaUsedSize() { return Imp().LuaUsedSize(); }
  template <class T>
  static MemInfo GetUsedByType() {
    return Imp().GetUsedByType<T>();
  }
  static std::string cpuModel() { return Imp().cpuModel(); }
  static std::string socHandware() { return Imp().socHandware(); }
  static std::string socBoard() { return Imp().socBoard(); }
  static std::string deviceBrand() { return Imp().deviceBrand(); }
  static std::string deviceModel() { return Imp().deviceModel(); }
  /// Thirteen lines: process and graphics memory, the loaded resources by kind, the native heap
  /// and the script state.
  static std::string GetMemoryInfo();

  /// The platform half, made on first use; tests install their own (null: made again).
  static MemoryCommon& Imp();
  static void SetImp(std::unique_ptr<MemoryCommon> imp) { memImp = std::move(imp); }

 private:
  static inline std::unique_ptr<MemoryCommon> memImp;
};
