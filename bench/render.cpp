// Export face speed: shader module and pipeline creation, then one face of two presets at
// several sizes, samples and march qualities, in the renderer's bands and in one band; then
// whole strips of a landscape and a space preset at the export defaults.
// Prints tables; megapixels are face pixels (side x side) per second, from render_face to
// the readback being handed over.
#include "core/sky/renderer.h"
#include "core/preset/preset.h"
#include "core/preset/presets.h"
#include "core/sky/shaders.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Preset calibration_preset() {
  Preset p = default_preset();
  p.name = "calibration";
  p.layers = {new_layer(CalibrationParams{})};
  return p;
}

// A gradient, two lights, a band and noise: the far layers together.
Preset far_preset() {
  Preset p = default_preset();
  p.name = "far layers";
  GradientParams g;
  g.stops = {{0, rgb_color(0x101828)}, {0.5f, rgb_color(0x405878)}, {1, rgb_color(0x9fb4d0)}};
  LightParams sun_like;
  sun_like.toward = {30, 20};
  sun_like.color = rgb_color(0xffe0b0, 3);
  sun_like.glow = {0.4f, 15};
  LightParams ring;
  ring.shape = LightShape::ring;
  ring.toward = {-60, 40};
  ring.size = {20, 20};
  ring.color = rgb_color(0xa0c0ff, 2);
  BandParams band;
  band.width = 6;
  band.color = rgb_color(0xe8a070);
  NoiseParams noise;
  noise.scale = 5;
  noise.detail = 6;
  noise.high = rgb_color(0x604080);
  p.layers = {new_layer(g), new_layer(noise), new_layer(band), new_layer(sun_like), new_layer(ring)};
  p.layers[1].blend = BlendMode::screen;
  p.layers[1].opacity = 0.6f;
  return p;
}

// Deep space: a nebula behind stars, a sun, and a banded planet with rings and air.
Preset space_preset() {
  Preset p = default_preset();
  p.name = "space";
  p.type = BoxType::space;
  GradientParams g;
  g.stops = {{0, rgb_color(0x000000)}, {1, rgb_color(0x04050a)}};
  NebulaParams nebula;
  nebula.cover = 0.45f;
  SunParams sun;
  sun.toward = {60, 15};
  PlanetParams planet;
  planet.toward = {0, 0};
  planet.size = 25;
  planet.axis = {20, 75};
  planet.surface = PlanetSurface::gas;
  planet.atmosphere = 0.05f;
  planet.rings = {1.4f, 2.3f, 0.8f};
  p.layers = {new_layer(g), new_layer(nebula), new_layer(StarsParams{}), new_layer(sun), new_layer(planet)};
  return p;
}

Preset builtin_preset(const std::string& name) {
  for (const Preset& p : builtin_presets())
    if (p.name == name) return p;
  std::fprintf(stderr, "no built-in preset %s\n", name.c_str());
  std::exit(1);
}

// Best of `runs` timings of one face, from the first call to the pixels in hand.
double time_face(const GpuContext& gpu, const std::function<FaceReadback()>& start, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point t0 = Clock::now();
    FaceReadback readback = start();
    FacePoll poll;
    gpu.poll_until([&] {
      poll = poll_face(readback, gpu);
      return poll.status != FacePoll::Status::waiting;
    });
    const double t = seconds_since(t0);
    if (poll.status != FacePoll::Status::ready) {
      std::fprintf(stderr, "face failed: %s\n", poll.message.c_str());
      return -1;
    }
    best = std::min(best, t);
  }
  return best;
}

}  // namespace

