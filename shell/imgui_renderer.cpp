/*
 * Draws ImGui's frame through one WebGPU pipeline whose fixed objects are made in the constructor,
 * while the font texture and the geometry buffers are made once they are needed. In a frame,
 * update_font_texture keeps the atlas on the GPU, upload joins the vertices and indices of the
 * draw lists into two buffers, and draw turns the commands into indexed draws. draw finds a list's
 * place by summing the sizes of the lists before it, so it must walk the same data that upload
 * joined. Bind group 0 holds the projection and sampler, and group 1 the texture.
 */
#include "shell/imgui_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace caelumix {

namespace {

// reset_state binds the indices as Uint16. An ImGui built with 32-bit ImDrawIdx would have each
// index read as two, so the build stops here instead.
static_assert(sizeof(ImDrawIdx) == 2, "the index buffer holds 16-bit indices");
// The pipeline takes its offsets from offsetof, but its formats are fixed: two floats, two floats
// and four bytes, 8 + 8 + 4 = 20.
static_assert(sizeof(ImDrawVert) == 20 && offsetof(ImDrawVert, uv) == 8 &&
                  offsetof(ImDrawVert, col) == 16,
              "the vertex layout below must match ImDrawVert");

// Mirrors `Projection` in the shader below; they must match.
struct Projection {
  // Two vec2f fill 16 bytes without padding in a WGSL uniform, so upload can copy this struct byte
  // for byte.
  float scale[2];
  float translate[2];
};
static_assert(sizeof(Projection) == 16);

// Linearising happens per vertex, so colours are interpolated as linear values; alpha is left as
// it is. select takes its second argument where the condition holds, so a channel of 0.04 becomes
// 0.04 / 12.92, about 0.0031, while 0.5 takes the power curve to about 0.214.
constexpr const char* shader_source = R"wgsl(
// Must match `Projection` in imgui_renderer.cpp.
struct Projection {
  scale: vec2f,
  translate: vec2f,
}

@group(0) @binding(0) var<uniform> projection: Projection;
@group(0) @binding(1) var atlas_sampler: sampler;
@group(1) @binding(0) var atlas: texture_2d<f32>;

// True when the target encodes sRGB itself: ImGui's sRGB colours are made linear first.
override linearise: bool = false;

struct Varyings {
  @builtin(position) position: vec4f,
  @location(0) uv: vec2f,
  @location(1) colour: vec4f,
}

fn srgb_to_linear(c: vec3f) -> vec3f {
  let low = c / 12.92;
  let high = pow((c + 0.055) / 1.055, vec3f(2.4));
  return select(high, low, c <= vec3f(0.04045));
}

@vertex
fn vs_main(@location(0) position: vec2f, @location(1) uv: vec2f,
           @location(2) colour: vec4f) -> Varyings {
  var out: Varyings;
  out.position = vec4f(position * projection.scale + projection.translate, 0.0, 1.0);
  out.uv = uv;
  out.colour = colour;
  if (linearise) {
    out.colour = vec4f(srgb_to_linear(colour.rgb), colour.a);
  }
  return out;
}

@fragment
fn fs_main(in: Varyings) -> @location(0) vec4f {
  return in.colour * textureSample(atlas, atlas_sampler, in.uv);
}
)wgsl";

wgpu::BindGroupLayout create_layout(const wgpu::Device& device, const char* label,
                                    const std::vector<WGPUBindGroupLayoutEntry>& entries) {
  WGPUBindGroupLayoutDescriptor desc{};
  desc.label = wgpu::str(label);
  desc.entryCount = entries.size();
  desc.entries = entries.data();
  return wgpu::BindGroupLayout::adopt(wgpuDeviceCreateBindGroupLayout(device.get(), &desc));
}

