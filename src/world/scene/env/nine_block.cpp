/*
 * Keeps nine rectangles laid out around a moving view centre and carries actor lists along when
 * the layout shifts. InitRect places the grid; after that CheckUpdateRect finds the neighbour that
 * holds the view centre and applies the shift table for it. The blocks stay at fixed array
 * positions, while centres and actor lists move between them. The order of the moves matters,
 * since each one overwrites its destination and empties its source's list.
 */
#include "world/scene/env/nine_block.h"

#include <initializer_list>
#include <utility>

namespace {

using BlockType = NineBlock::BlockType;

/// The order in which the grid walks its blocks for ticks, destruction and overlaps.
constexpr BlockType kWalkOrder[] = {
    BlockType::Center,     BlockType::Left,        BlockType::Right,
    BlockType::Top,        BlockType::LeftTop,     BlockType::RightTop,
    BlockType::LeftBottom, BlockType::RightBottom, BlockType::Bottom};

/// The order in which the neighbours are asked for the view port's centre.
constexpr BlockType kSearchOrder[] = {
    BlockType::Left,    BlockType::Right,    BlockType::Top,        BlockType::Bottom,
    BlockType::LeftTop, BlockType::RightTop, BlockType::LeftBottom, BlockType::RightBottom};

struct Move {
  BlockType to;
  BlockType from;
};

/// How the grid shifts when the centre entered a neighbour: the moves, then the re-placed blocks.
struct Shift {
  // A block must be read as `from` before a later move writes to it. When Left is entered, Right
  // takes Center first and then Center takes Left; the other way round Right would end up with
  // Left's actors.
  std::initializer_list<Move> moves;
  std::initializer_list<BlockType> replaced;
};

// A straight step moves six blocks and re-places three; a diagonal one moves four and re-places
// five.
const Shift& ShiftFor(BlockType entered) {
  using enum NineBlock::BlockType;
  static const Shift kLeft{{{Right, Center},
                            {RightTop, Top},
                            {RightBottom, Bottom},
                            {Center, Left},
                            {Top, LeftTop},
                            {Bottom, LeftBottom}},
                           {Left, LeftTop, LeftBottom}};
  static const Shift kRight{{{Left, Center},
                             {LeftTop, Top},
                             {LeftBottom, Bottom},
                             {Center, Right},
                             {Top, RightTop},
                             {Bottom, RightBottom}},
                            {Right, RightTop, RightBottom}};
  static const Shift kTop{{{Bottom, Center},
                           {LeftBottom, Left},
                           {RightBottom, Right},
                           {Center, Top},
                           {Left, LeftTop},
                           {Right, RightTop}},
                          {Top, LeftTop, RightTop}};
  static const Shift kBottom{{{Top, Center},
                              {LeftTop, Left},
                              {RightTop, Right},
                              {Center, Bottom},
                              {Left, LeftBottom},
                              {Right, RightBottom}},
                             {Bottom, LeftBottom, RightBottom}};
  static const Shift kLeftTop{
      {{RightBottom, Center}, {Center, LeftTop}, {Right, Top}, {Bottom, Left}},
      {Left, LeftBottom, LeftTop, Top, RightTop}};
  static const Shift kRightTop{
      {{LeftBottom, Center}, {Center, RightTop}, {Left, Top}, {Bottom, Right}},
      {LeftTop, Top, RightTop, Right, RightBottom}};
  static const Shift kLeftBottom{
      {{RightTop, Center}, {Center, LeftBottom}, {Top, Left}, {Right, Bottom}},
      {LeftTop, Left, LeftBottom, Bottom, RightBottom}};
  static const Shift kRightBottom{
      {{LeftTop, Center}, {Center, RightBottom}, {Top, Right}, {Left, Bottom}},
      {RightTop, Right, RightBottom, Bottom, LeftBottom}};
  switch (entered) {
    case Left:
      return kLeft;
    case Right:
      return kRight;
    case Top:
      return kTop;
    case Bottom:
      return kBottom;
    case LeftTop:
      return kLeftTop;
    case RightTop:
      return kRightTop;
    case LeftBottom:
      return kLeftBottom;
    // Center would land here too and get RightBottom's table, so callers must pass a neighbour, as
    // the walk over kSearchOrder does.
    default:
      return kRightBottom;
  }
}

}  // namespace

