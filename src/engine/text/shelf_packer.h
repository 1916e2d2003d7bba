// Places rectangles in rows on a square page, left to right, a new row when one is full: the
// packing of the glyph atlas and of sprite atlases, whose items are of similar heights.
#pragma once

namespace velk {

class ShelfPacker {
 public:
  /// `padding` texels are left free right of and above each rectangle.
  explicit ShelfPacker(int pageSize, int padding = 1) : _pageSize(pageSize), _padding(padding) {}

  /// The bottom left corner for a rectangle of that size; false when the page is full.
  bool Place(int width, int height, int& x, int& y);
  void Clear();
  int PageSize() const { return _pageSize; }

 private:
  int _pageSize;
  int _padding;
  int _shelfX = 0;
  int _shelfY = 0;
  int _shelfHeight = 0;
};

}  // namespace velk
