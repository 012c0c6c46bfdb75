#pragma once
// Our WebGPU renderer of ImGui's draw lists: one render pipeline, vertex and index buffers that
// grow with headroom, the projection in a uniform, and the font atlas as the one texture.
// ImGui's colours are sRGB bytes; on a target that encodes sRGB itself they are made linear in
// the shader, so that the screen shows the bytes ImGui meant.

#include "core/gpu/wgpu.h"
#include "shell/draw_rects.h"

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace caelumix {

// The texture id of ImGui's font atlas in our renderer.
inline const ImTextureID font_texture_id = reinterpret_cast<ImTextureID>(std::intptr_t{1});

class ImGuiRenderer {
 public:
  // `linearise`: the target turns linear values into sRGB on its way to the screen.
  ImGuiRenderer(const wgpu::Device& device, const wgpu::Queue& queue, WGPUTextureFormat format,
                bool linearise);

  // Uploads the font atlas if it was rebuilt since the last upload (or never uploaded), and
  // gives it our texture id. Call before each frame's ImGui::NewFrame.
  void update_font_texture(ImFontAtlas& atlas);
  // The atlas's fonts were replaced: upload it again at the next update_font_texture.
  void font_texture_changed() { font_uploaded_ = false; }

  // Writes the frame's vertices, indices and projection to the GPU; before the render pass.
  void upload(const ImDrawData& data);

  // At a draw command that carries a user callback, in draw order. The renderer's own state is
  // set again after it returns.
  using CallbackHandler = std::function<void(const ImDrawList& list, const ImDrawCmd& command)>;
  // Records the frame's draw lists into `pass` (after upload of the same data).
  void draw(const ImDrawData& data, const wgpu::RenderPassEncoder& pass,
            const TargetMapping& target, const CallbackHandler& on_callback);

 private:
  void reset_state(const wgpu::RenderPassEncoder& pass, const TargetMapping& target) const;
  void grow(wgpu::Buffer& buffer, uint64_t& capacity, uint64_t needed, WGPUBufferUsage usage,
            const char* label);

  wgpu::Device device_;
  wgpu::Queue queue_;
  wgpu::RenderPipeline pipeline_;
  wgpu::BindGroupLayout common_layout_;
  wgpu::BindGroupLayout texture_layout_;
  wgpu::Buffer uniforms_;
  wgpu::Sampler sampler_;
  wgpu::BindGroup common_group_;
  wgpu::Texture font_texture_;
  wgpu::BindGroup font_group_;
  bool font_uploaded_ = false;

  wgpu::Buffer vertices_;
  wgpu::Buffer indices_;
  uint64_t vertex_capacity_ = 0;  // bytes
  uint64_t index_capacity_ = 0;
  std::vector<ImDrawVert> vertex_staging_;
  std::vector<ImDrawIdx> index_staging_;
};

}  // namespace caelumix
