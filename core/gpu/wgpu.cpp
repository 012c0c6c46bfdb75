/*
 * Wraps the WebGPU C API so that objects come back as reference-counted handles: the creation
 * helpers fill a zeroed descriptor on the stack, pass its address to the C call and adopt the
 * returned reference. Work flows from buffers, textures and pipelines through bind groups to a
 * command encoder, then to finish and submit. Reading back adds copy_texture_to_buffer and, after
 * the submit, map_read, whose result arrives later in a callback that fills state shared with the
 * returned PendingMap. That callback runs only while the instance processes events, so a caller
 * that never polls sees the map stay pending.
 */
#include "core/gpu/wgpu.h"

#include <cstring>

namespace caelumix::wgpu {

// Null is tested first because a null view may also carry WGPU_STRLEN, and building a string from
// a null pointer is undefined. WGPU_STRLEN is a marker for NUL-terminated text, not a length, so
// it must be handled before the length is used.
std::string to_string(WGPUStringView view) {
  if (!view.data) return {};
  if (view.length == WGPU_STRLEN) return std::string(view.data);
  return std::string(view.data, view.length);
}

Buffer create_buffer(const Device& device, std::string_view label, uint64_t size,
                     WGPUBufferUsage usage) {
  WGPUBufferDescriptor desc{};
  desc.label = str(label);
  desc.usage = usage;
  desc.size = size;
  return Buffer::adopt(wgpuDeviceCreateBuffer(device.get(), &desc));
}

Buffer create_buffer_with_data(const Device& device, std::string_view label,
                               WGPUBufferUsage usage, const void* bytes, size_t size) {
  WGPUBufferDescriptor desc{};
  desc.label = str(label);
  desc.usage = usage;
  // Rounds up to whole 4-byte words: 5 bytes give (5 + 3) / 4 * 4 = 8, 8 stay 8, and 0 stays 0.
  desc.size = (size + 3) / 4 * 4;
  desc.mappedAtCreation = 1;
  Buffer buffer = Buffer::adopt(wgpuDeviceCreateBuffer(device.get(), &desc));
  if (!buffer) return buffer;
  // An invalid buffer (say, too large) has no mapped range; the error scope reports why.
  if (void* range = wgpuBufferGetMappedRange(buffer.get(), 0, desc.size)) {
    // Clears the whole range so that the padding after the caller's bytes is zero; with 5 bytes in
    // a buffer of 8, bytes 5 to 7 stay 0. With size 0 the copy is skipped, so `bytes` may then be
    // null.
    std::memset(range, 0, desc.size);
    if (size) std::memcpy(range, bytes, size);
  }
  // The GPU may not use a buffer while it is mapped, so this must come before the first submit
  // that touches it.
  wgpuBufferUnmap(buffer.get());
  return buffer;
}

Texture create_texture_2d(const Device& device, std::string_view label, uint32_t width,
                          uint32_t height, WGPUTextureFormat format, WGPUTextureUsage usage) {
  WGPUTextureDescriptor desc{};
  desc.label = str(label);
  desc.usage = usage;
  desc.dimension = WGPUTextureDimension_2D;
  desc.size = {width, height, 1};
  desc.format = format;
  desc.mipLevelCount = 1;
  desc.sampleCount = 1;
  return Texture::adopt(wgpuDeviceCreateTexture(device.get(), &desc));
}

// One mip level and one array layer cover everything in a texture made by create_texture_2d, which
// has exactly one of each.
TextureView create_view(const Texture& texture, std::string_view label) {
  WGPUTextureViewDescriptor desc{};
  desc.label = str(label);
  desc.format = WGPUTextureFormat_Undefined;  // the texture's own
  desc.dimension = WGPUTextureViewDimension_2D;
  desc.baseMipLevel = 0;
  desc.mipLevelCount = 1;
  desc.baseArrayLayer = 0;
  desc.arrayLayerCount = 1;
  desc.aspect = WGPUTextureAspect_All;
  return TextureView::adopt(wgpuTextureCreateView(texture.get(), &desc));
}

Sampler create_linear_clamp_sampler(const Device& device, std::string_view label) {
  WGPUSamplerDescriptor desc{};
  desc.label = str(label);
  desc.addressModeU = WGPUAddressMode_ClampToEdge;
  desc.addressModeV = WGPUAddressMode_ClampToEdge;
  desc.addressModeW = WGPUAddressMode_ClampToEdge;
  desc.magFilter = WGPUFilterMode_Linear;
  desc.minFilter = WGPUFilterMode_Linear;
  desc.mipmapFilter = WGPUMipmapFilterMode_Nearest;
  desc.lodMinClamp = 0.0f;
  desc.lodMaxClamp = 32.0f;
  // Undefined keeps this an ordinary filtering sampler; any real compare function would make it a
  // comparison sampler, which WGSL binds as a different type.
  desc.compare = WGPUCompareFunction_Undefined;
  desc.maxAnisotropy = 1;
  return Sampler::adopt(wgpuDeviceCreateSampler(device.get(), &desc));
}

ShaderModule create_shader_module(const Device& device, std::string_view label,
                                  std::string_view wgsl) {
  WGPUShaderSourceWGSL source{};
  // The API recognises the chained struct by this tag. The source text travels with its length, so
  // `wgsl` needs no terminating NUL.
  source.chain.sType = WGPUSType_ShaderSourceWGSL;
  source.code = str(wgsl);
  WGPUShaderModuleDescriptor desc{};
  desc.nextInChain = &source.chain;
  desc.label = str(label);
  return ShaderModule::adopt(wgpuDeviceCreateShaderModule(device.get(), &desc));
}

ComputePipeline create_compute_pipeline(const Device& device, std::string_view label,
                                        const ShaderModule& module,
                                        std::string_view entry_point,
                                        std::span<const WGPUConstantEntry> constants) {
  WGPUComputePipelineDescriptor desc{};
  desc.label = str(label);
  // A null layout asks for one derived from the shader. Bind groups for this pipeline must then
  // use layouts fetched from it with bind_group_layout, and they don't fit another pipeline, even
  // one with identical bindings.
  desc.layout = nullptr;
  desc.compute.module = module.get();
  desc.compute.entryPoint = str(entry_point);
  desc.compute.constantCount = constants.size();
  desc.compute.constants = constants.data();
  return ComputePipeline::adopt(wgpuDeviceCreateComputePipeline(device.get(), &desc));
}

BindGroupLayout bind_group_layout(const ComputePipeline& pipeline, uint32_t group) {
  return BindGroupLayout::adopt(wgpuComputePipelineGetBindGroupLayout(pipeline.get(), group));
}

BindGroupLayout bind_group_layout(const RenderPipeline& pipeline, uint32_t group) {
  return BindGroupLayout::adopt(wgpuRenderPipelineGetBindGroupLayout(pipeline.get(), group));
}

// The Binding stores the raw pointer and takes no reference, so the handle passed in must stay
// alive until create_bind_group has returned. The same holds for the view and sampler overloads.
Binding bind(uint32_t binding, const Buffer& buffer, uint64_t offset, uint64_t size) {
  Binding b;
  b.binding = binding;
  b.buffer = buffer.get();
  b.offset = offset;
  b.size = size;
  return b;
}

Binding bind(uint32_t binding, const TextureView& view) {
  Binding b;
  b.binding = binding;
  b.texture_view = view.get();
  // Replaces the WGPU_WHOLE_SIZE default, which has meaning only for buffers.
  b.size = 0;
  return b;
}

Binding bind(uint32_t binding, const Sampler& sampler) {
  Binding b;
  b.binding = binding;
  b.sampler = sampler.get();
  b.size = 0;
  return b;
}

BindGroup create_bind_group(const Device& device, std::string_view label,
                            const BindGroupLayout& layout, const std::vector<Binding>& entries) {
  // Value-initialised, so each entry's extension chain is null. The array needs to live only
  // through the create call; the bind group keeps its own references to the resources.
  std::vector<WGPUBindGroupEntry> raw(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    raw[i].binding = entries[i].binding;
    raw[i].buffer = entries[i].buffer;
    raw[i].offset = entries[i].offset;
    raw[i].size = entries[i].size;
    raw[i].sampler = entries[i].sampler;
    raw[i].textureView = entries[i].texture_view;
  }
  WGPUBindGroupDescriptor desc{};
  desc.label = str(label);
  desc.layout = layout.get();
  desc.entryCount = raw.size();
  desc.entries = raw.data();
  return BindGroup::adopt(wgpuDeviceCreateBindGroup(device.get(), &desc));
}

CommandEncoder create_command_encoder(const Device& device, std::string_view label) {
  WGPUCommandEncoderDescriptor desc{};
  desc.label = str(label);
  return CommandEncoder::adopt(wgpuDeviceCreateCommandEncoder(device.get(), &desc));
}

ComputePassEncoder begin_compute_pass(const CommandEncoder& encoder, std::string_view label) {
  WGPUComputePassDescriptor desc{};
  desc.label = str(label);
  return ComputePassEncoder::adopt(wgpuCommandEncoderBeginComputePass(encoder.get(), &desc));
}

RenderPassEncoder begin_render_pass(const CommandEncoder& encoder, std::string_view label,
                                    const TextureView& target, WGPUColor clear) {
  WGPURenderPassColorAttachment attachment{};
  attachment.view = target.get();
  // A 2D target must leave the depth slice undefined. The zero left by `{}` would name slice 0 of
  // a 3D texture and fail validation.
  attachment.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
  attachment.loadOp = WGPULoadOp_Clear;
  attachment.storeOp = WGPUStoreOp_Store;
  attachment.clearValue = clear;
  WGPURenderPassDescriptor desc{};
  desc.label = str(label);
  desc.colorAttachmentCount = 1;
  desc.colorAttachments = &attachment;
  return RenderPassEncoder::adopt(wgpuCommandEncoderBeginRenderPass(encoder.get(), &desc));
}

// Passes begun on the encoder must have been ended first, and the encoder can record nothing more
// afterwards.
CommandBuffer finish(const CommandEncoder& encoder, std::string_view label) {
  WGPUCommandBufferDescriptor desc{};
  desc.label = str(label);
  return CommandBuffer::adopt(wgpuCommandEncoderFinish(encoder.get(), &desc));
}

void submit(const Queue& queue, const CommandBuffer& commands) {
  WGPUCommandBuffer raw = commands.get();
  wgpuQueueSubmit(queue.get(), 1, &raw);
}

// Texture row y lands at byte (y - first_row) * bytes_per_row: with first_row 64 and 512 bytes per
// row, row 70 starts at 6 * 512 = 3072. WebGPU wants bytes_per_row to be a multiple of 256, which
// aligned_bytes_per_row provides.
void copy_texture_to_buffer(const CommandEncoder& encoder, const Texture& texture,
                            const Buffer& buffer, uint32_t width, uint32_t height,
                            uint32_t bytes_per_row, uint32_t first_row) {
  WGPUTexelCopyTextureInfo source{};
  source.texture = texture.get();
  source.mipLevel = 0;
  source.origin = {0, first_row, 0};
  source.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferInfo destination{};
  destination.buffer = buffer.get();
  destination.layout.offset = 0;
  destination.layout.bytesPerRow = bytes_per_row;
  destination.layout.rowsPerImage = height;
  WGPUExtent3D size{width, height, 1};
  wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &source, &destination, &size);
}

