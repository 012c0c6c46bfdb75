// The terrain heightmap's cache: the three passes are recorded only when the first visible
// terrain's recipe changed, whoever (preview or export) draws it first.
#include "core/sky/renderer.h"
#include "core/sky/pack.h"

namespace caelumix {

bool make_heightmap(const Renderer& renderer, const wgpu::CommandEncoder& encoder, const Preset& preset) {
  const std::optional<GpuGen> gen = pack_scene(preset).gen;
  if (!gen) return false;  // no visible terrain: the map stays as it is
  std::lock_guard lock(renderer.heightmap_mutex);
  if (renderer.heightmap_made == gen) return false;

  const wgpu::Buffer gen_buffer =
      wgpu::create_buffer_with_data(renderer.device, "gen", WGPUBufferUsage_Uniform, &*gen, sizeof(GpuGen));
  struct Pass {
    const wgpu::ComputePipeline& pipeline;
    bool uses_range;
    uint32_t groups;
  };
  // 256 x 256 workgroups of 8 x 8 cover the 2048 x 2048 texels; the range is one workgroup.
  const Pass passes[] = {{renderer.height_pipeline, false, HEIGHTMAP_TEXELS / 8},
                         {renderer.range_pipeline, true, 1},
                         {renderer.shape_pipeline, true, HEIGHTMAP_TEXELS / 8}};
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
  // Set when recorded, not when done: every reader records after this, in queue order.
  renderer.heightmap_made = gen;
  return true;
}

}  // namespace caelumix
