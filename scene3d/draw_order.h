// The order the drawers take spheres and mesh triangles in, and the triangles each chunk of rows
// reaches: settled once a frame, in parallel, after the points are projected and before any
// chunk is drawn. Nearest first, so that most hidden cells are passed over with one comparison;
// a cell keeps the nearest object and, among equally near ones, the lowest id, whatever the
// order, so the frame is the same as when drawn in index order.
#pragma once
#include <atomic>
#include <cstdint>

namespace scene3d {

// Test seam: spheres and triangles are drawn in index order instead of nearest first (the frame
// is the same either way).
extern int draw_in_index_order;

// 1 (the default): hidden work is passed over. An object that one before it hides wherever it
// draws (a whole sphere that repeats it exactly, a triangle over the same corner cells whose
// corners are each as near or nearer) is left out of the drawing order: it loses every cell to
// the lower id, so it never shows. And the drawers
// pass over whole tiles of cells already nearer than the object can be there (abuffer.h). 0: every
// object visits every cell it covers; tests compare the two, cell for cell.
extern int skip_hidden;
// The objects compared in full with an earlier one to tell whether it hides them, since the
// program started: what a test counts to see that the search stays linear in the objects.
extern std::atomic<int64_t> repeat_checks;

// A mesh triangle as the drawers read it, so that every chunk takes its triangles in one sweep
// instead of gathering the points from all over the store: vertex cells relative to the picture
// centre, depths, the triangle's number t (its id is 3 t + 1) and its lowest and highest row.
struct TriDraw {
  int x[3], y[3];
  float z[3];
  int t, ymin, ymax;
};

// Objects in drawing order: sphere (point) indices or, for a mesh, triangle numbers.
struct Order {
  const int* index;
  int count;
};
// Mesh triangles in drawing order.
struct TriList {
  const TriDraw* items;
  int count;
};

// Room to order `objects` spheres, or triangles when `triangles`, and for the triangle lists of a
// frame of `rows` cell rows. 0, or 1 when memory is short.
int order_prepare(int objects, bool triangles, int rows);

// The spheres by their nearest depth; in index order when any shows a cut face (overlapping cut
// faces choose by the rows' generators in drawing order). Hidden spheres are left out, and so are
// whole spheres that repeat one before them (a repeated cut face is kept: where it overlaps
// another it steps its row's generator).
void order_spheres();
// The triangles by their nearest depth, with their cells, and the lists of the chunks of a frame
// of cols x rows cells centred at (cx, cy) that each reaches. Triangles with a hidden vertex are
// left out, and so are triangles that one before them hides (the same cells of its corners in the
// same order, each corner as near or nearer); the lists leave out those that draw no cell.
void order_triangles(int cx, int cy, int cols, int rows);

// What the last ordering gave: the objects in drawing order; every ordered triangle; the
// triangles of chunk j (every ordered triangle when there was no room for the lists).
Order drawing_order();
TriList all_triangles();
TriList chunk_triangles(int j);

}  // namespace scene3d
