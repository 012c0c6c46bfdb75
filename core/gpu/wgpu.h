#pragma once
// Reference-counted owners of WebGPU objects, plus small helpers that build labelled objects.
// A Handle holds one reference: copying adds one, destruction releases it, so no other code
// calls a Release function by hand.

#include "core/gpu/webgpu_c.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace caelumix::wgpu {

// The AddRef/Release pair of each object type.
template <typename Raw>
struct RefCount;

#define CAELUMIX_WGPU_HANDLE(Type)                                  \
  template <>                                                       \
  struct RefCount<WGPU##Type> {                                     \
    static void add_ref(WGPU##Type raw) { wgpu##Type##AddRef(raw); } \
    static void release(WGPU##Type raw) { wgpu##Type##Release(raw); } \
  };
CAELUMIX_WGPU_HANDLE(Adapter)
CAELUMIX_WGPU_HANDLE(BindGroup)
CAELUMIX_WGPU_HANDLE(BindGroupLayout)
CAELUMIX_WGPU_HANDLE(Buffer)
CAELUMIX_WGPU_HANDLE(CommandBuffer)
CAELUMIX_WGPU_HANDLE(CommandEncoder)
CAELUMIX_WGPU_HANDLE(ComputePassEncoder)
CAELUMIX_WGPU_HANDLE(ComputePipeline)
CAELUMIX_WGPU_HANDLE(Device)
CAELUMIX_WGPU_HANDLE(Instance)
CAELUMIX_WGPU_HANDLE(PipelineLayout)
CAELUMIX_WGPU_HANDLE(Queue)
CAELUMIX_WGPU_HANDLE(RenderPassEncoder)
CAELUMIX_WGPU_HANDLE(RenderPipeline)
CAELUMIX_WGPU_HANDLE(Sampler)
CAELUMIX_WGPU_HANDLE(ShaderModule)
CAELUMIX_WGPU_HANDLE(Surface)
CAELUMIX_WGPU_HANDLE(Texture)
CAELUMIX_WGPU_HANDLE(TextureView)
#undef CAELUMIX_WGPU_HANDLE

template <typename Raw>
class Handle {
 public:
  Handle() = default;
  // Takes over the reference that a create/get function of the C API returned.
  static Handle adopt(Raw raw) { return Handle(raw); }
  // Adds a reference of its own to an object someone else owns.
  static Handle retain(Raw raw) {
    if (raw) RefCount<Raw>::add_ref(raw);
    return Handle(raw);
  }

  Handle(const Handle& other) : raw_(other.raw_) {
    if (raw_) RefCount<Raw>::add_ref(raw_);
  }
  Handle(Handle&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  Handle& operator=(Handle other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~Handle() { reset(); }

  void reset() {
    if (raw_) RefCount<Raw>::release(std::exchange(raw_, nullptr));
  }
  Raw get() const { return raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  friend bool operator==(const Handle& a, const Handle& b) { return a.raw_ == b.raw_; }

 private:
  explicit Handle(Raw raw) : raw_(raw) {}
  Raw raw_ = nullptr;
};

using Adapter = Handle<WGPUAdapter>;
using BindGroup = Handle<WGPUBindGroup>;
using BindGroupLayout = Handle<WGPUBindGroupLayout>;
using Buffer = Handle<WGPUBuffer>;
using CommandBuffer = Handle<WGPUCommandBuffer>;
using CommandEncoder = Handle<WGPUCommandEncoder>;
using ComputePassEncoder = Handle<WGPUComputePassEncoder>;
using ComputePipeline = Handle<WGPUComputePipeline>;
using Device = Handle<WGPUDevice>;
using Instance = Handle<WGPUInstance>;
using PipelineLayout = Handle<WGPUPipelineLayout>;
using Queue = Handle<WGPUQueue>;
using RenderPassEncoder = Handle<WGPURenderPassEncoder>;
using RenderPipeline = Handle<WGPURenderPipeline>;
using Sampler = Handle<WGPUSampler>;
using ShaderModule = Handle<WGPUShaderModule>;
using Surface = Handle<WGPUSurface>;
using Texture = Handle<WGPUTexture>;
using TextureView = Handle<WGPUTextureView>;

// ---- Strings ----

// A view of `text` for the C API; `text` must outlive the call.
inline WGPUStringView str(std::string_view text) { return {text.data(), text.size()}; }
// A copy of a string the C API handed out (possibly NUL-terminated, possibly null).
std::string to_string(WGPUStringView view);

// ---- Creating labelled objects ----
// Each returns an empty handle only if the C API itself returned null; GPU validation errors
// come back as an object in the error state and are caught with an error scope (gpu_context.h).

Buffer create_buffer(const Device& device, std::string_view label, uint64_t size,
                     WGPUBufferUsage usage);
// A buffer holding `bytes` from the start (mapped at creation, filled, unmapped). Its size is
// rounded up to a multiple of 4, as the API asks of mapped-at-creation buffers.
Buffer create_buffer_with_data(const Device& device, std::string_view label,
                               WGPUBufferUsage usage, const void* bytes, size_t size);

Texture create_texture_2d(const Device& device, std::string_view label, uint32_t width,
                          uint32_t height, WGPUTextureFormat format, WGPUTextureUsage usage);
// The whole texture as one view.
TextureView create_view(const Texture& texture, std::string_view label);

Sampler create_linear_clamp_sampler(const Device& device, std::string_view label);

ShaderModule create_shader_module(const Device& device, std::string_view label,
                                  std::string_view wgsl);

// One pipeline-overridable constant of a shader (`override name: ...`) and its value for a
// pipeline. `name` must outlive the pipeline's creation.
inline WGPUConstantEntry constant(std::string_view name, double value) {
  return {nullptr, str(name), value};
}

// A compute pipeline with the automatic layout (taken from the shader), workgroup memory
// zero-initialised, the shader's overridable constants set to `constants` (the others keep
// their defaults).
ComputePipeline create_compute_pipeline(const Device& device, std::string_view label,
                                        const ShaderModule& module,
                                        std::string_view entry_point,
                                        std::span<const WGPUConstantEntry> constants = {});
BindGroupLayout bind_group_layout(const ComputePipeline& pipeline, uint32_t group);
BindGroupLayout bind_group_layout(const RenderPipeline& pipeline, uint32_t group);

// One entry of a bind group, by binding number.
struct Binding {
  uint32_t binding = 0;
  WGPUBuffer buffer = nullptr;
  uint64_t offset = 0;
  uint64_t size = WGPU_WHOLE_SIZE;
  WGPUSampler sampler = nullptr;
  WGPUTextureView texture_view = nullptr;
};
Binding bind(uint32_t binding, const Buffer& buffer, uint64_t offset = 0,
             uint64_t size = WGPU_WHOLE_SIZE);
Binding bind(uint32_t binding, const TextureView& view);
Binding bind(uint32_t binding, const Sampler& sampler);

BindGroup create_bind_group(const Device& device, std::string_view label,
                            const BindGroupLayout& layout, const std::vector<Binding>& entries);

CommandEncoder create_command_encoder(const Device& device, std::string_view label);
ComputePassEncoder begin_compute_pass(const CommandEncoder& encoder, std::string_view label);
// A render pass into one 2D colour target, cleared to `clear` and stored.
RenderPassEncoder begin_render_pass(const CommandEncoder& encoder, std::string_view label,
                                    const TextureView& target, WGPUColor clear);
CommandBuffer finish(const CommandEncoder& encoder, std::string_view label);
void submit(const Queue& queue, const CommandBuffer& commands);

// Bytes per row of a texture-to-buffer copy: `width * bytes_per_pixel` rounded up to 256.
constexpr uint32_t aligned_bytes_per_row(uint32_t width, uint32_t bytes_per_pixel) {
  return (width * bytes_per_pixel + 255u) / 256u * 256u;
}

// Records a copy of `height` rows of a 2D texture (mip 0) from row `first_row` on (the whole
// texture by default) into `buffer` at offset 0, rows padded to `bytes_per_row`.
void copy_texture_to_buffer(const CommandEncoder& encoder, const Texture& texture,
                            const Buffer& buffer, uint32_t width, uint32_t height,
                            uint32_t bytes_per_row, uint32_t first_row = 0);

// ---- Asynchronous mapping for reading ----

// A buffer map on its way. The map completes while the instance processes events
// (GpuContext::poll); `state()` never blocks.
class PendingMap {
 public:
  enum class State { pending, mapped, failed };
  PendingMap() = default;
  State state() const;
  // The failure's one-line message once `state()` is `failed`.
  const std::string& error() const;
  // The mapped bytes once `state()` is `mapped`; valid until the buffer is unmapped.
  const void* data() const;

 private:
  friend PendingMap map_read(const Buffer& buffer, size_t offset, size_t size);
  struct Shared;
  static void on_mapped(WGPUMapAsyncStatus status, WGPUStringView message, void* userdata1,
                        void* userdata2);
  std::shared_ptr<Shared> shared_;
};

// Starts mapping `size` bytes of `buffer` from `offset` for reading. The map keeps a reference
// to the buffer until it completes.
PendingMap map_read(const Buffer& buffer, size_t offset, size_t size);

}  // namespace caelumix::wgpu
