// The march lines of the world map: at most one march line and one preview line per uid, each kind
// pooled and hung under a root of its own. A world module, registered after the fight manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/framework/manager_base.h"
#include "core/pool/pool_base.h"
#include "engine/base/ordered_map.h"
#include "engine/math/vector2.h"
#include "engine/reflect/macros.h"
#include "world/troops/arm/line_path_actor.h"

namespace velk {
class SceneObject;
class Transform;
}  // namespace velk

class VELK_REFLECT LinePathManager : public ModuleManager<LinePathManager> {
 public:
  /// Shows or updates the line of that uid and kind; `tid` is not used.
  void DrawPath(int64_t uid, int32_t tid, const std::vector<velk::Vector2>& pos, float yOffect,
                MarchLineType lineType, LineArrowType arrowType, float scale, float moveSpeed,
                float escapleTime);
  /// Removes the preview line of uid for `PreLookLine`, else its march line.
  void DeletePath(int64_t uid, MarchLineType matchType);
  void DeleteAllPath();
  void Tick(float deltaTime) override;
  void Destroy() override;

  VELK_PROPERTY velk::Transform* GetLinePathRoot();
  VELK_PROPERTY velk::Transform* GetPreLinePathRoot();
  VELK_NATIVE LinePathActor* GetLine(int64_t uid, MarchLineType lineType) const;

 private:
  friend class ManagerBase<LinePathManager>;
  LinePathManager();
  ~LinePathManager() override;

  using LineMap = velk::OrderedMap<int64_t, velk::Ref<LinePathActor>>;
  static velk::Transform* RootOf(velk::Weak<velk::SceneObject>& root, const char* name);

  velk::Weak<velk::SceneObject> _linePathRoot;
  velk::Weak<velk::SceneObject> _preLinePathRoot;
  std::unique_ptr<ObjectPoolManager<LinePathActor>> _linePool;
  std::unique_ptr<ObjectPoolManager<LinePathActor>> _preLinePool;
  LineMap _aliveLinePath;
  LineMap _alivePreLinePath;
};
