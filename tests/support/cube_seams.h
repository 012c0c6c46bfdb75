#pragma once
// Where the six faces of a cube map meet, for seam tests of rendered faces. Faces are in the
// cube map's order +X, -X, +Y, -Y, +Z, -Z, each image running from its top-left pixel.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/export/face_pixels.h"

namespace caelumix::test {

enum class FaceSide { top, right, bottom, left };

struct FaceEdge {
  uint32_t face = 0;
  FaceSide side = FaceSide::top;
};

// Two face edges that touch along one edge of the cube. Each edge's pixels are listed in image
// order (left to right along a top or bottom, top to bottom along a left or right side);
// `reversed` says that the two lists run in opposite directions.
struct CubeSeam {
  FaceEdge a;
  FaceEdge b;
  bool reversed = false;
};

// The twelve edges of the cube map.
const std::array<CubeSeam, 12>& cube_seams();

// The unnormalised direction through a face's image at (s, t), each -1 to 1 from the top left:
// the cube map's own orientation, written out independently of the shader.
std::array<float, 3> cube_direction(uint32_t face, float s, float t);

// The `side` pixels along one side of a face, in image order; `inset` steps that many pixels
// toward the face's middle (0 the outermost row or column).
std::vector<std::array<float, 3>> edge_pixels(const FacePixels& face, uint32_t side, FaceSide which,
                                              uint32_t inset = 0);

// Compares the pixels on both sides of every seam. Pixels straddling a seam are one pixel apart,
// as are a seam pixel and its inward neighbour, so a smooth picture's step across a seam is
// bounded by the steps beside it: each channel's difference across the seam must be at most
// `slack` times the larger inward step of the two faces there, plus `margin`.
// Returns one line for each seam pixel that breaks the bound (empty when all agree).
std::vector<std::string> seam_mismatches(const std::array<FacePixels, 6>& faces, uint32_t side,
                                         float slack = 3.0f, float margin = 2e-3f);

const char* face_name(uint32_t face);

}  // namespace caelumix::test