int main() {
  // Time the compiles as a first start would see them: Mesa's on-disk shader cache would
  // otherwise hide them on every run after the first. Set the variable to false to keep it.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  GpuResult<GpuContext> made = create_headless_gpu();
  if (!made.ok()) {
    std::fprintf(stderr, "Error: %s\n", made.error().c_str());
    return 1;
  }
  const GpuContext& gpu = made.value();
  std::printf("GPU: %s\n\n", gpu.describe().c_str());

  {
    const Clock::time_point t0 = Clock::now();
    const wgpu::ShaderModule module = wgpu::create_shader_module(gpu.device, "sky.wgsl", shaders::sky_wgsl);
    const double module_s = seconds_since(t0);
    const Clock::time_point t1 = Clock::now();
    const wgpu::ComputePipeline pipeline = wgpu::create_compute_pipeline(gpu.device, "render_main", module, "render_main");
    const double pipeline_s = seconds_since(t1);
    std::printf("sky.wgsl (%zu bytes): module %.1f ms, render_main pipeline of every kind %.1f ms\n", shaders::sky_wgsl.size(),
                module_s * 1e3, pipeline_s * 1e3);
  }
  const Clock::time_point t2 = Clock::now();
  const std::shared_ptr<Renderer> renderer = create_renderer(gpu.device, gpu.queue);
  std::printf("create_renderer (both modules, the heightmap's three pipelines): %.1f ms\n", seconds_since(t2) * 1e3);
  // The first face builds the calibration's own sky pipeline; llvmpipe builds its program at a
  // pipeline's first dispatch, and again for each new kind of target (width and height each a
  // power of two or not): tiny faces show that cost alone.
  for (uint32_t side : {16u, 24u}) {
    const double first = time_face(
        gpu, [&] { return render_face(*renderer, calibration_preset(), 4, side, 1, 1); }, 1);
    std::printf("first face of side %u (%s): %.1f ms\n", side,
                (side & (side - 1)) == 0 ? "power of two" : "not a power of two", first * 1e3);
  }
  std::printf("\n");

  std::printf("%-12s %5s %7s %5s | %5s %9s %8s | %9s %8s\n", "preset", "side", "samples", "march", "bands",
              "banded ms", "MP/s", "1 band ms", "MP/s");
  const int runs = 3;
  for (const Preset& preset : {calibration_preset(), far_preset()}) {
    for (uint32_t side : {256u, 1024u}) {
      for (uint32_t samples : {1u, 2u}) {
        for (uint32_t march : {1u, 4u}) {
          const uint32_t rows = band_rows(side, samples, march);
          const uint32_t bands = (side + rows - 1) / rows;
          const double banded = time_face(gpu, [&] { return render_face(*renderer, preset, 4, side, samples, march); }, runs);
          const double whole = time_face(
              gpu, [&] { return render_face_in_bands(*renderer, preset, 4, side, samples, march, side); }, runs);
          const double mp = double(side) * side / 1e6;
          std::printf("%-12s %5u %7u %5u | %5u %9.1f %8.1f | %9.1f %8.1f\n", preset.name.c_str(), side, samples, march,
                      bands, banded * 1e3, mp / banded, whole * 1e3, mp / whole);
        }
      }
    }
  }

  // Whole strips at the export settings' defaults: six faces, each timed once.
  const uint32_t samples = 2, march = 4;
  std::printf("\nStrips at samples %u, march %u (six faces, each once)\n", samples, march);
  std::printf("%-12s %5s | %9s %9s %9s %8s\n", "preset", "side", "strip ms", "+Z ms", "slowest", "MP/s");
  for (const Preset& preset : {builtin_preset("Archipelago"), space_preset()}) {
    for (uint32_t side : {256u, 1024u}) {
      std::array<double, 6> face_s{};
      for (uint32_t face = 0; face < 6; ++face)
        face_s[face] = time_face(gpu, [&] { return render_face(*renderer, preset, face, side, samples, march); }, 1);
      double total = 0;
      for (double t : face_s) total += t;
      const double mp = 6.0 * side * side / 1e6;
      std::printf("%-12s %5u | %9.0f %9.0f %9.0f %8.2f\n", preset.name.c_str(), side, total * 1e3, face_s[4] * 1e3,
                  *std::max_element(face_s.begin(), face_s.end()) * 1e3, mp / total);
    }
  }
  return 0;
}
