// Meshes and surface grids on a 1000 x 800 canvas: a torus of 100,000 facets written by
// tests/scene3d/stl_write.py, binary and ASCII, opened as a user opens it (file read, mesh read,
// fit, frame, posting), read alone, and turned by a drag step; a 2000 x 2000 surface grid opened
// and framed. admesh's reader (libadmesh, Debian's admesh) reads the same mesh files in the same
// run. Spheres written here whose facets are large enough to be cut into up to 32 pieces each
// (radius 1000: 50,000 facets, and 349,448, near the most that are still cut), beside a sphere of
// 349,448 facets too small to be cut (radius 80), each opened into an empty window. The figures
// to hold (medians): mesh opened in 200 ms binary and 400 ms ASCII, a drag step in 50 ms; the grid
// opened in 2 s and framed in 100 ms; the cut sphere of 349,448 facets opened in at most about 7
// times the time of the one of 50,000 (it has 6.8 times the pieces).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scene3d/navigate.h"
#include "scene3d/read_mesh.h"
#include "scene3d/scene.h"
#include "support/headless.h"
#include "support/image_fixtures.h"
#include "support/reader_checks.h"
#include "support/temp_dir.h"
#include "view/canvas.h"
#include "view/screen.h"

#ifdef HAVE_ADMESH
#include <admesh/stl.h>
#endif

