/*
 * Keeps the shown lines in two maps keyed by uid, one for previews and one for marches, and
 * borrows their actors from two matching pools. The line type picks map, pool and root, so a
 * preview and a march line can share a uid. A new line enters its map only after its first draw
 * succeeds, and leaves it through DeletePath or DeleteAllPath, which give the actor back to the
 * pool. Tick drives just the lines in the maps.
 */
#include "world/troops/arm/line_path_manager.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace {

constexpr int kLineIdleCap = 20;

}  // namespace

LinePathManager::LinePathManager()
    : _linePool(std::make_unique<ObjectPoolManager<LinePathActor>>(kLineIdleCap)),
      _preLinePool(std::make_unique<ObjectPoolManager<LinePathActor>>(kLineIdleCap)) {}

LinePathManager::~LinePathManager() = default;

// Makes the root on first use, and again once the weak reference has lapsed.
velk::Transform* LinePathManager::RootOf(velk::Weak<velk::SceneObject>& root, const char* name) {
  if (!root) {
    velk::SceneObject* made = velk::SceneObject::Create(name);
    made->KeepAcrossSceneLoads();
    root = made;
  }
  return root->GetTransform();
}

velk::Transform* LinePathManager::GetLinePathRoot() { return RootOf(_linePathRoot, "LinePaths"); }

velk::Transform* LinePathManager::GetPreLinePathRoot() {
  return RootOf(_preLinePathRoot, "PreLinePaths");
}

LinePathActor* LinePathManager::GetLine(int64_t uid, MarchLineType lineType) const {
  const LineMap& lines =
      lineType == MarchLineType::PreLookLine ? _alivePreLinePath : _aliveLinePath;
  const velk::Ref<LinePathActor>* found = lines.Find(uid);
  return found ? found->Get() : nullptr;
}

void LinePathManager::DrawPath(int64_t uid, int32_t tid, const std::vector<velk::Vector2>& pos,
                               float yOffect, MarchLineType lineType, LineArrowType arrowType,
                               float scale, float moveSpeed, float escapleTime) {
  if (pos.size() < 2) return;
  const bool preview = lineType == MarchLineType::PreLookLine;
  LineMap& lines = preview ? _alivePreLinePath : _aliveLinePath;
  ObjectPoolManager<LinePathActor>& pool = preview ? *_preLinePool : *_linePool;
  if (velk::Ref<LinePathActor>* shown = lines.Find(uid)) {
    // Holds its own reference, since DeletePath removes the map entry that `shown` points into.
    velk::Ref<LinePathActor> line = *shown;
    if (!line->DrawLine(lineType, uid, pos, yOffect, arrowType, scale, moveSpeed, escapleTime))
      DeletePath(uid, lineType);
    return;
  }
  velk::Ref<LinePathActor> line;
  // A true result leads to the parent and Start steps; a line handed out again skips them and is
  // only enabled.
  if (pool.Spwan(line)) {
    line->SetParentTrans(preview ? GetPreLinePathRoot() : GetLinePathRoot());
    line->Start();
  } else {
    line->Enable();
  }
  if (line->DrawLine(lineType, uid, pos, yOffect, arrowType, scale, moveSpeed, escapleTime)) {
    lines.Set(uid, std::move(line));
    return;
  }
  // The failed line never reached the map, so DeletePath could not find it and it goes back here.
  pool.Close(line.Get());
  line->Disable();
}

void LinePathManager::DeletePath(int64_t uid, MarchLineType matchType) {
  const bool preview = matchType == MarchLineType::PreLookLine;
  LineMap& lines = preview ? _alivePreLinePath : _aliveLinePath;
  velk::Ref<LinePathActor>* shown = lines.Find(uid);
  if (!shown) return;
  // Taken out before Remove, so that the actor outlives its entry for Disable and Close.
  velk::Ref<LinePathActor> line = std::move(*shown);
  lines.Remove(uid);
  if (!line) return;
  line->Disable();
  (preview ? *_preLinePool : *_linePool).Close(line.Get());
}

void LinePathManager::DeleteAllPath() {
  auto closeAll = [](LineMap& lines, ObjectPoolManager<LinePathActor>& pool) {
    // Emptying the member first means that no line being disabled can still be found in it.
    LineMap shown = std::move(lines);
    lines.Clear();  // NOLINT(bugprone-use-after-move): gives the moved-from map a known state
    for (auto& entry : shown) {
      if (!entry.value) continue;
      pool.Close(entry.value.Get());
      entry.value->Disable();
    }
  };
  closeAll(_aliveLinePath, *_linePool);
  closeAll(_alivePreLinePath, *_preLinePool);
}

void LinePathManager::Tick(float deltaTime) {
  for (auto& entry : _aliveLinePath)
    if (entry.value) entry.value->Tick(deltaTime);
  for (auto& entry : _alivePreLinePath)
    if (entry.value) entry.value->Tick(deltaTime);
}

void LinePathManager::Destroy() {
  DeleteAllPath();
  _linePool->Destroy();
  _preLinePool->Destroy();
  if (velk::SceneObject* root = _linePathRoot.Get()) root->Destroy();
  if (velk::SceneObject* root = _preLinePathRoot.Get()) root->Destroy();
  _linePathRoot.Reset();
  _preLinePathRoot.Reset();
}
