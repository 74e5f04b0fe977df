// The nearest depth a triangle or a quad of the rasteriser can give any cell of a rectangle of
// cells, from the corners and the rules its drawer computes a cell's depth by, so that a
// rectangle whose cells already hold nearer depths can be passed over whole. The bound follows
// the object's slope: over a rectangle far from its nearest corner it is the depth the object
// has there, not that corner's. It never exceeds the depth the drawer computes, in float, at any
// cell of the rectangle (a margin far wider than the drawer's rounding is kept below the exact
// bound); with a corner that is not finite, or so far out that the drawer's sums may overflow,
// it is the nearest corner, as the drawers' own per-cell test takes it.
#pragma once

namespace scene3d {

// Frame cells x0 .. x1, y0 .. y1.
struct CellRect {
  int x0, x1, y0, y1;
};

// A triangle with corner cells (x[q], y[q]) and depths z[q], its cells' depths weighted by the
// cells' distances from the corners.
float triangle_bound(const int* x, const int* y, const float* z, CellRect r);

// A quad with corners in outline order A, C, D, B (so z[0] is zA) and its nearest and farthest
// corner, whose cells take zsmall when `small_box`, zA within ten cells of all corners in sum,
// a corner's depth when near it, else the depth between the nearest and farthest corner.
float quad_bound(const int* x, const int* y, const float* z, int near, int far, bool small_box,
                 float zsmall, CellRect r);

}  // namespace scene3d
