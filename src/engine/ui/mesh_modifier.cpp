/*
 * Asks the graphic on the same object for new vertices when an effect is switched on or off;
 * without a graphic nothing happens.
 */
#include "engine/ui/mesh_modifier.h"

#include "engine/ui/graphic.h"

namespace velk {

Graphic* BaseMeshEffect::GetGraphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::MarkGraphicDirty() const {
  if (Graphic* graphic = GetGraphic()) graphic->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable() {
  UIBehaviour::OnEnable();
  MarkGraphicDirty();
}

void BaseMeshEffect::OnDisable() {
  MarkGraphicDirty();
  UIBehaviour::OnDisable();
}

}  // namespace velk