// The projection uniform (vertex stage) and the sampler (fragment stage).
wgpu::BindGroupLayout create_common_layout(const wgpu::Device& device) {
  // The entries start zeroed, and the one sub-structure filled in tells what kind of binding each
  // is. With minBindingSize given, WebGPU checks the buffer's size when the bind group is made
  // instead of at each draw.
  std::vector<WGPUBindGroupLayoutEntry> entries(2);
  entries[0].binding = 0;
  entries[0].visibility = WGPUShaderStage_Vertex;
  entries[0].buffer.type = WGPUBufferBindingType_Uniform;
  entries[0].buffer.minBindingSize = sizeof(Projection);
  entries[1].binding = 1;
  entries[1].visibility = WGPUShaderStage_Fragment;
  entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
  return create_layout(device, "imgui common", entries);
}

// The texture has a group of its own, so a new font atlas needs only a new group 1 and leaves the
// common group alone.
wgpu::BindGroupLayout create_texture_layout(const wgpu::Device& device) {
  std::vector<WGPUBindGroupLayoutEntry> entries(1);
  entries[0].binding = 0;
  entries[0].visibility = WGPUShaderStage_Fragment;
  // Float is the filterable sample type, which the filtering sampler of the common layout needs.
  entries[0].texture.sampleType = WGPUTextureSampleType_Float;
  entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
  return create_layout(device, "imgui texture", entries);
}

// The pass later given to draw must fit what is described here: one colour attachment of this
// format, one sample per pixel and no depth attachment.
wgpu::RenderPipeline create_pipeline(const wgpu::Device& device, WGPUTextureFormat format,
                                     bool linearise, const wgpu::BindGroupLayout& common,
                                     const wgpu::BindGroupLayout& texture) {
  wgpu::ShaderModule module = wgpu::create_shader_module(device, "imgui", shader_source);

  // The place in this array is the group number, so the order must match @group(0) and @group(1)
  // in the shader and the numbers set in reset_state and draw.
  WGPUBindGroupLayout layouts[] = {common.get(), texture.get()};
  WGPUPipelineLayoutDescriptor layout_desc{};
  layout_desc.label = wgpu::str("imgui");
  layout_desc.bindGroupLayoutCount = 2;
  layout_desc.bindGroupLayouts = layouts;
  auto layout = wgpu::PipelineLayout::adopt(
      wgpuDeviceCreatePipelineLayout(device.get(), &layout_desc));

  // The last value of each attribute is its @location in vs_main.
  WGPUVertexAttribute attributes[3]{};
  attributes[0] = {nullptr, WGPUVertexFormat_Float32x2, offsetof(ImDrawVert, pos), 0};
  attributes[1] = {nullptr, WGPUVertexFormat_Float32x2, offsetof(ImDrawVert, uv), 1};
  // Unorm8x4 hands the shader each colour byte divided by 255, so 128 arrives as about 0.502.
  attributes[2] = {nullptr, WGPUVertexFormat_Unorm8x4, offsetof(ImDrawVert, col), 2};
  WGPUVertexBufferLayout vertex_layout{};
  vertex_layout.stepMode = WGPUVertexStepMode_Vertex;
  vertex_layout.arrayStride = sizeof(ImDrawVert);
  vertex_layout.attributeCount = 3;
  vertex_layout.attributes = attributes;

  // ImGui's blending: colours unmultiplied, over what is there.
  WGPUBlendState blend{};
  blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha,
                 WGPUBlendFactor_OneMinusSrcAlpha};
  // Alpha is added unscaled so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
  // Scaling the source by its own alpha, as for the colours, would give only 0.5.
  blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
  WGPUColorTargetState target{};
  target.format = format;
  target.blend = &blend;
  target.writeMask = WGPUColorWriteMask_All;

  // Override constants are passed as doubles, and nonzero means true for a bool. Only vs_main
  // reads this one, so only the vertex stage gets it.
  WGPUConstantEntry constant{};
  constant.key = wgpu::str("linearise");
  constant.value = linearise ? 1.0 : 0.0;
  WGPUFragmentState fragment{};
  fragment.module = module.get();
  fragment.entryPoint = wgpu::str("fs_main");
  fragment.targetCount = 1;
  fragment.targets = &target;

  WGPURenderPipelineDescriptor desc{};
  desc.label = wgpu::str("imgui");
  desc.layout = layout.get();
  desc.vertex.module = module.get();
  desc.vertex.entryPoint = wgpu::str("vs_main");
  desc.vertex.constantCount = 1;
  desc.vertex.constants = &constant;
  desc.vertex.bufferCount = 1;
  desc.vertex.buffers = &vertex_layout;
  desc.primitive.topology = WGPUPrimitiveTopology_TriangleList;
  desc.primitive.frontFace = WGPUFrontFace_CCW;
  // With culling off, the winding of ImGui's triangles does not matter.
  desc.primitive.cullMode = WGPUCullMode_None;
  desc.multisample.count = 1;
  desc.multisample.mask = 0xFFFFFFFFu;
  desc.fragment = &fragment;
  return wgpu::RenderPipeline::adopt(wgpuDeviceCreateRenderPipeline(device.get(), &desc));
}

