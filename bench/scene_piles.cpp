// Objects piled up in one place, each file opened as a user opens it into a 1000 x 800 window
// (file read, reader, fit, frame, posting): a 1 MB binary STL of 20,000 copies of one large
// sloped facet (the reader cuts each copy into 32 pieces), a 5 MB one of 100,000 facets, every
// other with a NaN or infinite corner and the rest that facet, and a .pdb.gz of 100,000 carbon
// atoms at one point, exactly, within 0.005 A of it (the file's three decimals leave some hundreds
// of distinct places) and within 0.03 A (about as many distinct places as atoms, each but partly
// hidden where its sphere slopes). Then a frame of each pile as a drag step renders it, and 2,000
// copies of the facet each corner moved by up to 0.001, opened and zoomed by twenty presses of +,
// each timed (the slowest to hold under two seconds). No other renderer of these scenes is packaged to time beside it; "cells" counts the cells the drawers
// visited one by one. The figures to hold (medians): the facets and the atoms at a point opened
// within a few times the open of a single copy, well under a second; the atoms within 0.005 A in
// a few seconds at most.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "scene3d/abuffer.h"
#include "scene3d/navigate.h"
#include "scene3d/scene.h"
#include "support/bench_timing.h"
#include "support/headless.h"
#include "support/image_fixtures.h"
#include "support/reader_checks.h"
#include "support/temp_dir.h"
#include "view/canvas.h"
#include "view/screen.h"

namespace {

TempDir& dir() {
  static TempDir d{"bench_scene_piles_"};
  return d;
}

// The files written in this run.
std::set<std::string>& written() {
  static std::set<std::string> made;
  return made;
}

// A binary STL named `name` of `copies` copies of one large sloped facet, each record changed by
// edit(c, r) (the normal, then the corners), written once a run.
template <class Edit>
std::string stl_of_copies(const std::string& name, int copies, Edit edit) {
  const std::string path = dir().path + "/" + name;
  if (written().count(path)) return path;
  const float record[12] = {0, -0.6f, 0.8f, 0, 0, 0, 100, 0, 40, 0, 100, 80};
  Bytes out(80, ' ');
  memcpy(out.data(), "pile", 4);
  for (int k = 0; k < 4; k++) out.push_back((unsigned char)((unsigned)copies >> (8 * k)));
  for (int c = 0; c < copies; c++) {
    float r[12];
    memcpy(r, record, sizeof r);
    edit(c, r);
    const unsigned char* b = (const unsigned char*)r;
    out.insert(out.end(), b, b + 48);
    out.push_back(0), out.push_back(0);
  }
  write_file(path, out);
  written().insert(path);
  return path;
}

// Copies of the facet; with `unusable`, every other facet has a NaN or an infinite corner instead.
std::string facet_copies(int copies, bool unusable = false) {
  return stl_of_copies("facet_" + std::to_string(copies) + (unusable ? "_nan" : "") + ".stl",
                       copies, [unusable](int c, float* r) {
                         if (unusable && c % 2) r[3 + c % 9] = c % 4 == 1 ? NAN : INFINITY;
                       });
}

// Copies of the facet, each corner moved by up to 0.001 along each axis so that none repeats
// another exactly.
std::string jittered_facets(int copies) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-0.001f, 0.001f);
  return stl_of_copies("jittered_" + std::to_string(copies) + ".stl", copies,
                       [&](int, float* r) {
                         for (int k = 3; k < 12; k++) r[k] += u(rng);
                       });
}

// A gzip PDB file of `atoms` carbon atoms within `spread` A of (12, -7, 3), written once a run;
// "" when it could not be written.
std::string atom_pile(int atoms, double spread) {
  char name[64];
  snprintf(name, sizeof name, "/pile_%d_%g.pdb.gz", atoms, spread);
  const std::string path = dir().path + name;
  if (written().count(path)) return path;
  gzFile gz = gzopen(path.c_str(), "wb9");
  if (!gz) return "";
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < atoms; i++) {
    double d[3] = {0, 0, 0};
    if (spread > 0) do
        for (double& c : d) c = u(rng);
      while (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 1);
    char line[96];
    const int n = snprintf(
        line, sizeof line, "ATOM  %5d  C   GLY A   1    %8.3f%8.3f%8.3f  1.00 10.00           C\n",
        (i + 1) % 100000, 12 + spread * d[0], -7 + spread * d[1], 3 + spread * d[2]);
    gzwrite(gz, line, (unsigned)n);
  }
  if (gzclose(gz) != Z_OK) return "";
  written().insert(path);
  return path;
}

