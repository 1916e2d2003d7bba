/*
 * Adds up the bytes of one loaded engine object from the sizes, counts and formats it reports. The
 * overload is picked by the static type of the argument; the texture one alone looks further, at
 * the run-time type, since layered and render textures are passed as plain textures. Sums are kept
 * in 64 bits, and nothing is stored between calls, so a result describes the object as it is at
 * that moment.
 */
#include "shell/device/runtime_memory.h"

#include "engine/anim/animation_clip.h"
#include "engine/content/bundle.h"
#include "engine/content/bundle_format.h"
#include "engine/content/media_assets.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

int64_t RuntimeMemory::SizeOf(const velk::Texture& texture) {
  const int64_t texels = int64_t(texture.Width()) * texture.Height();
  int64_t layers = 1;
  if (const auto* array = dynamic_cast<const velk::Texture2DArray*>(&texture)) {
    layers = array->Depth();
  }
  int64_t bytes = texels * velk::TexelBytes(texture.Format()) * layers;
  if (const auto* target = dynamic_cast<const velk::RenderTexture*>(&texture)) {
    // A memoryless target has no lasting storage behind it, so neither colour nor depth counts.
    if (target->IsMemoryless()) return 0;
    const int64_t depthBytes = texels * (target->DepthBits() / 8);
    const int samples = target->GetAntiAliasing();
    // Multisampled drawing goes to storage of its own that is resolved into the texture.
    const int64_t drawn = bytes + depthBytes;
    // A 1024 x 1024 target with 4-byte colour and 24 depth bits has 4 MiB of colour and 3 MiB of
    // depth: 7 MiB with one sample, 4 + 7 * 4 = 32 MiB with four.
    bytes = samples > 1 ? bytes + drawn * samples : drawn;
  }
  return bytes;
}

int64_t RuntimeMemory::SizeOf(const velk::Mesh& mesh) {
  // An empty attribute array adds nothing, so no test for absent ones is needed.
  int64_t bytes = int64_t(mesh.GetVertices().size() * sizeof(velk::Vector3));
  bytes += int64_t(mesh.GetNormals().size() * sizeof(velk::Vector3));
  bytes += int64_t(mesh.GetTangents().size() * sizeof(velk::Vector4));
  bytes += int64_t(mesh.GetColors().size() * sizeof(velk::Color));
  for (int channel = 0; channel < 2; ++channel) {
    bytes += int64_t(mesh.GetUVs(channel).size() * sizeof(velk::Vector2));
  }
  bytes += int64_t(mesh.GetBoneWeights().size() * sizeof(velk::BoneWeight));
  bytes += int64_t(mesh.GetBindPoses().size() * sizeof(velk::Matrix4x4));
  for (int subMesh = 0; subMesh < mesh.SubMeshCount(); ++subMesh) {
    bytes += int64_t(mesh.GetIndexCount(subMesh)) * int64_t(sizeof(int));
  }
  return bytes;
}

int64_t RuntimeMemory::SizeOf(const velk::AnimationClip& clip) {
  int64_t bytes = 0;
  for (const auto& binding : clip.GetCurves()) {
    // The size of the struct covers the string objects but not the text they refer to, so the
    // characters are added separately.
    bytes += int64_t(sizeof(velk::CurveBinding) + binding.path.size() + binding.type.size() +
                     binding.property.size());
    bytes += int64_t(binding.curve.Keys().size() * sizeof(velk::Keyframe));
  }
  for (const auto& event : clip.GetEvents()) {
    bytes += int64_t(sizeof(velk::AnimationEvent) + event.functionName.size() +
                     event.stringParameter.size());
  }
  return bytes;
}

int64_t RuntimeMemory::SizeOf(const velk::AudioClip& clip) { return int64_t(clip.ByteSize()); }

int64_t RuntimeMemory::SizeOf(const velk::Shader& shader) {
  int64_t bytes = int64_t(sizeof(velk::Shader));
  for (int pass = 0; pass < shader.PassCount(); ++pass) {
    const velk::ShaderPass& program = shader.GetPass(pass);
    bytes += int64_t(program.vertex.size() + program.fragment.size());
  }
  return bytes;
}

int64_t RuntimeMemory::SizeOf(const velk::Material& material) {
  int64_t bytes = int64_t(sizeof(velk::Material) + material.GetName().size());
  for (const std::string& keyword : material.Keywords())
    bytes += int64_t(keyword.size());
  return bytes;
}

int64_t RuntimeMemory::SizeOf(const velk::Bundle& bundle) {
  int64_t bytes = 0;
  for (const std::string& name : bundle.AllAssetNames()) {
    if (const velk::BundleEntry* entry = bundle.FindEntry(name)) bytes += int64_t(entry->size);
  }
  return bytes;
}
