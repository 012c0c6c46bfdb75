#pragma once
// Drives the sky shader directly from hand-made records, for tests of the shader itself:
// a picture from `render_main` and colours toward chosen directions from `probe_main`.
// The sky module and render_main are the process's shared Renderer's (renderer_fixture.h), so
// they compile once per process however a test program mixes the two; probe_main is built
// from the same module once.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "face_pixels.h"
#include "gpu_context.h"
#include "gpu_records.h"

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

// Build times in this process, in seconds: the shared Renderer (both modules, four pipelines;
// zero when something made it earlier) and the probe pipeline.
struct SkyBuildTimes {
  double renderer = 0;
  double probe_pipeline = 0;
};
const SkyBuildTimes& sky_build_times();

// One export face (mode 2) of `side` pixels a side with `samples` a side, rows `first_row` on
// drawn as one band (the rest stay at the texture's zero). Records a test failure and returns
// an empty list on a GPU error.
FacePixels render_sky_face(const SkyInput& input, uint32_t face, uint32_t side,
                           uint32_t samples = 1, uint32_t first_row = 0);
std::array<FacePixels, 6> render_sky_faces(const SkyInput& input, uint32_t side,
                                           uint32_t samples = 1);

// Any mode: `params` as given, apart from the picture's size (info.z, info.w) and first row.
FacePixels render_sky_picture(const SkyInput& input, uint32_t width, uint32_t height);

// eval toward each direction (world space, need not be unit length).
std::vector<std::array<float, 3>> probe_sky(const SkyInput& input,
                                            const std::vector<std::array<float, 3>>& directions);

}  // namespace caelumix::test
