// The owner of the temporary render textures that rendering features keep from frame to frame. A
// component on a persistent object of its own; a pipeline switch gives every texture back at once.
//
// A feature that keeps a texture checks `Holds` before it binds or draws into it: once `CleanUP`
// (or `Release`) has given the texture back, the pool may hand it to somebody else, so the feature
// takes a new one and draws it again.
#pragma once

#include <vector>

#include "engine/base/object.h"
#include "engine/reflect/macros.h"
#include "engine/scene/component.h"

namespace velk {
class RenderTexture;
}

class VELK_REFLECT KRenderFeatrueManager : public velk::Component {
 public:
  /// The live instance, else one found among the loaded objects, else a new one on a persistent
  /// object named "KRenderTextrueManager".
  VELK_PROPERTY static KRenderFeatrueManager* Instance();
  /// The live instance, or null: never creates one.
  VELK_NATIVE static KRenderFeatrueManager* TryInstance() { return _instance.Get(); }

  void Add(velk::RenderTexture* rt);
  /// Takes `rt` off the list and gives it back to the pool (also when it was not listed, unless
  /// the list already gave it back and nobody listed it again since).
  void Release(velk::RenderTexture* rt);
  /// Gives every listed texture back to the pool, in list order, and empties the list.
  void CleanUP();
  /// Asks the colour-grading table to be baked again one frame later, once the pipeline settled.
  void ResetRenderSettings();
  void Init() {}

  /// Whether `rt` is still listed, that is still owned by the feature that added it.
  bool Holds(const velk::RenderTexture* rt) const;
  VELK_NATIVE const std::vector<velk::Ref<velk::RenderTexture>>& Textures() const { return rts; }

 protected:
  void OnCreate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void GiveBack(velk::RenderTexture* rt);

  inline static velk::Weak<KRenderFeatrueManager> _instance;
  std::vector<velk::Ref<velk::RenderTexture>> rts;
  // Textures this manager gave back and nobody listed again: a late `Release` of one of them must
  // not hand the pool a texture that its next user is drawing into.
  std::vector<velk::Weak<velk::RenderTexture>> _givenBack;
  int _resetFramesLeft = 0;
};
