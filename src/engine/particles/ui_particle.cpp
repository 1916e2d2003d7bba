/*
 * Keeps weak references to the particle systems on and below its object and turns their particles
 * into this graphic's vertices. Refresh collects the list and turns the systems' own renderers off
 * while the graphic is active; OnDisable turns them on again. LateUpdate marks the vertices dirty
 * while particles live, and OnPopulateMesh puts the quads of the whole list into one mesh. Systems
 * that are gone read as null and are skipped.
 */
#include "engine/particles/ui_particle.h"

#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/particles/particle_quads.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_system_renderer.h"
#include "engine/scene/scene_object.h"

namespace velk {

UIParticle::UIParticle() { SetRaycastTarget(false); }
UIParticle::~UIParticle() = default;

void UIParticle::Refresh() {
  // The old list is released before the new search, so a system that was moved out from under this
  // object draws itself in the world again.
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    ParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (renderer) renderer->SetForceRenderingOff(false);
  }
  _systems.clear();
  SceneObject* object = GetSceneObject();
  if (!object) return;
  for (ParticleSystem* system : object->GetComponentsInChildren<ParticleSystem>(true)) {
    _systems.emplace_back(system);
    // The canvas draws these; the world pass must not draw them again.
    if (ParticleSystemRenderer* renderer = system->GetRenderer()) {
      // Play can get here while the graphic is disabled; the flag is then false and the systems go
      // on drawing in the world.
      renderer->SetForceRenderingOff(IsActiveAndEnabled());
    }
  }
  SetAllDirty();
}

void UIParticle::Play() {
  // Only an empty list triggers a search. Systems added below after that are not played until
  // Refresh runs again.
  if (_systems.empty()) Refresh();
  for (const Weak<ParticleSystem>& weak : _systems) {
    if (ParticleSystem* system = weak.Get()) system->Play(false);
  }
}

void UIParticle::Stop() {
  for (const Weak<ParticleSystem>& weak : _systems) {
    if (ParticleSystem* system = weak.Get()) {
      system->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    }
  }
  SetVerticesDirty();
}

void UIParticle::Pause() {
  for (const Weak<ParticleSystem>& weak : _systems) {
    if (ParticleSystem* system = weak.Get()) system->Pause(false);
  }
}

bool UIParticle::GetIsPlaying() const {
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    if (system && system->GetIsPlaying()) return true;
  }
  return false;
}

void UIParticle::SetScale(float scale) {
  _scale = scale;
  SetVerticesDirty();
}

// One mesh takes one texture: the first system in the list whose material has a texture decides it
// for all of them.
Texture* UIParticle::GetMainTexture() const {
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    ParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
    Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
    if (material && material->GetMainTexture()) return material->GetMainTexture();
  }
  return MaskableGraphic::GetMainTexture();
}

void UIParticle::OnEnable() {
  MaskableGraphic::OnEnable();
  Refresh();
}

// The list is kept, so Stop and Pause still reach the systems while the graphic is disabled;
// OnEnable collects it afresh.
void UIParticle::OnDisable() {
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    ParticleSystemRenderer* renderer = system ? system->GetRenderer() : nullptr;
    if (renderer) renderer->SetForceRenderingOff(false);
  }
  MaskableGraphic::OnDisable();
}

void UIParticle::LateUpdate() {
  // Particles move every frame while any live: the mesh follows them (and is emptied once).
  bool any = false;
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    if (system && system->GetParticleCount() > 0) any = true;
  }
  // With particle counts of 3, 0 and 0 over three frames, the first two mark the mesh dirty and
  // the third does not: the second rebuild is the one that empties it.
  if (any || _hadParticles) SetVerticesDirty();
  _hadParticles = any;
}

void UIParticle::OnPopulateMesh(VertexHelper& mesh) {
  mesh.Clear();
  Transform* self = GetTransform();
  if (!self) return;
  Matrix4x4 worldToLocal = self->GetWorldToLocalMatrix();
  detail::ParticleQuads quads;
  for (const Weak<ParticleSystem>& weak : _systems) {
    ParticleSystem* system = weak.Get();
    // Systems on inactive objects stay listed but add no quads.
    if (!system || !system->GetSceneObject()->IsActiveInHierarchy()) continue;
    detail::ParticleView view;
    // The systems' units become canvas units about this graphic's pivot.
    view.toTarget =
        Matrix4x4::Scale({_scale, _scale, _scale}) * worldToLocal * system->SimulationToWorld();
    view.sizeScale = _scale;
    if (ParticleSystemRenderer* renderer = system->GetRenderer()) {
      // Stretch is the one mode carried over; the others, Mesh and None included, become
      // billboards on the canvas.
      view.mode = renderer->GetRenderMode() == ParticleSystemRenderMode::Stretch
                      ? ParticleSystemRenderMode::Stretch
                      : ParticleSystemRenderMode::Billboard;
      view.lengthScale = renderer->GetLengthScale();
      view.velocityScale = renderer->GetVelocityScale();
    }
    quads.Add(*system, view);
  }
  Color tint = GetColor();
  for (size_t i = 0; i < quads.positions.size(); ++i) {
    // Depth is dropped to lay the quads flat in the graphic's plane: (3, 4, 7) becomes (3, 4, 0).
    Vector3 p = quads.positions[i];
    Color color = quads.colors[i] * tint;
    mesh.AddVert(Vector3(p.x, p.y, 0.0f), Color32(color),
                 Vector4(quads.uvs[i].x, quads.uvs[i].y, 0.0f, 0.0f));
  }
  // Written as i + 2 < size because size - 2 would wrap around for an empty, unsigned size.
  for (size_t i = 0; i + 2 < quads.indices.size(); i += 3) {
    mesh.AddTriangle(quads.indices[i], quads.indices[i + 1], quads.indices[i + 2]);
  }
}

}  // namespace velk
