/*
 * Keeps a ground rectangle in two forms, corners and origin with extent, both derived from centre
 * and size. The setters refresh them through `Recalculate`; the point tests read the corners and
 * the rectangle tests read `_rect`.
 */
#include "core/utility/view_port.h"

#include <fmt/format.h>

void ViewPort::SetSize(velk::Vector2 value) {
  if (value == _size) return;
  _size = value;
  Recalculate();
}

void ViewPort::SetCenter(velk::Vector2 value) {
  if (value == _center) return;
  _center = value;
  Recalculate();
}

// Must follow every change of `_size` or `_center`. Centre (10, 20) with size (4, 6) gives min (8,
// 17), max (12, 23) and rect (8, 17, 4, 6).
void ViewPort::Recalculate() {
  const velk::Vector2 half = _size * 0.5f;
  _min = _center - half;
  _max = _center + half;
  _rect = velk::Rect(_min.x, _min.y, _max.x - _min.x, _max.y - _min.y);
}

bool ViewPort::Contain(velk::Vector3 pos) const {
  // `_min.y` and `_max.y` hold world z, hence the comparison with `pos.z`.
  return _min.x <= pos.x && pos.x <= _max.x && _min.y <= pos.z && pos.z <= _max.y;
}

bool ViewPort::Contain(velk::Vector2 pos) const {
  return _min.x <= pos.x && pos.x <= _max.x && _min.y <= pos.y && pos.y <= _max.y;
}

bool ViewPort::IsOverlaps(const velk::Rect& r) const {
  const velk::Rect& R = _rect;
  return R.y < r.y + r.height && R.x < r.x + r.width && r.x < R.x + R.width && r.y < R.y + R.height;
}

bool ViewPort::IsSurround(const ViewPort& viewPort) const {
  const velk::Rect& R = _rect;
  const velk::Rect& Q = viewPort._rect;
  return R.x <= Q.x && R.y <= Q.y && R.y + R.height >= Q.y + Q.height &&
         R.x + R.width >= Q.x + Q.width;
}

bool ViewPort::Equals(const ViewPort& other) const {
  const velk::Rect& a = _rect;
  const velk::Rect& b = other._rect;
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string ViewPort::ToString() const {
  return fmt::format("({:.2f}, {:.2f}) ({:.2f}, {:.2f})", _center.x, _center.y, _size.x, _size.y);
}