// ImGui's display (points) onto clip space, y pointing down.
Projection projection_of(const ImDrawData& data) {
  // Both sizes must be above zero, which upload checks first. For a display of 800 by 600 at (100,
  // 0), the x scale is 0.0025 and the x translation -1.25, so x = 100 lands on -1 and x = 900 on
  // 1. The y scale is negative, so y = 0 lands on 1, the top.
  const float left = data.DisplayPos.x, top = data.DisplayPos.y;
  const float width = data.DisplaySize.x, height = data.DisplaySize.y;
  return {{2.0f / width, -2.0f / height}, {-1.0f - 2.0f * left / width, 1.0f + 2.0f * top / height}};
}

// Room for a bit more than asked, so that a GUI that grows a little does not remake its
// buffers every frame.
uint64_t with_headroom(uint64_t bytes) {
  // The result is a multiple of 4, as buffer writes need: 12 bytes grow to 12 + 6 + 16384 = 16402,
  // rounded up to 16404. Asking for 0 still gives 16384, so a buffer is never empty.
  const uint64_t grown = bytes + bytes / 2 + 16384;
  return (grown + 3) / 4 * 4;
}

}  // namespace

ImGuiRenderer::ImGuiRenderer(const wgpu::Device& device, const wgpu::Queue& queue,
                             WGPUTextureFormat format, bool linearise)
    : device_(device), queue_(queue) {
  // The layouts come first, because the pipeline and the bind groups are made against them.
  common_layout_ = create_common_layout(device_);
  texture_layout_ = create_texture_layout(device_);
  pipeline_ = create_pipeline(device_, format, linearise, common_layout_, texture_layout_);
  uniforms_ = wgpu::create_buffer(device_, "imgui projection", sizeof(Projection),
                                  WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst);
  sampler_ = wgpu::create_linear_clamp_sampler(device_, "imgui");
  // The group refers to the uniform buffer, not to its contents, so upload can rewrite the
  // projection without a new group.
  common_group_ = wgpu::create_bind_group(device_, "imgui common", common_layout_,
                                          {wgpu::bind(0, uniforms_), wgpu::bind(1, sampler_)});
}

