// The sizes of the world map that the tile and map-cell conversions of `GameUtility` read. The
// world's map configuration fills them when a world scene starts.
#pragma once

#include "engine/math/vector2.h"

struct WorldMapMetrics {
  /// Side of one logic tile, in world units.
  float LogicSize = 1.0f;
  /// Tiles per row (x) and per column (y) of the whole world.
  velk::Vector2 WorldSize;
  /// Width (x) and depth (y) of one map cell, in world units.
  velk::Vector2 MapSize;
  /// Map cells per row (x) and per column (y).
  velk::Vector2 MapCellCount;
  /// Tiles per map cell along x and y.
  velk::Vector2 MapCellLogicSize;
  /// Size of the world in world units.
  velk::Vector2 WorldRealSize;
  /// The client map's begin position (world x, z).
  velk::Vector2 ClientWorldBeginPos;
  /// 0 for the big world, 1 for a small world.
  int CurWorldMode = 0;
};
