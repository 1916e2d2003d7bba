#include "world/map/trees/quad_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using velk::Rect;
using velk::Ref;
using velk::Vector2;

class PointBody : public IQuadTreeBody {
 public:
  explicit PointBody(Vector2 position) : _position(position) {}
  Vector2 Position() const override { return _position; }
  bool QuadTreeIgnore() const override { return false; }

 private:
  Vector2 _position;
};

Ref<IQuadTreeBody> At(float x, float y) { return velk::MakeRef<PointBody>(Vector2(x, y)); }

std::vector<Vector2> Positions(const QuadTree::BodyRefs& bodies) {
  std::vector<Vector2> out;
  for (const auto& body : bodies)
    out.push_back(body->Position());
  return out;
}

TEST(QuadTreeTest, SplitsOnlyPastTheMaximumAndBelowTheMaximumLevel) {
  auto root = velk::MakeRef<QuadTree>(Rect(0, 0, 100, 100), 6, 6);
  for (int i = 0; i < 6; ++i)
    root->AddBody(At(10.0f + i, 10.0f));
  EXPECT_EQ(root->ChildA(), nullptr);
  root->AddBody(At(90, 90));
  ASSERT_NE(root->ChildA(), nullptr);
  EXPECT_TRUE(root->Bodys().empty());
  EXPECT_EQ(root->ChildA()->Bodys().size(), 6u);
  EXPECT_EQ(root->ChildC()->Bodys().size(), 1u);
  EXPECT_EQ(root->ChildC()->RectBound(), Rect(50, 50, 50, 50));
  EXPECT_EQ(root->ChildB()->RectBound(), Rect(50, 0, 50, 50));
  EXPECT_EQ(root->ChildD()->RectBound(), Rect(0, 50, 50, 50));
  // Moved from the last to the first, so the bodies of one child are reversed.
  EXPECT_EQ(root->ChildA()->Bodys().front()->Position(), Vector2(15, 10));

  // Seven bodies at one point split level by level down to the maximum level, where all stay.
  auto deep = velk::MakeRef<QuadTree>(Rect(0, 0, 64, 64), 6, 3);
  for (int i = 0; i < 7; ++i)
    deep->AddBody(At(1, 1));
  QuadTree* leaf = deep->GetLowestChild({1, 1});
  EXPECT_EQ(leaf->CurLevel(), 3);
  EXPECT_EQ(leaf->Bodys().size(), 7u);
  EXPECT_EQ(leaf->Parent()->CurLevel(), 2);
}

TEST(QuadTreeTest, QueriesAnswerWholeLeaves) {
  auto root = velk::MakeRef<QuadTree>(Rect(0, 0, 100, 100), 1, 6);
  // A root that never split answers everything, even for a circle far outside.
  auto lone = velk::MakeRef<QuadTree>(Rect(0, 0, 10, 10), 6, 6);
  lone->AddBody(At(1, 1));
  EXPECT_EQ(lone->GetBodies(Vector2(500, 500), 1).size(), 1u);

  root->AddBody(At(10, 10));
  root->AddBody(At(40, 40));
  root->AddBody(At(90, 90));
  // The circle only reaches the low-x low-y quarter, whose leaves answer whole.
  auto near = Positions(root->GetBodies(Vector2(5, 5), 3));
  EXPECT_EQ(near, std::vector<Vector2>({{10, 10}}));
  // Height is ignored.
  EXPECT_EQ(Positions(root->GetBodies(velk::Vector3(5, 99, 5), 3)), near);
  // The same list object holds the second result.
  const auto* first = &root->GetBodies(Vector2(5, 5), 3);
  const auto* second = &root->GetBodies(Vector2(95, 95), 3);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Positions(*second), std::vector<Vector2>({{90, 90}}));
  // Appending twice to the caller's list keeps both, the first first.
  QuadTree::BodyRefs mine;
  root->GetBodies(Vector2(5, 5), 3, mine);
  root->GetBodies(Vector2(95, 95), 3, mine);
  EXPECT_EQ(Positions(mine), std::vector<Vector2>({{10, 10}, {90, 90}}));
  // A rectangle that only touches the high quarters' edge does not enter them.
  EXPECT_EQ(Positions(root->GetBodies(Rect(0, 0, 50, 50))),
            std::vector<Vector2>({{10, 10}, {40, 40}}));
  EXPECT_TRUE(root->GetBodies(Rect(200, 200, 5, 5)).empty());
}