void ImGuiRenderer::update_font_texture(ImFontAtlas& atlas) {
  // The upload is skipped only if all three hold: our texture is current, the atlas has not been
  // invalidated by a change to its fonts, and it carries our id, which a fresh atlas does not. An
  // atlas already rebuilt with its id kept would pass, which is what font_texture_changed is for.
  if (font_uploaded_ && atlas.IsBuilt() && atlas.TexID == font_texture_id) return;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Builds the atlas first if needed. The pixels belong to the atlas and are not freed here.
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  font_texture_ = wgpu::create_texture_2d(
      device_, "imgui fonts", uint32_t(width), uint32_t(height), WGPUTextureFormat_RGBA8Unorm,
      WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst);
  WGPUTexelCopyTextureInfo destination{};
  destination.texture = font_texture_.get();
  destination.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferLayout layout{};
  // Rows are packed at four bytes a pixel, so a width of 512 gives 2048. Queue writes are free of
  // the 256-byte row alignment that copies from a buffer need.
  layout.bytesPerRow = uint32_t(width) * 4;
  layout.rowsPerImage = uint32_t(height);
  WGPUExtent3D size{uint32_t(width), uint32_t(height), 1};
  wgpuQueueWriteTexture(queue_.get(), &destination, pixels, size_t(width) * height * 4, &layout,
                        &size);
  // A bind group keeps to the view it was made with, so a new texture needs a new group.
  font_group_ = wgpu::create_bind_group(device_, "imgui fonts", texture_layout_,
                                        {wgpu::bind(0, wgpu::create_view(font_texture_, "imgui fonts"))});
  // ImGui puts this id on the commands that use the atlas, and draw skips commands with any other
  // id.
  atlas.SetTexID(font_texture_id);
  font_uploaded_ = true;
}

void ImGuiRenderer::grow(wgpu::Buffer& buffer, uint64_t& capacity, uint64_t needed,
                         WGPUBufferUsage usage, const char* label) {
  // The test of the buffer itself matters on the first call with nothing to draw: needed and
  // capacity are both 0, yet a buffer must be made for draw to bind.
  if (needed <= capacity && buffer) return;
  // The old contents are not carried over, so the caller must write all its data again afterwards,
  // as upload does.
  capacity = with_headroom(needed);
  buffer = wgpu::create_buffer(device_, label, capacity, usage | WGPUBufferUsage_CopyDst);
}

void ImGuiRenderer::upload(const ImDrawData& data) {
  // clear keeps the vectors' memory, so later frames of similar size need no new allocation.
  vertex_staging_.clear();
  index_staging_.clear();
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    vertex_staging_.insert(vertex_staging_.end(), list.VtxBuffer.begin(), list.VtxBuffer.end());
    // The indices are copied unchanged and still count from their own list's vertices; draw makes
    // up for this through the offset at which it binds the vertex buffer.
    index_staging_.insert(index_staging_.end(), list.IdxBuffer.begin(), list.IdxBuffer.end());
  }
  // Queue writes go in whole 4-byte words.
  if (index_staging_.size() % 2) index_staging_.push_back(0);

  // The padding index lies behind the last list's indices, where no command reaches: 9 indices are
  // written as 10, 20 bytes instead of 18. Vertices need no padding at 20 bytes each.
  const uint64_t vertex_bytes = vertex_staging_.size() * sizeof(ImDrawVert);
  const uint64_t index_bytes = index_staging_.size() * sizeof(ImDrawIdx);
  grow(vertices_, vertex_capacity_, vertex_bytes, WGPUBufferUsage_Vertex, "imgui vertices");
  grow(indices_, index_capacity_, index_bytes, WGPUBufferUsage_Index, "imgui indices");
  if (vertex_bytes) {
    wgpuQueueWriteBuffer(queue_.get(), vertices_.get(), 0, vertex_staging_.data(), vertex_bytes);
  }
  if (index_bytes) {
    wgpuQueueWriteBuffer(queue_.get(), indices_.get(), 0, index_staging_.data(), index_bytes);
  }
  // projection_of divides by both sizes, and a minimised window can report 0. draw returns early
  // for the same sizes, so the stale projection goes unused.
  if (data.DisplaySize.x > 0 && data.DisplaySize.y > 0) {
    const Projection projection = projection_of(data);
    wgpuQueueWriteBuffer(queue_.get(), uniforms_.get(), 0, &projection, sizeof projection);
  }
}

