/*
 * Gathers debug lines in one list for the whole process and turns them once a frame into a single
 * unlit line mesh queued among the frame's draws. Points and colours grow in step, two entries a
 * line, and are emptied together after queueing, so a line shows once unless it is asked for
 * again.
 */
#include "engine/gfx/debug_lines.h"

#include <vector>

#include "engine/gfx/frame_draws.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"

namespace velk {
namespace {

struct Pending {
  std::vector<Vector3> points;
  std::vector<Color> colors;
};

Pending& Lines() {
  static Pending pending;
  return pending;
}

}  // namespace

void DebugLines::DrawLine(Vector3 from, Vector3 to, Color color) {
  auto& lines = Lines();
  lines.points.push_back(from);
  lines.points.push_back(to);
  lines.colors.push_back(color);
  lines.colors.push_back(color);
}

int DebugLines::PendingCount() { return static_cast<int>(Lines().points.size() / 2); }

void DebugLines::SubmitForFrame() {
  auto& lines = Lines();
  if (lines.points.empty()) return;
  static Ref<Material> material;
  if (!material) {
    material = MakeRef<Material>(Shader::Find("Velk/Unlit"));
    material->SetName("Debug Lines");
  }
  auto mesh = MakeRef<Mesh>();
  mesh->SetVertices(lines.points);
  mesh->SetColors(lines.colors);
  std::vector<int> indices(lines.points.size());
  // No vertex is shared: line n uses vertices 2n and 2n + 1.
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<int>(i);
  mesh->SetIndices(indices, MeshTopology::Lines);
  QueuedDraw draw;
  draw.mesh = mesh;
  draw.material = material;
  draw.matrices.push_back(Matrix4x4::Identity());
  draw.castShadows = false;
  draw.receiveShadows = false;
  FrameDraws().push_back(std::move(draw));
  lines.points.clear();
  lines.colors.clear();
}

}  // namespace velk
