// A UI text for numbers drawn with an art font: the text's line spacing doubles as extra spacing
// between glyphs. A component of the panel that holds it.
#pragma once

#include "engine/reflect/macros.h"
#include "engine/ui/text_label.h"

namespace velk {
class Material;
}  // namespace velk

namespace Velk::UI {

class VELK_REFLECT ArtNumText : public velk::TextLabel {
 public:
  /// The material set on it, else the kit's default UI material.
  velk::Material* GetMaterial() const override;

 protected:
  void FillGlyphs(velk::VertexHelper& mesh, const velk::TextLayoutResult& layout,
                  velk::Rect rect) override;
};

}  // namespace Velk::UI
