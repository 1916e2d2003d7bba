/*
 * Rebuilds one reused mesh from the live particles each time a camera is prepared.
 * PrepareForCamera writes vertices already in world space, which is why DrawMatrix is the
 * identity, and GetDrawMesh hands out that same mesh, so it holds the geometry for the camera
 * prepared last. Copies of a particle mesh are expanded here, while the quad modes are left to
 * ParticleQuads.
 */
#include "engine/particles/particle_system_renderer.h"

#include "engine/gfx/camera.h"
#include "engine/gfx/shader.h"
#include "engine/particles/particle_quads.h"
#include "engine/particles/particle_system.h"

namespace velk {
namespace {

// Made at the first call and held by the static reference, so the renderers constructed here share
// one instance.
Material* DefaultParticleMaterial() {
  static Ref<Material> material;
  if (!material) material = MakeRef<Material>(Shader::Find("Velk/Sprite"));
  return material.Get();
}

}  // namespace

ParticleSystemRenderer::ParticleSystemRenderer() : _mesh(MakeRef<Mesh>()) {
  SetSharedMaterial(DefaultParticleMaterial());
  SetShadowCastingMode(ShadowCastingMode::Off);
  SetReceiveShadows(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

Mesh* ParticleSystemRenderer::GetDrawMesh() { return _mesh.Get(); }

void ParticleSystemRenderer::PrepareForCamera(const Camera& camera) {
  // Cleared ahead of the early return, so a missing system, no particles or mode None leaves
  // nothing of the previous camera's geometry.
  _mesh->Clear();
  SceneObject* object = GetSceneObject();
  auto* system = object ? object->GetComponent<ParticleSystem>() : nullptr;
  if (!system || system->GetParticleCount() == 0 || _renderMode == ParticleSystemRenderMode::None) {
    return;
  }
  Transform* eye = camera.GetTransform();
  detail::ParticleView view;
  view.toTarget = system->SimulationToWorld();
  if (eye) {
    view.right = eye->GetRight();
    view.up = eye->GetUp();
    view.forward = eye->GetForward();
  }
  view.mode = _renderMode;
  view.lengthScale = _lengthScale;
  view.velocityScale = _velocityScale;
  detail::ParticleQuads quads;
  if (_renderMode == ParticleSystemRenderMode::Mesh && _particleMesh) {
    // Copies of the mesh, turned and sized by each particle.
    const Mesh& source = *_particleMesh;
    const auto& vertices = source.GetVertices();
    const auto& uvs = source.GetUVs(0);
    std::vector<int> triangles = source.GetTriangles();
    for (const Particle& particle : system->LiveParticles()) {
      Matrix4x4 place =
          view.toTarget * Matrix4x4::TRS(particle.position, Quaternion::Euler(particle.rotation3D),
                                         particle.GetCurrentSize3D(*system));
      Color color = particle.GetCurrentColor(*system);
      // Offset of this particle's first vertex: with a 24-vertex mesh the third particle starts at
      // 48, and source index 5 becomes 53.
      int base = int(quads.positions.size());
      for (size_t v = 0; v < vertices.size(); ++v) {
        quads.positions.push_back(place.MultiplyPoint3x4(vertices[v]));
        quads.colors.push_back(color);
        // Vertices beyond the end of the UV list get a default UV, which keeps positions, colors
        // and UVs equal in length.
        quads.uvs.push_back(v < uvs.size() ? uvs[v] : Vector2());
      }
      for (int index : triangles)
        quads.indices.push_back(base + index);
    }
  } else {
    // Mesh mode with no mesh set falls back to billboards. Only the view changes, so a mesh set
    // later is used from the next call.
    if (_renderMode == ParticleSystemRenderMode::Mesh)
      view.mode = ParticleSystemRenderMode::Billboard;
    quads.Add(*system, view);
  }
  _mesh->SetVertices(quads.positions);
  _mesh->SetColors(quads.colors);
  _mesh->SetUVs(0, quads.uvs);
  _mesh->SetTriangles(quads.indices);
}

}  // namespace velk