void ImGuiRenderer::reset_state(const wgpu::RenderPassEncoder& pass,
                                const TargetMapping& target) const {
  // Sets only what all commands share. The vertex buffer and group 1 are left to draw, which must
  // treat them as unbound after each call.
  wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline_.get());
  wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, common_group_.get(), 0, nullptr);
  // The whole index buffer is bound once, and each draw picks its place by its first index.
  wgpuRenderPassEncoderSetIndexBuffer(pass.get(), indices_.get(), WGPUIndexFormat_Uint16, 0,
                                      index_capacity_);
  wgpuRenderPassEncoderSetViewport(pass.get(), 0, 0, float(target.width), float(target.height),
                                   0, 1);
}

void ImGuiRenderer::draw(const ImDrawData& data, const wgpu::RenderPassEncoder& pass,
                         const TargetMapping& target, const CallbackHandler& on_callback) {
  // No vertex buffer means that upload has not run yet, so reset_state would have no index buffer
  // to bind either.
  if (data.DisplaySize.x <= 0 || data.DisplaySize.y <= 0 || !vertices_) return;
  reset_state(pass, target);
  // What is bound now, so that it is set again only when a command needs another.
  uint64_t bound_vertex_offset = UINT64_MAX;
  // Null and UINT64_MAX mean that nothing is bound: the font's id is 1 and no real offset is that
  // large, so the first drawn command sets both.
  ImTextureID bound_texture = nullptr;

  uint64_t list_vertex = 0, list_index = 0;  // where the list starts in the buffers
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      if (command.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function to call, so it is not
        // handed on; the reset below is all it asks for.
        if (command.UserCallback != ImDrawCallback_ResetRenderState && on_callback) {
          on_callback(list, command);
        }
        reset_state(pass, target);
        // The callback may have bound its own vertex buffer and group 1, which reset_state does
        // not restore, so the next command must set them again.
        bound_vertex_offset = UINT64_MAX;
        bound_texture = nullptr;
        continue;
      }
      if (command.ElemCount == 0) continue;
      // WebGPU rejects a scissor rectangle that reaches outside the target, so the clip rectangle
      // goes through the target's mapping first; without a result the command is left out.
      const auto scissor = scissor_rect(command.ClipRect, target);
      if (!scissor) continue;
      // Only the font atlas is known here; a command with another texture draws nothing.
      if (command.GetTexID() != font_texture_id || !font_group_) continue;
      if (bound_texture != font_texture_id) {
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 1, font_group_.get(), 0, nullptr);
        bound_texture = font_texture_id;
      }
      // The command's vertices start at VtxOffset within its list: the vertex buffer is bound
      // from there, so the 16-bit indices stay relative to it.
      const uint64_t vertex_offset = (list_vertex + command.VtxOffset) * sizeof(ImDrawVert);
      // With 100 vertices in the lists before, a command with VtxOffset 20 binds at (100 + 20) *
      // 20 = 2400 bytes. Commands that share an offset share the binding.
      if (vertex_offset != bound_vertex_offset) {
        wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, vertices_.get(), vertex_offset,
                                             vertex_capacity_ - vertex_offset);
        bound_vertex_offset = vertex_offset;
      }
      wgpuRenderPassEncoderSetScissorRect(pass.get(), scissor->x, scissor->y, scissor->width,
                                          scissor->height);
      // The base vertex stays 0 because the buffer's offset already covers it. With 300 indices in
      // the lists before, an IdxOffset of 6 starts at index 306.
      wgpuRenderPassEncoderDrawIndexed(pass.get(), command.ElemCount, 1,
                                       uint32_t(list_index + command.IdxOffset), 0, 0);
    }
    // Advances by the whole list, even when its commands were skipped, since upload copied it all.
    list_vertex += uint64_t(list.VtxBuffer.Size);
    list_index += uint64_t(list.IdxBuffer.Size);
  }
}

}  // namespace caelumix
