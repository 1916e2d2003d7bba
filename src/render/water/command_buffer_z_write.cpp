/*
 * Prepares a material from the depth-writing shader at creation, at once if the shader is found
 * built in, otherwise when the asynchronous load calls back. Each enabling then records a fresh
 * command buffer for the main camera, and disabling removes it.
 */
#include "render/water/command_buffer_z_write.h"

#include "assets/facade/res_manager.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "render/feature/render_shaders.h"

void CommandBufferZWrite::OnCreate() {
  if (velk::Shader* builtin = render_shaders::Find(kShaderName)) {
    OnShader(builtin);
    return;
  }
  ResManager::Instance()->AsynLoadShader(
      kShaderName,
      ResManager::LoadCallback::Closure(this, [this](velk::Object* shader) { OnShader(shader); }));
}

void CommandBufferZWrite::OnShader(velk::Object* loaded) {
  auto* shader = dynamic_cast<velk::Shader*>(loaded);
  // A failed load or another kind of object leaves the material unset.
  if (!shader) return;
  _material = velk::MakeRef<velk::Material>(shader);
}

void CommandBufferZWrite::OnEnable() {
  velk::Camera* main = velk::Camera::Main();
  auto* renderer = GetComponent<velk::MeshRenderer>();
  // Without a material, main camera or renderer this enabling adds nothing.
  if (!_material || !main || !renderer) return;
  buffer = velk::MakeRef<velk::CommandBuffer>("CommandBufferZWrite");
  buffer->DrawRenderer(renderer, _material.Get(), 0, 0);
  main->AddCommandBuffer(velk::CameraEvent::AfterSkybox, buffer.Get());
  _camera = velk::Weak<velk::Camera>(main);
}

void CommandBufferZWrite::OnDisable() {
  if (!buffer) return;
  // Uses the camera that received the buffer, as the main one may have changed or been destroyed.
  if (velk::Camera* camera = _camera.Get())
    camera->RemoveCommandBuffer(velk::CameraEvent::AfterSkybox, buffer.Get());
}
