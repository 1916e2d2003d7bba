/*
 * Scatters points at random over a rectangle or circle with a spacing between neighbours, growing
 * outward from one first point. SampleCircle and SampleRectangle set the shape and hand over to
 * Sample, which tries candidates around active points until none is left or TotalCount is reached.
 * A grid limits each spacing check to nearby cells. The spacing varies at random or follows a
 * noise table, which is loaded on first need and kept for later calls until ResetNoise.
 */
#include "world/map/trees/poisson.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "core/logging/logger.h"
#include "engine/base/convert.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/texture_asset.h"

namespace {

// A grid beyond this many cells is refused rather than allocated (a spacing far too small for the
// area).
constexpr int64_t kMaxGridCells = int64_t(1) << 24;

struct NoiseTable {
  std::vector<float> values;  // [x * height + y]
  int width = 0;
  int height = 0;
};

std::optional<NoiseTable>& Noise() {
  static std::optional<NoiseTable> table;
  return table;
}

velk::Vector2& NoiseSize() {
  static velk::Vector2 size{1.0f, 1.0f};
  return size;
}

}  // namespace

// One stream serves the placement draws. It is seeded from the clock on first use, so layouts
// differ between runs; the random spacing in AddNextPoint draws from velk::Random instead.
velk::RandomStream& RandomHelper::Random() {
  static velk::RandomStream random(
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return random;
}

std::vector<velk::Vector2> Poisson::SampleCircle(velk::Vector2 center, float radius,
                                                 int pointsPerIteration) {
  IsCircle = true;
  Center = center;
  R = radius;
  const velk::Vector2 half(radius, radius);
  return Sample(center - half, center + half, radius, pointsPerIteration);
}

std::vector<velk::Vector2> Poisson::SampleRectangle(velk::Vector2 topLeft, velk::Vector2 lowerRight,
                                                    int pointsPerIteration) {
  // Has to be cleared, or the Center and R of an earlier SampleCircle would still reject points.
  IsCircle = false;
  return Sample(topLeft, lowerRight, std::nullopt, pointsPerIteration);
}

void Poisson::ResetNoise() {
  Noise().reset();
  NoiseSize() = {1.0f, 1.0f};
}

std::vector<velk::Vector2> Poisson::Sample(velk::Vector2 topLeft, velk::Vector2 lowerRight,
                                           std::optional<float> rejectionDistance,
                                           int pointsPerIteration) {
  Settings settings;
  settings.TopLeft = topLeft;
  settings.LowerRight = lowerRight;
  settings.Center = (topLeft + lowerRight) / 2.0f;
  settings.Dimensions = lowerRight - topLeft;
  if (rejectionDistance) settings.RejectionSqDistance = *rejectionDistance * *rejectionDistance;
  settings.MinimumDistance = MaxRadius;
  settings.CellSize = MaxRadius / SquareRootTwo;
  // The grid needs a positive cell and an area that is not inverted; anything else samples
  // nothing.
  if (!(settings.CellSize > 0.0f) || !std::isfinite(settings.CellSize) ||
      !(settings.Dimensions.x >= 0.0f) || !(settings.Dimensions.y >= 0.0f) ||
      !std::isfinite(settings.Dimensions.x) || !std::isfinite(settings.Dimensions.y)) {
    Logger::LogError(
        "Poisson sampling needs MaxRadius above 0 and an area of finite, "
        "non-negative size");
    return {};
  }
  // The extra cell covers the partial one at the far edge: a width of 10 with cells of 1.5 gives
  // 6.67, cut to 6, plus 1 makes 7 columns, 0 to 6.
  settings.GridWidth = velk::TruncToInt(settings.Dimensions.x / settings.CellSize) + 1;
  settings.GridHeight = velk::TruncToInt(settings.Dimensions.y / settings.CellSize) + 1;
  // Widened to 64 bits before multiplying, so a huge product cannot wrap around and slip under the
  // limit.
  if (int64_t(settings.GridWidth) * settings.GridHeight > kMaxGridCells) {
    Logger::LogError("Poisson sampling: the spacing is too small for the area (" +
                     std::to_string(settings.GridWidth) + " x " +
                     std::to_string(settings.GridHeight) + " cells)");
    return {};
  }

  State state;
  state.Grid.resize(size_t(settings.GridWidth) * size_t(settings.GridHeight));
  AddFirstPoint(settings, state);
  GetNoiseValue();

  velk::RandomStream& random = RandomHelper::Random();
  while (!state.ActivePoints.empty()) {
    const int k = random.Range(0, static_cast<int>(state.ActivePoints.size()));
    // A copy, not a reference: AddNextPoint appends to ActivePoints, which may reallocate while
    // later attempts still need the point.
    const velk::Vector2 point = state.ActivePoints[size_t(k)];
    bool found = false;
    for (int attempt = 0; attempt < pointsPerIteration; ++attempt) {
      // The attempts go on after a success, so one point can gain several neighbours in a turn.
      // With pointsPerIteration at 0 none runs, and the result is the first point alone.
      found |= AddNextPoint(point, settings, state);
      if (static_cast<int>(state.Points.size()) >= TotalCount) break;
    }
    if (!found) state.ActivePoints.erase(state.ActivePoints.begin() + k);
    if (static_cast<int>(state.Points.size()) >= TotalCount) break;
  }
  // A member of a local is not moved implicitly, so without the move the points would be copied.
  return std::move(state.Points);
}

void Poisson::AddFirstPoint(const Settings& settings, State& state) {
  velk::RandomStream& random = RandomHelper::Random();
  velk::Vector2 point;
  // Draws until a point lands within the rejection distance. A circle fills about 79% of its
  // square, so few tries are needed; without a rejection distance the first draw stands.
  for (;;) {
    const double u = random.NextDouble();
    const double v = random.NextDouble();
    point = {static_cast<float>(settings.TopLeft.x + settings.Dimensions.x * u),
             static_cast<float>(settings.TopLeft.y + settings.Dimensions.y * v)};
    if (!settings.RejectionSqDistance) break;
    if ((point - settings.Center).SqrMagnitude() <= *settings.RejectionSqDistance) break;
    if (IsCircle && IsInCircle(point)) break;
  }
  const velk::Vector2Int cell = Denormalize(point, settings.TopLeft, settings.CellSize);
  // The grid size was divided in float and the cell in double, so rounding at the far edge could
  // differ by one; the clamp keeps the index in the grid.
  const int ix = std::clamp(cell.x, 0, settings.GridWidth - 1);
  const int iy = std::clamp(cell.y, 0, settings.GridHeight - 1);
  state.Grid[size_t(ix) * size_t(settings.GridHeight) + size_t(iy)] = point;
  state.ActivePoints.push_back(point);
  state.Points.push_back(point);
}

bool Poisson::AddNextPoint(velk::Vector2 point, const Settings& settings, State& state) {
  const velk::Vector2 q = GenerateRandomAround(point, settings.MinimumDistance);
  // An area of zero width or height accepts no candidate, which leaves the first point alone.
  if (!(q.x >= settings.TopLeft.x && q.x < settings.LowerRight.x && q.y > settings.TopLeft.y &&
        q.y < settings.LowerRight.y)) {
    return false;
  }
  if (settings.RejectionSqDistance &&
      (q - settings.Center).SqrMagnitude() > *settings.RejectionSqDistance) {
    return false;
  }
  const velk::Vector2Int cell = Denormalize(q, settings.TopLeft, settings.CellSize);
  const int ix = std::clamp(cell.x, 0, settings.GridWidth - 1);
  const int iy = std::clamp(cell.y, 0, settings.GridHeight - 1);
  // Two cells each way are enough for spacings up to MaxRadius: a cell side is about 0.71
  // MaxRadius, so a point three columns off is more than 1.41 MaxRadius away.
  for (int i = std::max(0, ix - 2); i < std::min(settings.GridWidth, ix + 3); ++i) {
    for (int j = std::max(0, iy - 2); j < std::min(settings.GridHeight, iy + 3); ++j) {
      // The noise spacing depends on the candidate's place alone. The random one is drawn afresh
      // for each cell visited, even an empty one, from MinRadius up to MinRadius plus half of
      // MaxRadius.
      const float spacing =
          IsUseNoiseDistance
              ? MinRadius + GetNoiseDistance(q.x - settings.TopLeft.x, q.y - settings.TopLeft.y,
                                             settings.Dimensions) *
                                (MaxRadius - MinRadius)
              : MinRadius + velk::Random::Value() * MaxRadius * 0.5f;
      const auto& held = state.Grid[size_t(i) * size_t(settings.GridHeight) + size_t(j)];
      if (held && velk::Vector2::Distance(*held, q) < spacing) return false;
    }
  }
  if (IsCircle && !IsInCircle(q)) return false;
  state.ActivePoints.push_back(q);
  state.Points.push_back(q);
  state.Grid[size_t(ix) * size_t(settings.GridHeight) + size_t(iy)] = q;
  return true;
}

velk::Vector2 Poisson::GenerateRandomAround(velk::Vector2 center, float minimumDistance) {
  velk::RandomStream& random = RandomHelper::Random();
  const double u = random.NextDouble();
  const double v = random.NextDouble();
  // The distance runs from one to two times the minimum: with a minimum of 2, u = 0.5 and v = 0.25
  // give distance 3 at a quarter turn, which is 3 along x and about 0 along y.
  const double distance = double(minimumDistance) + double(minimumDistance) * u;
  const double angle = v * 6.2831854820251465;
  return {static_cast<float>(center.x + distance * std::sin(angle)),
          static_cast<float>(center.y + distance * std::cos(angle))};
}

velk::Vector2Int Poisson::Denormalize(velk::Vector2 point, velk::Vector2 origin, float cellSize) {
  return {velk::SaturateToInt<int>(std::trunc((double(point.x) - origin.x) / cellSize)),
          velk::SaturateToInt<int>(std::trunc((double(point.y) - origin.y) / cellSize))};
}

bool Poisson::IsInCircle(velk::Vector2 point) {
  return velk::Vector2::Distance(point, Center) <= R;
}

void Poisson::GetNoiseValue() {
  // After a failed load the table stays unset, so the next sampling with noise tries again and
  // logs again.
  if (!IsUseNoiseDistance || Noise()) return;
  auto texture = velk::BuiltinResources::Load<velk::TextureAsset>(kNoiseTexture);
  if (!texture) {
    // Without the table every spacing is the smallest one.
    Logger::LogError(std::string("Poisson: the noise texture ") + kNoiseTexture +
                     " is missing from the built-in resources");
    return;
  }
  NoiseTable table;
  table.width = static_cast<int>(texture->GetWidth());
  table.height = static_cast<int>(texture->GetHeight());
  table.values.resize(size_t(table.width) * size_t(table.height));
  for (int x = 0; x < table.width; ++x) {
    for (int y = 0; y < table.height; ++y) {
      // Rows counted from the bottom, as texture coordinates are.
      const uint32_t pixel = texture->GetPixel(uint32_t(x), uint32_t(table.height - 1 - y));
      table.values[size_t(x) * size_t(table.height) + size_t(y)] = float(pixel >> 24) / 255.0f;
    }
  }
  NoiseSize() = {float(table.width), float(table.height)};
  Noise() = std::move(table);
}

float Poisson::GetNoiseDistance(float x, float y, velk::Vector2 dimensions) {
  const auto& table = Noise();
  if (!table || dimensions.x == 0.0f || dimensions.y == 0.0f) return 0.0f;
  // Scales the area to the table: with 256 columns and an area 100 wide, an x of 50 reads column
  // 128.
  const int ix = velk::TruncToInt(NoiseSize().x * x / dimensions.x);
  const int iy = velk::TruncToInt(NoiseSize().y * y / dimensions.y);
  if (ix < 0 || iy < 0 || ix >= table->width || iy >= table->height) return 0.0f;
  // Inverted, so high stored values pack points closer: a top byte of 51 is stored as 0.2 and
  // returns 0.8, which with MinRadius 1 and MaxRadius 3 makes a spacing of 2.6.
  return 1.0f - table->values[size_t(ix) * size_t(table->height) + size_t(iy)];
}
