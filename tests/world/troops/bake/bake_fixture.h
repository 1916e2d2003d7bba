// Baked models for the tests: a root with its role controller, a first child with a mesh renderer
// and the player, and a clip list whose clip i lasts (i + 1) x 10 frames unless given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/shader.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "world/troops/bake/bake_role_controller.h"
#include "world/troops/bake/sprite_baker_anim_controller.h"

namespace bake_test {

constexpr float kStep = 1.0f / 30.0f;

/// Clips from `Idle` up to `last`; the types in `missing` have no frames.
inline std::vector<AnimationFrameInfo> Clips(AnimType last, std::vector<AnimType> missing = {}) {
  std::vector<AnimationFrameInfo> clips;
  for (int i = 0; i <= static_cast<int>(last); ++i) {
    const auto type = static_cast<AnimType>(i);
    int frames = (i + 1) * 10;
    for (AnimType gap : missing) {
      if (gap == type) frames = 0;
    }
    clips.emplace_back(type, i * 100, i * 100 + frames - 1, frames, 1.0f);
  }
  return clips;
}

struct Model {
  BakeRoleController* controller = nullptr;
  SpriteBakerAnimController* player = nullptr;
  velk::MeshRenderer* renderer = nullptr;
};

class BakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    velk::Time::SetSource(&_clock);
    velk::Time::SetFixedStep(kStep);
    velk::Time::MarkLevelLoaded();
  }
  void TearDown() override {
    velk::TweenManager::KillAll();
    velk::SceneManager::Reset();
    velk::ObjectHeap::FlushFrameEnd();
    velk::Time::SetFixedStep(0.0f);
    velk::Time::SetSource(nullptr);
  }

  velk::Material* SharedMaterial(const std::string& name, bool split = false) {
    auto material = velk::MakeRef<velk::Material>(velk::Shader::Find("Velk/Unlit"));
    material->SetName(name);
    if (split) material->EnableKeyword("_UPDOWN_ANIM_ON");
    _materials.push_back(material);
    return material.Get();
  }

  /// A bound model (`Init` done) with the given clips and material.
  Model MakeModel(velk::Material* material, std::vector<AnimationFrameInfo> clips,
                  int32_t roleId = 1) {
    if (!_mesh) _mesh = velk::Mesh::CreateQuad(1.0f);
    velk::SceneObject* root = velk::SceneObject::Create("Soldier");
    velk::SceneObject* body = velk::SceneObject::Create("Body");
    body->GetTransform()->SetParent(root->GetTransform());
    body->AddComponent<velk::MeshFilter>()->SetSharedMesh(_mesh.Get());
    Model model;
    model.renderer = body->AddComponent<velk::MeshRenderer>();
    model.renderer->SetSharedMaterial(material);
    model.player = body->AddComponent<SpriteBakerAnimController>();
    model.player->AnimFrameInfo = std::move(clips);
    model.controller = root->AddComponent<BakeRoleController>();
    model.controller->Init(roleId, -1);
    return model;
  }

  /// One frame: the clock, the tweens, then whatever the test ticks.
  void Frame() {
    velk::Time::BeginFrame();
    velk::TweenManager::Update(kStep, kStep);
  }
  void Seconds(float seconds) {
    for (float t = 0.0f; t < seconds; t += kStep)
      Frame();
  }

  velk::ManualTimeSource _clock;
  velk::Ref<velk::Mesh> _mesh;
  std::vector<velk::Ref<velk::Material>> _materials;
};

}  // namespace bake_test
