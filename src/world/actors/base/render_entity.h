// Wraps one renderer of a drawn model and changes how it draws without losing the shared
// material: raises or lowers the render queue, swaps the shader, switches a keyword, moves the
// renderer between the dynamic and the static shadow pass and makes a transparent copy of the
// material. Changes work on the renderer's own copy of its material; once no change is active the
// renderer gets its shared material back, so unchanged renderers keep sharing one. Owned by the
// model view that wraps its renderers.
#pragma once

#include <string>

#include "engine/base/object.h"

namespace velk {
class Component;
class Material;
class Renderer;
class Shader;
}  // namespace velk

class RenderEntity : public velk::Object {
 public:
  RenderEntity(velk::Renderer* renderer, int addRenderNum);
  ~RenderEntity() override;

  /// The model's quality feature was found.
  bool IsNArtQualityFeature() const;
  /// Applies the current quality level's settings to the model again.
  void ForceUpdateNArtQualityFeature();
  /// Raises (and stops receiving shadows) or lowers the render queue by the step.
  void ChangeRenderQueue(bool addFlag);
  /// Swaps in `shader`, or puts the remembered one back; the shared queue is kept.
  void ChangeRenderShader(velk::Shader* shader, bool changeNewShader);
  void EnableKeyWord(const std::string& keyWord, bool active);
  /// Gives the renderer its shared material back when no change is active.
  void ResetShareMat();
  /// Moves the renderer into the dynamic or the static shadow pass.
  void ChangeRenderShadowPass(bool bDynamic);
  /// Gives the renderer a transparent copy of its material, made once.
  void CheckTransparentMat();

  velk::Renderer* GetRenderer() const;

 private:
  /// The renderer's own material: a private copy of the shared one, made on first use.
  velk::Material* OwnMaterial() const;

  velk::Weak<velk::Renderer> entityRender;
  velk::Ref<velk::Material> _shareMat;
  int _addRenderNum = 0;
  bool _bUpRenderQueue = false;
  velk::Ref<velk::Shader> _defaultShader;
  bool _bChangeShader = false;
  bool _bActiveKeyWord = false;
  velk::Ref<velk::Material> _transparentMat;
  /// The model's quality feature, found on the renderer's object.
  /// The quality component of the model (the shell's), when it has one.
  velk::Weak<velk::Component> _nArtQualityFeature;
};
