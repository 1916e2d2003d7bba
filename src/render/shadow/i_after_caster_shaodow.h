// What a renderer implements to take an id from the mixed direction shadow feature.
#pragma once

namespace velk {
struct RenderingData;
class ScriptableRenderContext;
}  // namespace velk

namespace Velk::Rendering {

/// A renderer that wants an id from the mixed shadow feature; the feature calls nothing on it.
class IAfterCasterShaodow {
 public:
  virtual ~IAfterCasterShaodow() = default;
  virtual void Execute(velk::ScriptableRenderContext& context, velk::RenderingData& data) = 0;
};

}  // namespace Velk::Rendering