void open_pile(benchmark::State& state, const std::string& path, int kind) {
  headless_viewer(1000, 800);
  if (path.empty() || dir().path.empty()) return state.SkipWithError("the file was not written");
  int64_t cells = 0;
  for (auto _ : state) {
    set_content_empty();
    const int64_t before = scene3d::cell_visits;
    open_as_user(path);
    cells = scene3d::cell_visits - before;
    if (content != kind) return state.SkipWithError(("not opened: " + path).c_str());
  }
  state.counters["points"] = scene3d::n_atoms;
  state.counters["cells"] = (double)cells;
}

void frame_pile(benchmark::State& state, const std::string& path, int kind) {
  headless_viewer(1000, 800);
  if (path.empty() || dir().path.empty()) return state.SkipWithError("the file was not written");
  open_as_user(path);
  if (content != kind) return state.SkipWithError(("not opened: " + path).c_str());
  int64_t cells = 0;
  for (auto _ : state) {
    const int64_t before = scene3d::cell_visits;
    scene3d::srtm3_rotate(7, 4);
    cells = scene3d::cell_visits - before;
  }
  state.counters["cells"] = (double)cells;
}

// The jittered facets opened, then twenty presses of + (each a redraw), timed one by one.
void BM_zoom_jittered_facets_2000(benchmark::State& state) {
  headless_viewer(1000, 800);
  const std::string path = jittered_facets(2000);
  if (dir().path.empty()) return state.SkipWithError("the file was not written");
  double slowest = 0, total = 0;
  int64_t cells = 0;
  for (auto _ : state) {
    set_content_empty();
    open_as_user(path);
    if (content != CONTENT_STL) return state.SkipWithError(("not opened: " + path).c_str());
    slowest = total = 0;
    const int64_t before = scene3d::cell_visits;
    for (int press = 0; press < 20; press++) {
      auto t0 = std::chrono::steady_clock::now();
      scene3d::srtm3_zoom_in();
      const double t = seconds_since(t0);
      slowest = std::max(slowest, t), total += t;
    }
    cells = scene3d::cell_visits - before;
  }
  state.counters["slowest_press_ms"] = slowest * 1e3;
  state.counters["mean_press_ms"] = total / 20 * 1e3;
  state.counters["cells"] = (double)cells;
}
void BM_frame_atoms_within_a_few_hairs_100000(benchmark::State& s) {
  frame_pile(s, atom_pile(100000, 0.03), CONTENT_PDB);
}

void BM_open_one_facet(benchmark::State& s) { open_pile(s, facet_copies(1), CONTENT_STL); }
void BM_open_facet_copies_20000(benchmark::State& s) {
  open_pile(s, facet_copies(20000), CONTENT_STL);
}
void BM_open_facet_copies_among_unusable_100000(benchmark::State& s) {
  open_pile(s, facet_copies(100000, true), CONTENT_STL);
}
void BM_open_one_atom(benchmark::State& s) { open_pile(s, atom_pile(1, 0), CONTENT_PDB); }
void BM_open_atoms_at_a_point_100000(benchmark::State& s) {
  open_pile(s, atom_pile(100000, 0), CONTENT_PDB);
}
void BM_open_atoms_within_a_hair_100000(benchmark::State& s) {
  open_pile(s, atom_pile(100000, 0.005), CONTENT_PDB);
}
void BM_open_atoms_within_a_few_hairs_100000(benchmark::State& s) {
  open_pile(s, atom_pile(100000, 0.03), CONTENT_PDB);
}
void BM_frame_facet_copies_20000(benchmark::State& s) {
  frame_pile(s, facet_copies(20000), CONTENT_STL);
}
void BM_frame_atoms_within_a_hair_100000(benchmark::State& s) {
  frame_pile(s, atom_pile(100000, 0.005), CONTENT_PDB);
}

#define PILE_BENCH(f)                 \
  BENCHMARK(f)                        \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->Iterations(1)                 \
      ->Repetitions(3)                \
      ->ReportAggregatesOnly(true)

PILE_BENCH(BM_open_one_facet);
PILE_BENCH(BM_open_facet_copies_20000);
PILE_BENCH(BM_open_facet_copies_among_unusable_100000);
PILE_BENCH(BM_open_one_atom);
PILE_BENCH(BM_open_atoms_at_a_point_100000);
PILE_BENCH(BM_open_atoms_within_a_hair_100000);
PILE_BENCH(BM_open_atoms_within_a_few_hairs_100000);
PILE_BENCH(BM_frame_facet_copies_20000);
PILE_BENCH(BM_frame_atoms_within_a_hair_100000);
PILE_BENCH(BM_frame_atoms_within_a_few_hairs_100000);
PILE_BENCH(BM_zoom_jittered_facets_2000);

}  // namespace
