// The texture that a loaded object stands for. Kept apart from the image headers, whose names
// clash with the content layer's picture types.
#pragma once

namespace velk {
class Object;
class Texture;
}  // namespace velk

namespace Velk::UI {

/// A texture, or the texture of a content texture asset; null for anything else.
velk::Texture* TextureOf(velk::Object* loaded);

}  // namespace Velk::UI
