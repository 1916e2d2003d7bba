/*
 * Gives the fixture's shapes small bodies with results that are easy to work out by hand.
 * Overloads of one name answer differently, so a caller can tell which one ran.
 */
#include "fixture.h"

#include <cmath>

#include "engine/reflect/class_info.h"

namespace Velk::Test {

int Shape::sCreated = 0;

float Point::Length() const { return std::sqrt(x * x + y * y); }

float Shape::Area() const { return 0.0f; }

std::string Shape::Describe(const std::string& prefix, int precision) const {
  return prefix + _name + "/" + std::to_string(precision);
}

std::string Shape::Describe() const { return _name; }

float Shape::Clamp(float value, float limit) { return value < limit ? value : limit; }

// Also adds the factor to _id through OnScaled: Scale(3) returns 6 and raises _id by 3. The double
// overload leaves _id alone.
int Shape::Scale(int factor) {
  OnScaled(factor);
  return factor * 2;
}

double Shape::Scale(double factor) { return factor * 2.5; }

bool Shape::TryGetCenter(Point& center) const {
  center = Point(1.5f, -2.0f);
  return true;
}

void Shape::Grow(int& size, int step) { size += step; }

// Here `end` is exclusive and may pass the span's size: bytes 1, 2, 3 with end 2 give 3.
int Shape::SumBytes(std::span<const std::byte> bytes, int end) {
  int sum = 0;
  for (size_t i = 0; i < bytes.size() && i < size_t(end); ++i)
    sum += std::to_integer<int>(bytes[i]);
  return sum;
}

Shape* Shape::FirstOf(const std::string& className, const std::vector<velk::Ref<Shape>>& shapes) {
  for (const auto& shape : shapes) {
    const velk::ClassInfo* type = velk::ClassOf(shape.Get());
    if (type && className == type->fullName) return shape.Get();
  }
  return nullptr;
}

// The first of equal areas wins, and an empty list gives null. Entries must not be null.
Shape* Shape::Largest(const std::vector<velk::Ref<Shape>>& shapes) {
  Shape* largest = nullptr;
  for (const auto& shape : shapes) {
    if (!largest || shape->Area() > largest->Area()) largest = shape.Get();
  }
  return largest;
}

void Shape::OnScaled(int factor) { _id += factor; }

void Shape::Bevel(Corner corner) { _scratch = corner == Corner::Round ? 1 : 0; }

float Circle::Area() const { return 3.0f * _radius * _radius; }

}  // namespace Velk::Test
