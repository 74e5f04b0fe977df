// Work the drawers pass over: an object that repeats one before it exactly costs nothing, and one
// wholly behind what the frame already holds visits few of its cells, for triangles and spheres,
// sloped or not; and the frame stays what drawing every cell of every object gives, bit for bit.
// The work is seen through the rasteriser's count of cells visited.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "render_fixture.h"
#include "scene3d/abuffer.h"
#include "scene3d/draw_order.h"
#include "scene3d/frame.h"
#include "scene3d/frame_state.h"
#include "scene3d/scene.h"
#include "support/image_fixtures.h"
#include "support/reader_checks.h"
#include "view/canvas.h"
#include "view/screen.h"

using namespace scene3d;

namespace {

class HiddenWork : public ::testing::Test {
 protected:
  void SetUp() override { renderer_at(240, 180); }
  void TearDown() override {
    skip_hidden = 1;
    renderer_at(240, 180);
  }

  // A frame of the scene shown, and the cells it visited.
  static Frame paint(int64_t* visits) {
    const int64_t before = cell_visits;
    EXPECT_EQ(UpdatePaint(0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    *visits = cell_visits - before;
    return grab_frame();
  }
  // The same frame with every object drawn over every cell it covers.
  static Frame paint_every_cell(int64_t* visits) {
    skip_hidden = 0;
    Frame f = paint(visits);
    skip_hidden = 1;
    return f;
  }
};

void expect_same(const Frame& a, const Frame& b) {
  ASSERT_EQ(a.ids.size(), b.ids.size());
  EXPECT_TRUE(a.ids == b.ids);
  EXPECT_EQ(memcmp(a.depths.data(), b.depths.data(), a.depths.size() * sizeof(float)), 0);
  EXPECT_TRUE(a.lit == b.lit);
  ASSERT_EQ(a.picture.size(), b.picture.size());
  EXPECT_EQ(memcmp(a.picture.data(), b.picture.data(), a.picture.size() * sizeof(float)), 0);
}

tri facet(double ax, double ay, double az, double bx, double by, double bz, double cx, double cy,
          double cz) {
  tri t{{ax, ay, az}, {bx, by, bz}, {cx, cy, cz}, {0, 0, 1}};
  const double u[3] = {bx - ax, by - ay, bz - az}, w[3] = {cx - ax, cy - ay, cz - az};
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; k++) t.n[k] = n[k] / len;
  return t;
}

// Copies of a mesh's facets, each facet repeated in turn after the whole mesh once.
std::vector<tri> repeated(const std::vector<tri>& mesh, int copies) {
  std::vector<tri> out;
  for (int c = 0; c < copies; c++) out.insert(out.end(), mesh.begin(), mesh.end());
  return out;
}

TEST_F(HiddenWork, RepeatedFacetsCostOneCopy) {
  const struct {
    const char* name;
    std::vector<tri> mesh;
  } cases[] = {
      {"flat facet", {facet(-10, -8, 0, 12, -6, 0, -2, 9, 0)}},
      {"sloped facet", {facet(-10, -8, -6, 12, -6, 3, -2, 9, 8)}},
      {"steep facet", {facet(-10, -8, -40, 12, -6, 30, -2, 9, 5)}},
      {"tetrahedron", tetrahedron(12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fitted alike, seen the same way.
    rot_x = 70, rot_z = 20;
    UpdateAngles();
    ASSERT_EQ(show_mesh(c.mesh), 0);
    int64_t one, one_every, piled, every;
    paint_every_cell(&one_every);
    const Frame single = paint(&one);
    ASSERT_EQ(show_mesh(repeated(c.mesh, 300)), 0);
    const Frame pile = paint(&piled);
    expect_same(pile, single);
    EXPECT_EQ(piled, one);
    EXPECT_GT(one, 1000);
    // Every copy drawn over every cell: the same frame, at 300 times the work.
    expect_same(paint_every_cell(&every), single);
    EXPECT_EQ(every, 300 * one_every);
  }
}

// A PDB file of carbon atoms at the given places.
std::string pdb_of(const std::vector<std::array<double, 3>>& places) {
  std::string text;
  int serial = 0;
  for (const auto& p : places) {
    char line[96];
    snprintf(line, sizeof line,
             "ATOM  %5d  C   GLY A   1    %8.3f%8.3f%8.3f  1.00 10.00           C\n",
             ++serial % 100000, p[0], p[1], p[2]);
    text += line;
  }
  return text;
}

// Atoms piled at one point open as one atom does, at one atom's work; within a hair of it (as a
// file's three decimals write them) each distinct place costs at most one atom's cells.
TEST_F(HiddenWork, AtomsPiledAtAPointCostOneAtom) {
  auto open = [](const char* name, const std::vector<std::array<double, 3>>& places) {
    const std::string path = fixture(name), text = pdb_of(places);
    write_file(path, Bytes(text.begin(), text.end()));
    const int64_t before = cell_visits;
    open_as_user(path);
    EXPECT_EQ(::content, CONTENT_PDB) << status_text();
    EXPECT_EQ(n_atoms, (int)places.size());
    return cell_visits - before;
  };
  const std::array<double, 3> point = {12, -7, 3};
  const int64_t one = open("one.pdb", {point});
  const Frame single = grab_frame();
  EXPECT_GT(one, 20000);

  const int64_t piled = open("pile.pdb", std::vector<std::array<double, 3>>(5000, point));
  expect_same(grab_frame(), single);
  EXPECT_EQ(piled, one);

  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-0.005, 0.005);
  std::vector<std::array<double, 3>> hair;
  std::set<std::tuple<long, long, long>> places;
  while (hair.size() < 5000) {
    const double d[3] = {u(rng), u(rng), u(rng)};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] > 0.005 * 0.005) continue;
    hair.push_back({point[0] + d[0], point[1] + d[1], point[2] + d[2]});
    places.insert({std::lround(hair.back()[0] * 1000), std::lround(hair.back()[1] * 1000),
                   std::lround(hair.back()[2] * 1000)});
  }
  const int64_t spread = open("hair.pdb", hair);
  EXPECT_LT(places.size(), 1000u);
  EXPECT_LE(spread, (int64_t)places.size() * one);
  const Frame drawn = grab_frame();
  int64_t every;
  expect_same(paint_every_cell(&every), drawn);
  EXPECT_GT(every, 4000 * one);
}

// Objects wholly behind a nearer one, spheres behind a ball and sloped triangles behind a
// sloped facet, cost a small part of their cells.
TEST_F(HiddenWork, ObjectsBehindCostLittle) {
  std::vector<Ball> balls = {{0, 0, 30, 20, 8}};
  for (const Ball& b : ball_cloud(2000, 4, 9, 3)) balls.push_back({b.x, b.y, b.z / 2, 3, 6});
  std::vector<tri> mesh = {facet(-30, -30, 20, 30, -30, 28, 30, 30, 34),
                           facet(-30, -30, 20, 30, 30, 34, -30, 30, 26)};
  const std::vector<Ball> corners = ball_cloud(1800, 9, 12, 0);
  for (size_t k = 0; k + 2 < corners.size(); k += 3)
    mesh.push_back(facet(corners[k].x, corners[k].y, corners[k].z - 5, corners[k + 1].x,
                         corners[k + 1].y, corners[k + 1].z - 5, corners[k + 2].x, corners[k + 2].y,
                         corners[k + 2].z - 5));
  // Each scene with its front object alone (the first ball, the first two facets) and whole.
  const struct {
    const char* name;
    std::vector<Ball> front_balls, balls;
    std::vector<tri> front_mesh, mesh;
  } cases[] = {
      {"spheres", {balls[0]}, balls, {}, {}},
      {"triangles", {}, {}, {mesh[0], mesh[1]}, mesh},
  };
  auto show = [](const std::vector<Ball>& b, const std::vector<tri>& m) {
    return b.empty() ? show_mesh(m) : show_spheres(b);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t front, all, front_every, all_every;
    ASSERT_EQ(show(c.front_balls, c.front_mesh), 0);
    paint(&front);
    paint_every_cell(&front_every);
    ASSERT_EQ(show(c.balls, c.mesh), 0);
    const Frame drawn = paint(&all);
    expect_same(paint_every_cell(&all_every), drawn);
    // Nothing but the front object shows.
    for (int id : drawn.ids) ASSERT_TRUE(id == 0 || id == 1 || id == 4) << id;
    const int64_t behind = all_every - front_every;
    EXPECT_GT(behind, 2 * front_every);
    EXPECT_LT(all - front, behind / 50);
  }
}

// Scenes where passing over hidden work could go wrong at the edge of what is exact: spheres
// within a hair of each other, repeats that reach the clip plane among other cut faces, balls
// smaller than the depth step their rims take, balls inside balls, repeated and nearly repeated
// sloped triangles, each turned a few ways: the frame is the one of drawing every cell.
TEST_F(HiddenWork, FrameIsWhatDrawingEveryCellGives) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<Ball> hair, cut, tiny, nested;
  for (const Ball& b : ball_cloud(1500, 21, 12, 1.8)) hair.push_back(b);
  for (int i = 0; i < 3000; i++)
    hair.push_back({1e-3 * u(rng), 2 + 1e-3 * u(rng), 1e-3 * u(rng), 4, 6});
  for (const Ball& b : ball_cloud(1200, 22, 10, 2.5)) {
    cut.push_back(b);
    if (cut.size() % 3 == 0) cut.push_back(b), cut.push_back(b);
  }
  for (int i = 0; i < 2000; i++)
    tiny.push_back({2e-5 * u(rng), 2e-5 * u(rng), 2e-5 * u(rng), i % 2 ? 2e-5 : 3e-5, 6});
  tiny.push_back({4e-5, 0, -4e-5, 1e-5, 8});
  tiny.push_back({0, 4e-5, 0, 1e-5, 8});
  for (int i = 0; i < 800; i++) {
    const double x = 8 * u(rng), y = 8 * u(rng), z = 8 * u(rng), r = 0.5 + 2 * (u(rng) + 1);
    nested.push_back({x, y, z, r, 6});
    nested.push_back(
        {x + 0.1 * u(rng) * r, y + 0.1 * u(rng) * r, z + 0.1 * u(rng) * r, 0.7 * r, 7});
  }
  std::vector<tri> mesh = tetrahedron(14);
  for (int i = 0; i < 400; i++) {
    const double x = 6 * u(rng), y = 6 * u(rng), z = 6 * u(rng);
    tri t = facet(x - 3, y - 2, z - 4, x + 4, y - 1, z + 3, x, y + 4, z + 1);
    mesh.push_back(t);
    if (i % 2) mesh.push_back(t);
    for (double* p : {t.a, t.b, t.c}) p[2] += 1e-4 * u(rng);
    mesh.push_back(t);
  }
  const std::vector<Ball> none;
  const struct {
    const char* name;
    const std::vector<Ball>& balls;  // none: the mesh
    bool clip;
  } cases[] = {
      {"spheres within a hair", hair, false},
      {"repeats cut by the clip plane", cut, true},
      {"tiny balls", tiny, false},
      {"balls in balls", nested, false},
      {"repeated sloped triangles", none, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.balls.empty() ? show_mesh(mesh) : show_spheres(c.balls), 0);
    for (int turn = 0; turn < 3; turn++) {
      SCOPED_TRACE(turn);
      rot_x = 90 - 35 * turn, rot_y = 17 * turn, rot_z = 50 * turn;
      UpdateAngles();
      if (c.clip) ClipDist = -camera_pos - 2;
      int64_t visits, every;
      const Frame drawn = paint(&visits);
      expect_same(paint_every_cell(&every), drawn);
      EXPECT_LT(visits, every);
      if (c.clip) {
        int cells_cut = 0;
        for (int id : drawn.ids) cells_cut += id < 0;
        EXPECT_GT(cells_cut, 500);
      }
    }
  }
}

