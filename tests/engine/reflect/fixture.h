// A small class set that covers what the class tables must describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/base/delegate.h"
#include "engine/base/object.h"
#include "engine/reflect/macros.h"

namespace Velk::Test {

enum class EColor : uint8_t { Red = 1, Green = 2, Blue = 200 };

struct VELK_REFLECT Point {
  float x = 0;
  float y = 0;

  Point() = default;
  Point(float x, float y) : x(x), y(y) {}
  float Length() const;
  Point operator+(const Point& other) const { return {x + other.x, y + other.y}; }
};

class VELK_REFLECT Shape : public velk::Object {
 public:
  enum class EKind : int16_t { Round = -1, Square = 4 };

  static constexpr int kMaxSides = 12;
  static constexpr const char* kLabel = "shape";
  static int sCreated;

  virtual float Area() const;
  virtual std::string Describe(const std::string& prefix, int precision = 2) const;
  std::string Describe() const;
  int Scale(int factor);
  double Scale(double factor);
  /// An infinite default must come out of the generator as valid C++.
  static float Clamp(float value, float limit = std::numeric_limits<float>::infinity());
  bool TryGetCenter(Point& center) const;
  void Grow(VELK_REF int& size, int step);
  static Shape* Largest(const std::vector<velk::Ref<Shape>>& shapes);
  /// Byte arrays are strings to scripts; a parameter named after a Lua keyword is renamed in the
  /// script reference.
  static int SumBytes(std::span<const std::byte> bytes, int end);
  /// The first of `shapes` of the class that scripts name `className`: the reference types the
  /// result as that class.
  static Shape* FirstOf(const std::string& className, const std::vector<velk::Ref<Shape>>& shapes);
  VELK_PROPERTY EColor GetColor() const { return _color; }
  VELK_PROPERTY void SetColor(EColor color) { _color = color; }
  VELK_NATIVE void* NativeHandle() { return this; }

  std::string _name = "shape";

 protected:
  virtual void OnScaled(int factor);

 private:
  VELK_FIELD EColor _color = EColor::Green;
  VELK_FIELD int64_t _id = 7;
  VELK_FIELD std::vector<Point> _outline;
  VELK_FIELD std::map<std::string, int32_t> _tags;
  VELK_FIELD velk::Weak<Shape> _parent;
  [[maybe_unused]] int _scratch = 0;

  // A private type in a private signature: the tables cannot name it, so the method keeps no
  // patch slot, and the fixture still compiles.
  enum class Corner : int8_t { Sharp, Round };
  void Bevel(Corner corner);
};

class VELK_REFLECT Circle : public Shape {
 public:
  explicit Circle(float radius = 1.0f) : _radius(radius) {}
  float Area() const override;
  float Radius() const { return _radius; }

  velk::MulticastDelegate<void(float)> resized;

 private:
  VELK_FIELD float _radius;
  VELK_FIELD velk::Ref<Shape> _inner;
};

/// An unmarked template base: its public members belong to each marked class built on it.
template <class T>
class Lazy : public velk::Object {
 public:
  VELK_PROPERTY static T* Instance() {
    static velk::Ref<T> instance = velk::MakeRef<T>();
    return instance.Get();
  }
  int Generation() const { return 1; }
  int Depth() const { return 1; }
};

class VELK_REFLECT Palette : public Lazy<Palette> {
 public:
  int Generation() const { return 2; }
};

}  // namespace Velk::Test
