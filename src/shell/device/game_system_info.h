// Developer texts about the device and the loaded assets, for a debug overlay: a summary of the
// device, graphics, processor and feature facts, and the memory taken by the loaded textures,
// meshes, animation clips and audio clips. Static; main thread only (the memory lines walk every
// live object).
#pragma once

#include <string>

namespace velk {
class Texture;
class Mesh;
class AnimationClip;
class AudioClip;
}  // namespace velk

class GameSystemInfo {
 public:
  /// The device summary: one line per fact under five headed sections.
  static std::string GetNormalSystemInfo();
  /// Reserved for import facts; always empty.
  static std::string GetImportSystemInfo() { return {}; }
  /// The memory lines of textures, meshes, animation clips and audio clips in a size tag.
  static std::string GetSystemMemoryInfo();
  /// "\n<Type>TotalMemory:<megabytes>M (<count>)" over every live object of `T`, destroyed ones
  /// left out. Defined for `velk::Texture`, `velk::Mesh`, `velk::AnimationClip` and
  /// `velk::AudioClip`.
  template <class T>
  static std::string GetSystemInfo();
};

extern template std::string GameSystemInfo::GetSystemInfo<velk::Texture>();
extern template std::string GameSystemInfo::GetSystemInfo<velk::Mesh>();
extern template std::string GameSystemInfo::GetSystemInfo<velk::AnimationClip>();
extern template std::string GameSystemInfo::GetSystemInfo<velk::AudioClip>();