namespace {

struct Files {
  TempDir dir{"bench_scene_files_"};
  std::string binary, ascii, grid;
  bool ok = false;
};

std::string script(const std::string& name) {
  const char* src = getenv("SUNCALC_SOURCE_DIR");
  return std::string(src && *src ? src : ".") + "/tests/scene3d/" + name;
}

const Files& files() {
  static Files f;
  static bool made = false;
  if (made) return f;
  made = true;
  headless_viewer(1000, 800);
  if (f.dir.path.empty()) return f;
  f.binary = f.dir.path + "/torus.stl";
  f.ascii = f.dir.path + "/torus_ascii.stl";
  f.grid = f.dir.path + "/grid.sdf";
  // 500 x 100 quads of two facets; edges of about 0.5, so the facets are not cut.
  f.ok = sh(std::string(python()) + " '" + script("stl_write.py") + "' torus '" + f.binary + "' '" +
            f.ascii + "' 500 100 30 10") == 0 &&
         sh(std::string(python()) + " '" + script("sdf_write.py") + "' '" + f.grid +
            "' 'SURFMT=1;L;B;{rows};{cols};{w};{h}' 2000 2000 100 100 --digits 3") == 0;
  return f;
}

void open_file(benchmark::State& state, const std::string& path, int kind) {
  const Files& f = files();
  if (!f.ok) return state.SkipWithError("the fixture scripts failed");
  for (auto _ : state) {
    set_content_empty();
    open_as_user(path);
    if (content != kind) return state.SkipWithError(("not opened: " + path).c_str());
  }
  state.counters["points"] = scene3d::n_atoms;
}

void BM_mesh_open_binary(benchmark::State& state) { open_file(state, files().binary, CONTENT_STL); }
BENCHMARK(BM_mesh_open_binary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_mesh_open_ascii(benchmark::State& state) { open_file(state, files().ascii, CONTENT_STL); }
BENCHMARK(BM_mesh_open_ascii)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The reading alone, from the file as it lies in the file buffer: what admesh's figure compares
// with.
void read_only(benchmark::State& state, const std::string& path) {
  const Files& f = files();
  if (!f.ok) return state.SkipWithError("the fixture scripts failed");
  put_file_buffer(read_file(path));
  for (auto _ : state) {
    scene3d::v.clear();
    scene3d::InitMolData();
    scene3d::StlReport report;
    if (scene3d::read_stl(bin_content, bin_allocated, &report))
      return state.SkipWithError(report.why);
    state.counters["facets"] = (double)report.facets;
  }
  scene3d::SetContent(0);
}
void BM_mesh_read_binary(benchmark::State& state) { read_only(state, files().binary); }
BENCHMARK(BM_mesh_read_binary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
void BM_mesh_read_ascii(benchmark::State& state) { read_only(state, files().ascii); }
BENCHMARK(BM_mesh_read_ascii)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

#ifdef HAVE_ADMESH
// admesh reading the same file from disk (it reads by name), with the checks stl_open makes.
void admesh_read(benchmark::State& state, const std::string& path) {
  const Files& f = files();
  if (!f.ok) return state.SkipWithError("the fixture scripts failed");
  for (auto _ : state) {
    stl_file stl;
    stl_open(&stl, (char*)path.c_str());
    if (stl_get_error(&stl)) return state.SkipWithError("admesh could not read the mesh");
    state.counters["facets"] = stl.stats.number_of_facets;
    stl_close(&stl);
  }
}
void BM_admesh_read_binary(benchmark::State& state) { admesh_read(state, files().binary); }
BENCHMARK(BM_admesh_read_binary)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
void BM_admesh_read_ascii(benchmark::State& state) { admesh_read(state, files().ascii); }
BENCHMARK(BM_admesh_read_ascii)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
#endif

// One step of a drag over the opened mesh: a turn and a new frame, posted.
void BM_mesh_drag_step(benchmark::State& state) {
  const Files& f = files();
  if (!f.ok) return state.SkipWithError("the fixture scripts failed");
  open_as_user(f.binary);
  if (content != CONTENT_STL) return state.SkipWithError("the mesh did not open");
  for (auto _ : state) scene3d::srtm3_rotate(7, 4);
}
BENCHMARK(BM_mesh_drag_step)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A sphere about the origin: `around` meridians and `rings` bands from pole to pole, the bands at
// the poles fans, so 2 * around * (rings - 1) facets, each with its outward unit normal.
struct Sphere {
  int around, rings;
  double radius;
  bool ascii;
};

Bytes sphere_stl(const Sphere& s) {
  auto point = [&](int i, int j, float out[3]) {
    double th = M_PI * j / s.rings, ph = 2 * M_PI * (i % s.around) / s.around;
    out[0] = (float)(s.radius * std::sin(th) * std::cos(ph));
    out[1] = (float)(s.radius * std::sin(th) * std::sin(ph));
    out[2] = (float)(s.radius * std::cos(th));
  };
  std::vector<float> facets;
  auto facet = [&](const float* a, const float* b, const float* c) {
    double u[3], w[3], n[3];
    for (int k = 0; k < 3; k++) u[k] = b[k] - a[k], w[k] = c[k] - a[k];
    n[0] = u[1] * w[2] - u[2] * w[1], n[1] = u[2] * w[0] - u[0] * w[2];
    n[2] = u[0] * w[1] - u[1] * w[0];
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; k++) facets.push_back((float)(len > 0 ? n[k] / len : 0));
    for (const float* p : {a, b, c}) facets.insert(facets.end(), p, p + 3);
  };
  for (int j = 0; j < s.rings; j++)
    for (int i = 0; i < s.around; i++) {
      float a[3], b[3], c[3], d[3];
      point(i, j, a), point(i, j + 1, b), point(i + 1, j + 1, c), point(i + 1, j, d);
      if (j > 0) facet(a, c, d);
      if (j < s.rings - 1) facet(a, b, c);
    }
  size_t n = facets.size() / 12;
  if (s.ascii) {
    std::string text = "solid sphere\n";
    char line[160];
    for (size_t f = 0; f < n; f++) {
      const float* r = &facets[12 * f];
      snprintf(line, sizeof line, "  facet normal %.9g %.9g %.9g\n    outer loop\n", r[0], r[1],
               r[2]);
      text += line;
      for (int k = 1; k <= 3; k++) {
        snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", r[3 * k], r[3 * k + 1],
                 r[3 * k + 2]);
        text += line;
      }
      text += "    endloop\n  endfacet\n";
    }
    text += "endsolid sphere\n";
    return Bytes(text.begin(), text.end());
  }
  Bytes out(80, ' ');
  memcpy(out.data(), "sphere", 6);
  for (int k = 0; k < 4; k++) out.push_back((unsigned char)(n >> (8 * k)));
  for (size_t f = 0; f < n; f++) {
    const unsigned char* r = (const unsigned char*)&facets[12 * f];
    out.insert(out.end(), r, r + 48);
    out.push_back(0), out.push_back(0);
  }
  return out;
}

// The sphere's file, written once for the run ("" when it could not be).
std::string sphere_file(const Sphere& s) {
  static TempDir dir{"bench_spheres_"};
  static std::vector<std::string> made;
  if (dir.path.empty()) return "";
  char name[96];
  snprintf(name, sizeof name, "/sphere_%d_%d_%g%s.stl", s.around, s.rings, s.radius,
           s.ascii ? "_ascii" : "");
  std::string path = dir.path + name;
  for (const std::string& m : made)
    if (m == path) return path;
  Bytes data = sphere_stl(s);
  write_file(path, data);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || (size_t)st.st_size != data.size()) return "";
  made.push_back(path);
  return path;
}

