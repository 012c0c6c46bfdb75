#pragma once

#include <array>
#include <vector>

namespace caelumix {

// One rendered face: side x side linear RGB triples, row by row from the face's
// top-left pixel, so pixel (x, y) is entry y * side + x. Values above 1 are kept.
using FacePixels = std::vector<std::array<float, 3>>;

}  // namespace caelumix
