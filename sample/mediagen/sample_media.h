// The sample's sounds, opening video and start screen, made by code from a fixed seed: interface
// clicks, marching, the sounds of battle (blows, clashes, arrows, fire, the skill's blast) and a
// music loop as sound bundles, the opening video (with its low-quality copy) in the packaged
// folder, and the start screen's background and emblem among the program's resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/media_assets.h"
#include "engine/content/texture_asset.h"

namespace sample_media {

/// One generated sound and the bundle it goes into ("audio/btn_click").
struct Sound {
  std::string bundle;
  velk::SoundData data;
};

std::vector<Sound> MakeSounds();

/// The start screen's background, `side` pixels square: a dawn sky over far mountains and a castle
/// on its hill, square so that a tall phone and a wide window each show its middle.
velk::Image StartBackground(uint32_t side);

/// Writes every sound as "<sampleDir>/bundles/<bundle>/<name>.wav", the start screen's pictures
/// under "<sampleDir>/resources/UI/Start/" and the videos under "<sampleDir>/packaged/CG/CGVideo/".
/// False with `error` set on failure.
bool WriteAll(const std::string& sampleDir, std::string& error);

}  // namespace sample_media
