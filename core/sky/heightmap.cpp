// The terrain heightmap's cache: the three passes are submitted only when the first visible
// terrain's recipe is neither made nor on its way, whoever (preview or export) draws it first.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"

namespace caelumix {
namespace {

// Takes in the GPU's verdict on the last remake once it has arrived (the device's events are
// processed once a frame).
void settle(HeightmapCache& cache) {
  if (!cache.pending || !cache.verdict.ready()) return;
  if (!cache.verdict.error()) cache.made = cache.pending;
  cache.pending.reset();
  cache.verdict = {};
}

// Records and submits the three passes that make `heights` from `gen`.
void submit_passes(const Renderer& renderer, const GpuGen& gen) {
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
    std::vector<wgpu::Binding> entries{wgpu::bind(6, renderer.heights), wgpu::bind(7, gen_buffer)};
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

}  // namespace

HeightmapUse make_heightmap(const Renderer& renderer, const Preset& preset) {
  const std::optional<GpuGen> gen = pack_scene(preset).gen;
  if (!gen) return {};  // no visible terrain: the map stays as it is
  std::lock_guard lock(renderer.heightmap_mutex);
  HeightmapCache& cache = renderer.heightmap;
  settle(cache);
  if (cache.made == gen) return {};
  // Submitted and not yet judged: once is enough, the pictures after it wait for the verdict.
  if (cache.pending == gen) return {false, cache.verdict};

  ErrorScope scope(renderer.device);
  submit_passes(renderer, *gen);
  cache.made.reset();  // `heights` is being overwritten
  cache.pending = gen;
  cache.verdict = scope.end();
  return {true, cache.verdict};
}

}  // namespace caelumix
