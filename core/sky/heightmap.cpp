// The terrain maps: one made for each recipe asked for, the three passes submitted only when no
// map of that recipe is kept, whoever (preview or export) draws the terrain first.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"

#include <algorithm>

namespace caelumix {
namespace {

// Records and submits the three passes that make `heights` from `gen`.
void submit_passes(const Renderer& renderer, const wgpu::Buffer& heights, const GpuGen& gen) {
  const wgpu::Buffer gen_buffer =
      wgpu::create_buffer_with_data(renderer.device, "gen", WGPUBufferUsage_Uniform, &gen, sizeof(GpuGen));
  struct Pass {
    const wgpu::ComputePipeline& pipeline;
    bool uses_range;
    uint32_t groups;
  };
  // 256 x 256 workgroups of 8 x 8 cover the 2048 x 2048 texels; the range is one workgroup.
  const Pass passes[] = {{renderer.height_pipeline, false, HEIGHTMAP_TEXELS / 8},
                         {renderer.range_pipeline, true, 1},
                         {renderer.shape_pipeline, true, HEIGHTMAP_TEXELS / 8}};
  const wgpu::CommandEncoder encoder = wgpu::create_command_encoder(renderer.device, "heightmap");
  for (const Pass& pass : passes) {
    std::vector<wgpu::Binding> entries{wgpu::bind(6, heights), wgpu::bind(7, gen_buffer)};
    if (pass.uses_range) entries.push_back(wgpu::bind(8, renderer.height_range));
    const wgpu::BindGroup group = wgpu::create_bind_group(renderer.device, "heightmap",
                                                          wgpu::bind_group_layout(pass.pipeline, 0), entries);
    const wgpu::ComputePassEncoder compute = wgpu::begin_compute_pass(encoder, "heightmap");
    wgpuComputePassEncoderSetPipeline(compute.get(), pass.pipeline.get());
    wgpuComputePassEncoderSetBindGroup(compute.get(), 0, group.get(), 0, nullptr);
    wgpuComputePassEncoderDispatchWorkgroups(compute.get(), pass.groups, pass.groups, 1);
    wgpuComputePassEncoderEnd(compute.get());
  }
  wgpu::submit(renderer.queue, wgpu::finish(encoder, "heightmap"));
}

// A new map of `gen`: its buffer and passes under one error scope, so that a refused buffer
// fails the map as a refused pass does.
std::shared_ptr<const TerrainMap> make_map(const Renderer& renderer, const GpuGen& gen) {
  auto map = std::make_shared<TerrainMap>();
  map->gen = gen;
  ErrorScope scope(renderer.device);
  constexpr uint64_t bytes = uint64_t{HEIGHTMAP_TEXELS} * HEIGHTMAP_TEXELS * sizeof(float);
  map->heights = wgpu::create_buffer(renderer.device, "heights", bytes, WGPUBufferUsage_Storage);
  submit_passes(renderer, map->heights, gen);
  map->verdict = scope.end();
  return map;
}

bool failed(const TerrainMap& map) { return map.verdict.ready() && map.verdict.error(); }

}  // namespace

HeightmapUse make_heightmap(const Renderer& renderer, const Preset& preset) {
  const std::optional<GpuGen> gen = pack_scene(preset).gen;
  if (!gen) return {renderer.no_terrain, false, {}};  // no visible terrain: no map is read
  auto& maps = renderer.terrain_maps;
  // Its holders see the error; the next call for its terrain makes it again.
  std::erase_if(maps, [](const auto& map) { return failed(*map); });
  const auto kept = std::find_if(maps.begin(), maps.end(), [&](const auto& map) { return map->gen == gen; });
  if (kept != maps.end()) {
    // Made, or submitted with its verdict still to come: once is enough.
    std::rotate(maps.begin(), kept, kept + 1);
    return {maps.front(), false, maps.front()->verdict};
  }
  maps.insert(maps.begin(), make_map(renderer, *gen));
  // The oldest maps that nothing holds any more go, down to the few kept; the new one stays.
  for (size_t i = maps.size(); i-- > 1 && maps.size() > KEPT_TERRAIN_MAPS;) {
    if (maps[i].use_count() == 1) maps.erase(maps.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return {maps.front(), true, maps.front()->verdict};
}

}  // namespace caelumix
