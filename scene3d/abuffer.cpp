#include "scene3d/abuffer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bands.h"
#include "scene3d/depth_bounds.h"
#include "scene3d/draw_order.h"
#include "scene3d/frame_state.h"
#include "scene3d/grid.h"
#include "scene3d/project.h"
#include "scene3d/scene.h"
#include "scene3d/scene_alloc.h"

namespace scene3d {

int UseBall = 1;
std::atomic<int64_t> cell_visits{0};

namespace {

// Working storage of the frame, through scratch_room: each block beside the items it has room
// for, grown when a frame needs more and refilled by every frame.
//
// Spans of the polygon being drawn, one (min, max) pair per cell row of the frame; each band
// uses only its own rows.
int* spans = nullptr;
int64_t spans_alloc = 0;
// One generator per cell row for overlapping cut faces, seeded from the row number each frame.
uint32_t* row_rnd = nullptr;
int64_t row_rnd_alloc = 0;
// Per grid row of quads: the lowest and highest cell row (relative to the centre) of its drawable
// quads, so that a band passes over grid rows that cannot reach it.
int* quad_rows = nullptr;
int64_t quad_rows_alloc = 0;
// The same per run of kRunQuads quads of a grid row (a row seen at a slant crosses many chunks,
// a run few) and per quad (at its corner A), so that a chunk looks only at quads that reach it.
// Cell rows lie within +-10000 of the centre, so they fit 16 bits; an empty range is kNoRows.
struct RowRange {
  int16_t lo, hi;
};
constexpr int kRunQuads = 32;
constexpr RowRange kNoRows = {INT16_MAX, INT16_MIN};
RowRange* run_rows = nullptr;
int64_t run_rows_alloc = 0;
// Per run also the cell columns its quads' corners reach and the nearest of their depths (minus
// infinity when one is not a number), so that a chunk passes over a run behind what it holds.
RowRange* run_cols = nullptr;
int64_t run_cols_alloc = 0;
float* run_near = nullptr;
int64_t run_near_alloc = 0;
RowRange* quad_cell_rows = nullptr;
int64_t quad_cell_rows_alloc = 0;
constexpr int kEmptyMin = 32500, kEmptyMax = -32500;

// Coverage: the frame in tiles of kTile x kTile cells, each with the farthest depth its cells can
// hold (an upper bound: depths only ever come nearer while a chunk is drawn, so a bound once true
// stays true) and a witness, the offset of a cell of the tile that was found at least as far as
// some object. An object whose nearest depth over a tile is farther than the tile's farthest
// passes the whole tile over with one comparison. Only whole tile rows inside a drawer's range of
// rows are kept (so that no two workers share a tile); the drawer starts them unknown.
constexpr int kTile = 8, kTiledCells = kTile * kTile;
struct Tile {
  float far;
  int witness;
};
Tile* tiles = nullptr;
int64_t tiles_alloc = 0;

// Half-to-even rounding of the sphere rows and columns.
int round_even(double v, int lo, int hi) {
  if (!(v >= lo - 1)) return lo - 1;
  if (!(v <= hi + 1)) return hi + 1;
  return (int)std::nearbyint(v);
}

// The cut faces' rounding: trunc(v + 10000.5) - 10000.
int round_cut(double v, int lo, int hi) {
  if (!(v >= lo - 1)) return lo - 1;
  if (!(v <= hi + 1)) return hi + 1;
  return (int)std::trunc(v + 10000.5) - 10000;
}

// Visits the cells of an edge from (x0, y0) to (x1, y1) as virt_draw_line walks it, recording
// only rows lo .. hi into spans (pair 0 = row lo).
void walk_edge(int x0, int y0, int x1, int y1, int* sp, int lo, int hi) {
  auto record = [&](int x, int y) {
    if (y < lo || y > hi) return;
    int* s = sp + 2 * (y - lo);
    if (x < s[0]) s[0] = x;
    if (x > s[1]) s[1] = x;
  };
  if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
  const int dy = y1 - y0, dx = x1 - x0, adx = std::abs(dx), step = dx < 0 ? -1 : 1;
  // The upper endpoint too: an apex between two steep edges would otherwise leave its row empty.
  record(x0, y0);
  int x = x0, err = 0;
  if (adx < dy) {
    // Row y0 + k takes x0 + step * ceil((k - 1) adx / dy), with err the rest: a chunk far down a
    // tall edge starts at its own rows instead of walking all those above.
    int first = y0 + 1;
    if (lo > first) {
      const int64_t walked = (int64_t)(lo - first) * adx;
      const int64_t steps = (walked + dy - 1) / dy;
      x = x0 + step * (int)steps, err = (int)(steps * dy - walked), first = lo;
    }
    for (int y = first; y <= y1; y++) {
      if (y > hi) break;
      record(x, y);
      err -= adx;
      if (err < 0) x += step, err += dy;
    }
  } else {
    int y = y0;
    for (x = x0 + step; x != x1 + step && adx > 0; x += step) {
      if (y > hi) break;
      record(x, y);
      err += dy;
      if (err > 0) y++, err -= adx;
    }
  }
  record(x1, y1);
}

// The rows of the band that a polygon with vertex rows ymin .. ymax covers, as frame rows.
struct RowSpan {
  int first, last;
};

// Fills the spans of the band's rows of a polygon of n vertex cells (relative to the centre),
// edges taken in the order given and closed. Polygons of fewer than 3 rows fill their bounding
// box, as do the rows of any polygon when span walking is not wanted.
void polygon_spans(const int* xs, const int* ys, int n, int cx, int cy, RowSpan rows) {
  int ymin = ys[0], ymax = ys[0], xmin = xs[0], xmax = xs[0];
  for (int v = 1; v < n; v++) {
    ymin = std::min(ymin, ys[v]), ymax = std::max(ymax, ys[v]);
    xmin = std::min(xmin, xs[v]), xmax = std::max(xmax, xs[v]);
  }
  int* sp = spans + 2 * rows.first;
  if (ymax - ymin < 3) {
    for (int Y = rows.first; Y <= rows.last; Y++, sp += 2) sp[0] = xmin, sp[1] = xmax;
    return;
  }
  for (int Y = rows.first; Y <= rows.last; Y++, sp += 2) sp[0] = kEmptyMin, sp[1] = kEmptyMax;
  for (int v = 0; v < n; v++) {
    int w = (v + 1) % n;
    walk_edge(xs[v], ys[v], xs[w], ys[w], spans + 2 * rows.first, rows.first - cy, rows.last - cy);
  }
}

// The grid's scratch is there for the current grid (abuf_prepare made it).
bool quad_scratch_ready() {
  const int64_t runs = (int64_t)zmat_ny * ((zmat_nx - 2) / kRunQuads + 1);
  return have_charges && alloc_charge >= n_atoms && quad_rows_alloc >= zmat_ny &&
         run_rows_alloc >= runs && run_cols_alloc >= runs && run_near_alloc >= runs &&
         quad_cell_rows_alloc >= (int64_t)zmat_nx * zmat_ny;
}

// Rows of the band covered by vertex rows ymin .. ymax (relative to the centre); false when none.
bool band_rows(int ymin, int ymax, int cy, int ys, int ye, RowSpan* rows) {
  if (!(cy + ymin < ye && cy + ymax >= ys)) return false;
  rows->first = std::max(cy + ymin, ys);
  rows->last = std::min(cy + ymax, ye - 1);
  return rows->first <= rows->last;
}

float cell_distance(int X, int Y, int vx, int vy) {
  const float dx = (float)(X - vx), dy = (float)(Y - vy);
  return std::sqrt(dx * dx + dy * dy);
}

// Grid rows of quads a chunk of prepare_quads takes.
constexpr int kGridRowChunk = 16;

// The facing value of every quad that can be drawn, in the charge entry of its corner C, and
// the cell rows each grid row, run and quad covers, for the quads of grid rows r0 .. r1 - 1 (row
// r joins grid lines r - 1 and r). A degenerate quad takes the facing value of the previous quad
// of its grid row.
void quad_facing(int r0, int r1) {
  const int nx = zmat_nx, runs = (nx - 2) / kRunQuads + 1;
  for (int r = r0; r < r1; r++) {
    float last = 0;
    int lo = 1 << 30, hi = -(1 << 30);  // no drawable quad: reaches no band
    for (int run = 0; run < runs; run++) {
      int run_lo = INT16_MAX, run_hi = INT16_MIN, col_lo = INT16_MAX, col_hi = INT16_MIN;
      float nearest = INFINITY;
      const int end = std::min(nx - 1, (run + 1) * kRunQuads);
      for (int col = run * kRunQuads; col < end; col++) {
        const int A = (r - 1) * nx + col, B = r * nx + col, C = A + 1, D = B + 1;
        if (!at[A].vis || !at[B].vis || !at[C].vis || !at[D].vis) {
          quad_cell_rows[A] = kNoRows;
          continue;
        }
        float F = (at[B].sy - at[A].sy) * (at[C].sx - at[A].sx) -
                  (at[C].sy - at[A].sy) * (at[B].sx - at[A].sx);
        if (F == 0 && col > 0) F = last;
        last = F;
        charge[C] = F;
        int qlo = INT16_MAX, qhi = INT16_MIN;
        for (int q : {A, B, C, D}) {
          const int y = vertex_cell(at[q].sy), x = vertex_cell(at[q].sx);
          qlo = std::min(qlo, y), qhi = std::max(qhi, y);
          col_lo = std::min(col_lo, x), col_hi = std::max(col_hi, x);
          nearest = std::isnan(at[q].d) ? -INFINITY : std::min(nearest, at[q].d);
        }
        quad_cell_rows[A] = {(int16_t)qlo, (int16_t)qhi};
        run_lo = std::min(run_lo, qlo), run_hi = std::max(run_hi, qhi);
      }
      run_rows[(int64_t)r * runs + run] = {(int16_t)run_lo, (int16_t)run_hi};
      run_cols[(int64_t)r * runs + run] = {(int16_t)col_lo, (int16_t)col_hi};
      run_near[(int64_t)r * runs + run] = nearest;
      lo = std::min(lo, run_lo), hi = std::max(hi, run_hi);
    }
    if (lo > hi) lo = 1 << 30, hi = -(1 << 30);
    quad_rows[2 * r] = lo, quad_rows[2 * r + 1] = hi;
  }
}

// A cell takes an object that is nearer, or as near with a lower id.
inline bool takes(float z, int id, float stored_z, int stored_id) {
  return z < stored_z || (z == stored_z && id < stored_id);
}

bool quads_fit() { return zmat_nx >= 2 && zmat_ny >= 2 && (int64_t)zmat_nx * zmat_ny <= n_atoms; }

// The tiles of the rows one drawer call owns: the whole tile rows (clipped to the frame's last
// row) inside its range ys .. ye - 1. `on` is false when the frame has no room for tiles or
// hidden work is not skipped.
struct Cover {
  bool on = false;
  int ty0 = 0, ty1 = -1;  // tile rows owned
  int ntx = 0;
  bool owns(int ty) const { return on && ty >= ty0 && ty <= ty1; }
};

int64_t tiles_needed(int rows) {
  return (int64_t)((rows + kTile - 1) / kTile) * ((Axres + kTile - 1) / kTile);
}

Cover cover_rows(int ys, int ye) {
  Cover c;
  if (!skip_hidden || Axres <= 0 || Ayres <= 0 || ye > Ayres || tiles_needed(Ayres) > tiles_alloc)
    return c;
  c.ntx = (Axres + kTile - 1) / kTile;
  c.ty0 = (ys + kTile - 1) / kTile;
  c.ty1 = (ye == Ayres ? (ye + kTile - 1) : ye) / kTile - 1;
  c.on = c.ty0 <= c.ty1;
  for (int64_t t = (int64_t)c.ty0 * c.ntx; t < (int64_t)(c.ty1 + 1) * c.ntx; t++)
    tiles[t] = {INFINITY, 0};
  return c;
}

// Whether every cell of tile (tx, ty) holds a depth nearer than `bound` (so an object none of
// whose cells there can be nearer than `bound` changes none of them). `upper` is a depth that
// the bound cannot pass, so that a tile with a cell that far fails before the bound is asked
// for; bound() may be NaN (then nothing is passed over). Found true or false by the tile's
// farthest depth, its witness or, failing those, a look at its cells, which sets both anew.
template <class Bound>
bool tile_hidden(const Cover& c, int tx, int ty, float upper, Bound bound) {
  Tile& t = tiles[(int64_t)ty * c.ntx + tx];
  const int x0 = tx * kTile, y0 = ty * kTile;
  const int w = std::min(kTile, Axres - x0), h = std::min(kTile, Ayres - y0);
  const float* D = Dbuffer + (int64_t)y0 * Axres + x0;
  const float dw = D[(int64_t)(t.witness / kTile) * Axres + t.witness % kTile];
  if (!(dw < upper)) return false;
  const float b = bound();
  if (t.far < b) return true;
  if (!(dw < b)) return false;
  float far = -INFINITY;
  int at_far = 0;
  for (int y = 0; y < h; y++, D += Axres)
    for (int x = 0; x < w; x++) {
      const float z = D[x];
      if (!(z < b)) {
        t.witness = y * kTile + x;
        return false;
      }
      if (z > far) far = z, at_far = y * kTile + x;
    }
  t.far = far, t.witness = at_far;
  return true;
}

// Whether tile (tx, ty) may be covered: its witness (a cell as far as the tile's farthest, or
// one that failed a test) is not background.
bool tile_covered(const Cover& c, int tx, int ty) {
  const Tile& t = tiles[(int64_t)ty * c.ntx + tx];
  const int x = tx * kTile + t.witness % kTile, y = ty * kTile + t.witness / kTile;
  return Dbuffer[(int64_t)y * Axres + x] < 1e19f;
}

// Whether every cell of rows y0 .. y1 and columns x0 .. x1 holds a depth nearer than b.
bool cells_nearer(int y0, int y1, int x0, int x1, float b) {
  for (int y = y0; y <= y1; y++) {
    const float* D = Dbuffer + (int64_t)y * Axres;
    for (int x = x0; x <= x1; x++)
      if (!(D[x] < b)) return false;
  }
  return true;
}

// Whether every tile that rows y0 .. y1 and columns x0 .. x1 touch is kept by this drawer and
// hidden(tx, ty) holds for it. An empty box holds nothing to draw.
template <class Hidden>
bool tiles_hidden(const Cover& c, int y0, int y1, int x0, int x1, Hidden hidden) {
  if (y0 > y1 || x0 > x1) return true;
  if (!c.owns(y0 / kTile) || !c.owns(y1 / kTile)) return false;
  for (int ty = y0 / kTile; ty <= y1 / kTile; ty++)
    for (int tx = x0 / kTile; tx <= x1 / kTile; tx++)
      if (!hidden(tx, ty)) return false;
  return true;
}

// Whether the tiles of a box are all known (by their farthest depth alone, nothing read anew) to
// hold only depths nearer than `nearest`: an object none of whose depths is nearer, and whose
// cells lie in that box, would change none of them.
bool box_known_nearer(const Cover& c, int y0, int y1, int x0, int x1, float nearest) {
  return tiles_hidden(c, y0, y1, x0, x1, [&](int tx, int ty) {
    return tiles[(int64_t)ty * c.ntx + tx].far < nearest;
  });
}

// Whether the tiles of a box are all hidden (tile_hidden) from an object whose nearest depth over
// the box is bound(y0, y1, x0, x1), asked for only when a tile is not known to be nearer than the
// object's `nearest` anywhere: then none of the object's cells there would change.
template <class Bound>
bool box_hidden(const Cover& c, int y0, int y1, int x0, int x1, float nearest, float upper,
                Bound bound) {
  float b = NAN;
  bool asked = false;
  auto once = [&] {
    if (!asked) b = bound(y0, y1, x0, x1), asked = true;
    return b;
  };
  return tiles_hidden(c, y0, y1, x0, x1, [&](int tx, int ty) {
    return tiles[(int64_t)ty * c.ntx + tx].far < nearest || tile_hidden(c, tx, ty, upper, once);
  });
}

// Cells of one object over rows first .. last of a drawer's range, tile by tile where the tiles
// are kept: span(Y, &x0, &x1) gives row Y's columns (false: none), cells(Y, x0, x1) draws them,
// and a tile is passed over when tile_hidden(upper, bound(Y0, Y1, X0, X1)) holds, with Y0 .. Y1
// and X0 .. X1 the object's rows and columns inside the tile (or a quarter of it when all its
// cells are nearer than bound() over the quarter). Returns the cells drawn.
// Objects whose box holds fewer cells than `kTiledCells` are drawn cell by cell: the tests
// would cost about what they save.
template <class Span, class Bound, class Cells>
int64_t draw_by_tiles(const Cover& c, double box_cells, int first, int last, float upper,
                      Span span, Bound bound, Cells cells) {
  int64_t drawn = 0;
  if (!c.on || box_cells < kTiledCells) {
    for (int Y = first; Y <= last; Y++) {
      int x0, x1;
      if (span(Y, &x0, &x1) && x0 <= x1) cells(Y, x0, x1), drawn += x1 - x0 + 1;
    }
    return drawn;
  }
  for (int Y = first; Y <= last;) {
    const int ty = Y / kTile, Yend = std::min(last, ty * kTile + kTile - 1);
    if (!c.owns(ty)) {
      for (; Y <= Yend; Y++) {
        int x0, x1;
        if (span(Y, &x0, &x1) && x0 <= x1) cells(Y, x0, x1), drawn += x1 - x0 + 1;
      }
      continue;
    }
    int sx0[kTile], sx1[kTile], lo = INT_MAX, hi = INT_MIN;
    for (int y = Y; y <= Yend; y++) {
      int& a = sx0[y - Y];
      int& b = sx1[y - Y];
      if (!span(y, &a, &b)) a = INT_MAX, b = INT_MIN;
      if (a <= b) lo = std::min(lo, a), hi = std::max(hi, b);
    }
    for (int tx = lo / kTile; lo <= hi && tx <= hi / kTile; tx++) {
      const int X0 = std::max(lo, tx * kTile), X1 = std::min(hi, tx * kTile + kTile - 1);
      if (tile_hidden(c, tx, ty, upper, [&] { return bound(Y, Yend, X0, X1); })) continue;
      auto draw_rect = [&](int y0, int y1, int x0, int x1) {
        for (int y = y0; y <= y1; y++) {
          const int a = std::max(sx0[y - Y], x0), b = std::min(sx1[y - Y], x1);
          if (a <= b) cells(y, a, b), drawn += b - a + 1;
        }
      };
      if (!tile_covered(c, tx, ty)) {
        draw_rect(Y, Yend, X0, X1);
        continue;
      }
      // The object is not wholly behind a covered tile, but may be behind a quarter of it: where
      // the object slopes, its nearest depth over a quarter is farther than over the tile. Each
      // row still takes its cells from left to right (the cut faces' generators count on it).
      const int ym = ty * kTile + kTile / 2, xm = tx * kTile + kTile / 2;
      for (int q = 0; q < 4; q++) {
        const int qy0 = q < 2 ? Y : std::max(Y, ym), qy1 = q < 2 ? std::min(Yend, ym - 1) : Yend;
        const int qx0 = q % 2 ? std::max(X0, xm) : X0, qx1 = q % 2 ? X1 : std::min(X1, xm - 1);
        if (qy0 > qy1 || qx0 > qx1 || cells_nearer(qy0, qy1, qx0, qx1, bound(qy0, qy1, qx0, qx1)))
          continue;
        draw_rect(qy0, qy1, qx0, qx1);
      }
    }
    Y = Yend + 1;
  }
  return drawn;
}

// The depth of a sphere at a cell, from the cell's offsets from the centre (model units) across
// and down; the drawer and its bound over a tile compute it alike.
inline float sphere_depth(float depth, float R, float dyr, float dxr) {
  const float h2 = R * R - dyr * dyr - dxr * dxr;
  return h2 > 1e-8f ? depth - std::sqrt(h2) : depth - 0.0001f;
}

// The smallest and largest magnitude of a value that runs monotonically from v0 to v1.
inline void magnitude_range(float v0, float v1, float* lo, float* hi) {
  *lo = (v0 <= 0 && v1 >= 0) || (v0 >= 0 && v1 <= 0) ? 0 : std::min(std::fabs(v0), std::fabs(v1));
  *hi = std::max(std::fabs(v0), std::fabs(v1));
}

// The nearest depth sphere_depth gives on rows j0 .. j1 and columns k0 .. k1 (relative to the
// centre). Every step of it is monotonic in the rounded values: the offsets run monotonically
// with j and k, the squares with the offsets' magnitudes, h2 falls as they grow, and so does the
// depth as h2 grows; so the depth at the smallest magnitudes (where h2 is largest) is the nearest
// any cell of the rectangle gets, exactly as the cells round it. Cells whose h2 may fall to 1e-8
// or below take depth - 0.0001.
float sphere_nearest(const render_rec& a, float px, int j0, int j1, int k0, int k1) {
  float y_lo, y_hi, x_lo, x_hi;
  magnitude_range(j0 * px - a.y, j1 * px - a.y, &y_lo, &y_hi);
  magnitude_range(k0 * px - a.x, k1 * px - a.x, &x_lo, &x_hi);
  const float R = a.rad, depth = a.d;
  const float h2_max = R * R - y_lo * y_lo - x_lo * x_lo;
  const float h2_min = R * R - y_hi * y_hi - x_hi * x_hi;
  const float rim = depth - 0.0001f;
  if (!(h2_max > 1e-8f)) return rim;
  const float z = depth - std::sqrt(h2_max);
  return h2_min > 1e-8f ? z : std::min(z, rim);
}

// Quad A, B, C, D (grid corners, outline order A, C, D, B) over rows ys .. ye - 1: the cells it
// visited one by one.
int64_t draw_quad(int A, int B, int C, int D, int cx, int cy, int cols, int* Ab, int ys, int ye,
                  const Cover& cover) {
  // Corners in outline order A, C, D, B.
  const int ids[4] = {A, C, D, B};
  int xs[4], yv[4];
  float zs[4];
  for (int q = 0; q < 4; q++) {
    xs[q] = vertex_cell(at[ids[q]].sx), yv[q] = vertex_cell(at[ids[q]].sy);
    zs[q] = at[ids[q]].d;
  }
  const int ymin = std::min({yv[0], yv[1], yv[2], yv[3]});
  const int ymax = std::max({yv[0], yv[1], yv[2], yv[3]});
  RowSpan rows;
  if (!band_rows(ymin, ymax, cy, ys, ye, &rows)) return 0;
  const float zA = zs[0], zC = zs[1], zD = zs[2], zB = zs[3];
  const float zmin = std::min({zA, zB, zC, zD});
  const float zsmall = (zA + zB + zC + zD + 12 * zmin) / 16;
  // Nearest and farthest corner: A and C first (A when equal), then B, then D.
  int near = 0, far = 1;
  if (zC < zA) near = 1, far = 0;
  if (zB < zs[near])
    near = 3;
  else if (zB > zs[far])
    far = 3;
  if (zD < zs[near])
    near = 2;
  else if (zD > zs[far])
    far = 2;
  const int id = A + 1;
  const bool small_box = ymax - ymin <= 15;
  const int fx[4] = {cx + xs[0], cx + xs[1], cx + xs[2], cx + xs[3]};
  const int fy[4] = {cy + yv[0], cy + yv[1], cy + yv[2], cy + yv[3]};
  auto bound = [&](int Y0, int Y1, int X0, int X1) {
    return quad_bound(fx, fy, zs, near, far, small_box, zsmall, {X0, X1, Y0, Y1});
  };
  const int xmin = std::min({xs[0], xs[1], xs[2], xs[3]});
  const int xmax = std::max({xs[0], xs[1], xs[2], xs[3]});
  const int64_t box = (int64_t)(ymax - ymin + 1) * (xmax - xmin + 1);
  // A tall quad reaches many chunks, and most of a wall lies behind the walls before it: where
  // its box over the chunk is hidden whole, its outline is not even walked.
  if (box >= kTiledCells &&
      box_hidden(cover, rows.first, rows.last, std::max(cx + xmin, 0), std::min(cx + xmax, cols - 1),
                 zmin, zs[far], bound))
    return 0;
  polygon_spans(xs, yv, 4, cx, cy, rows);
  auto span = [&](int Y, int* x0, int* x1) {
    const int* sp = spans + 2 * Y;
    *x0 = std::max(cx + sp[0], 0), *x1 = std::min(cx + sp[1], cols - 1);
    return true;
  };
  auto cells = [&](int Y, int X0, int X1) {
    int x0, x1;
    span(Y, &x0, &x1);
    const bool small = small_box && x1 - x0 <= 15;
    int64_t cell = (int64_t)Y * Axres + X0;
    for (int X = X0; X <= X1; X++, cell++) {
      if (Dbuffer[cell] < zmin) continue;  // every depth of the quad lies at zmin or beyond
      float z;
      if (small) {
        z = zsmall;
      } else {
        float dist[4];
        for (int q = 0; q < 4; q++) dist[q] = cell_distance(X, Y, cx + xs[q], cy + yv[q]);
        const float S = dist[0] + dist[1] + dist[2] + dist[3];
        if (S <= 10) {
          z = zA;
        } else {
          // Corners tested in the order A, C, B, D.
          static const int order[4] = {0, 1, 3, 2};
          int hit = -1;
          for (int q : order)
            if (dist[q] < S / 16) {
              hit = q;
              break;
            }
          if (hit >= 0) {
            z = zs[hit];
          } else {
            const float dn = dist[near], df = dist[far];
            z = dn + df == 0 ? zA : (df * zs[near] + dn * zs[far]) / (dn + df);
          }
        }
      }
      if (z < Dbuffer[cell]) Dbuffer[cell] = z, Ab[cell] = id;
    }
  };
  return draw_by_tiles(cover, (double)box, rows.first, rows.last, zs[far], span, bound, cells);
}

}  // namespace

Drawn drawn_as() {
  if (show_surface)
    return isXYZ2d_mat && quads_fit() && quad_scratch_ready() ? Drawn::quads : Drawn::nothing;
  if (show_triangles) return Drawn::triangles;
  return UseBall ? Drawn::spheres : Drawn::nothing;
}

int abuf_prepare(int rows) {
  if (show_surface && isXYZ2d_mat && quads_fit()) {
    if (ensure_charges() != 0) return 1;
    const int64_t runs = (int64_t)zmat_ny * ((zmat_nx - 2) / kRunQuads + 1);
    const int64_t quads = (int64_t)zmat_nx * zmat_ny;
    if (!scratch_room(quad_rows, quad_rows_alloc, zmat_ny, 2) ||
        !scratch_room(run_rows, run_rows_alloc, runs) ||
        !scratch_room(run_cols, run_cols_alloc, runs) ||
        !scratch_room(run_near, run_near_alloc, runs) ||
        !scratch_room(quad_cell_rows, quad_cell_rows_alloc, quads))
      return 1;
  }
  if (!scratch_room(spans, spans_alloc, rows, 2) || !scratch_room(row_rnd, row_rnd_alloc, rows))
    return 1;
  // Without room for the tiles every cell is drawn as it comes: slower, the same frame.
  scratch_room(tiles, tiles_alloc, tiles_needed(rows));
  return 0;
}

void prepare_quads() {
  // Grid row r joins grid lines r - 1 and r: rows 1 .. zmat_ny - 1.
  run_parts(zmat_ny - 1, kGridRowChunk, frame_bands(),
            [](int, int lo, int hi) { quad_facing(lo + 1, hi + 1); });
}

void clear_triangle_charges() {
  if (!have_charges) return;
  run_parts(n_atoms / 3, kPointChunk, frame_bands(), [](int, int t0, int t1) {
    for (int t = t0; t < t1; t++)
      if (at[3 * t].vis && at[3 * t + 1].vis && at[3 * t + 2].vis && 3 * t + 1 < alloc_charge)
        charge[3 * t + 1] = 0;
  });
}

void clear_rows(int ys, int ye) {
  const int64_t a = (int64_t)ys * Axres, b = (int64_t)ye * Axres;
  memset(Abuffer + a, 0, (size_t)(b - a) * sizeof(int));
  std::fill(Dbuffer + a, Dbuffer + b, 1e19f);
  for (int y = ys; y < ye; y++) row_rnd[y] = (uint32_t)y + 1;
}

void draw_spheres(int cx, int cy, int stride, int pass, int ys, int ye, Order order) {
  if (ys >= ye) return;
  int* A = pass ? A2buffer : Abuffer;
  const int xlo = -cx, xhi = stride - 1 - cx;  // columns relative to the centre
  const int ylo = ys - cy, yhi = ye - 1 - cy;  // the band's rows relative to the centre
  const Cover cover = stride == Axres ? cover_rows(ys, ye) : Cover{};
  int64_t visits = 0;
  for (int o = 0; o < order.count; o++) {
    const int i = order.index[o];
    const render_rec& a = at[i];
    const double r2 = 2.0 * a.vis;
    if (!(r2 > 0)) continue;
    const double sy2 = 2.0 * a.sy, sx2 = 2.0 * a.sx;
    if (std::trunc(sy2 + r2) + cy < ys - 2 || std::trunc(sy2 - r2) + cy > ye + 2) continue;
    const float R = a.rad, depth = a.d;
    const float d = depth - camera_pos, e = d - ClipDist;
    const int id = i + 1;
    if (e >= 0) {
      const float px = d / new_magn;  // model units per cell
      const int j0 = std::max(ylo, round_even(sy2 - r2, ylo, yhi));
      const int j1 = std::min(yhi, round_even(sy2 + r2, ylo, yhi));
      // A cell nearer than the sphere's nearest point is passed over at once.
      const float front = depth - R;
      auto span = [&](int Y, int* x0, int* x1) {
        const int j = Y - cy;
        const double q = r2 * r2 - (j - sy2) * (j - sy2);
        if (!(q > 0)) return false;
        const double w = std::sqrt(q);
        *x0 = cx + std::max(xlo, round_even(sx2 - w, xlo, xhi));
        *x1 = cx + std::min(xhi, round_even(sx2 + w, xlo, xhi));
        return true;
      };
      auto bound = [&](int Y0, int Y1, int X0, int X1) {
        return std::max(front, sphere_nearest(a, px, Y0 - cy, Y1 - cy, X0 - cx, X1 - cx));
      };
      auto cells = [&](int Y, int X0, int X1) {
        const int j = Y - cy;
        const float dyr = j * px - a.y;
        int64_t cell = (int64_t)Y * stride + X0;
        for (int kk = X0 - cx; kk <= X1 - cx; kk++, cell++) {
          if (Dbuffer[cell] < front) continue;
          const float z = sphere_depth(depth, R, dyr, kk * px - a.x);
          if (takes(z, id, Dbuffer[cell], A[cell])) Dbuffer[cell] = z, A[cell] = id;
        }
      };
      // In double: a sphere nearly at the eye projects far past the range of any integer.
      const double box = (2 * r2 + 1) * (2 * r2 + 1);
      // No cell of the sphere is farther than its centre.
      const float upper = std::max(depth, front);
      visits += draw_by_tiles(cover, box, cy + j0, cy + j1, upper, span, bound, cells);
    } else {
      // The cut face: a flat disc in the clip plane.
      const float z = depth - e;
      const double ratio = e / R;
      const double rp = r2 * std::sqrt(std::max(0.0, 1 - ratio * ratio));
      const int j0 = std::max(ylo, round_cut(sy2 - rp, ylo, yhi));
      const int j1 = std::min(yhi, round_cut(sy2 + rp, ylo, yhi));
      auto span = [&](int Y, int* x0, int* x1) {
        const int j = Y - cy;
        const double q = rp * rp - (j - sy2) * (j - sy2);
        if (!(q > 0)) return false;
        const double w = std::sqrt(q);
        *x0 = cx + std::max(round_cut(sx2 - w, xlo, xhi), xlo);
        *x1 = cx + std::min(round_cut(sx2 + w, xlo, xhi), xhi);
        return true;
      };
      // A cell at the face's depth or nearer keeps what it holds (and its row's generator is
      // not stepped).
      const float beyond = std::nextafter(z, INFINITY);
      auto cells = [&](int Y, int X0, int X1) {
        uint32_t& rnd = row_rnd[Y];
        int64_t cell = (int64_t)Y * stride + X0;
        for (int X = X0; X <= X1; X++, cell++) {
          if (!(Dbuffer[cell] > z)) continue;
          if (A[cell] < 0) {
            rnd = rnd * 1103515245u + 12345u;
            if (rnd & 0x10000u) A[cell] = -id;
          } else {
            A[cell] = -id;
            Dbuffer[cell] = z;
          }
        }
      };
      const double box = (2 * rp + 1) * (2 * rp + 1);
      visits += draw_by_tiles(
          cover, box, cy + j0, cy + j1, beyond, span, [&](int, int, int, int) { return beyond; },
          cells);
    }
  }
  cell_visits += visits;
}

void draw_triangles(int cx, int cy, int cols, int pass, int ys, int ye, TriList list) {
  int* Ab = pass ? A2buffer : Abuffer;
  const Cover cover = cols <= Axres ? cover_rows(ys, ye) : Cover{};
  int64_t visits = 0;
  for (int n = 0; n < list.count; n++) {
    const TriDraw& d = list.items[n];
    RowSpan rows;
    if (!band_rows(d.ymin, d.ymax, cy, ys, ye, &rows)) continue;
    const int *xs = d.x, *yv = d.y;
    const float* zs = d.z;
    polygon_spans(xs, yv, 3, cx, cy, rows);
    const int id = 3 * d.t + 1;
    // A cell nearer than the triangle's nearest corner is passed over at once.
    const float znear = std::min({zs[0], zs[1], zs[2]});
    auto span = [&](int Y, int* x0, int* x1) {
      const int* sp = spans + 2 * Y;
      *x0 = std::max(cx + sp[0], 0), *x1 = std::min(cx + sp[1], cols - 1);
      return true;
    };
    auto cells = [&](int Y, int X0, int X1) {
      int64_t cell = (int64_t)Y * Axres + X0;
      for (int X = X0; X <= X1; X++, cell++) {
        if (Dbuffer[cell] < znear) continue;
        const float da = cell_distance(X, Y, cx + xs[0], cy + yv[0]);
        const float db = cell_distance(X, Y, cx + xs[1], cy + yv[1]);
        const float dc = cell_distance(X, Y, cx + xs[2], cy + yv[2]);
        const float S = da + db + dc;
        const float z =
            S > 0 ? 0.5f * ((1 - da / S) * zs[0] + (1 - db / S) * zs[1] + (1 - dc / S) * zs[2])
                  : (zs[0] + zs[1] + zs[2]) / 3;
        if (takes(z, id, Dbuffer[cell], Ab[cell])) Dbuffer[cell] = z, Ab[cell] = id;
      }
    };
    const int64_t box = (int64_t)(d.ymax - d.ymin + 1) *
                        (std::max({xs[0], xs[1], xs[2]}) - std::min({xs[0], xs[1], xs[2]}) + 1);
    // Over a tile, the nearest depth the triangle has there (its corners as frame cells).
    const int fx[3] = {cx + xs[0], cx + xs[1], cx + xs[2]};
    const int fy[3] = {cy + yv[0], cy + yv[1], cy + yv[2]};
    auto bound = [&](int Y0, int Y1, int X0, int X1) {
      return triangle_bound(fx, fy, zs, {X0, X1, Y0, Y1});
    };
    const float zfar = std::max({zs[0], zs[1], zs[2]});
    visits += draw_by_tiles(cover, box, rows.first, rows.last, zfar, span, bound, cells);
  }
  cell_visits += visits;
}

void draw_quads(int cx, int cy, int cols, int pass, int ys, int ye) {
  int* Ab = pass ? A2buffer : Abuffer;
  const int nx = zmat_nx, ny = zmat_ny, runs = (nx - 2) / kRunQuads + 1;
  const int rlo = ys - cy, rhi = ye - 1 - cy;  // the rows relative to the centre
  auto reaches = [rlo, rhi](int lo, int hi) { return lo <= rhi && hi >= rlo; };
  const Cover cover = cols <= Axres ? cover_rows(ys, ye) : Cover{};
  int64_t visits = 0;
  // In the grid's order: a quad computes a depth a hair nearer than its nearest corner where
  // float rounding has it so, and then the first of two such quads keeps their shared cells.
  for (int r = 1; r < ny; r++) {
    if (!reaches(quad_rows[2 * r], quad_rows[2 * r + 1])) continue;
    const RowRange* run_range = run_rows + (int64_t)r * runs;
    for (int run = 0; run < runs; run++) {
      if (!reaches(run_range[run].lo, run_range[run].hi)) continue;
      const int64_t at_run = (int64_t)r * runs + run;
      if (box_known_nearer(cover, std::max(cy + run_range[run].lo, ys),
                     std::min(cy + run_range[run].hi, ye - 1),
                     std::max(cx + run_cols[at_run].lo, 0),
                     std::min(cx + run_cols[at_run].hi, cols - 1), run_near[at_run]))
        continue;
      const int c0 = run * kRunQuads, c1 = std::min(nx - 1, c0 + kRunQuads);
      for (int col = c0; col < c1; col++) {
        // A quad is drawn only when its four corners are shown (else its range is empty); its
        // neighbours do not depend on it.
        const int A = (r - 1) * nx + col, B = r * nx + col, C = A + 1, D = B + 1;
        if (!reaches(quad_cell_rows[A].lo, quad_cell_rows[A].hi)) continue;
        visits += draw_quad(A, B, C, D, cx, cy, cols, Ab, ys, ye, cover);
      }
    }
  }
  cell_visits += visits;
}

void virt_draw_line(int x0, int y0, int x1, int y1, int* sp) {
  walk_edge(x0, y0, x1, y1, sp, std::min(y0, y1) < 0 ? std::min(y0, y1) : 0, std::max(y0, y1));
}

int get_obj_clip_int(int x, int y, int second) {
  if (!Abuffer || Axres <= 0 || Ayres <= 0) return 0;
  x = std::max(0, std::min(x, Axres - 1));
  y = std::max(0, std::min(y, Ayres - 1));
  return (second ? A2buffer : Abuffer)[(int64_t)y * Axres + x];
}

void set_obj_int(int x, int y, int second, int id) {
  if (!Abuffer || x < 0 || y < 0 || x >= Axres || y >= Ayres) return;
  (second ? A2buffer : Abuffer)[(int64_t)y * Axres + x] = id;
}

}  // namespace scene3d
