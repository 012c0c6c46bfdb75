#pragma once
// The sky renderer on the GPU: the Renderer with its pipelines and the terrain maps it keeps,
// and export faces rendered in bands and read back without blocking.

#include "core/export/face_pixels.h"
#include "core/gpu/gpu_context.h"
#include "core/sky/pack.h"
#include "core/sky/records.h"
#include "core/sky/shaders.h"
#include "core/gpu/wgpu.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace caelumix {

struct Preset;

// One terrain's heightmap, made once from its recipe. A face or a picture holds the map it
// started with until its last band is in, so a map made meanwhile for another terrain is a
// buffer of its own and never what those bands read.
struct TerrainMap {
  std::optional<GpuGen> gen;  // the recipe; empty for the renderer's stand-in without terrain
  wgpu::Buffer heights;       // "heights": 2048 x 2048 f32, 0..1 once made
  PendingErrorCheck verdict;  // the GPU's verdict on the passes that made it
};

// The one GPU object of the sky renderer, held by the sky worker and used on its thread alone.
// Everything is made once; only the two caches change, through the read-only reference every
// operation takes: the sky pipelines, built as pictures ask for them, and the terrain maps.
struct Renderer {
  wgpu::Device device;
  wgpu::Queue queue;
  wgpu::ShaderModule sky;
  wgpu::ComputePipeline height_pipeline;  // the heightmap module's three passes
  wgpu::ComputePipeline range_pipeline;
  wgpu::ComputePipeline shape_pipeline;
  wgpu::Buffer height_range;  // "height range": lowest and highest raw height, while a map is made
  // Bound in place of a map where no terrain is drawn: the sky shader then reads no height.
  std::shared_ptr<const TerrainMap> no_terrain;

  // render_main of sky.wgsl built for each set of kinds asked for so far (see sky_pipeline);
  // never emptied while the renderer lives.
  mutable std::map<KindSet, wgpu::ComputePipeline> sky_pipelines;

  // The terrain maps made, the last asked for first: at most KEPT_TERRAIN_MAPS of them, the
  // newest, wait for the next picture or face of their terrain; more only while held.
  mutable std::vector<std::shared_ptr<const TerrainMap>> terrain_maps;
};

// 16 MB each: enough for an export's terrain and the preview's, each kept across the other's turns.
inline constexpr size_t KEPT_TERRAIN_MAPS = 2;

inline constexpr uint32_t HEIGHTMAP_TEXELS = 2048;

// Compiles the sky and heightmap modules and builds the heightmap's three pipelines; sky
// pipelines are built when a picture first needs them. A module or pipeline that the GPU
// rejects is left in its error state; every face drawn with it then fails. The shader texts
// can be swapped for tests: a sky text must declare `override kinds_mask: u32`.
std::shared_ptr<Renderer> create_renderer(const wgpu::Device& device, const wgpu::Queue& queue,
                                          std::string_view sky_wgsl = shaders::sky_wgsl,
                                          std::string_view heightmap_wgsl = shaders::heightmap_wgsl);

// render_main built for `kinds` (its `kinds_mask`): the code of every other kind is compiled
// out, so the pipeline draws only pictures whose kinds are among them, each exactly as the
// full shader would. Built on the first call for a set, on the calling thread, which blocks
// for the whole compile (seconds on llvmpipe with a cold shader cache), then kept.
wgpu::ComputePipeline sky_pipeline(const Renderer& renderer, KindSet kinds);

// The pipeline that draws `preset`: the one of exactly its kinds (kinds_used). Coarser sets,
// shared between presets, would build fewer pipelines but each slower to build and to draw
// (bench_kinds measures both).
wgpu::ComputePipeline sky_pipeline(const Renderer& renderer, const Preset& preset);

// Whether the pipeline for `kinds` is built, without building it.
bool sky_pipeline_built(const Renderer& renderer, KindSet kinds);

// The heightmap that a picture about to be drawn will read.
struct HeightmapUse {
  std::shared_ptr<const TerrainMap> map;  // what to bind; the stand-in when there is no terrain
  bool remade = false;      // this call submitted the three passes
  PendingErrorCheck check;  // the GPU's verdict on that map (ready and without error when it
                            // was confirmed before, or there is no terrain)
};

