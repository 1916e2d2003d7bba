// Makes the main camera draw this object once more after the sky with a depth-writing transparent
// shader, so that the transparent objects behind it are hidden. Sits on an object with a mesh
// renderer; the buffer is added at each enabling and removed at each disabling.
#pragma once

#include "engine/gfx/command_buffer.h"
#include "engine/gfx/material.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class Camera;
}  // namespace velk

class VELK_REFLECT CommandBufferZWrite : public velk::Component {
 public:
  static constexpr const char* kShaderName = "Transparent/DiffuseZWrite";

  velk::Material* GetZWriteMaterial() const { return _material.Get(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnShader(velk::Object* shader);

  velk::Ref<velk::Material> _material;
  velk::Ref<velk::CommandBuffer> buffer;
  velk::Weak<velk::Camera> _camera;
};