// Scenes whose hidden work lies across slopes: grids of cliffs (heights alternating as a
// checkerboard, or row by row, each quad a wall many tiles tall), and copies of a large sloped
// facet with every corner nudged a little, so that none repeats another. Each turned a few ways:
// the frame is the one of drawing every cell, in index order or nearest first, at a small share
// of its work.
TEST_F(HiddenWork, CliffsAndNudgedCopiesCostASmallShareOfTheirCells) {
  const int n = 96;
  std::vector<float> checker(n * n), rows(n * n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      checker[i * n + j] = (i + j) % 2 ? -300.0f : 300.0f;
      rows[i * n + j] = i % 2 ? -300.0f : 300.0f;
    }
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> nudge(-2e-3, 2e-3);
  std::vector<tri> copies;
  for (int c = 0; c < 400; c++) {
    double v[9] = {-30, -24, -20, 32, -20, 6, -6, 30, 24};
    for (double& x : v) x += nudge(rng);
    copies.push_back(facet(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]));
  }
  const struct {
    const char* name;
    std::function<int()> show;
    int share;  // the cells visited stay below 1 / share of every cell's drawing
  } cases[] = {
      {"checkerboard of cliffs", [&] { return show_grid(n, n, 1, 1, checker, true); }, 3},
      {"rows of cliffs", [&] { return show_grid(n, n, 1, 1, rows, true); }, 3},
      {"nudged copies of a sloped facet", [&] { return show_mesh(copies); }, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.show(), 0);
    for (int turn = 0; turn < 4; turn++) {
      SCOPED_TRACE(turn);
      // Seen from the side, many walls behind walls, from where the grid's rows come nearest
      // first (quads are drawn in the grid's order).
      const float tilts[4] = {55, 70, 110, 125}, turns[4] = {15, 35, 205, 185};
      rot_x = tilts[turn], rot_y = 0, rot_z = turns[turn];
      UpdateAngles();
      int64_t visits, every, ordered;
      const Frame drawn = paint(&visits);
      expect_same(paint_every_cell(&every), drawn);
      draw_in_index_order = 1;
      const Frame in_order = paint(&ordered);
      draw_in_index_order = 0;
      expect_same(in_order, drawn);
      EXPECT_GT(every, 100000);
      EXPECT_LT(visits * c.share, every);
    }
  }
}

