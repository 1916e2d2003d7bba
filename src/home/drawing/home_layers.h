// The home's scenery layer "HomeDefault" (grass, plants, the sheep's wool), which the engine's
// layer table leaves to the game: it is named at the first free game layer when first asked for.
#pragma once

namespace home_layers {

/// The layer's number, or -1 when every game layer is taken.
int HomeDefault();

}  // namespace home_layers
