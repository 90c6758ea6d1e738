// The picture catalogue of the map and character layers, exposed so that
// tools and tests can check it against the pictures on disk.
#pragma once

#include <span>

namespace vsp {

// File names (without folder and extension) of the four animation frames of
// one view; a still picture names frame 0 only, and nullptr everywhere means
// the view has no picture.
struct TileView {
  const char* frames[4];
};

// One code: its picture in the top view and in the side views along axis 1
// and axis 2.
struct TileEntry {
  int code;
  TileView top;
  TileView side1;
  TileView side2;
  const TileView& view(int i) const { return i == 0 ? top : i == 1 ? side1 : side2; }
};

std::span<const TileEntry> MapTileCatalogue();     // set 0: code, + 200, + 400
std::span<const TileEntry> ObjectTileCatalogue();  // sets 1, 2, 3

}  // namespace vsp
