// The seam table that GPU seam tests rely on, checked against the cube's geometry.
#include "tests/support/cube_seams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using namespace caelumix;
using namespace caelumix::test;

namespace {

// The corners of an edge's pixel run, first and last, as cube directions.
std::pair<std::array<float, 3>, std::array<float, 3>> run_ends(FaceEdge e) {
  switch (e.side) {
    case FaceSide::top:
      return {cube_direction(e.face, -1, -1), cube_direction(e.face, 1, -1)};
    case FaceSide::bottom:
      return {cube_direction(e.face, -1, 1), cube_direction(e.face, 1, 1)};
    case FaceSide::left:
      return {cube_direction(e.face, -1, -1), cube_direction(e.face, -1, 1)};
    default:
      return {cube_direction(e.face, 1, -1), cube_direction(e.face, 1, 1)};
  }
}

}  // namespace

TEST(CubeSeams, EverySideOfEveryFaceMeetsExactlyOneOther) {
  std::set<std::pair<uint32_t, int>> seen;
  for (const CubeSeam& s : cube_seams()) {
    EXPECT_NE(s.a.face, s.b.face);
    EXPECT_TRUE(seen.insert({s.a.face, int(s.a.side)}).second);
    EXPECT_TRUE(seen.insert({s.b.face, int(s.b.side)}).second);
  }
  EXPECT_EQ(seen.size(), 24u);
}

TEST(CubeSeams, PairedEdgesRunBetweenTheSameCorners) {
  for (const CubeSeam& s : cube_seams()) {
    auto [a0, a1] = run_ends(s.a);
    auto [b0, b1] = run_ends(s.b);
    if (s.reversed) std::swap(b0, b1);
    SCOPED_TRACE(std::string(face_name(s.a.face)) + " with " + face_name(s.b.face));
    EXPECT_EQ(a0, b0);
    EXPECT_EQ(a1, b1);
  }
}

TEST(CubeSeams, FacesFollowTheCubeMapOrientation) {
  // Face middles on their axes; the top of the side faces is +Y, of +Y is -Z, of -Y is +Z.
  EXPECT_EQ(cube_direction(0, 0, 0), (std::array<float, 3>{1, 0, 0}));
  EXPECT_EQ(cube_direction(5, 0, 0), (std::array<float, 3>{0, 0, -1}));
  EXPECT_EQ(cube_direction(0, -1, -1), (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(cube_direction(2, -1, -1), (std::array<float, 3>{-1, 1, -1}));
  EXPECT_EQ(cube_direction(3, 0, -1), (std::array<float, 3>{0, -1, 1}));
}

TEST(CubeSeams, EdgePixelsRunInImageOrder) {
  const uint32_t side = 3;
  FacePixels face(side * side);
  for (uint32_t i = 0; i < side * side; ++i) face[i] = {float(i), 0, 0};
  auto first = [](const std::vector<std::array<float, 3>>& run) {
    std::vector<float> v;
    for (auto& p : run) v.push_back(p[0]);
    return v;
  };
  EXPECT_EQ(first(edge_pixels(face, side, FaceSide::top)), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(first(edge_pixels(face, side, FaceSide::right)), (std::vector<float>{2, 5, 8}));
  EXPECT_EQ(first(edge_pixels(face, side, FaceSide::bottom, 1)), (std::vector<float>{3, 4, 5}));
  EXPECT_EQ(first(edge_pixels(face, side, FaceSide::left, 1)), (std::vector<float>{1, 4, 7}));
}

TEST(CubeSeams, MismatchesReportOnlyBrokenSeams) {
  // Faces coloured by their own direction join smoothly; swapping two faces breaks seams.
  const uint32_t side = 8;
  std::array<FacePixels, 6> faces;
  for (uint32_t f = 0; f < 6; ++f) {
    for (uint32_t y = 0; y < side; ++y)
      for (uint32_t x = 0; x < side; ++x) {
        auto d = cube_direction(f, (x + 0.5f) / side * 2 - 1, (y + 0.5f) / side * 2 - 1);
        float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        faces[f].push_back({d[0] / len + 1, d[1] / len + 1, d[2] / len + 1});
      }
  }
  EXPECT_TRUE(seam_mismatches(faces, side).empty());
  std::swap(faces[0], faces[1]);
  EXPECT_FALSE(seam_mismatches(faces, side).empty());
}
