#include "engine/audio/audio_listener.h"

#include <vector>

namespace velk {
namespace {

// Enabled listeners in the order they were enabled; the last one hears.
std::vector<Weak<AudioListener>>& Enabled() {
  static auto* listeners = new std::vector<Weak<AudioListener>>;
  return *listeners;
}

}  // namespace

AudioListener* AudioListener::Current() {
  auto& listeners = Enabled();
  std::erase_if(listeners, [](const Weak<AudioListener>& entry) { return !entry; });
  return listeners.empty() ? nullptr : listeners.back().Get();
}

void AudioListener::OnEnable() { Enabled().emplace_back(this); }

void AudioListener::OnDisable() {
  std::erase_if(Enabled(),
                [this](const Weak<AudioListener>& entry) { return !entry || entry.Get() == this; });
}

}  // namespace velk
