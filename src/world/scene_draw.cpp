// Scene drawing: the map around the player in top or side view, the stars
// behind the windows, the actors in depth order, the traps, the floor labels
// and the give-up hint.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame/stages.h"
#include "frame/text.h"
#include "platform/saturate.h"
#include "world/world.h"

namespace vsp {

namespace {

constexpr float kMapPixels = kMapWidth * kCellSize;     // 1920
constexpr float kLevelPixels = kMapLevels * kCellSize;  // 960
constexpr int kMaxHalfRange = 100;                      // cells: more than the grid in any direction
constexpr float kFarOff = 1.0e6f;                       // screen pixels that are surely off the screen
constexpr float kShadowDrop = 5.0f;                     // pixels a person's shadow lies below the cell

// Where the view stands this frame.
struct View {
  float s;         // zoom divisor
  float cx, cy;    // screen point of the player's position
  float ox, oy;    // screen point of the world origin (horizontal, vertical)
  int fx, fy, fz;  // the player's cell
  int hLo, hHi;    // horizontal cell range (columns, or rows along side axis 2)
  int vLo, vHi;    // top view: rows; side view: levels
  // The part of those ranges whose pictures can reach the screen: all of
  // them when drawing plainly, else the cells on the screen and their
  // neighbours whose shadows or raised objects reach into it.
  int hShownLo, hShownHi, vShownLo, vShownHi;
  bool side;
  int axis;   // side view: 1 or 2
  int frame;  // tile animation frame
};

// Zoom divisor of the view that follows a fighter: `viewZoom` of its weapon,
// or 1 when the weapon kind or the value is unusable (a missing weapon table
// would otherwise divide the view by zero).
float ZoomOf(int fighter) {
  const int kind = G().rec.fighters[fighter].weaponKind;
  if (kind < 1 || kind > kWeaponKinds) return 1.0f;
  const float zoom = G().rec.weaponTable[fighter][kind - 1].viewZoom;
  return std::isfinite(zoom) && zoom > 0.0f ? zoom : 1.0f;
}

ImageHandle ObjectPicture(int set, int code, int frame) {
  if (code < 0 || code >= kTileCodes) return -1;
  return G().rec.tileImages[set][code][frame];
}

// Map pictures exist for codes 0..199 only; `offset` picks the view.
ImageHandle MapPicture(int code, int offset, int frame) {
  if (code < 0 || code >= 200) return -1;
  return G().rec.tileImages[0][code + offset][frame];
}

void Stretch(float x1, float y1, float x2, float y2, ImageHandle h) {
  if (h >= 0) plat::DrawImageStretch(x1, y1, x2, y2, h, 1);
}

void Brightness(int v) { plat::SetBrightness(v, v, v); }

int ShootingFrame(int counter, int start) {
  if (counter >= start && counter < start + 20) return 1;
  if (counter >= start + 20 && counter < start + 30) return 2;
  if (counter >= start + 30 && counter < start + 40) return 3;
  return 0;
}

View SetUpView(const Character& p) {
  View v{};
  v.s = ZoomOf(0);
  v.side = p.sideView != 0;
  v.axis = p.sideAxis == 2 ? 2 : 1;
  v.fx = CellOf(p.x);
  v.fy = CellOf(p.y);
  v.fz = CellOf(p.z);
  // Half-ranges in cells; a huge zoom from a damaged table is capped where
  // the ranges already cover the whole grid.
  const int rx = std::min(plat::SaturatingInt(std::ceil(10.0f * v.s)), kMaxHalfRange);
  int ry = std::min(plat::SaturatingInt(std::ceil(8.0f * v.s)), kMaxHalfRange);
  const int baseRy = ry;

  // Horizontal: x, or y along side axis 2. Near an edge the view is pinned
  // so that the map edge meets the screen edge, and the range grows inward.
  const bool alongY = v.side && v.axis == 2;
  const float h = alongY ? p.y : p.x;
  const int hCell = alongY ? v.fy : v.fx;
  const int hHalf = alongY ? baseRy : rx;
  v.cx = 320.0f;
  v.cy = 240.0f;
  int extendLeft = 0, extendRight = 0;
  if (h / kCellSize < 6.7f) {
    v.cx = h / v.s;
    extendRight = rx;
  } else if (h / kCellSize > 33.3f) {
    v.cx = h / v.s - kMapPixels + 640.0f;
    extendLeft = rx;
  }
  v.hLo = hCell - hHalf - extendLeft;
  v.hHi = hCell + hHalf - 1 + extendRight;

  if (!v.side) {
    int extendUp = 0, extendDown = 0;
    if (p.y / kCellSize < 5.0f) {
      v.cy = p.y / v.s;
      extendDown = ry;
    } else if (p.y / kCellSize > 35.0f) {
      v.cy = p.y / v.s - kMapPixels + 480.0f;
      extendUp = ry;
    }
    v.vLo = v.fy - ry - extendUp;
    v.vHi = v.fy + ry - 1 + extendDown;
  } else {
    if (p.z / kCellSize < 5.0f) {
      v.cy = p.z / v.s;
      ry *= 2;
    } else if (p.z / kCellSize > 15.0f) {
      v.cy = p.z / v.s - kLevelPixels + 480.0f;
      ry *= 2;
    }
    v.vLo = v.fz - ry;
    v.vHi = v.fz + ry - 1;
  }
  v.ox = v.cx - h / v.s;
  v.oy = v.cy - (v.side ? p.z : p.y) / v.s;
  const int hLimit = alongY ? kMapDepth : kMapWidth;
  v.hLo = std::max(v.hLo, 0);
  v.hHi = std::min(v.hHi, hLimit - 1);
  v.vLo = std::max(v.vLo, 0);
  v.vHi = std::min(v.vHi, (v.side ? kMapLevels : kMapDepth) - 1);
  return v;
}

// ---------------------------------------------------------------------------
// Occlusion. The map is drawn far to near, and most cells of a nearer level
// or depth row hold a picture without a transparent pixel. Such a picture,
// drawn at full opacity into a cell's rectangle, replaces every pixel that
// the earlier pictures drawn into exactly the same rectangle (the same float
// corners, so the same snapped pixels) left there; those are still logged
// but not rasterised. Each draw into a cell has an order number (two per
// level or depth row: map, then object); a cell's cover is the order number
// of its last opaque draw.

bool g_occlusion = true;
bool g_logDraws = false;                    // the platform keeps a log of the draw calls
std::int8_t g_cover[kMapDepth][kMapWidth];  // [top row or side level][column]; -1 none
std::int8_t g_rowCover[kMapDepth];          // top view: the least cover of each shown row

// Corners of the cell rectangles, computed the same way for every level so
// that neighbours share their edges exactly.
float CellLeft(const View& v, int c) { return v.ox + kCellSize * c / v.s; }
float TopRowTop(const View& v, int r) { return v.oy + kCellSize * r / v.s; }
float SideLevelTop(const View& v, int k) { return v.oy + kCellSize / v.s + kCellSize * k / v.s; }

// Narrows the cells lo..hi to those whose pictures can reach the screen
// (first > last when none can). A cell's pictures lie between edge(i) - before
// and edge(i + 1) + after; a rectangle is drawn only where its corners, rounded
// to whole pixels, enclose some of 0..size, and a pixel of slack covers that
// rounding.
template <typename Edge>
void ShownCells(const View& v, Edge edge, int lo, int hi, float size, float before, float after, int& first,
                int& last) {
  first = lo;
  last = hi;
  while (first <= last && edge(v, first + 1) + after <= -1.0f) ++first;
  while (last >= first && edge(v, last) - before >= size + 1.0f) --last;
}

// The cells drawn this frame: those that can reach the screen, or every cell
// of the view's range when drawing plainly. People in the top view stand on a
// shadow 5 pixels below their cell; things lying on a floor in the side view
// are raised by a cell.
void FindShownCells(View& v) {
  v.hShownLo = v.hLo;
  v.hShownHi = v.hHi;
  v.vShownLo = v.vLo;
  v.vShownHi = v.vHi;
  if (!g_occlusion) return;
  const float width = plat::kScreenWidth, height = plat::kScreenHeight;
  ShownCells(v, CellLeft, v.hLo, v.hHi, width, 0.0f, 0.0f, v.hShownLo, v.hShownHi);
  if (v.side) {
    ShownCells(v, SideLevelTop, v.vLo, v.vHi, height, kCellSize / v.s, 0.0f, v.vShownLo, v.vShownHi);
  } else {
    ShownCells(v, TopRowTop, v.vLo, v.vHi, height, 0.0f, kShadowDrop, v.vShownLo, v.vShownHi);
  }
}

// A picture drawn into the cell rectangle of (r, c) with the given order
// number, left off the screen when a later opaque picture covers it.
void CellStretch(int r, int c, int order, float x1, float y1, float x2, float y2, ImageHandle h) {
  if (h < 0) return;
  const bool covered = g_occlusion && g_cover[r][c] > order;
  // Unless the draws are logged, a covered picture need not be handed over.
  if (covered && !g_logDraws) return;
  if (covered) plat::SetDrawCovered(1);
  plat::DrawImageStretch(x1, y1, x2, y2, h, 1);
  if (covered) plat::SetDrawCovered(0);
}

// The pixels a cell rectangle edge lands on, snapped as the platform snaps a
// stretched picture's corners.
int SnapEdge(float e) { return plat::SaturatingRound(e); }

// A screen area in pixels, x2 and y2 exclusive.
struct Area {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Empty() const { return x1 >= x2 || y1 >= y2; }
  bool WholeScreen() const { return x1 <= 0 && y1 <= 0 && x2 >= plat::kScreenWidth && y2 >= plat::kScreenHeight; }
};

// The first and last of the cells lo..hi that have pixels on the screen
// (first < 0 when none has).
template <typename Edge>
void OnScreenCells(const View& v, Edge edge, int lo, int hi, int size, int& first, int& last) {
  first = last = -1;
  for (int i = lo; i <= hi; ++i) {
    const int a = SnapEdge(edge(v, i)), b = SnapEdge(edge(v, i + 1));
    if (a >= b || b <= 0 || a >= size) continue;
    if (first < 0) first = i;
    last = i;
  }
}

// The screen area that the covered cells hide: where the view's cells lie on
// the screen, when each of them there has a cover; empty otherwise.
template <typename RowTop>
Area CoveredArea(const View& v, RowTop rowTop) {
  if (!g_occlusion) return {};
  int cLo, cHi, rLo, rHi;
  OnScreenCells(v, CellLeft, v.hShownLo, v.hShownHi, plat::kScreenWidth, cLo, cHi);
  OnScreenCells(v, rowTop, v.vShownLo, v.vShownHi, plat::kScreenHeight, rLo, rHi);
  if (cLo < 0 || rLo < 0) return {};
  for (int r = rLo; r <= rHi; ++r)
    for (int c = cLo; c <= cHi; ++c)
      if (g_cover[r][c] < 0) return {};
  return Area{std::max(SnapEdge(CellLeft(v, cLo)), 0), std::max(SnapEdge(rowTop(v, rLo)), 0),
              std::min(SnapEdge(CellLeft(v, cHi + 1)), plat::kScreenWidth),
              std::min(SnapEdge(rowTop(v, rHi + 1)), plat::kScreenHeight)};
}

// The levels of the top view, farthest first: two below the player's, hers,
// and the walls of the one above.
int TopFirstLevel(const View& v) { return std::min(v.fz + 2, kMapLevels - 1); }
int TopOrder(const View& v, int k) { return 2 * (v.fz + 2 - k); }

// Whether the tile pictures of this frame are opaque, by set and code
// (-1: not asked yet): the covers ask about the same few pictures over and
// over.
std::int8_t g_tileOpaque[kTileSets][kTileCodes];

void ForgetTileOpacity() { std::memset(g_tileOpaque, -1, sizeof g_tileOpaque); }

bool TileOpaque(int set, int code, int frame) {
  if (code < 0 || code >= kTileCodes) return false;
  std::int8_t& known = g_tileOpaque[set][code];
  if (known < 0) known = plat::ImageOpaque(G().rec.tileImages[set][code][frame]) ? 1 : 0;
  return known != 0;
}

// The same for a picture of MapPicture.
bool MapTileOpaque(int code, int offset, int frame) {
  return code >= 0 && code < 200 && TileOpaque(0, code + offset, frame);
}

// Each cell's cover, looked for from the nearest draw back: the first opaque
// picture found is the last one drawn.
void FindTopCovers(const View& v) {
  const int first = TopFirstLevel(v);
  for (int r = v.vShownLo; r <= v.vShownHi; ++r) {
    std::int8_t least = std::numeric_limits<std::int8_t>::max();
    for (int c = v.hShownLo; c <= v.hShownHi; ++c) {
      int cover = -1;
      for (int k = std::max(v.fz - 1, 0); k <= first && cover < 0; ++k) {
        const bool wallLevel = k == v.fz - 1;
        const int object = CharacterCode(c, r, k);
        const int map = MapCode(c, r, k);
        if ((!wallLevel || (object >= 123 && object <= 145)) && TileOpaque(1, object, v.frame)) {
          cover = TopOrder(v, k) + 1;
        } else if ((!wallLevel || map > 100) && MapTileOpaque(map, 0, v.frame)) {
          cover = TopOrder(v, k);
        }
      }
      g_cover[r][c] = static_cast<std::int8_t>(cover);
      least = std::min(least, g_cover[r][c]);
    }
    g_rowCover[r] = least;
  }
}

// The depth rows of the side view, farthest first.
int SideDepth(const View& v, const Character& p, int d) { return v.axis == 2 ? p.sliceX + d : p.sliceY - d; }
int SideOrder(int d) { return 2 * (2 - d); }

void FindSideCovers(const View& v, const Character& p) {
  const bool axis2 = v.axis == 2;
  const int mapOffset = axis2 ? 400 : 200;
  const int objectSet = axis2 ? 3 : 2;
  for (int k = v.vShownLo; k <= v.vShownHi; ++k) {
    for (int h = v.hShownLo; h <= v.hShownHi; ++h) {
      int cover = -1;
      for (int d = 0; d <= 2 && cover < 0; ++d) {
        const int depth = SideDepth(v, p, d);
        const int col = axis2 ? depth : h;
        const int row = axis2 ? h : depth;
        const int object = CharacterCode(col, row, k);
        if (object >= 123 && object <= 145 && TileOpaque(objectSet, object, v.frame)) {
          cover = SideOrder(d) + 1;
        } else if (MapTileOpaque(MapCode(col, row, k), mapOffset, v.frame)) {
          cover = SideOrder(d);
        }
      }
      g_cover[k][h] = static_cast<std::int8_t>(cover);
    }
  }
}

// Whether the side-view tiles, drawn after the stars, hide every on-screen
// pixel of a star picture placed at (x, y): each cell that the star overlaps
// ends with an opaque picture drawn at full opacity.
bool StarCovered(const View& v, int x, int y, ImageHandle h) {
  if (!g_occlusion) return false;
  int w = 0, ht = 0;
  if (plat::ImageSize(h, &w, &ht) != 0) return false;
  const int x0 = std::max(x, 0), x1 = std::min(x + w, static_cast<int>(plat::kScreenWidth));
  const int y0 = std::max(y, 0), y1 = std::min(y + ht, static_cast<int>(plat::kScreenHeight));
  if (x0 >= x1 || y0 >= y1) return false;  // off the screen: the platform already leaves it out
  int cLo = -1, cHi = -1, rLo = -1, rHi = -1;
  for (int c = v.hShownLo; c <= v.hShownHi; ++c) {
    const int l = SnapEdge(CellLeft(v, c)), r = SnapEdge(CellLeft(v, c + 1));
    if (l >= r || r <= x0 || l >= x1) continue;
    if (cLo < 0) {
      if (l > x0) return false;
      cLo = c;
    }
    cHi = c;
    if (r >= x1) break;
  }
  if (cHi < 0 || SnapEdge(CellLeft(v, cHi + 1)) < x1) return false;
  for (int k = v.vShownLo; k <= v.vShownHi; ++k) {
    const int t = SnapEdge(SideLevelTop(v, k)), b = SnapEdge(SideLevelTop(v, k + 1));
    if (t >= b || b <= y0 || t >= y1) continue;
    if (rLo < 0) {
      if (t > y0) return false;
      rLo = k;
    }
    rHi = k;
    if (b >= y1) break;
  }
  if (rHi < 0 || SnapEdge(SideLevelTop(v, rHi + 1)) < y1) return false;
  for (int k = rLo; k <= rHi; ++k)
    for (int c = cLo; c <= cHi; ++c)
      if (g_cover[k][c] < 0) return false;
  return true;
}

// Stars shine through the windows of the north facade (axis 1) and the east
// facade (axis 2), and over the roof; they are not scaled.
void DrawStars(const View& v, const Character& p) {
  SceneDrawState& sd = G().rec.sceneDraw;
  sd.shootingStarCounter[0] = sd.shootingStarCounter[0] >= 1040 ? 1 : sd.shootingStarCounter[0] + 1;
  sd.shootingStarCounter[1] = sd.shootingStarCounter[1] >= 1540 ? 1 : sd.shootingStarCounter[1] + 1;
  const int evenFrame = ShootingFrame(sd.shootingStarCounter[0], 1000);
  const int oddFrame = ShootingFrame(sd.shootingStarCounter[1], 1500);
  const WorldImages& w = G().rec.worldImages;

  auto star = [&](float x, float y, int j, int k) {
    ImageHandle h = w.stars[v.frame];
    const int cell = j * 40 + k;
    for (int n : sd.shootingStarCells) {
      if (n == cell) {
        h = w.shootingStars[k % 2 == 0 ? evenFrame : oddFrame];
        break;
      }
    }
    if (h < 0) return;
    // Far off the screen (only from a broken position) there is nothing to
    // draw, and the pixel arithmetic below stays small.
    if (!(std::fabs(x) < kFarOff && std::fabs(y) < kFarOff)) return;
    const int sx = static_cast<int>(x), sy = static_cast<int>(y);
    const bool covered = StarCovered(v, sx, sy, h);
    if (covered) plat::SetDrawCovered(1);
    plat::DrawImage(sx, sy, h, 1);
    if (covered) plat::SetDrawCovered(0);
  };

  const bool axis2 = v.axis == 2;
  const int near = axis2 ? v.fy : v.fx;  // the player's place along the facade
  const float left = axis2 ? v.cx - p.y : v.ox;
  const bool facade = axis2 ? v.fx > 36 : v.fy < 3;
  const int rows = facade ? 10 : (p.z < 280.0f ? 1 : 0);
  for (int j = 0; j < rows; ++j) {
    for (int k = 0; k < 40; ++k) {
      bool shows;
      if (j == 0) {
        shows = std::abs(k - near) <= 13;
      } else if (axis2) {
        const int code = MapCode(39, k, j - 1);
        shows = code == 119 || (code >= 137 && code <= 140);
      } else {
        shows = MapCode(k, 0, j - 1) == 118;
      }
      if (shows) star(left + 48.0f * k, v.oy + 48.0f * j, j, k);
    }
  }
}

// The left edges of the shown columns and the right edge of the last.
float g_columnEdges[kMapWidth + 1];

// One row of a level handed over at once: the map pictures, then the object
// pictures (each within its own cell, so the order between cells does not
// matter), leaving out those a later picture covers. On the walls' level
// only walls and furniture are drawn; a row with people of the house, whose
// shadows reach past their cells, is left to the caller (false).
bool DrawTopRow(const View& v, int r, int order, int k, bool wallLevel, float y1, float y2) {
  static ImageHandle maps[kMapWidth], objects[kMapWidth];
  const int n = v.hShownHi - v.hShownLo + 1;
  if (n <= 0 || g_rowCover[r] > order + 1) return true;
  for (int i = 0; i < n; ++i) {
    const int c = v.hShownLo + i;
    const int cover = g_cover[r][c];
    const int map = cover <= order ? MapCode(c, r, k) : -1;
    const int object = cover <= order + 1 ? CharacterCode(c, r, k) : -1;
    if (wallLevel && object >= 137 && object <= 145) return false;
    maps[i] = !wallLevel || map > 100 ? MapPicture(map, 0, v.frame) : -1;
    objects[i] = !wallLevel || (object >= 123 && object <= 136) ? ObjectPicture(1, object, v.frame) : -1;
  }
  plat::DrawImageRow(g_columnEdges, maps, n, y1, y2);
  plat::DrawImageRow(g_columnEdges, objects, n, y1, y2);
  return true;
}

void DrawTopTiles(const View& v) {
  const ImageHandle shadow = G().rec.effectImages.shadow;
  // Rows are handed over at once unless the covered pictures are logged.
  const bool rows = g_occlusion && !g_logDraws;
  if (rows) {
    for (int c = v.hShownLo; c <= v.hShownHi + 1; ++c) g_columnEdges[c - v.hShownLo] = CellLeft(v, c);
  }
  for (int k = TopFirstLevel(v); k >= v.fz - 1; --k) {
    if (k < 0 || k >= kMapLevels) continue;
    const bool wallLevel = k == v.fz - 1;
    const int order = TopOrder(v, k);
    if (!wallLevel) Brightness(255 - 70 * (k - v.fz + 1));
    for (int r = v.vShownLo; r <= v.vShownHi; ++r) {
      const float y1 = TopRowTop(v, r), y2 = TopRowTop(v, r + 1);
      if (rows && DrawTopRow(v, r, order, k, wallLevel, y1, y2)) continue;
      for (int c = v.hShownLo; c <= v.hShownHi; ++c) {
        // Most cells of the levels below are covered: nothing to hand over.
        if (!wallLevel && g_occlusion && !g_logDraws && g_cover[r][c] > order + 1) continue;
        const float x1 = CellLeft(v, c), x2 = CellLeft(v, c + 1);
        const int map = MapCode(c, r, k);
        const int object = CharacterCode(c, r, k);
        if (!wallLevel) {
          CellStretch(r, c, order, x1, y1, x2, y2, MapPicture(map, 0, v.frame));
          CellStretch(r, c, order + 1, x1, y1, x2, y2, ObjectPicture(1, object, v.frame));
          continue;
        }
        if (map > 100) CellStretch(r, c, order, x1, y1, x2, y2, MapPicture(map, 0, v.frame));
        if (object >= 137 && object <= 145) {
          // The people of the house stand on a shadow.
          Brightness(175);
          plat::SetBlend(plat::BlendAlpha, 200);
          Stretch(x1, y1 + kShadowDrop, x2, y2 + kShadowDrop, shadow);
          plat::SetBlend(plat::BlendNone, 0);
          CellStretch(r, c, order + 1, x1, y1, x2, y2, ObjectPicture(1, object, v.frame));
          Brightness(255);
        } else if (object >= 123 && object <= 136) {
          CellStretch(r, c, order + 1, x1, y1, x2, y2, ObjectPicture(1, object, v.frame));
        }
      }
    }
    Brightness(255);
  }
}

void DrawSideTiles(const View& v, const Character& p) {
  const bool axis2 = v.axis == 2;
  const int mapOffset = axis2 ? 400 : 200;
  const int objectSet = axis2 ? 3 : 2;
  for (int d = 2; d >= 0; --d) {
    Brightness(255 - 95 * d);
    const int depth = SideDepth(v, p, d);
    const int order = SideOrder(d);
    for (int k = v.vLo; k <= v.vHi; ++k) {
      // Cells off the screen are still visited for the butler's portrait
      // (axis 1): it counts its own animation frames as it is drawn.
      const bool levelShown = k >= v.vShownLo && k <= v.vShownHi;
      if (!levelShown && axis2) continue;
      const float y1 = SideLevelTop(v, k), y2 = SideLevelTop(v, k + 1);
      for (int h = v.hLo; h <= v.hHi; ++h) {
        const int col = axis2 ? depth : h;
        const int row = axis2 ? h : depth;
        const float x1 = CellLeft(v, h), x2 = CellLeft(v, h + 1);
        const int object = CharacterCode(col, row, k);
        if (!levelShown || h < v.hShownLo || h > v.hShownHi) {
          if (object == 122 && !axis2) DrawExaminableHighlight(object, col, row, k, x1, y1, x2, y2);
          continue;
        }
        CellStretch(k, h, order, x1, y1, x2, y2, MapPicture(MapCode(col, row, k), mapOffset, v.frame));
        if (object >= 123 && object <= 145) {
          CellStretch(k, h, order + 1, x1, y1, x2, y2, ObjectPicture(objectSet, object, v.frame));
        } else if (object == 122 && !axis2) {
          DrawExaminableHighlight(object, col, row, k, x1, y1, x2, y2);
        } else if (object != 0) {
          // Things lying on a floor appear on top of its tile.
          const float raise = kCellSize / v.s;
          Stretch(x1, y1 - raise, x2, y2 - raise, ObjectPicture(objectSet, object, v.frame));
        }
      }
    }
    Brightness(255);
  }
}

void TraceDebug(const Character& p) {
#ifndef NDEBUG
  const int cx = CellOf(p.x), cy = CellOf(p.y), cz = CellOf(p.z);
  std::printf("x:%f y:%f z:%f\n", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
  std::printf("x:%d y:%d z:%d\n", cx, cy, cz);
  std::printf("マップ値:%d\n", MapCode(cx, cy, cz));
  std::printf("キャラマップ値:%d\n", CharacterCode(cx, cy, cz));
  std::printf("道マップ値:%d\n", RoadCode(cx, cy, cz));
#else
  (void)p;
#endif
}

// ---------------------------------------------------------------------------
// Actors in depth order

enum ActorType { ActorPlayer, ActorCompanion, ActorMob, ActorTrap };

struct Actor {
  float key;
  int type;
  int index;
};

constexpr int kMaxActors = 2 + kMobSlots + kTrapSlots;

// Collects the actors with their keys and sorts them by key; equal keys keep
// the order player, companion, ghosts, traps. Actors with a broken position
// (no key to compare) are left out.
template <typename Key>
int CollectActors(Actor (&list)[kMaxActors], Key key) {
  GameRecords& r = G().rec;
  int n = 0;
  auto add = [&](float k, int type, int index) {
    if (std::isfinite(k)) list[n++] = Actor{k, type, index};
  };
  add(key(r.fighters[0].x, r.fighters[0].y), ActorPlayer, 0);
  add(key(r.companion.x, r.companion.y), ActorCompanion, 0);
  for (int i = 0; i < kMobSlots; ++i) {
    const Mob& m = r.mobs[i];
    if (m.kind != 0 && m.x != 0.0f && m.y != 0.0f && !m.gone) add(key(m.x, m.y), ActorMob, i);
  }
  for (int i = 0; i < kTrapSlots; ++i) {
    const TrapObject& t = r.traps[i];
    if (t.motion != 0 && !t.spent) add(key(t.x, t.y), ActorTrap, i);
  }
  std::stable_sort(list, list + n, [](const Actor& a, const Actor& b) { return a.key < b.key; });
  return n;
}

void ActorPosition(const Actor& a, float& x, float& y, float& z) {
  const GameRecords& r = G().rec;
  switch (a.type) {
    case ActorPlayer:
      x = r.fighters[0].x;
      y = r.fighters[0].y;
      z = r.fighters[0].z;
      break;
    case ActorCompanion:
      x = r.companion.x;
      y = r.companion.y;
      z = r.companion.z;
      break;
    case ActorMob:
      x = r.mobs[a.index].x;
      y = r.mobs[a.index].y;
      z = r.mobs[a.index].z;
      break;
    default:
      x = r.traps[a.index].x;
      y = r.traps[a.index].y;
      z = r.traps[a.index].z;
      break;
  }
}

void DrawActor(const Actor& a, const View& v) {
  switch (a.type) {
    case ActorPlayer:
      DrawPlayer(0, v.cx, v.cy, v.s);
      break;
    case ActorCompanion:
      DrawCompanion(0, v.cx, v.cy, v.s);
      break;
    case ActorMob:
      DrawMob(0, a.index, v.cx, v.cy, v.s);
      break;
    default:
      DrawTrap(0, a.index, v.cx, v.cy, v.s);
      break;
  }
}

// Whether an actor other than the player may be drawn at all this frame.
bool ActorAllowed(const Actor& a) {
  const GameRecords& r = G().rec;
  const bool playerAlive = r.fighters[0].deathTimer == 0;
  const bool fionAlive = r.companion.deathTimer == 0;
  switch (a.type) {
    case ActorPlayer:
      return fionAlive;
    case ActorCompanion:
      return !r.story.prologueActive && playerAlive;
    default:
      return playerAlive && fionAlive;
  }
}

Actor g_actors[kMaxActors];

void DrawTopActors(const View& v) {
  const Character& p = G().rec.fighters[0];
  const float cy = v.cy, py = p.y;
  const int n = CollectActors(g_actors, [cy, py](float, float y) { return cy + y - py - 24.0f; });
  for (int i = 0; i < n; ++i) {
    const Actor& a = g_actors[i];
    if (!ActorAllowed(a)) continue;
    if (a.type != ActorPlayer) {
      float x, y, z;
      ActorPosition(a, x, y, z);
      if (CellOf(z) != v.fz || !OnScreen(p.x, p.y, x, y, v.s)) continue;
    }
    DrawActor(a, v);
  }
  DrawBullets(0, v.cx, v.cy, 1, v.s);
}

void DrawSideActors(const View& v) {
  const Character& p = G().rec.fighters[0];
  const bool axis2 = v.axis == 2;
  const float px = p.x, py = p.y;
  const int n = axis2 ? CollectActors(g_actors, [px](float x, float) { return x - px + 296.0f; })
                      : CollectActors(g_actors, [py](float, float y) { return y - py + 216.0f; });
  for (int i = 0; i < n; ++i) {
    const Actor& a = g_actors[i];
    // Keys of actors far away (or at broken places) reach any value; the
    // band is worked out wide enough not to overflow.
    const long long depthCell = plat::SaturatingInt(a.key / 48.0f);
    const long long band = axis2 ? depthCell - 6 : 4 - depthCell;
    if (band < 0 || band > 2 || !ActorAllowed(a)) continue;
    if (a.type != ActorPlayer) {
      float x, y, z;
      ActorPosition(a, x, y, z);
      // Within 13 cells across and 9 levels: the truncated pixel difference
      // divided by 48 stays at most 13 (9) exactly while it is below 672 (480).
      const float across = axis2 ? y - p.y : x - p.x;
      if (!(std::fabs(across) < 14.0f * kCellSize) || !(std::fabs(z - p.z) < 10.0f * kCellSize)) continue;
      if (HiddenBehindWall(p, x, y, z)) continue;
    }
    static constexpr int kBandBrightness[3] = {255, 175, 120};
    Brightness(kBandBrightness[band]);
    DrawActor(a, v);
    Brightness(255);
  }
  DrawBullets(0, v.cx, v.cy, 1, v.s);
}

void DrawHintText() {
  plat::DrawText(230, 400, "G:give up", plat::MakeColor(250, 250, 200), G().rec.storyImages.eventFonts[0]);
}

// "G:give up": for 500 frames when Fion asks for it after a long wait, and
// whenever the key would give up the puzzle or fire room at hand while no
// window or menu covers the line, so that no remark has to name the key.
void DrawGiveUpHint() {
  StoryStateBlock& story = Story();
  const Character& p = G().rec.fighters[0];
  const bool covered = p.talking || p.fionSpeaking || p.itemNotice || story.pauseMenuOpen || story.itemMenuOpen ||
                       story.giveUpPromptOpen || story.gameOverMenuOpen;
  if (!story.hintRequested) {
    if (!covered && GiveUpOnOffer()) DrawHintText();
    return;
  }
  std::int32_t& count = G().rec.sceneDraw.giveUpHintCounter;
  ++count;
  DrawHintText();
  if (count >= 500 || story.giveUpPromptOpen) {
    count = 0;
    story.hintRequested = 0;
    story.hintShown = 1;
  }
}

}  // namespace

void SetSceneOcclusion(bool on) { g_occlusion = on; }
bool SceneOcclusion() { return g_occlusion; }

int OnScreen(float viewerX, float viewerY, float targetX, float targetY, float s) {
  // Cell differences stay within about 2^21 (CellOf), so reaches beyond
  // that answer the same and the squares below cannot overflow.
  const long a = std::min(plat::SaturatingInt(std::ceil(14.0f * s)), 1 << 22);
  const long b = std::min(plat::SaturatingInt(std::ceil(9.0f * s)), 1 << 22);
  const long dx = CellOf(targetX) - CellOf(viewerX);
  const long dy = CellOf(targetY) - CellOf(viewerY);
  return dx * dx <= a * a && dy * dy <= b * b ? 1 : 0;
}

bool HiddenBehindWall(const Character& viewer, float x, float y, float z) {
  const int px = CellOf(viewer.x), py = CellOf(viewer.y);
  const int tx = CellOf(x), ty = CellOf(y);
  const int wall = CellOf(z) - 1;
  if (viewer.sideAxis == 1 && py > ty) {
    for (int r = std::max(ty, 0); r <= std::min(py, kMapDepth - 1); ++r) {
      if (MapCode(tx, r, wall) != 0) return true;
    }
  } else if (viewer.sideAxis == 2 && tx > px) {
    for (int c = std::min(tx, kMapWidth - 1); c >= std::max(px, 0); --c) {
      if (MapCode(c, ty, wall) != 0) return true;
    }
  }
  return false;
}

void DrawTrap(int viewFighter, int trap, float cx, float cy, float s) {
  if (trap < 0 || trap >= kTrapSlots || viewFighter < 0 || viewFighter >= kFighterSlots) return;
  GameRecords& r = G().rec;
  const TrapObject& t = r.traps[trap];
  if (t.spent) return;
  std::int32_t& counter = r.sceneDraw.trapAnimCounter[trap];
  ++counter;
  const int frame = AnimFrame(counter);
  if (counter >= 40) counter = 0;

  const Character& v = r.fighters[viewFighter];
  const WorldImages& w = r.worldImages;
  const bool side = v.sideView != 0;
  ImageHandle h = -1;
  if (t.kind == 0 || t.kind == 1) {
    h = side ? w.trapSide[frame] : w.trapTop[frame];
  } else if (t.kind == 2) {
    h = w.flame[frame];
  }
  float sx, sy;
  if (!side) {
    Brightness(175);
    sx = cx + (t.x - v.x) / s;
    sy = cy + (t.y - v.y) / s;
  } else {
    sx = v.sideAxis == 2 ? cx + (t.y - v.y) / s : cx + (t.x - v.x) / s;
    sy = cy + (t.z - v.z) / s;
  }
  const float half = kHalfCell / s;
  Stretch(sx - half, sy - half, sx + half, sy + half, h);
  if (!side) Brightness(255);
}

const char* FloorLabel(int level) {
  switch (level) {
    case 4:
      return "2F";
    case 8:
      return "1F";
    case 12:
      return "B1F";
    case 15:
      return "B2F";
    case 18:
      return "B3F";
    default:
      return nullptr;
  }
}

void DrawFloorLabels() {
  const GameRecords& r = G().rec;
  const WorldImages& w = r.worldImages;
  if (const char* label = FloorLabel(CellOf(r.fighters[0].z))) {
    plat::DrawText(430, 20, label, plat::MakeColor(250, 150, 150), w.floorLabelFont);
  }
  plat::DrawText(480, 20, Sjis("フィオン"), plat::MakeColor(250, 250, 150), w.nameLabelFont);
  if (const char* label = FloorLabel(CellOf(r.companion.z))) {
    plat::DrawText(580, 20, label, plat::MakeColor(250, 250, 250), w.floorLabelFont);
  }
}

void DrawScene() {
  GameRecords& r = G().rec;
  const Character& p = r.fighters[0];
  SceneDrawState& sd = r.sceneDraw;

  if (sd.shootingStarCells[0] == 0) {
    for (std::int32_t& n : sd.shootingStarCells) n = plat::Random(80);
  }
  sd.tileAnimCounter = sd.tileAnimCounter >= 40 ? 1 : sd.tileAnimCounter + 1;

  View v = SetUpView(p);
  v.frame = AnimFrame(sd.tileAnimCounter);
  FindShownCells(v);
  g_logDraws = plat::CurrentSettings().recordDrawCalls;

  // The map, over a background that shows only where the map leaves gaps.
  plat::SetBlend(plat::BlendNone, 0);
  ForgetTileOpacity();
  if (v.side) {
    FindSideCovers(v, p);
  } else {
    FindTopCovers(v);
  }
  const ImageHandle background = r.worldImages.backgrounds[v.side ? 1 : 0];
  if (background >= 0) {
    // Where the tiles cover the screen the background need not be drawn.
    const Area covered = v.side ? CoveredArea(v, SideLevelTop) : CoveredArea(v, TopRowTop);
    if (covered.WholeScreen()) {
      plat::SetDrawCovered(1);
    } else if (!covered.Empty()) {
      plat::SetDrawCoveredRect(covered.x1, covered.y1, covered.x2, covered.y2);
    }
    plat::DrawImage(0, 0, background, 0);
    plat::SetDrawCovered(0);
  }
  if (v.side) DrawStars(v, p);
  TraceDebug(p);
  if (v.side) {
    DrawSideTiles(v, p);
  } else {
    DrawTopTiles(v);
  }

  // The actors, smoothed when scaled.
  plat::SetFilter(plat::FilterBilinear);
  if (r.story.cutsceneState == 0) {
    if (v.side) {
      DrawSideActors(v);
    } else {
      DrawTopActors(v);
    }
  }
  plat::SetFilter(plat::FilterNearest);
  plat::ResetClip();

  DrawNpcWindow();
  DrawObjectWindow();
  DrawFionWindow();
  DrawItemNotice();
  plat::SetBrightness(255, 255, 255);
  DrawFloorLabels();
  DrawGiveUpHint();
}

}  // namespace vsp