// The map of the first visible terrain: the one kept for its recipe, made (confirmed by the
// GPU) or on its way (submitted, verdict not in yet), or else a new one whose three passes go in
// a submission of their own, inside an error scope of their own, so that their verdict does not
// hang on the caller's work. Any work submitted after this call sees the new map. A map whose
// verdict was an error is let go of, so the next call for that terrain submits the passes again;
// a caller that keeps a picture (the preview) should draw it again when `check` reports an error.
// The caller holds `map` for as long as its work binds it.
HeightmapUse make_heightmap(const Renderer& renderer, const Preset& preset);

// A face being drawn: its GPU objects, and where its next band starts.
struct FaceDrawing;

// A face on its way back from the GPU.
struct FaceReadback {
  wgpu::Buffer buffer;       // "face readback": row_bytes x side bytes of rgba16float rows
  wgpu::PendingMap map;      // the asynchronous map, shared with its completion callback
  PendingErrorCheck errors;  // what the GPU said about the face's recording and submissions
  PendingErrorCheck heightmap;  // what it said about the terrain map the face reads
  uint32_t side = 0;
  uint32_t row_bytes = 0;    // ceil(side / 32) x 256: rows padded to the copy alignment
  std::string refused;       // set when render_face or start_face could not start the face at all
  std::shared_ptr<FaceDrawing> drawing;        // set while bands remain to be submitted
  std::vector<PendingErrorCheck> band_errors;  // what the GPU said about each later submission
};

struct FacePoll {
  enum class Status : uint8_t { ready = 0, failed = 1, waiting = 2 };
  Status status = Status::waiting;
  FacePixels pixels;    // when ready
  std::string message;  // when failed: one line
};

// Bytes from one readback row to the next for a face of `side` pixels.
constexpr uint32_t face_row_bytes(uint32_t side) { return (side + 31u) / 32u * 256u; }

// Rows a band of an export face holds: rows x side x samples^2 x march stays at or below
// 262144, as a multiple of 8 from 8 to side rounded up to 8.
uint32_t band_rows(uint32_t side, uint32_t samples, uint32_t march);

// Records and submits one face (0..5: +X, -X, +Y, -Y, +Z, -Z) in bands of rows, one
// submission each, then asks for the readback's map. Never waits for the GPU.
// `samples` 0 is taken as 1; `march` 0 as 1 and above 64 as 64.
FaceReadback render_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                         uint32_t samples, uint32_t march);

// render_face with bands of `rows` rows (a multiple of 8, at least 8) in place of band_rows',
// and, when given, the pipeline of `kinds` (which must hold the preset's own) in place of the
// preset's: for measuring what banding and the compiled kinds cost, and for comparing
// pipelines.
FaceReadback render_face_in_bands(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                                  uint32_t samples, uint32_t march, uint32_t rows,
                                  std::optional<KindSet> kinds = std::nullopt);

// A face whose bands are submitted a few at a time by continue_face, so that no turn carries
// the whole face on a GPU that runs its work inside the submission (a CPU rasteriser). Bands
// are smaller than render_face's: rows x columns x samples^2 x march stays at or below 65536,
// in at least 8 rows; where 8 whole rows hold more, a band is a tile of at least 8 columns.
// The pixels are the same as render_face's.
FaceReadback start_face(const Renderer& renderer, const Preset& preset, uint32_t face, uint32_t side,
                        uint32_t samples, uint32_t march);

// Submits the face's next bands until about `budget` has passed in the submissions (at least
// one band a call), and once the last band is in, the copy and the map. True when nothing is
// left to submit. Never waits for the GPU beyond what its submissions take.
bool continue_face(const Renderer& renderer, FaceReadback& readback, std::chrono::nanoseconds budget);

// Processes GPU events without waiting, then reports the face: ready (linear RGB), failed
// (a one-line message) or still waiting. Never blocks.
FacePoll poll_face(const FaceReadback& readback, const GpuContext& gpu);

}  // namespace caelumix
