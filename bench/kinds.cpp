// Kind-specialised sky pipelines: for every built-in preset, the time to build the pipeline of
// its kinds (creation, then llvmpipe's own build at the first dispatch) and one face drawn with
// it, against the same face drawn with the full shader; then the same for coarser groupings of
// the kinds, which share pipelines between presets at the price of compiling in more code.
// Faces are 256 px at samples 2, march 4 (the export's defaults), best of three, from
// render_face to the pixels in hand.
//
// Mesa's on-disk shader cache is off, so every build is a first start's; run with
// MESA_SHADER_CACHE_DISABLE=false (and a MESA_SHADER_CACHE_DIR) twice to see warm builds.
//   bench_kinds [side] [--no-groups]
#include "core/sky/renderer.h"
#include "core/sky/pack.h"
#include "core/preset/preset.h"
#include "core/preset/presets.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace caelumix;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process (llvmpipe's threads included), in ms: unlike the wall clock it
// does not grow when other programs share the machine.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall and CPU time of one piece of work, in ms.
struct Cost {
  double wall = 0;
  double cpu = 0;
};

Cost measure(const std::function<void()>& work) {
  const Clock::time_point t0 = Clock::now();
  const double c0 = cpu_ms();
  work();
  return {ms_since(t0), cpu_ms() - c0};
}

// Short names, so that a set fits a column.
constexpr const char* KIND_NAMES[] = {"",     "grad",  "calib", "light", "band", "noise", "sun",    "cloud",
                                      "terr", "water", "lava",  "haze",  "stars", "neb",  "galaxy", "planet"};

std::string kind_list(KindSet kinds) {
  std::string out;
  for (uint32_t k = 1; k <= 15; ++k) {
    if (!(kinds & kind_bit(k))) continue;
    if (!out.empty()) out += ",";
    out += KIND_NAMES[k];
  }
  return kinds == ALL_KINDS ? "all" : out.empty() ? "-" : out;
}

// Draws one face and waits for it; false when it failed.
bool draw(const GpuContext& gpu, const std::function<FaceReadback()>& start) {
  FaceReadback readback = start();
  FacePoll poll;
  gpu.poll_until([&] {
    poll = poll_face(readback, gpu);
    return poll.status != FacePoll::Status::waiting;
  });
  if (poll.status != FacePoll::Status::ready) std::fprintf(stderr, "face failed: %s\n", poll.message.c_str());
  return poll.status == FacePoll::Status::ready;
}

// The best wall and the best CPU time of `runs` draws of one face, from render_face to the
// pixels in hand.
Cost time_face(const GpuContext& gpu, const std::function<FaceReadback()>& start, int runs) {
  Cost best{1e30, 1e30};
  for (int i = 0; i < runs; ++i) {
    const Cost c = measure([&] { draw(gpu, start); });
    best = {std::min(best.wall, c.wall), std::min(best.cpu, c.cpu)};
  }
  return best;
}

struct Build {
  Cost create;  // wgpuDeviceCreateComputePipeline
  Cost first;   // the first dispatch (a 16 px face), where llvmpipe builds its program
};

// Builds the pipeline of `kinds` and draws a first small face with it.
Build build(const GpuContext& gpu, const Renderer& renderer, const Preset& preset, KindSet kinds) {
  // A new terrain's map is made first, so that its passes do not count as the build.
  const PendingErrorCheck map = make_heightmap(renderer, preset).check;
  gpu.poll_until([&] { return map.ready(); });
  Build b;
  b.create = measure([&] { sky_pipeline(renderer, kinds); });
  b.first = measure([&] { draw(gpu, [&] { return render_face_in_bands(renderer, preset, 4, 16, 1, 1, 16, kinds); }); });
  return b;
}

// A coarse grouping: the pipeline for a preset holds every group that one of its kinds is in.
struct Grouping {
  const char* name;
  std::vector<KindSet> groups;
};

KindSet coarse(const Grouping& g, KindSet used) {
  KindSet out = 0;
  for (KindSet group : g.groups)
    if (used & group) out |= group;
  return out;
}

constexpr KindSet bits(std::initializer_list<uint32_t> kinds) {
  KindSet out = 0;
  for (uint32_t k : kinds) out |= kind_bit(k);
  return out;
}

}  // namespace

// "create + first dispatch" of a build, wall (CPU) in seconds.
std::string build_text(const Build& b) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f + %.2f (%.2f + %.2f)", b.create.wall / 1e3, b.first.wall / 1e3,
                b.create.cpu / 1e3, b.first.cpu / 1e3);
  return text;
}

