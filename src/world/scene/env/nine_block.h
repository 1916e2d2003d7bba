// A three-by-three grid of equal rectangles on the map plane that follows a view port: the centre
// block holds the view port's centre, and when the centre moves into a neighbour the grid shifts
// by one block, re-placing the blocks left behind on the side ahead. A block may own a list of
// actors, which it ticks and destroys. Owned by its user.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/utility/view_port.h"
#include "engine/base/object.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "world/actors/base/actor.h"

/// One rectangle of the grid (y is the world z) with its actors.
struct Block {
  explicit Block(std::string tag) : Tag(std::move(tag)) {}

  /// x min <= x < x max and y min <= y < y max.
  bool Contains(velk::Vector2 point) const;
  void ChangeCenter(velk::Vector2 center);
  /// Centres this block where `other` is and takes over its actor list; `other` has none after.
  void ChangeCenter(Block& other);
  /// The lower corner stays.
  void ChangeSize(velk::Vector2 size);
  void Tick(float deltaTime);
  /// Destroys the actors in order and drops the list.
  void Destroy();

  velk::Rect BlockReck;
  std::optional<std::vector<velk::Ref<Actor>>> Actors;
  float Height = 0.0f;
  std::string Tag;
};

class NineBlock {
 public:
  enum class BlockType : int32_t {
    Center = 0,
    Top = 1,
    Bottom = 2,
    Left = 3,
    LeftTop = 4,
    LeftBottom = 5,
    Right = 6,
    RightTop = 7,
    RightBottom = 8,
  };

  NineBlock();

  Block& GetBlock(BlockType type) { return _blocks[size_t(type)]; }
  const Block& GetBlock(BlockType type) const { return _blocks[size_t(type)]; }
  BlockType GetChangeType() const { return _changeType; }

  /// The centre of the block of `type` around a centre block at `c` of size `s`.
  static velk::Vector2 GetBlockCenter(BlockType type, velk::Vector2 c, velk::Vector2 s);
  /// Lays the grid around the view port, every block of its size.
  void InitRect(const ViewPort& viewPort);
  /// Resizes the blocks and shifts the grid when the view port's centre left the centre block.
  void CheckUpdateRect(const ViewPort& viewPort);
  void SetNineBlockHeight(float height);
  void Tick(float deltaTime);
  void Destroy();
  /// The blocks that strictly overlap `rect`; the others are appended to `otherBlocks`.
  std::vector<Block*> GetOverLapBlock(const velk::Rect& rect, std::vector<Block*>& otherBlocks);

 private:
  std::array<Block, 9> _blocks;
  BlockType _changeType = BlockType::Center;
};
