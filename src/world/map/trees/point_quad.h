// The node rules that the map's quad trees share: the four quarters of a split node, the quarter
// under a point, the overlap tests of circles and rectangles, insertion with its split rule, the
// walk of a query down to the leaves, a process-wide pool of spare nodes per node kind, and the
// linking of nodes stored as a flat list.
//
// A node class befriends `PointQuad::NodeOps<Node>` and `PointQuad::NodePool<Node>` and has the
// members they use: `_children` (four `Ref`s, all set or none), `_parent` (`Weak`),
// `_maxBodiesPerNode`, `_maxLevel`, `_curLevel`, `_hasBodyList`, `NodeBounds()`, `BodyList()` (both
// constant and not), the
// constructors `(bounds, maxBodiesPerNode, maxLevel)` and `(bounds, parent)`, `Clear()`, for
// splitting `NewChild(bounds)` (a node of its kind from its pool) and, for insertion by position,
// a static `BodyPosition(body)`.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace PointQuad {

inline constexpr int kChildCount = 4;

/// The settings of every node pool: the most nodes kept, and the limits of the nodes it makes
/// ahead and of nodes made without a parent.
struct PoolSettings {
  static constexpr size_t _maxPoolCount = 1024;
  static constexpr int _defaultMaxBodiesPerNode = 6;
  static constexpr int _defaultMaxLevel = 6;
};
/// First capacity of a node's reusable result list.
inline constexpr size_t kResultCapacity = 64;

/// Quarter order of the child slots: A low x low y, B high x low y, C high x high y, D low x high
/// y.
enum Quadrant : int { kA = 0, kB = 1, kC = 2, kD = 3 };

velk::Rect Quarter(const velk::Rect& bounds, int quadrant);
/// The quarter of `bounds` that holds the point; a point on a centre line goes to the low side.
int QuadrantOf(const velk::Rect& bounds, velk::Vector2 point);
/// True when the circle reaches the rectangle (its corners by exact distance, in double).
bool ContainsCircle(const velk::Rect& bounds, velk::Vector2 center, float radius);
/// Strict overlap: rectangles that only touch do not overlap.
bool ContainsRect(const velk::Rect& bounds, const velk::Rect& rect);
/// The rectangle as four debug lines at height 0.1 above the ground plane.
void DrawRect(const velk::Rect& bounds, velk::Color color);

template <class Node>
class NodePool;

template <class Node>
struct NodeOps {
  static bool HasChildren(const Node& node) { return node._children[kA].Raw() != nullptr; }

  /// The child whose quarter holds the point, or null at a leaf.
  static Node* ChildUnder(const Node& node, velk::Vector2 point) {
    if (!HasChildren(node)) return nullptr;
    return node._children[QuadrantOf(node.NodeBounds(), point)].Raw();
  }

  /// Descends by the body's position and appends it to the leaf there, which splits when it
  /// holds more than its maximum and its level is below the maximum level.
  template <class Body>
  static void AddBody(Node& node, Body body) {
    Node* leaf = &node;
    while (Node* next = ChildUnder(*leaf, Node::BodyPosition(body)))
      leaf = next;
    auto& bodies = leaf->BodyList();
    leaf->_hasBodyList = true;
    bodies.push_back(std::move(body));
    if (static_cast<int>(bodies.size()) > leaf->_maxBodiesPerNode &&
        leaf->_curLevel < leaf->_maxLevel) {
      Split(*leaf);
    }
  }

  /// Makes the four children from the pool, then moves the bodies down from the last to the first.
  static void Split(Node& node) {
    for (int q = 0; q < kChildCount; ++q)
      node._children[q] = node.NewChild(Quarter(node.NodeBounds(), q));
    auto& bodies = node.BodyList();
    while (!bodies.empty()) {
      auto body = std::move(bodies.back());
      bodies.pop_back();
      // The quarter first: the moved parameter may be made before the other argument is read.
      Node& quarter =
          *node._children[QuadrantOf(node.NodeBounds(), Node::BodyPosition(body))].Raw();
      AddBody(quarter, std::move(body));
    }
  }

  /// Walks from `node` down to the leaves: an inner node enters each child, A to D, for which
  /// `enter(childBounds)` holds; every leaf reached is handed to `leaf`. The start is not tested.
  template <class Enter, class Leaf>
  static void Walk(const Node& node, const Enter& enter, const Leaf& leaf) {
    if (!HasChildren(node)) {
      leaf(node);
      return;
    }
    for (const auto& child : node._children) {
      if (const Node* c = child.Raw(); c && enter(c->NodeBounds())) Walk(*c, enter, leaf);
    }
  }

  /// Every body of every leaf that the circle reaches, appended in walk order.
  template <class Out>
  static void CollectCircle(const Node& node, velk::Vector2 center, float radius, Out& out) {
    Walk(
        node, [&](const velk::Rect& b) { return ContainsCircle(b, center, radius); },
        [&](const Node& leaf) { AppendBodies(leaf, out); });
  }
  template <class Out>
  static void CollectRect(const Node& node, const velk::Rect& rect, Out& out) {
    Walk(
        node, [&](const velk::Rect& b) { return ContainsRect(b, rect); },
        [&](const Node& leaf) { AppendBodies(leaf, out); });
  }

