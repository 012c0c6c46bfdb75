/*
 * Builds the pipeline, sampler and uniform that draw a texture over the target, and the bind group
 * that selects which texture. The pipeline depends on the target's format, and the uniform tells
 * the shader whether it must encode sRGB, so that encoding happens exactly once. Create the Blit
 * first; each view shown then needs its own bind group.
 */
#include "ui/blit.h"

#include "core/sky/records.h"
#include "ui/shaders.h"

namespace caelumix {

// Any format not listed counts as linear, which makes the shader encode.
bool is_srgb_format(WGPUTextureFormat format) {
  return format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb;
}

Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format) {
  return create_blit(device, target_format, is_srgb_format(target_format));
}

Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format, bool target_encodes_srgb) {
  const wgpu::ShaderModule module = wgpu::create_shader_module(device, "blit.wgsl", shaders::blit_wgsl);

  WGPUColorTargetState colour{};
  colour.format = target_format;
  colour.blend = nullptr;  // the picture replaces what is there
  colour.writeMask = WGPUColorWriteMask_All;
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = wgpu::str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &colour;
  WGPURenderPipelineDescriptor desc{};
  desc.label = wgpu::str("blit");
  // With no explicit layout, WebGPU derives it from the shader; blit_bind_group therefore asks the
  // pipeline for group 0.
  desc.layout = nullptr;
  desc.vertex.module = module.get();
  desc.vertex.entryPoint = wgpu::str("vs_main");  // no vertex buffers: one triangle from its index
  desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  desc.primitive.frontFace = WGPUFrontFace_CCW;
  desc.primitive.cullMode = WGPUCullMode_None;
  desc.multisample.count = 1;
  desc.multisample.mask = 0xFFFFFFFFu;
  desc.multisample.alphaToCoverageEnabled = 0;
  desc.fragment = &fragment;

  Blit blit;
  blit.pipeline = wgpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &desc));
  blit.sampler = wgpu::create_linear_clamp_sampler(device, "");
  // Only x carries the flag; the zeros fill up the vector.
  const Vec4f mode{target_encodes_srgb ? 0.0f : 1.0f, 0, 0, 0};
  blit.mode = wgpu::create_buffer_with_data(device, "blit mode", WGPUBufferUsage_Uniform, &mode, sizeof mode);
  return blit;
}

wgpu::BindGroup blit_bind_group(const Blit& blit, const wgpu::Device& device, const wgpu::TextureView& view) {
  // Bindings 0, 1 and 2 must match the declarations in blit.wgsl.
  return wgpu::create_bind_group(device, "blit", wgpu::bind_group_layout(blit.pipeline, 0),
                                 {wgpu::bind(0, view), wgpu::bind(1, blit.sampler), wgpu::bind(2, blit.mode)});
}

}  // namespace caelumix
