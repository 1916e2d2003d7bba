// The sample's sounds and opening video, made by code from a fixed seed: interface clicks,
// marching, the sounds of battle (blows, clashes, arrows, fire, the skill's blast) and a music loop
// as sound bundles, and the opening video (with its low-quality copy) in the packaged folder.
#pragma once

#include <string>
#include <vector>

#include "engine/content/media_assets.h"

namespace sample_media {

/// One generated sound and the bundle it goes into ("audio/btn_click").
struct Sound {
  std::string bundle;
  velk::SoundData data;
};

std::vector<Sound> MakeSounds();

/// Writes every sound as "<sampleDir>/bundles/<bundle>/<name>.wav" and the videos under
/// "<sampleDir>/packaged/CG/CGVideo/". False with `error` set on failure.
bool WriteAll(const std::string& sampleDir, std::string& error);

}  // namespace sample_media
