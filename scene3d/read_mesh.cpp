#include "scene3d/read_mesh.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "scene3d/abuffer.h"
#include "scene3d/colour_schemes.h"
#include "scene3d/frame_state.h"
#include "scene3d/grid.h"
#include "scene3d/radii.h"
#include "scene3d/scene.h"
#include "scene3d/scene_open.h"
#include "scene3d/shade.h"
#include "view/canvas.h"

namespace scene3d {

char stl_note[256] = "";

namespace {

constexpr int64_t kHeader = 84, kRecord = 50;
// Unrecognised lines echoed on the console for one file; the rest are only counted, so that a
// large text named .stl cannot flood the console.
constexpr int64_t kEchoedLines = 10;

double dist2(const double a[3], const double b[3]) {
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

void midpoint(const double a[3], const double b[3], double m[3]) {
  for (int k = 0; k < 3; k++) m[k] = 0.5 * (a[k] + b[k]);
}

int store_triangle(const double P[3], const double Q[3], const double R[3], const double n[3]) {
  // Room for all three points first: a piece is stored whole or not at all, so point 3k stays the
  // first point of piece k.
  while ((int64_t)atoms_allocated - n_atoms < 3)
    if (!AllocMoreAtoms(0) || atoms_allocated == 0) return 1;
  append_grid_point(P[0], P[1], P[2]);
  append_grid_point(Q[0], Q[1], Q[2]);
  append_grid_point(R[0], R[1], R[2]);
  tri t;
  for (int k = 0; k < 3; k++) t.a[k] = P[k], t.b[k] = Q[k], t.c[k] = R[k], t.n[k] = n[k];
  v.push_back(t);
  return 0;
}

// A coordinate the store can hold: finite once narrowed to float.
bool usable(double c) { return std::isfinite(c) && std::fabs(c) <= FLT_MAX; }

// The normal a facet is shaded with: the file's when it is a unit vector; otherwise the unit
// normal of the vertices in their winding order, unless the facet has no area (then the file's,
// or none when that is not finite).
void settle_normal(const double P[3], const double Q[3], const double R[3], double n[3]) {
  double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (std::isfinite(len) && std::fabs(len - 1) <= 1e-3) return;
  double u[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
  double w[3] = {R[0] - P[0], R[1] - P[1], R[2] - P[2]};
  double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  double clen = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  if (clen > 0 && std::isfinite(clen)) {
    for (int k = 0; k < 3; k++) n[k] = c[k] / clen;
  } else if (!std::isfinite(len)) {
    n[0] = n[1] = n[2] = 0;
  }
}

// Cuts triangle P Q R as add_triangles says and hands each piece to put(a, b, c), which returns
// 0, or 1 to stop the walk (the walk then returns 1). Counting the pieces of a mesh and storing
// them go through this one walk, so that the store sized by the count holds exactly what is
// stored.
template <typename Put>
int cut_triangle(const double P[3], const double Q[3], const double R[3], int budget, Put& put) {
  if (budget <= 1) return put(P, Q, R);
  double a = dist2(P, R), b = dist2(R, Q), c = dist2(P, Q), M[3];
  int half = budget / 2;
  // The comparisons are written so that a coordinate that is not a number stores the triangle
  // instead of cutting it for ever.
  if (a > b && a > c) {
    if (!(a >= 2.5)) return put(P, Q, R);
    midpoint(P, R, M);
    return cut_triangle(P, Q, M, half, put) || cut_triangle(M, Q, R, half, put);
  }
  if (b > a && b > c) {
    if (!(b >= 2.5)) return put(P, Q, R);
    midpoint(Q, R, M);
    return cut_triangle(P, Q, M, half, put) || cut_triangle(M, R, P, half, put);
  }
  if (!(c >= 2.5)) return put(P, Q, R);
  midpoint(P, Q, M);
  return cut_triangle(P, M, R, half, put) || cut_triangle(M, Q, R, half, put);
}

// A facet as the file gives it: the normal, then the three corners.
struct Facet {
  double n[3], P[3], Q[3], R[3];
};

// False when a corner has a coordinate the store cannot hold: such a facet is left out.
bool usable_facet(const Facet& f) {
  for (int k = 0; k < 3; k++)
    if (!usable(f.P[k]) || !usable(f.Q[k]) || !usable(f.R[k])) return false;
  return true;
}

// The pieces the facet will be stored as (0 when it is left out).
int64_t facet_pieces(const Facet& f, int budget) {
  if (!usable_facet(f)) return 0;
  int64_t pieces = 0;
  auto count = [&pieces](const double*, const double*, const double*) {
    pieces++;
    return 0;
  };
  cut_triangle(f.P, f.Q, f.R, budget, count);
  return pieces;
}

// One facet as read from the file. -1 when left out (a coordinate the store cannot hold), 0 when
// stored, 1 when the store is full.
int add_facet(const Facet& f, int budget, StlReport* report) {
  if (!usable_facet(f)) {
    report->dropped++;
    return -1;
  }
  double n[3] = {f.n[0], f.n[1], f.n[2]};
  settle_normal(f.P, f.Q, f.R, n);
  if (add_triangles(f.P, f.Q, f.R, n, budget)) return 1;
  report->facets++;
  return 0;
}

// Chooses the budget for a mesh of (at most) `facets` facets. The store's cap counts points:
// unsplit, each facet needs three; cut, up to three times its budget. 0, or 1 with the reason.
int mesh_budget(int64_t facets, int* budget, StlReport* report) {
  if (3 * facets > kMaxPoints) {
    snprintf(report->why, sizeof report->why, "mesh too large: %lld facets (at most %d)",
             (long long)facets, kMaxPoints / 3);
    return 1;
  }
  *budget = 3 * kFacetBudget * facets > kMaxPoints ? 1 : kFacetBudget;
  return 0;
}

// Stores `count` facets, facet(i, &f) giving facet i. The pieces are counted first and the
// store and v sized for them at once: grown piece by piece, a mesh of large facets copied its
// ever larger store some hundred times and held two of them at the peak. 0, or 1 with the
// reason (the pieces stored before a failure stay).
template <typename Facets>
int store_facets(int64_t count, int budget, const Facets& facet, StlReport* report) {
  Facet f;
  int64_t pieces = 0;
  for (int64_t i = 0; i < count; i++) {
    facet(i, &f);
    pieces += facet_pieces(f, budget);
  }
  // Within the cap in a new scene: mesh_budget allowed three points for each of up to `budget`
  // pieces a facet.
  int64_t points = (int64_t)n_atoms + 3 * pieces;
  bool sized = points <= atoms_allocated || AllocMoreAtoms(points);
  if (sized) {
    try {
      v.reserve(v.size() + (size_t)pieces);
    } catch (const std::bad_alloc&) {
      sized = false;
    }
  }
  if (!sized) {
    snprintf(report->why, sizeof report->why, "not enough memory for %lld facets",
             (long long)count);
    return 1;
  }
  for (int64_t i = 0; i < count; i++) {
    facet(i, &f);
    if (add_facet(f, budget, report) > 0) {
      snprintf(report->why, sizeof report->why, "not enough memory after %lld facets",
               (long long)report->facets);
      return 1;
    }
  }
  return 0;
}

// The unsigned little-endian 32-bit word at p.
uint32_t le32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The count at byte 80 (the caller has checked that the header is there).
int64_t record_count(const unsigned char* data) { return (int64_t)le32(data + 80); }

int read_binary(const unsigned char* data, int64_t size, StlReport* report) {
  if (size < kHeader) return 0;
  int64_t count = record_count(data);
  int64_t present = (size - kHeader) / kRecord;
  int64_t n = count < present ? count : present;
  report->missing = count - n;
  if (n == 0) return 0;
  int budget;
  if (mesh_budget(n, &budget, report)) return 1;
  auto record = [data](int64_t i, Facet* f) {
    const unsigned char* r = data + kHeader + kRecord * i;
    double* out[4] = {f->n, f->P, f->Q, f->R};
    for (int k = 0; k < 4; k++) {
      v3 c(r + 12 * k);
      out[k][0] = c.x, out[k][1] = c.y, out[k][2] = c.z;
    }
  };
  return store_facets(n, budget, record, report);
}

// Lines of a text block: a line ends at a line feed, and one carriage return before it (or at
// the very end) is not part of it.
struct Lines {
  const char* p;
  const char* end;
  bool next(const char** s, const char** e) {
    if (p >= end) return false;
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* stop = nl ? nl : end;
    *s = p;
    *e = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
    p = nl ? nl + 1 : end;
    return true;
  }
};

bool blank(char ch) { return ch == ' ' || ch == '\t'; }

const char* skip_blanks(const char* s, const char* e) {
  while (s < e && blank(*s)) s++;
  return s;
}

// After the keyword at s in any case, or null.
const char* keyword(const char* s, const char* e, const char* word) {
  size_t n = strlen(word);
  if ((size_t)(e - s) < n) return nullptr;
  for (size_t k = 0; k < n; k++) {
    char ch = s[k];
    if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
    if (ch != word[k]) return nullptr;
  }
  return s + n;
}

// After "facet", blanks and "normal", or null.
const char* facet_keyword(const char* s, const char* e) {
  const char* p = keyword(s, e, "facet");
  if (!p || p >= e || !blank(*p)) return nullptr;
  return keyword(skip_blanks(p, e), e, "normal");
}

// Reads up to three numbers separated by blanks; a number is a token that strtod reads whole.
// Returns how many were read before the first that is not one.
int read_numbers(const char* s, const char* e, double out[3]) {
  char token[64];
  for (int k = 0; k < 3; k++) {
    s = skip_blanks(s, e);
    const char* t = s;
    while (t < e && !blank(*t)) t++;
    size_t n = (size_t)(t - s);
    if (n == 0 || n >= sizeof token) return k;
    memcpy(token, s, n);
    token[n] = 0;
    char* used;
    out[k] = strtod(token, &used);
    if (used != token + n) return k;
    s = t;
  }
  return 3;
}

void echo_unread(const char* s, const char* e, StlReport* report) {
  if (report->unread++ >= kEchoedLines) return;
  int n = e - s > 200 ? 200 : (int)(e - s);
  printf("?>> %.*s\n", n, s);
}

int read_ascii(const unsigned char* data, int64_t size, StlReport* report) {
  const char* text = (const char*)data;
  const char* s;
  const char* e;

  // Triangles need three vertex lines each: an upper bound that chooses the budget, and refuses
  // a mesh too large, before anything is parsed.
  int64_t vertex_lines = 0;
  Lines count{text, text + size};
  count.next(&s, &e);
  while (count.next(&s, &e))
    if (keyword(skip_blanks(s, e), e, "vertex")) vertex_lines++;
  int budget = kFacetBudget;
  if (vertex_lines >= 3 && mesh_budget(vertex_lines / 3, &budget, report)) return 1;

  // The facets are parsed once into a list (96 bytes a facet, sized once by the vertex lines and
  // freed once they are stored), which is then counted and stored: parsing the numbers is most of
  // the reading.
  std::vector<Facet> facets;
  facets.reserve((size_t)(vertex_lines / 3));
  Lines lines{text, text + size};
  lines.next(&s, &e);  // the solid's name
  Facet f = {};
  int corner = 0;
  // Every writer closes the solid: a text without "endsolid" was cut, whatever it holds so far.
  bool ended = false;
  while (lines.next(&s, &e)) {
    s = skip_blanks(s, e);
    const char* p;
    if (e - s <= 4) {
      echo_unread(s, e, report);
    } else if ((p = facet_keyword(s, e))) {
      if (read_numbers(p, e, f.n) < 3) f.n[0] = f.n[1] = f.n[2] = 0;
      corner = 0;
    } else if ((p = keyword(s, e, "vertex"))) {
      double xyz[3];
      if (read_numbers(p, e, xyz) < 3) {
        echo_unread(s, e, report);
        continue;
      }
      double* corners[3] = {f.P, f.Q, f.R};
      if (corner < 3) memcpy(corners[corner], xyz, sizeof xyz);
      if (corner == 2) facets.push_back(f);
      if (corner < 3) corner++;
    } else if (keyword(s, e, "endsolid")) {
      ended = true;
      break;
    } else if (!keyword(s, e, "outer") && !keyword(s, e, "endloop") && !keyword(s, e, "endfacet")) {
      echo_unread(s, e, report);
    }
  }
  if (report->unread > kEchoedLines)
    printf("?>> (%lld more lines not understood)\n", (long long)(report->unread - kEchoedLines));
  report->cut = !ended;
  if (facets.empty()) return 0;
  auto listed = [&facets](int64_t i, Facet* out) { *out = facets[(size_t)i]; };
  return store_facets((int64_t)facets.size(), budget, listed, report);
}

bool starts_solid(const unsigned char* data, int64_t size) {
  const char* s = (const char*)data;
  const char* e = s + size;
  while (s < e && (blank(*s) || *s == '\r' || *s == '\n')) s++;
  return keyword(s, e, "solid") != nullptr;
}

bool binary_by_line_feed(const unsigned char* data, int64_t size) {
  return size > 80 && !memchr(data, '\n', 80);
}

// Moves the points so that their mean lies at the origin. The triangles keep the file's
// coordinates: only their normals are read when the mesh is drawn.
void centre_points() {
  if (n_atoms <= 0) return;
  double sum[3] = {0, 0, 0};
  for (int i = 0; i < n_atoms; i++) sum[0] += at_r[i].x, sum[1] += at_r[i].y, sum[2] += at_r[i].z;
  double m[3] = {sum[0] / n_atoms, sum[1] / n_atoms, sum[2] / n_atoms};
  for (int i = 0; i < n_atoms; i++) {
    at_r[i].x = (float)(at_r[i].x - m[0]);
    at_r[i].y = (float)(at_r[i].y - m[1]);
    at_r[i].z = (float)(at_r[i].z - m[2]);
  }
}

// What the picture lacks, for the status line: the end of a cut file, facets left out.
void write_stl_note(const char* name, const StlReport& report) {
  std::string note;
  char part[160];
  if (report.missing > 0) {
    snprintf(part, sizeof part, "the file ends early, %lld of %lld facets are missing",
             (long long)report.missing,
             (long long)(report.missing + report.facets + report.dropped));
    note = part;
  } else if (report.cut) {
    snprintf(part, sizeof part, "the file ends early, after %lld facets",
             (long long)(report.facets + report.dropped));
    note = part;
  }
  if (report.dropped > 0) {
    snprintf(part, sizeof part, "%lld facets with unusable coordinates left out",
             (long long)report.dropped);
    note += (note.empty() ? "" : "; ") + std::string(part);
  }
  stl_note[0] = 0;
  if (!note.empty()) snprintf(stl_note, sizeof stl_note, "%s: %s", name, note.c_str());
}

}  // namespace

v3::v3(const unsigned char* p) {
  double c[3];
  for (int k = 0; k < 3; k++) {
    uint32_t u = le32(p + 4 * k);
    float f;
    memcpy(&f, &u, 4);
    c[k] = f;
  }
  x = c[0], y = c[1], z = c[2];
}

int OpenStlFile(const char* name) {
  show_surface = 0;
  show_triangles = 1;
  isXYZ2d_mat = 0;
  UseBall = 1;
  v.clear();
  stl_note[0] = 0;
  if (InitMolData() != 1) return scene_fail("memory error (3D scene)");
  StlReport report;
  if (bin_allocated <= 0 || !bin_content)
    return scene_fail("%s: the file is empty", file_part(name));
  if (read_stl(bin_content, bin_allocated, &report))
    return scene_fail("%s: %s", file_part(name), report.why);
  centre_points();
  RadiusElement();
  colSelection = 410;
  ColorUpdate();
  RadMagn = 1;
  ambientterm = 0.4f;
  write_stl_note(file_part(name), report);
  if (stl_note[0]) printf("%s\n", stl_note);
  return 0;
}

int add_triangles(const double P[3], const double Q[3], const double R[3], const double normal[3],
                  int budget) {
  auto store = [normal](const double* a, const double* b, const double* c) {
    return store_triangle(a, b, c, normal);
  };
  return cut_triangle(P, Q, R, budget, store);
}

bool stl_is_binary(const unsigned char* data, int64_t size) {
  if (size >= kHeader && kHeader + kRecord * record_count(data) == size) return true;
  if (starts_solid(data, size)) return false;
  return binary_by_line_feed(data, size);
}

int read_stl(const unsigned char* data, int64_t size, StlReport* report) {
  *report = StlReport();
  int failed;
  try {
    if (stl_is_binary(data, size)) {
      failed = read_binary(data, size, report);
    } else {
      failed = read_ascii(data, size, report);
      // A binary file whose header starts with "solid" and whose count does not match (a
      // truncated one): no ASCII facet, but the header says binary.
      if (!failed && report->facets == 0 && binary_by_line_feed(data, size)) {
        report->unread = 0;
        report->cut = false;
        failed = read_binary(data, size, report);
      }
    }
  } catch (const std::bad_alloc&) {
    snprintf(report->why, sizeof report->why, "not enough memory after %lld facets",
             (long long)report->facets);
    failed = 1;
  }
  if (failed) return 1;
  if (report->facets == 0) {
    snprintf(report->why, sizeof report->why, "no facet found: not a mesh");
    return 1;
  }
  return 0;
}

}  // namespace scene3d
