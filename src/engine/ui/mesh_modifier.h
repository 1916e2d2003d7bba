// Mesh modifiers change a graphic's vertices after it built them (shadows, outlines, skews). A
// component on the graphic's object implements `MeshModifier`; `BaseMeshEffect` is the usual base
// and marks the graphic dirty whenever the effect is switched or changed.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/ui/ui_behaviour.h"

namespace velk {

class Graphic;
class VertexHelper;

class MeshModifier {
 public:
  virtual void ModifyMesh(VertexHelper& mesh) = 0;

 protected:
  ~MeshModifier() = default;
};

class VELK_REFLECT BaseMeshEffect : public UIBehaviour, public MeshModifier {
 public:
  /// The graphic on the same object, or null.
  Graphic* GetGraphic() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Subclasses call it when a setting of the effect changed.
  void MarkGraphicDirty() const;
};

}  // namespace velk
