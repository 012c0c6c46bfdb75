#pragma once
// Drives the sky shader's render_main directly from hand-made records, for tests of the shader
// itself: pictures in any mode, and colours toward chosen directions.
// The pipeline is the process's shared Renderer's (renderer_fixture.h), so it compiles once per
// process however a test program mixes the two. probe_main is not used: on llvmpipe a second
// pipeline of the whole sky costs as much again (tens of seconds), and a one-pixel camera
// picture looks along any direction as exactly.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/export/face_pixels.h"
#include "core/gpu/gpu_context.h"
#include "core/sky/records.h"

namespace caelumix::test {

// What the shader reads: the parameters, up to 32 layer records and the crunch palette.
struct SkyInput {
  GpuParams params;
  std::vector<GpuLayer> layers;
  std::vector<Vec4f> palette = {Vec4f{}};
};

// Parameters of an unturned box with nothing in the scene: identity turn, one sample, and
// the scene defaults the packing gives a preset without sun, terrain or liquid.
GpuParams plain_params();

// `input` with `info.x` set to its number of layers.
SkyInput sky_input(std::vector<GpuLayer> layers);

// One export face (mode 2) of `side` pixels a side with `samples` a side, rows `first_row` on
// drawn as one band (the rest stay at the texture's zero). Records a test failure and returns
// an empty list on a GPU error.
FacePixels render_sky_face(const SkyInput& input, uint32_t face, uint32_t side,
                           uint32_t samples = 1, uint32_t first_row = 0);
std::array<FacePixels, 6> render_sky_faces(const SkyInput& input, uint32_t side,
                                           uint32_t samples = 1);

// Any mode: `params` as given, apart from the picture's size (info.z, info.w) and first row.
FacePixels render_sky_picture(const SkyInput& input, uint32_t width, uint32_t height);

// The box's colour toward each direction (world space, need not be unit length), read back as
// half floats like every picture.
std::vector<std::array<float, 3>> probe_sky(const SkyInput& input,
                                            const std::vector<std::array<float, 3>>& directions);

}  // namespace caelumix::test