int main(int argc, char** argv) {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // rows as they come: a cold run takes minutes
  const uint32_t side = argc > 1 && argv[1][0] != '-' ? static_cast<uint32_t>(std::atoi(argv[1])) : 256;
  bool groups = true;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--no-groups") == 0) groups = false;
  const uint32_t samples = 2, march = 4;
  const int runs = 5;

  GpuResult<GpuContext> made = create_headless_gpu();
  if (!made.ok()) {
    std::fprintf(stderr, "Error: %s\n", made.error().c_str());
    return 1;
  }
  const GpuContext& gpu = made.value();
  std::printf("GPU: %s; Mesa shader cache %s\n", gpu.describe().c_str(),
              std::strcmp(std::getenv("MESA_SHADER_CACHE_DISABLE"), "true") == 0 ? "off" : "on");
  std::printf("Builds: create + first dispatch, wall s (CPU s). Faces: %u px, samples %u, march %u, best of %d,\n"
              "wall ms (CPU ms of all llvmpipe threads).\n\n",
              side, samples, march, runs);
  const std::shared_ptr<Renderer> renderer = create_renderer(gpu.device, gpu.queue);
  const std::vector<Preset> presets = builtin_presets();
  const uint32_t rows = band_rows(side, samples, march);
  auto face_with = [&](const Preset& p, KindSet kinds) {
    return time_face(gpu, [&] { return render_face_in_bands(*renderer, p, 4, side, samples, march, rows, kinds); },
                     runs);
  };

  std::map<KindSet, Build> builds;  // every set built, with its first build's cost
  builds[ALL_KINDS] = build(gpu, *renderer, presets[0], ALL_KINDS);
  std::printf("full shader: %s\n\n", build_text(builds[ALL_KINDS]).c_str());

  std::printf("%-15s %-9s %-45s | %-27s | %-15s %-15s %s\n", "preset", "type", "kinds (exact set)",
              "build (a set built before: -)", "full shader", "exact set", "CPU gain");
  std::vector<Cost> full_face(presets.size()), exact_face(presets.size());
  for (size_t i = 0; i < presets.size(); ++i) {
    const Preset& p = presets[i];
    const KindSet kinds = kinds_used(p);
    std::string built = "-";
    if (!builds.contains(kinds)) {
      builds[kinds] = build(gpu, *renderer, p, kinds);
      built = build_text(builds[kinds]);
    }
    full_face[i] = face_with(p, ALL_KINDS);
    exact_face[i] = face_with(p, kinds);
    std::printf("%-15s %-9s %-45s | %-27s | %6.0f (%6.0f) %6.0f (%6.0f) %5.1fx\n", p.name.c_str(),
                std::string(box_type_word(p.type)).c_str(), kind_list(kinds).c_str(), built.c_str(),
                full_face[i].wall, full_face[i].cpu, exact_face[i].wall, exact_face[i].cpu,
                full_face[i].cpu / exact_face[i].cpu);
  }
  auto totals = [&](const std::set<KindSet>& sets) {
    Cost create, first;
    for (KindSet k : sets) {
      create = {create.wall + builds[k].create.wall, create.cpu + builds[k].create.cpu};
      first = {first.wall + builds[k].first.wall, first.cpu + builds[k].first.cpu};
    }
    std::printf("%zu sets built for the 30 presets: %s s in all\n", sets.size(),
                build_text({create, first}).c_str());
  };
  std::set<KindSet> exact_sets;
  for (const Preset& p : presets) exact_sets.insert(kinds_used(p));
  totals(exact_sets);
  if (!groups) return 0;

  // far: the layers at infinity that every box type uses; sky: what lies over the land;
  // land: the ground and its liquids; space: stars, nebulae, galaxies, planets.
  const KindSet far = bits({1, 2, 3, 4, 5, 6});
  const KindSet sky = bits({7, 11});
  const KindSet land = bits({8, 9, 10});
  const KindSet space = bits({12, 13, 14, 15});
  std::vector<KindSet> far_and_singles{far};
  for (uint32_t k = 7; k <= 15; ++k) far_and_singles.push_back(kind_bit(k));
  const Grouping groupings[] = {
      {"land or not", {far | sky | space, land}},
      {"far / sky+land / space", {far, sky | land, space}},
      {"far / sky / land / space", {far, sky, land, space}},
      {"far as one, every other kind alone", far_and_singles},
  };
  for (const Grouping& g : groupings) {
    std::printf("\nGrouping: %s\n", g.name);
    std::printf("%-15s %-45s | %-27s | %-15s %s\n", "preset", "pipeline kinds", "build (a set built before: -)",
                "face", "CPU vs exact");
    std::set<KindSet> sets;
    double cpu_sum = 0, exact_sum = 0;
    for (size_t i = 0; i < presets.size(); ++i) {
      const Preset& p = presets[i];
      const KindSet kinds = coarse(g, kinds_used(p));
      sets.insert(kinds);
      // A set built before (by another grouping, an exact set or the full shader) is not built
      // again; its first build counts for this grouping too.
      std::string built = "-";
      if (!builds.contains(kinds)) {
        builds[kinds] = build(gpu, *renderer, p, kinds);
        built = build_text(builds[kinds]);
      }
      const Cost face = kinds == kinds_used(p) ? exact_face[i] : face_with(p, kinds);
      cpu_sum += face.cpu;
      exact_sum += exact_face[i].cpu;
      std::printf("%-15s %-45s | %-27s | %6.0f (%6.0f) %5.0f%%\n", p.name.c_str(), kind_list(kinds).c_str(),
                  built.c_str(), face.wall, face.cpu, 100 * face.cpu / exact_face[i].cpu);
    }
    totals(sets);
    std::printf("CPU of the 30 faces against the exact sets': %.0f%%\n", 100 * cpu_sum / exact_sum);
  }
  return 0;
}