// Objects that are not repeats but agree on much of what the drawer reads (a plate seen face-on,
// every facet sharing one corner; a row of atoms along the view's vertical; facets over the very
// same cells, none of which hides another) are told apart with few comparisons each: the search
// for what an earlier object hides never compares each with every one before it.
TEST_F(HiddenWork, LookAlikesAreToldApartWithoutComparingEachPair) {
  const int n = 3000;
  std::vector<tri> plate, trading;
  std::vector<Ball> row;
  for (int k = 0; k < n; k++) {
    const double x = k % 60 - 30, y = k / 60 - 25;
    plate.push_back(facet(x, y, 0, x + 1, y, 0, 0, 0, 0));
    row.push_back({0, 0, 0.01 * k, 1, 6});
    // Over the same cells, one corner farther as another comes nearer: none hides another.
    trading.push_back(facet(-10, 1e-5 * k, 5, 10, -1e-5 * k, 5, 0, 0, -5));
  }
  const struct {
    const char* name;
    std::function<int()> show;
    int checks;  // at most this many comparisons
  } cases[] = {
      {"facets of a plate seen face-on", [&] { return show_mesh(plate); }, n},
      {"atoms in a row along the vertical", [&] { return show_spheres(row); }, n / 10},
      {"facets over one place, none hiding another", [&] { return show_mesh(trading); }, 40 * n},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rot_x = rot_y = rot_z = 0;
    UpdateAngles();
    ASSERT_EQ(c.show(), 0);
    const int64_t before = repeat_checks;
    int64_t visits;
    paint(&visits);
    EXPECT_LT(repeat_checks - before, c.checks);
  }
}

}  // namespace
