#pragma once
// The window's display pass for the preview: the picture's texture drawn into the panel's
// rectangle, 3 vertices, 1 instance, no vertex buffer.

#include "core/gpu/wgpu.h"

namespace caelumix {

// One per window.
struct Blit {
  wgpu::RenderPipeline pipeline;  // "blit"
  wgpu::Sampler sampler;          // linear, clamped to the edge
  wgpu::Buffer mode;              // "blit mode": x 1 when the shader encodes sRGB
};

// True for the colour formats whose writes the hardware encodes as sRGB.
bool is_srgb_format(WGPUTextureFormat format);

// The display pass for a window whose colour format is `target_format`. The shader encodes
// sRGB itself unless the target does it on write: an sRGB format, or a surface that the
// backend encodes on its way to the screen (`target_encodes_srgb`).
Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format);
Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format, bool target_encodes_srgb);

// The blit's bind group that shows `view`.
wgpu::BindGroup blit_bind_group(const Blit& blit, const wgpu::Device& device, const wgpu::TextureView& view);

}  // namespace caelumix