// ---- PendingMap ----

struct PendingMap::Shared {
  Buffer buffer;
  size_t offset = 0;
  size_t size = 0;
  State state = State::pending;
  std::string error;
  const void* data = nullptr;
};

void PendingMap::on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1,
                           void*) {
  // userdata1 owns one reference to the shared state, handed over by map_read.
  std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(userdata1));
  // `owner` deletes the heap-held pointer on return, so this must run once per map_read. The state
  // itself lives on if a PendingMap still refers to it.
  Shared& shared = **owner;
  if (status == WGPUMapAsyncStatus_Success) {
    // Asks for the same offset and size that were mapped, since a range outside the mapped one
    // yields null.
    shared.data = wgpuBufferGetConstMappedRange(shared.buffer.get(), shared.offset, shared.size);
    if (shared.data) {
      shared.state = State::mapped;
    } else {
      shared.state = State::failed;
      shared.error = "The mapped buffer gave no readable range.";
    }
  } else {
    shared.state = State::failed;
    std::string text = to_string(message);
    shared.error = text.empty() ? "The buffer could not be mapped for reading." : text;
  }
  shared.buffer.reset();  // the caller keeps its own reference while it reads
}

PendingMap map_read(const Buffer& buffer, size_t offset, size_t size) {
  PendingMap pending;
  pending.shared_ = std::make_shared<PendingMap::Shared>();
  pending.shared_->buffer = buffer;
  pending.shared_->offset = offset;
  pending.shared_->size = size;
  WGPUBufferMapCallbackInfo info{};
  info.mode = WGPUCallbackMode_AllowProcessEvents;
  info.callback = &PendingMap::on_mapped;
  // The C callback can carry only a raw pointer, so a shared_ptr is copied to the heap for it.
  // This keeps the state alive even if the caller drops the PendingMap before the map completes.
  info.userdata1 = new std::shared_ptr<PendingMap::Shared>(pending.shared_);
  wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, offset, size, info);
  return pending;
}

// A default-constructed PendingMap has no shared state and reports failed, so a loop waiting for
// pending to end doesn't hang on it.
PendingMap::State PendingMap::state() const { return shared_ ? shared_->state : State::failed; }

// Returns a reference, hence the static text for the case without shared state. While the map is
// pending or mapped the string is empty.
const std::string& PendingMap::error() const {
  static const std::string none = "The buffer was never mapped.";
  return shared_ ? shared_->error : none;
}

// Null until the map succeeds. The pointer is not cleared on unmap, and the shared state has given
// up its buffer reference by then, so the caller must hold the buffer and keep it mapped while
// reading.
const void* PendingMap::data() const { return shared_ ? shared_->data : nullptr; }

}  // namespace caelumix::wgpu