// Opening the sphere into a window that shows nothing: the scene shown before is freed first, so
// that the peak of a run is one scene's.
void open_sphere(benchmark::State& state, const Sphere& s) {
  files();
  std::string path = sphere_file(s);
  if (path.empty()) return state.SkipWithError("the sphere could not be written");
  for (auto _ : state) {
    state.PauseTiming();
    set_content_empty();
    scene3d::SetContent(0);
    std::vector<scene3d::tri>().swap(scene3d::v);
    state.ResumeTiming();
    open_as_user(path);
    if (content != CONTENT_STL) return state.SkipWithError("the sphere did not open");
  }
  state.counters["facets"] = 2.0 * s.around * (s.rings - 1);
  state.counters["points"] = scene3d::n_atoms;
}

// 50,000 and 349,448 facets of about 25 x 30 and 15 x 7.5 units: cut into 4.8 M and 32.5 M points
// (the slivers at the poles into fewer than 32 pieces).
void BM_mesh_open_sphere_cut_50000(benchmark::State& state) {
  open_sphere(state, {250, 101, 1000, false});
}
void BM_mesh_open_sphere_cut_349448(benchmark::State& state) {
  open_sphere(state, {418, 419, 1000, false});
}
void BM_mesh_open_sphere_cut_349448_ascii(benchmark::State& state) {
  open_sphere(state, {418, 419, 1000, true});
}
// The same facets at radius 80: edges of 1.2 and 0.6, none cut.
void BM_mesh_open_sphere_uncut_349448(benchmark::State& state) {
  open_sphere(state, {418, 419, 80, false});
}
void BM_mesh_open_sphere_uncut_349448_ascii(benchmark::State& state) {
  open_sphere(state, {418, 419, 80, true});
}
BENCHMARK(BM_mesh_open_sphere_cut_50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_mesh_open_sphere_cut_349448)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_mesh_open_sphere_cut_349448_ascii)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_mesh_open_sphere_uncut_349448)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_mesh_open_sphere_uncut_349448_ascii)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_grid_open_2000(benchmark::State& state) { open_file(state, files().grid, CONTENT_SDF); }
BENCHMARK(BM_grid_open_2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A frame of the opened grid, as a drag step renders it.
void BM_grid_frame_2000(benchmark::State& state) {
  const Files& f = files();
  if (!f.ok) return state.SkipWithError("the fixture scripts failed");
  open_as_user(f.grid);
  if (content != CONTENT_SDF) return state.SkipWithError("the grid did not open");
  for (auto _ : state) scene3d::srtm3_rotate(7, 4);
}
BENCHMARK(BM_grid_frame_2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
