// Shows the progress of a job on a drawn home object (a building going up, a field being worked)
// through four material values: progress, alpha scale, alpha-blended drawing and render queue.
// It works on a private copy of the object's material, made on first use, so that other objects
// sharing the material are untouched, and can give the object its own material back. Lives on
// the object it changes; the copy is its own.
#pragma once

#include <cstdint>

#include "engine/base/object.h"
#include "engine/gfx/material.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

class VELK_REFLECT HomeWorkMaterialHelper : public velk::Component {
 public:
  static constexpr int kTransparentQueue = 3000;

  /// "_Progress".
  void SetProcess(float process);
  /// "_AlphaScale".
  void SetAlpha(float alpha);
  /// Switches the copy to alpha blending; `SetOrginalMaterial` is the way back.
  void SetMaterialTransparent();
  /// Gives the renderer its own material back; the copy stays.
  void SetOrginalMaterial();
  void SetRenderQueue(int32_t queue);

  VELK_NATIVE velk::Material* Copy() const { return _material.Get(); }

 private:
  /// The copy, made on first use; null when the object has no renderer or material.
  velk::Material* Init();

  velk::Ref<velk::Material> _material;
  velk::Ref<velk::Material> _orginalMaterila;
  bool _init = false;
};