// The upper edges are excluded so that a point on a shared border belongs to one block: with
// blocks at x 0 and x 10, both 10 wide, x = 10 lies in the second.
bool Block::Contains(velk::Vector2 point) const {
  const velk::Rect& r = BlockReck;
  return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void Block::ChangeCenter(velk::Vector2 center) { BlockReck.SetCenter(center); }

void Block::ChangeCenter(Block& other) {
  ChangeCenter(other.BlockReck.Center());
  Actors = std::move(other.Actors);
  // Moving from an optional leaves it engaged with a moved-from vector; the reset makes `other`
  // count as having no list.
  other.Actors.reset();
}

void Block::ChangeSize(velk::Vector2 size) { BlockReck.SetSize(size); }

void Block::Tick(float deltaTime) {
  if (!Actors) return;
  for (const velk::Ref<Actor>& actor : *Actors)
    if (actor) actor->Tick(deltaTime);
}

void Block::Destroy() {
  if (!Actors) return;
  // The list is taken out first, so the block already has none while its actors are being
  // destroyed.
  auto doomed = std::move(*Actors);
  Actors.reset();
  for (const velk::Ref<Actor>& actor : doomed)
    if (actor) actor->Destroy();
}

// The order must match the values of BlockType, because GetBlock uses the type as the index.
NineBlock::NineBlock()
    : _blocks{Block("Center"), Block("Top"),      Block("Bottom"),
              Block("Left"),   Block("LeftTop"),  Block("LeftBottom"),
              Block("Right"),  Block("RightTop"), Block("RightBottom")} {}

// Top is towards larger y. Around (0, 0) with size (10, 6), LeftTop lies at (-10, 6).
velk::Vector2 NineBlock::GetBlockCenter(BlockType type, velk::Vector2 c, velk::Vector2 s) {
  switch (type) {
    case BlockType::Center:
      return c;
    case BlockType::Top:
      return {c.x, c.y + s.y};
    case BlockType::Bottom:
      return {c.x, c.y - s.y};
    case BlockType::Left:
      return {c.x - s.x, c.y};
    case BlockType::LeftTop:
      return {c.x - s.x, c.y + s.y};
    case BlockType::LeftBottom:
      return {c.x - s.x, c.y - s.y};
    case BlockType::Right:
      return {c.x + s.x, c.y};
    case BlockType::RightTop:
      return {c.x + s.x, c.y + s.y};
    case BlockType::RightBottom:
      return {c.x + s.x, c.y - s.y};
  }
  return {0.0f, 0.0f};
}

void NineBlock::InitRect(const ViewPort& viewPort) {
  const velk::Vector2 size = viewPort.GetSize();
  // Sizes come before centres, because a resize keeps the lower corner and so moves the centre: a
  // block at x 0 that grows from width 10 to 20 has its centre go from 5 to 10.
  for (Block& block : _blocks)
    block.ChangeSize(size);
  Block& center = GetBlock(BlockType::Center);
  center.ChangeCenter(viewPort.GetCenter());
  for (BlockType type : kSearchOrder)
    GetBlock(type).ChangeCenter(GetBlockCenter(type, center.BlockReck.Center(), size));
}

// Shifts by at most one block a call. With blocks 10 wide around (0, 0), a view centre at (-6, 0)
// lies in Left: Right moves to (0, 0), Center to (-10, 0), and Left is placed anew at (-20, 0). A
// view centre outside all nine blocks shifts nothing.
void NineBlock::CheckUpdateRect(const ViewPort& viewPort) {
  const velk::Vector2 size = viewPort.GetSize();
  const velk::Vector2 p = viewPort.GetCenter();
  for (Block& block : _blocks)
    block.ChangeSize(size);
  if (GetBlock(BlockType::Center).Contains(p)) return;
  for (BlockType entered : kSearchOrder) {
    if (!GetBlock(entered).Contains(p)) continue;
    const Shift& shift = ShiftFor(entered);
    for (const Move& move : shift.moves)
      GetBlock(move.to).ChangeCenter(GetBlock(move.from));
    const velk::Vector2 center = GetBlock(BlockType::Center).BlockReck.Center();
    for (BlockType type : shift.replaced)
      GetBlock(type).ChangeCenter(GetBlockCenter(type, center, size));
    _changeType = entered;
    return;
  }
}

void NineBlock::SetNineBlockHeight(float height) {
  for (Block& block : _blocks)
    block.Height = height;
}

void NineBlock::Tick(float deltaTime) {
  for (BlockType type : kWalkOrder)
    GetBlock(type).Tick(deltaTime);
}

void NineBlock::Destroy() {
  for (BlockType type : kWalkOrder)
    GetBlock(type).Destroy();
}

// Touching edges do not count: a rect that ends at x = 10 does not overlap a block that starts
// there. The pointers lead into the grid's own array, so they must not outlive it, and a later
// shift changes the rectangles behind them.
std::vector<Block*> NineBlock::GetOverLapBlock(const velk::Rect& rect,
                                               std::vector<Block*>& otherBlocks) {
  std::vector<Block*> overlapping;
  for (BlockType type : kWalkOrder) {
    Block& block = GetBlock(type);
    const velk::Rect& b = block.BlockReck;
    const bool overlaps = rect.x + rect.width > b.x && rect.x < b.x + b.width &&
                          rect.y + rect.height > b.y && rect.y < b.y + b.height;
    (overlaps ? overlapping : otherBlocks).push_back(&block);
  }
  return overlapping;
}
