/*
 * Places boxes left to right on shelves as high as their tallest box and starts the next shelf
 * when a row is full; space is given back only by clearing the whole page.
 */
#include "engine/text/shelf_packer.h"

#include <algorithm>

namespace velk {

void ShelfPacker::Clear() { _shelfX = _shelfY = _shelfHeight = 0; }

bool ShelfPacker::Place(int width, int height, int& x, int& y) {
  const int w = width + _padding;
  const int h = height + _padding;
  if (width < 0 || height < 0 || w > _pageSize || h > _pageSize) return false;
  if (_shelfX + w > _pageSize) {
    _shelfY += _shelfHeight;
    _shelfX = 0;
    _shelfHeight = 0;
  }
  if (_shelfY + h > _pageSize) return false;
  x = _shelfX;
  y = _shelfY;
  _shelfX += w;
  _shelfHeight = std::max(_shelfHeight, h);
  return true;
}

}  // namespace velk
