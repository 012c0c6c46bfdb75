/*
 * Lists which face edges of a cube map touch and uses that list to find visible breaks between
 * rendered faces. seam_mismatches takes each seam from cube_seams, reads the outermost pixels and
 * their inward neighbours on both faces through edge_pixels, and lines the two runs up before
 * comparing them. The allowed difference grows with the picture's own steps nearby, so steep but
 * continuous pictures pass. cube_direction states the face orientation that the seam table
 * follows.
 */
#include "tests/support/cube_seams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace caelumix::test {

namespace {
constexpr uint32_t PX = 0, NX = 1, PY = 2, NY = 3, PZ = 4, NZ = 5;
using S = FaceSide;
}  // namespace

// An entry can be checked with cube_direction. The top of +X (t = -1) is {1, 1, -s} and the right
// of +Y (s = 1) is {1, 1, t}; they meet where t = -s, so that seam is reversed.
const std::array<CubeSeam, 12>& cube_seams() {
  // Worked out from the face orientation: on the four side faces up in the image is +Y; the top
  // of +Y's image is -Z and the top of -Y's image is +Z.
  static const std::array<CubeSeam, 12> seams = {{
      {{PX, S::top}, {PY, S::right}, true},
      {{PX, S::bottom}, {NY, S::right}, false},
      {{PX, S::left}, {PZ, S::right}, false},
      {{PX, S::right}, {NZ, S::left}, false},
      {{NX, S::top}, {PY, S::left}, false},
      {{NX, S::bottom}, {NY, S::left}, true},
      {{NX, S::left}, {NZ, S::right}, false},
      {{NX, S::right}, {PZ, S::left}, false},
      {{PY, S::top}, {NZ, S::top}, true},
      {{PY, S::bottom}, {PZ, S::top}, false},
      {{NY, S::top}, {PZ, S::bottom}, false},
      {{NY, S::bottom}, {NZ, S::bottom}, true},
  }};
  return seams;
}

// The middle of a face, s = t = 0, gives its axis, such as {1, 0, 0} for +X. An index of 5 or more
// is treated as -Z.
std::array<float, 3> cube_direction(uint32_t face, float s, float t) {
  switch (face) {
    case PX:
      return {1, -t, -s};
    case NX:
      return {-1, -t, s};
    case PY:
      return {s, 1, t};
    case NY:
      return {s, -1, -t};
    case PZ:
      return {s, -t, 1};
    default:
      return {-s, -t, -1};
  }
}

std::vector<std::array<float, 3>> edge_pixels(const FacePixels& face, uint32_t side, FaceSide which,
                                              uint32_t inset) {
  std::vector<std::array<float, 3>> run;
  run.reserve(side);
  for (uint32_t i = 0; i < side; ++i) {
    // One coordinate keeps running along the edge while the switch pins the other. inset must be
    // less than side: at side 8, inset 1 on the bottom gives row 6, but a larger inset would wrap
    // the unsigned subtraction or index past the face.
    uint32_t x = i, y = i;
    switch (which) {
      case S::top:
        y = inset;
        break;
      case S::bottom:
        y = side - 1 - inset;
        break;
      case S::left:
        x = inset;
        break;
      case S::right:
        x = side - 1 - inset;
        break;
    }
    run.push_back(face[size_t(y) * side + x]);
  }
  return run;
}

const char* face_name(uint32_t face) {
  static const char* names[] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
  return face < 6 ? names[face] : "?";
}

namespace {
const char* side_name(FaceSide side) {
  switch (side) {
    case S::top:
      return "top";
    case S::right:
      return "right";
    case S::bottom:
      return "bottom";
    default:
      return "left";
  }
}
}  // namespace

std::vector<std::string> seam_mismatches(const std::array<FacePixels, 6>& faces, uint32_t side,
                                         float slack, float margin) {
  std::vector<std::string> out;
  for (const CubeSeam& seam : cube_seams()) {
    auto a = edge_pixels(faces[seam.a.face], side, seam.a.side);
    auto a_in = edge_pixels(faces[seam.a.face], side, seam.a.side, 1);
    auto b = edge_pixels(faces[seam.b.face], side, seam.b.side);
    auto b_in = edge_pixels(faces[seam.b.face], side, seam.b.side, 1);
    // After this, index i means the same place on the cube in all four runs. b_in must be turned
    // with b, or the inward steps would pair unrelated pixels.
    if (seam.reversed) {
      std::reverse(b.begin(), b.end());
      std::reverse(b_in.begin(), b_in.end());
    }
    for (uint32_t i = 0; i < side; ++i) {
      for (int c = 0; c < 3; ++c) {
        float across = std::fabs(a[i][c] - b[i][c]);
        // The picture's steps between neighbouring pixels next to this seam pixel: inward on
        // both faces and along the edge, one pixel on either side.
        float step = 0;
        // For i = 5, j takes 4, 5 and 6, and the steps along the edge cover the pairs 3-4, 4-5 and
        // 5-6. The ends are clipped, and j - 1 is read only when j is above 0.
        for (uint32_t j = (i > 0 ? i - 1 : 0); j <= i + 1 && j < side; ++j) {
          step = std::max(step, std::fabs(a[j][c] - a_in[j][c]));
          step = std::max(step, std::fabs(b[j][c] - b_in[j][c]));
          if (j > 0) {
            step = std::max(step, std::fabs(a[j][c] - a[j - 1][c]));
            step = std::max(step, std::fabs(b[j][c] - b[j - 1][c]));
          }
        }
        // The negated form also reports NaN, for which any comparison is false. With the defaults
        // a step of 0.01 allows 3 * 0.01 + 0.002 = 0.032 across the seam.
        if (!(across <= slack * step + margin)) {
          // One line is written per failing channel, so a single pixel can add up to three.
          char line[160];
          std::snprintf(line, sizeof line, "%s %s / %s %s pixel %u channel %d: %g vs %g",
                        face_name(seam.a.face), side_name(seam.a.side), face_name(seam.b.face),
                        side_name(seam.b.side), i, c, a[i][c], b[i][c]);
          out.emplace_back(line);
        }
      }
    }
  }
  return out;
}

}  // namespace caelumix::test
