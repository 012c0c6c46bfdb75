/*
 * Makes the modules, the small buffers and the heightmap pipelines up front, and leaves each sky
 * pipeline to the first lookup of its kind set. A lookup by preset reduces to one by kind set,
 * which fills a mutable cache through a const Renderer and takes no lock.
 */
#include "core/sky/renderer.h"

namespace caelumix {

std::shared_ptr<Renderer> create_renderer(const wgpu::Device& device, const wgpu::Queue& queue,
                                          std::string_view sky_wgsl, std::string_view heightmap_wgsl) {
  auto r = std::make_shared<Renderer>();
  r->device = device;
  r->queue = queue;
  // The sky module holds no heightmap code, so building the heightmap's pipelines never
  // compiles the big module a second time.
  r->sky = wgpu::create_shader_module(device, "sky.wgsl", sky_wgsl);
  const wgpu::ShaderModule heightmap = wgpu::create_shader_module(device, "heightmap.wgsl", heightmap_wgsl);

  r->height_range = wgpu::create_buffer(device, "height range", 16, WGPUBufferUsage_Storage);
  auto no_terrain = std::make_shared<TerrainMap>();
  no_terrain->heights = wgpu::create_buffer(device, "no heights", 16, WGPUBufferUsage_Storage);
  r->no_terrain = std::move(no_terrain);

  r->height_pipeline = wgpu::create_compute_pipeline(device, "height_main", heightmap, "height_main");
  r->range_pipeline = wgpu::create_compute_pipeline(device, "range_main", heightmap, "range_main");
  r->shape_pipeline = wgpu::create_compute_pipeline(device, "shape_main", heightmap, "shape_main");
  return r;  // the heightmap module is released here; its pipelines keep what they need
}

wgpu::ComputePipeline sky_pipeline(const Renderer& renderer, KindSet kinds) {
  // One search serves both cases: a miss inserts an empty handle to be filled below, a hit leaves
  // the stored pipeline untouched.
  auto [at, added] = renderer.sky_pipelines.try_emplace(kinds);
  if (added) {
    // WGSL overrides are fixed when a pipeline is created, so each mask needs a pipeline of its
    // own.
    const WGPUConstantEntry mask = wgpu::constant("kinds_mask", kinds);
    at->second = wgpu::create_compute_pipeline(renderer.device, "render_main", renderer.sky, "render_main", {&mask, 1});
  }
  return at->second;
}

wgpu::ComputePipeline sky_pipeline(const Renderer& renderer, const Preset& preset) {
  return sky_pipeline(renderer, kinds_used(preset));
}

// Looks up with contains because operator[] would insert an empty handle, which sky_pipeline would
// then return as already built.
bool sky_pipeline_built(const Renderer& renderer, KindSet kinds) {
  return renderer.sky_pipelines.contains(kinds);
}

}  // namespace caelumix
