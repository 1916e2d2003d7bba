// What the engine holds in memory for one loaded object, in bytes, by kind, for the developer
// summaries of loaded resources: the GPU copy of a texture (the top level of every layer, plus the
// depth and multisampled storage of a render target), the vertex and index arrays of a mesh, the
// keys and events of a clip, the samples of a sound, the program texts of a shader, the values of
// a material and the packed entries of a content bundle.
#pragma once

#include <cstdint>

namespace velk {
class AnimationClip;
class AudioClip;
class Bundle;
class Material;
class Mesh;
class Shader;
class Texture;
}  // namespace velk

class RuntimeMemory {
 public:
  static int64_t SizeOf(const velk::Texture& texture);
  static int64_t SizeOf(const velk::Mesh& mesh);
  static int64_t SizeOf(const velk::AnimationClip& clip);
  static int64_t SizeOf(const velk::AudioClip& clip);
  static int64_t SizeOf(const velk::Shader& shader);
  static int64_t SizeOf(const velk::Material& material);
  static int64_t SizeOf(const velk::Bundle& bundle);
};
