// The bullets' grid of bodies: over awkward placements, the bodies a bullet hits through the grid
// are those, in the same order, that a walk over every body finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "shooting/presentation/utils.h"
#include "shooting/runtime/bullet/body_grid.h"
#include "shooting/runtime/character/shape.h"

namespace {

using Velk::ShootingGame::BodyGrid;
using Velk::ShootingGame::EShape;
using Velk::ShootingGame::Shape;
using Velk::ShootingGame::Utils;

struct Body {
  float x;
  float z;
  float radius;
};

/// The reach of a shape placed at its pivot, as the bullets bound it.
float BoundOf(const Shape& shape) {
  if (shape.shapeType != EShape::Box) return shape.radius;
  return 0.5f * std::sqrt(shape.size.x * shape.size.x + shape.size.z * shape.size.z);
}

/// The bullets' test of the bodies numbered in `order`, in that order: the bounding test, then the
/// shape itself.
std::vector<uint32_t> Hits(const std::vector<Body>& bodies, const std::vector<uint32_t>& order,
                           float x, float z, float yaw, const Shape& shape) {
  const float bound = BoundOf(shape);
  std::vector<uint32_t> hits;
  for (uint32_t i : order) {
    const Body& body = bodies[i];
    const float dx = body.x - x;
    const float dz = body.z - z;
    const float reach = bound + body.radius;
    if (dx * dx + dz * dz > reach * reach) continue;
    if (Utils::CircleHitOther({body.x, 0, body.z}, body.radius, {x, 0, z}, yaw, shape)) {
      hits.push_back(i);
    }
  }
  return hits;
}

std::vector<Body> Lattice(int columns, int rows, float spacing, float radius) {
  std::vector<Body> bodies;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c)
      bodies.push_back({float(c) * spacing, float(r) * spacing, radius});
  }
  return bodies;
}

std::vector<Body> Joined(std::vector<Body> a, const std::vector<Body>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BodyGrid, FindsTheSameHitsInTheSameOrderAsAWalkOverEveryBody) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    std::vector<Body> bodies;
    /// Ordinary searches here look at fewer bodies than the whole side.
    bool narrows;
  };
  // Bodies listed against the grain of the cells, so that cell order is not list order.
  std::vector<Body> backwards = Lattice(40, 30, 2.0f, 0.5f);
  std::reverse(backwards.begin(), backwards.end());
  const Case cases[] = {
      {"touching bodies on every cell border", Lattice(30, 30, 1.0f, 0.5f), true},
      {"listed against the cells", backwards, true},
      {"huge radii among small ones",
       Joined({{200, 200, 40}, {-50, 30, 25}}, Lattice(20, 20, 3.0f, 0.5f)), true},
      {"a crowd on one spot",
       Joined(std::vector<Body>(100, {5, 5, 0.5f}), Lattice(100, 1, 1.0f, 0.4f)), true},
      {"places and radii that are not finite",
       Joined({{kNaN, 3, 0.5f}, {kInf, 0, 0.5f}, {4, 4, kInf}, {2, kNaN, 0.5f}},
              Lattice(20, 20, 2.0f, 0.5f)),
       true},
      {"a negative radius", Joined({{10, 10, -3}}, Lattice(20, 20, 2.0f, 0.5f)), true},
      {"one row", Lattice(200, 1, 1.5f, 0.5f), true},
      {"one body", {{3, -2, 0.5f}}, false},
      {"every body in one place", std::vector<Body>(50, {1, 1, 1}), false},
      {"bodies a world apart", {{-1e30f, 0, 1}, {1e30f, 0, 1}, {0, 0, 1}}, false},
      {"no bodies", {}, false},
  };
  const Shape shapes[] = {Shape(0.1f), Shape(2.5f), Shape(3.0f, 90.0f), Shape(1.0f, 0.0f, 6.0f),
                          Shape(60.0f)};
  BodyGrid grid;
  std::vector<uint32_t> nearby;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One grid for every case: a fill leaves nothing of the one before.
    grid.Clear();
    for (const Body& body : c.bodies)
      grid.Add(body.x, body.z, body.radius);
    grid.Build();
    std::vector<uint32_t> all(c.bodies.size());
    for (uint32_t i = 0; i < all.size(); ++i)
      all[i] = i;

    // Shots across the bodies and beyond them on every side, on and between the cell borders.
    std::vector<velk::Vector2> shots{{-1000, -1000}, {1e6f, 0}, {-3, -3}, {kNaN, 0}};
    for (float x = -6.0f; x <= 90.0f; x += 2.75f) {
      for (float z = -6.0f; z <= 70.0f; z += 3.5f)
        shots.push_back({x, z});
    }
    for (const Body& body : c.bodies) {
      if (shots.size() > 1200) break;
      shots.push_back({body.x + 0.5f, body.z});
    }
    int narrowed = 0;
    for (const velk::Vector2& shot : shots) {
      for (const Shape& shape : shapes) {
        for (float yaw : {0.0f, 37.0f}) {
          const std::vector<uint32_t> expected = Hits(c.bodies, all, shot.x, shot.y, yaw, shape);
          if (!grid.Near(shot.x, shot.y, BoundOf(shape), nearby)) {
            // The caller walks every body, which gives `expected` by definition.
            continue;
          }
          ASSERT_TRUE(std::is_sorted(nearby.begin(), nearby.end()));
          ASSERT_EQ(std::adjacent_find(nearby.begin(), nearby.end()), nearby.end());
          narrowed += nearby.size() < c.bodies.size() ? 1 : 0;
          EXPECT_EQ(Hits(c.bodies, nearby, shot.x, shot.y, yaw, shape), expected)
              << "shot at " << shot.x << ", " << shot.y << " yaw " << yaw << " reach "
              << BoundOf(shape);
        }
      }
    }
    if (c.narrows) EXPECT_GT(narrowed, int(shots.size()));
  }
}

}  // namespace
