/*
 * Finds the map areas under a rectangle by visiting only the nodes it overlaps. Insertion passes
 * records down to the leaves and splits crowded nodes; a query gathers record indexes from the
 * nodes into one list. Nodes hold plain pointers, so inserted records must stay alive and in place
 * until `Clear`.
 */
#include "world/map/area/map_area_quadtree.h"

#include <algorithm>

#include "world/map/area/map_area_data.h"

MapAreaQuadtree::MapAreaQuadtree(int32_t level, const velk::Rect& bounds)
    : _level(level), _bounds(bounds) {}

void MapAreaQuadtree::Insert(const MapAreaData& record) {
  if (HasChildren()) {
    InsertIntoChildren(record);
  } else {
    _objects.push_back(&record);
  }
  // The 21st record splits a node at levels 0 to 4; a level 5 node just grows, which ends the
  // recursion when many records share one spot.
  if (int(_objects.size()) <= MAX_OBJECTS || _level >= MAX_LEVELS) return;
  if (!HasChildren()) Split();
  std::vector<const MapAreaData*> kept;
  for (const MapAreaData* held : _objects) {
    if (!InsertIntoChildren(*held)) kept.push_back(held);
  }
  _objects = std::move(kept);
}

bool MapAreaQuadtree::InsertIntoChildren(const MapAreaData& record) {
  const velk::Rect bounds = record.Bounds();
  bool placed = false;
  for (auto& child : _nodes) {
    if (!child->_bounds.Overlaps(bounds)) continue;
    child->Insert(record);
    placed = true;
  }
  return placed;
}

void MapAreaQuadtree::Split() {
  const float w = _bounds.width / 2;
  const float h = _bounds.height / 2;
  const float x = _bounds.x;
  const float y = _bounds.y;
  // Higher y comes first: bounds (0, 0, 100, 100) put child 0 at (0, 50), 50 by 50.
  _nodes[0] = std::make_unique<MapAreaQuadtree>(_level + 1, velk::Rect{x, y + h, w, h});
  _nodes[1] = std::make_unique<MapAreaQuadtree>(_level + 1, velk::Rect{x + w, y + h, w, h});
  _nodes[2] = std::make_unique<MapAreaQuadtree>(_level + 1, velk::Rect{x, y, w, h});
  _nodes[3] = std::make_unique<MapAreaQuadtree>(_level + 1, velk::Rect{x + w, y, w, h});
}

const std::vector<int32_t>& MapAreaQuadtree::Retrieve(const velk::Rect& rect) {
  _tempList.clear();
  Collect(rect, _tempList);
  return _tempList;
}

void MapAreaQuadtree::Collect(const velk::Rect& rect, std::vector<int32_t>& out) const {
  if (HasChildren()) {
    for (const auto& child : _nodes) {
      if (child->_bounds.Overlaps(rect)) child->Collect(rect, out);
    }
  }
  for (const MapAreaData* record : _objects) {
    if (!record->Bounds().Overlaps(rect)) continue;
    // `out` is shared by the whole walk, so a record stored under several children is skipped when
    // met again.
    if (std::find(out.begin(), out.end(), record->index) == out.end()) out.push_back(record->index);
  }
}

void MapAreaQuadtree::Clear() {
  _objects.clear();
  for (auto& child : _nodes) {
    if (child) child->Clear();
    // Dropping the children makes `HasChildren` false, so the node can be filled again within the
    // same bounds.
    child.reset();
  }
}
