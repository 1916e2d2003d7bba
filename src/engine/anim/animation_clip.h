// Keyed animation: float curves bound to values of the objects under an animated root, and events
// at times of the clip. Clips are content (data assets, or made by the model importer) shared by
// every player that plays them; players resolve the bindings against their own objects.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/animation_curve.h"
#include "engine/reflect/macros.h"

namespace velk {

class SceneObject;

/// A call made when playback passes `time`: the method `functionName` of every component on the
/// animated object that has one taking nothing, the event itself, or one float, int or string
/// (the parameters below).
struct VELK_REFLECT AnimationEvent {
  VELK_FIELD float time = 0.0f;
  VELK_FIELD std::string functionName;
  VELK_FIELD std::string stringParameter;
  VELK_FIELD float floatParameter = 0.0f;
  VELK_FIELD int intParameter = 0;
};

/// Which value a curve drives. `path` names the object below the animated root ("" for the root
/// itself, "Body/Arm" for a descendant). `property` is a transform channel ("localPosition.x",
/// "localRotation.w", "localScale.z", "localEulerAngles.y"), the object's active flag ("active"),
/// a material value of the object's renderer ("material._Color.a", "material._Cutoff"), or a
/// property or field of the object's component of class `type` ("Alpha", "color.a").
struct VELK_REFLECT CurveBinding {
  VELK_FIELD std::string path;
  VELK_FIELD std::string type;
  VELK_FIELD std::string property;
  VELK_FIELD AnimationCurve curve;
};

class VELK_REFLECT AnimationClip : public Object {
 public:
  AnimationClip() = default;
  explicit AnimationClip(std::string name) : _name(std::move(name)) {}
  static Ref<AnimationClip> Create(std::string name) { return MakeRef<AnimationClip>(name); }

  VELK_PROPERTY const std::string& GetName() const { return _name; }
  VELK_PROPERTY void SetName(std::string name) { _name = std::move(name); }
  /// Seconds from 0 to the last key of any curve or the last event; 0 for an empty clip.
  VELK_PROPERTY float GetLength() const;
  VELK_PROPERTY float GetFrameRate() const { return _frameRate; }
  VELK_PROPERTY void SetFrameRate(float rate) { _frameRate = rate; }
  /// How players that do not set their own wrap mode treat the end: `Loop` and `PingPong` loop
  /// (in the state animator too), `Clamp` holds the last pose, `Once` and `Default` stop.
  VELK_PROPERTY WrapMode GetWrapMode() const { return _wrapMode; }
  VELK_PROPERTY void SetWrapMode(WrapMode mode) { _wrapMode = mode; }
  bool IsLooping() const { return _wrapMode == WrapMode::Loop || _wrapMode == WrapMode::PingPong; }

  /// Sets the curve of one binding; a curve without keys removes the binding.
  void SetCurve(const std::string& path, const std::string& type, const std::string& property,
                const AnimationCurve& curve);
  void ClearCurves();
  VELK_NATIVE const std::vector<CurveBinding>& GetCurves() const { return _curves; }

  /// Adds an event, kept in time order (events of equal time in the order added).
  void AddEvent(const AnimationEvent& event);
  std::vector<AnimationEvent> GetEvents() const { return _events; }
  void SetEvents(std::vector<AnimationEvent> events);

  /// Poses `root` and the objects below it at `time`, at full weight and without events.
  void SampleAnimation(SceneObject* root, float time);

  /// Rises with every change of curves or events, for the players' binding caches.
  VELK_NATIVE uint64_t Version() const { return _version; }

 private:
  void Changed();

  VELK_FIELD std::string _name;
  VELK_FIELD float _frameRate = 30.0f;
  VELK_FIELD WrapMode _wrapMode = WrapMode::Default;
  VELK_FIELD std::vector<CurveBinding> _curves;
  VELK_FIELD std::vector<AnimationEvent> _events;
  mutable float _length = -1.0f;
  uint64_t _version = 1;
};

}  // namespace velk
