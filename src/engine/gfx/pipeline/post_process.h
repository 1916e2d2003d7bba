// Post-processing volumes: a profile of effect settings (motion blur, bloom, colour adjustments) on
// a volume component, blended by priority for each camera, and the pass that applies them at the
// end of a camera stack.
#pragma once

#include <vector>

#include "engine/base/delegate.h"
#include "engine/gfx/pipeline/render_pass.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT VolumeComponent : public Object {
 public:
  VELK_FIELD bool active = true;
  virtual bool IsActive() const { return active; }
};

class VELK_REFLECT Bloom : public VolumeComponent {
 public:
  VELK_FIELD float intensity = 0.0f;
  VELK_FIELD float threshold = 0.9f;
  VELK_FIELD float scatter = 0.7f;
  VELK_FIELD Color tint = Color::White();
  bool IsActive() const override { return active && intensity > 0.0f; }
};

class VELK_REFLECT ColorAdjustments : public VolumeComponent {
 public:
  /// Exposure in stops; contrast and saturation from -100 to 100; hue shift in degrees.
  VELK_FIELD float postExposure = 0.0f;
  VELK_FIELD float contrast = 0.0f;
  VELK_FIELD float saturation = 0.0f;
  VELK_FIELD float hueShift = 0.0f;
  VELK_FIELD Color colorFilter = Color::White();
  bool IsActive() const override;
};

/// Camera motion blur: each pixel is smeared along the way its point moved on screen since the
/// camera's previous frame (the camera's own motion; objects moving before a still camera do not
/// blur).
class VELK_REFLECT MotionBlur : public VolumeComponent {
 public:
  /// 0 switches the blur off, 1 smears over the whole way of the last frame.
  VELK_FIELD float intensity = 0.0f;
  /// The longest smear, as a fraction of the screen's size.
  VELK_FIELD float clamp = 0.05f;
  bool IsActive() const override { return active && intensity > 0.0f; }
};

class VELK_REFLECT VolumeProfile : public Object {
 public:
  template <class T>
  T* Get() const {
    for (const auto& c : _components) {
      if (auto* typed = dynamic_cast<T*>(c.Get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  bool TryGet(T*& out) const {
    out = Get<T>();
    return out != nullptr;
  }
  template <class T>
  T* Add() {
    if (T* existing = Get<T>()) return existing;
    auto component = MakeRef<T>();
    _components.push_back(component);
    return component.Get();
  }
  VELK_NATIVE const std::vector<Ref<VolumeComponent>>& Components() const { return _components; }

 private:
  /// Authored with the profile (owned objects of their own types).
  VELK_FIELD std::vector<Ref<VolumeComponent>> _components;
};

class VELK_REFLECT Volume : public Component {
 public:
  VELK_FIELD bool isGlobal = true;
  VELK_FIELD float priority = 0.0f;
  VELK_FIELD float weight = 1.0f;

  VolumeProfile* GetProfile() const { return _profile.Get(); }
  void SetProfile(VolumeProfile* profile) { _profile = Ref<VolumeProfile>(profile); }
  /// The volume's profile, made empty on first use when it has none.
  VolumeProfile* GetOrCreateProfile();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Authored inline with the volume, or made by `GetOrCreateProfile`.
  VELK_FIELD Ref<VolumeProfile> _profile;
};

/// The settings a camera ends up with after the volumes are laid over each other.
struct VolumeStack {
  struct BloomValues {
    float intensity = 0.0f;
    float threshold = 0.9f;
    float scatter = 0.7f;
    Color tint = Color::White();
    bool IsActive() const { return intensity > 0.0f; }
  };
  struct GradingValues {
    float postExposure = 0.0f;
    float contrast = 0.0f;
    float saturation = 0.0f;
    float hueShift = 0.0f;
    Color colorFilter = Color::White();
    bool IsActive() const {
      return postExposure != 0.0f || contrast != 0.0f || saturation != 0.0f || hueShift != 0.0f ||
             !(colorFilter == Color::White());
    }
  };
  struct MotionBlurValues {
    float intensity = 0.0f;
    float clamp = 0.05f;
    bool IsActive() const { return intensity > 0.0f; }
  };
  BloomValues bloom;
  GradingValues colorAdjustments;
  MotionBlurValues motionBlur;
};

class VolumeManager {
 public:
  static VolumeManager* Instance();
  void Register(Volume* volume);
  void Unregister(Volume* volume);
  /// The volumes that affect a camera (its volume layer mask), lowest priority first.
  std::vector<Volume*> VolumesFor(const Camera& camera) const;
  VolumeStack Evaluate(const Camera& camera) const;
  bool HasActiveEffects(const Camera& camera) const;
  /// Raised when a volume starts to count.
  MulticastDelegate<void(Volume*)>& OnVolumeRegistered() { return _registered; }

 private:
  std::vector<Weak<Volume>> _volumes;
  MulticastDelegate<void(Volume*)> _registered;
};

/// The pass that applies a camera's volume stack from `source` into the final target.
Ref<ScriptableRenderPass> MakePostProcessPass(RenderTexture* source, RenderTexture* destination,
                                              RectInt rect, Camera& camera);

}  // namespace velk