  /// Debug drawing: the children first (A to D), then the node's own rectangle.
  static void DrawGizmos(const Node& node, velk::Color color) {
    for (const auto& child : node._children) {
      if (const Node* c = child.Raw()) DrawGizmos(*c, color);
    }
    DrawRect(node.NodeBounds(), color);
  }

  /// Links nodes stored as a flat list, root first: each later node goes into the first empty child
  /// slot (A, B, C, D) of its parent, the root when `parentIdx(node)` is -1, unless it is already
  /// one of that parent's children. Stored data is not trusted: a missing node, a parent index
  /// outside the list and a node that would close a cycle are left out, and so is a fifth child;
  /// each is reported through `fail` (with an empty detail for a fifth child). Returns the root.
  template <class Stored, class ParentIdxOf, class Fail>
  static Node* LinkFlatList(std::span<const velk::Ref<Stored>> nodes, const ParentIdxOf& parentIdx,
                            const Fail& fail) {
    if (nodes.empty() || !nodes[0]) return nullptr;
    constexpr int kUnlinked = -2;
    std::vector<int> linkedUnder(nodes.size(), kUnlinked);
    for (size_t i = 1; i < nodes.size(); ++i) {
      Node* node = nodes[i].Raw();
      if (!node) {
        fail("node " + std::to_string(i) + " is missing");
        continue;
      }
      const int stored = parentIdx(*node);
      if (stored < -1 || stored >= static_cast<int>(nodes.size()) ||
          !nodes[size_t(stored < 0 ? 0 : stored)]) {
        fail("node " + std::to_string(i) + " names parent " + std::to_string(stored) +
             " outside the list");
        continue;
      }
      const int p = stored < 0 ? 0 : stored;
      bool cycle = false;
      for (int at = p; at != 0 && at != kUnlinked; at = linkedUnder[size_t(at)]) {
        if (at == static_cast<int>(i)) {
          cycle = true;
          break;
        }
      }
      if (cycle) {
        fail("node " + std::to_string(i) + " would be its own ancestor");
        continue;
      }
      Node* parent = nodes[size_t(p)].Raw();
      bool placed = false;
      for (auto& slot : parent->_children) {
        if (slot.Raw() == node) {
          placed = true;
          break;
        }
      }
      for (auto& slot : parent->_children) {
        if (placed) break;
        if (!slot.Raw()) {
          slot = nodes[i];
          placed = true;
        }
      }
      if (!placed) {
        fail("");
        continue;
      }
      linkedUnder[i] = p;
    }
    return nodes[0].Raw();
  }

  template <class Out>
  static void AppendBodies(const Node& leaf, Out& out) {
    if (!leaf._hasBodyList) return;
    const auto& bodies = leaf.BodyList();
    out.insert(out.end(), bodies.begin(), bodies.end());
  }
};

/// One process-wide first-in first-out queue of spare nodes of a kind, filled with 1024 nodes on
/// first use. Nodes returned while it holds more than 1024 are let go.
template <class Node>
class NodePool : public PoolSettings {
 public:
  static void Init() {
    auto& queue = Queue();
    queue.clear();
    for (size_t i = 0; i < _maxPoolCount; ++i) {
      queue.push_back(
          velk::MakeRef<Node>(velk::Rect{}, _defaultMaxBodiesPerNode, _defaultMaxLevel));
    }
    Made() = true;
  }

  /// A node for the quarter `bounds` under `parent`, with the parent's limits, one level deeper.
  static velk::Ref<Node> GetQuadTree(const velk::Rect& bounds, Node* parent) {
    if (!Made()) Init();
    auto& queue = Queue();
    if (queue.empty()) return velk::MakeRef<Node>(bounds, parent);
    velk::Ref<Node> node = std::move(queue.front());
    queue.pop_front();
    node->NodeBounds() = bounds;
    node->_parent = parent;
    node->_maxBodiesPerNode = parent ? parent->_maxBodiesPerNode : _defaultMaxBodiesPerNode;
    node->_maxLevel = parent ? parent->_maxLevel : _defaultMaxLevel;
    node->_curLevel = parent ? parent->_curLevel + 1 : 0;
    node->_hasBodyList = true;
    return node;
  }

  /// Clears the node and keeps it while the queue holds at most 1024 (so it can reach 1025).
  static void PoolQuadTree(velk::Ref<Node> node) {
    if (!node) return;
    node->Clear();
    if (!Made()) Init();
    auto& queue = Queue();
    if (queue.size() <= _maxPoolCount) queue.push_back(std::move(node));
  }

  static int Count() { return Made() ? static_cast<int>(Queue().size()) : 0; }

 private:
  // Never destroyed: nodes may still be released by other statics while the process ends.
  static std::deque<velk::Ref<Node>>& Queue() {
    static auto* queue = new std::deque<velk::Ref<Node>>();
    return *queue;
  }
  static bool& Made() {
    static bool made = false;
    return made;
  }
};

}  // namespace PointQuad
