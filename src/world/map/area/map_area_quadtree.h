// The quadtree of the season-0 areas: records by rectangle, a record going into every child it
// overlaps (touching edges do not overlap). A node splits when it holds more than 20 records and
// lies above the fifth level. Queries answer record indexes, each once, in a list kept between
// queries. Owned by the season-0 manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/rect.h"

struct MapAreaData;

class MapAreaQuadtree {
 public:
  static constexpr int MAX_OBJECTS = 20;
  static constexpr int MAX_LEVELS = 5;

  MapAreaQuadtree(int32_t level, const velk::Rect& bounds);

  void Insert(const MapAreaData& record);
  /// The indexes of the records that overlap `rect`, children first; valid until the next query.
  const std::vector<int32_t>& Retrieve(const velk::Rect& rect);
  void Clear();

  int32_t Level() const { return _level; }
  const velk::Rect& Bounds() const { return _bounds; }
  bool HasChildren() const { return _nodes[0] != nullptr; }
  const MapAreaQuadtree* Child(int index) const { return _nodes[size_t(index)].get(); }
  size_t ObjectCount() const { return _objects.size(); }

 private:
  void Split();
  bool InsertIntoChildren(const MapAreaData& record);
  void Collect(const velk::Rect& rect, std::vector<int32_t>& out) const;

  int32_t _level = 0;
  velk::Rect _bounds;
  std::vector<const MapAreaData*> _objects;
  std::array<std::unique_ptr<MapAreaQuadtree>, 4> _nodes;
  std::vector<int32_t> _tempList;
};