TEST(QuadTreeTest, CircleTestOfACornerIsExact) {
  auto node = velk::MakeRef<QuadTree>(Rect(0, 0, 10, 10), 6, 6);
  struct Case {
    Vector2 center;
    float radius;
    bool inside;
  };
  const Case cases[] = {
      {{13, 14}, 5.0f, true},    // corner distance exactly 5
      {{13, 14}, 4.99f, false},  // just short of the corner
      {{5, 14}, 4.0f, true},     // straight above the top edge
      {{5, 14.5f}, 4.0f, false}, {{5, 5}, 0.0f, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(node->ContainsCircle(c.center, c.radius), c.inside)
        << c.center.x << "," << c.center.y;
  EXPECT_FALSE(node->ContainsRect(Rect(10, 0, 5, 5)));
  EXPECT_TRUE(node->ContainsRect(Rect(9.9f, 0, 5, 5)));
  // A point at the centre goes to the low quarter.
  node->Split();
  EXPECT_EQ(node->GetQuadrant({5, 5}), node->ChildA());
  EXPECT_EQ(node->GetLowestChild({5, 5}), node->ChildA());
  EXPECT_EQ(node->ChildA()->GetLowestChild({1, 1}), node->ChildA());
}

TEST(QuadTreeTest, ClearReturnsTheSubtreeToThePool) {
  QuadTree::QuadTreePool::Init();
  for (int i = 0; i < 30; ++i)
    QuadTree::QuadTreePool::GetQuadTree(Rect(), nullptr);  // leaves room below the limit
  auto root = velk::MakeRef<QuadTree>(Rect(0, 0, 100, 100), 1, 6);
  root->AddBody(At(10, 10));
  root->AddBody(At(90, 90));  // 4 nodes
  root->AddBody(At(20, 20));  // 4 more under A
  root->AddBody(At(60, 60));
  root->AddBody(At(80, 80));  // and deeper under C
  size_t nodes = 0;
  std::vector<QuadTree*> stack{root.Get()};
  while (!stack.empty()) {
    QuadTree* at = stack.back();
    stack.pop_back();
    for (QuadTree* c : {at->ChildA(), at->ChildB(), at->ChildC(), at->ChildD()}) {
      if (c) {
        ++nodes;
        stack.push_back(c);
      }
    }
  }
  ASSERT_GT(nodes, 8u);
  const int before = QuadTree::QuadTreePool::Count();
  const auto* bodyList = &root->Bodys();
  root->Clear();
  EXPECT_EQ(QuadTree::QuadTreePool::Count(), before + static_cast<int>(nodes));
  EXPECT_EQ(root->ChildA(), nullptr);
  root->AddBody(At(1, 1));
  EXPECT_EQ(&root->Bodys(), bodyList);
  EXPECT_EQ(root->Bodys().size(), 1u);

  // A full pool (1025 nodes) lets a returned node go.
  QuadTree::QuadTreePool::Init();
  QuadTree::QuadTreePool::PoolQuadTree(velk::MakeRef<QuadTree>(Rect(), 6, 6));
  EXPECT_EQ(QuadTree::QuadTreePool::Count(), 1025);
  QuadTree::QuadTreePool::PoolQuadTree(velk::MakeRef<QuadTree>(Rect(), 6, 6));
  EXPECT_EQ(QuadTree::QuadTreePool::Count(), 1025);
  velk::ObjectHeap::FlushFrameEnd();
}

}  // namespace
