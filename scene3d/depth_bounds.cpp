#include "scene3d/depth_bounds.h"

#include <algorithm>
#include <cmath>

namespace scene3d {

namespace {

// The drawers' depths come out of a few float steps over the corners' depths, each rounding by
// at most a few units in the last place of the largest; the bounds stay this share of the
// corners' magnitudes below the exact value (a hundred times the rounding, and more).
constexpr double kMargin = 1e-5;
constexpr double kSlack = 1 + kMargin;
// Below this the rounding is in steps of the least float, not a share of the value.
constexpr double kTiny = 1e-36;
// Beyond this a product or a sum of the drawer's may overflow to an infinity the bound would not
// follow: then the bound is the nearest corner.
constexpr float kHuge = 1e30f;

// The bound as a float no greater than the double found.
float down_to_float(double b) {
  const float f = (float)b;
  return f > b ? std::nextafter(f, -INFINITY) : f;
}

bool usable(const float* z, int n) {
  for (int q = 0; q < n; q++)
    if (!(std::fabs(z[q]) <= kHuge)) return false;
  return true;
}

// The least and greatest distance from cell (px, py) to a cell of the rectangle.
void distances(int px, int py, CellRect r, double* lo, double* hi) {
  const double dx = std::max({0.0, (double)r.x0 - px, (double)px - r.x1});
  const double dy = std::max({0.0, (double)r.y0 - py, (double)py - r.y1});
  const double fx = std::max(std::fabs((double)px - r.x0), std::fabs((double)px - r.x1));
  const double fy = std::max(std::fabs((double)py - r.y0), std::fabs((double)py - r.y1));
  *lo = std::sqrt(dx * dx + dy * dy), *hi = std::sqrt(fx * fx + fy * fy);
}

}  // namespace

float triangle_bound(const int* x, const int* y, const float* z, CellRect r) {
  const float zmin = std::min({z[0], z[1], z[2]});
  if (!usable(z, 3)) return zmin;
  double lo[3], hi[3];
  for (int q = 0; q < 3; q++) distances(x[q], y[q], r, &lo[q], &hi[q]);
  // A cell's depth is the sum of z[q] (d_j + d_k) / 2 S over the corners q (j, k the others, S
  // the sum of the three distances): each weight grows with the other corners' distances and
  // falls with its own, and the weights add up to 1.
  double above = 0, magnitude = 0;
  for (int q = 0; q < 3; q++) {
    const int j = (q + 1) % 3, k = (q + 2) % 3;
    const double den = 2 * (hi[q] + lo[j] + lo[k]);
    if (den > 0) above += (lo[j] + lo[k]) / den * ((double)z[q] - zmin);
    magnitude += std::fabs(z[q]);
  }
  return std::max(zmin, down_to_float(zmin + above - kMargin * magnitude - kTiny));
}

float quad_bound(const int* x, const int* y, const float* z, int near, int far, bool small_box,
                 float zsmall, CellRect r) {
  const float zmin = std::min({z[0], z[1], z[2], z[3]});
  if (!usable(z, 4)) return zmin;
  double lo[4], hi[4], sum_lo = 0, sum_hi = 0;
  for (int q = 0; q < 4; q++) {
    distances(x[q], y[q], r, &lo[q], &hi[q]);
    sum_lo += lo[q], sum_hi += hi[q];
  }
  // Every rule a cell of the rectangle may fall under, each taken when it cannot be ruled out.
  double best = INFINITY;
  if (small_box) best = std::min<double>(best, zsmall);
  if (sum_lo <= 10 * kSlack) best = std::min<double>(best, z[0]);
  for (int q = 0; q < 4; q++)
    if (16 * lo[q] <= sum_hi * kSlack) best = std::min<double>(best, z[q]);
  // Between the nearest and the farthest corner the depth grows with the distance from the
  // nearest and falls with the distance from the farthest.
  const double dn = lo[near], df = hi[far], zn = z[near], zf = z[far];
  if (dn + df == 0)
    best = std::min<double>(best, z[0]);
  else
    best = std::min(best, zn + (zf - zn) * dn / (dn + df) -
                              kMargin * (std::fabs(zn) + std::fabs(zf)) - kTiny);
  return std::max(zmin, down_to_float(best));
}

}  // namespace scene3d
