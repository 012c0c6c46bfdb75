#pragma once
// The editor's live picture: the sky box drawn on the GPU into a texture of the preview
// widget's size (a camera looking around inside the box, or the strip of six faces), and the
// small render pass that shows that texture in the window.
//
// The sky worker calls render_preview for each picture asked of it (it records into the encoder
// only when the picture's inputs or size changed) and reads the target's texture back; the
// window draws the Blit pipeline with a blit bind group of its own copy of the picture:
// 3 vertices, 1 instance, no vertex buffer.

#include "core/gpu/gpu_context.h"
#include "core/gpu/wgpu.h"
#include "core/preset/preset.h"
#include "core/sky/records.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace caelumix {

struct Renderer;
struct TerrainMap;

// The editor keeps yaw in [-180, 180), pitch in [-89, 89] and fov in 20..140; render_preview
// clamps again on its own (fov 10..170, pitch -89..89) and takes yaw as it is.
struct PreviewCamera {
  float yaw = 0;    // degrees about the vertical: 0 looks toward +Z, 90 toward +X
  float pitch = 0;  // degrees: 0 level, positive looks up (+Y)
  float fov = 90;   // degrees across the picture's height
  bool operator==(const PreviewCamera&) const = default;
};

// The value goes to the sky shader unchanged as its picture mode.
enum class PreviewMode : uint8_t {
  look_around = 0,  // the camera's view
  strip_view = 1,   // the six faces side by side in face order, as an export lays them out
};

// The inputs of one picture, as passed in (before any clamping), compared whole: floats by
// value. The picture's size is not part of it: a new size clears the drawn key instead.
struct PreviewKey {
  Preset preset;
  PreviewCamera camera;
  uint32_t samples = 1;
  PreviewMode mode = PreviewMode::look_around;
  uint32_t march = 1;
  bool operator==(const PreviewKey&) const = default;
};

// A picture too big for one turn of a CPU rasteriser, drawn a few bands of rows a turn into
// a texture of its own while the target goes on showing the picture it has.
struct PreviewBuild {
  PreviewKey key;
  uint32_t width = 0;
  uint32_t height = 0;
  wgpu::Texture texture;
  wgpu::TextureView view;
  wgpu::Buffer params;  // rewritten before each band's submission
  wgpu::Buffer layers;  // its own, so that a quick picture drawn meanwhile leaves them alone
  wgpu::Buffer palette;
  wgpu::ComputePipeline pipeline;  // of the picture's own layer kinds
  std::shared_ptr<const TerrainMap> terrain;  // the picture's own, for every band
  wgpu::BindGroup bind_group;
  GpuParams base;       // the picture's parameters; each band sets its first row
  uint32_t rows = 8;    // a band's rows
  uint32_t next_row = 0;
};

// One preview widget's GPU state. An empty handle is an absent view or bind group.
struct PreviewTarget {
  std::optional<PreviewKey> drawn;       // what the texture holds; empty after every remake
  wgpu::Buffer params;                   // "preview params": one GpuParams
  wgpu::Buffer layers;                   // "preview layers": 32 GpuLayer records
  wgpu::Buffer palette;                  // "preview palette": 256 palette entries
  uint32_t width = 0;                    // of the current texture
  uint32_t height = 0;
  wgpu::Texture texture;                 // "preview" (rgba16float, linear light), copyable
  wgpu::TextureView view;                // of that texture
  wgpu::BindGroup bind_group;            // "preview": render_main's group 0 for this target,
  wgpu::ComputePipeline bound_pipeline;  // made from this sky pipeline's layout
  std::shared_ptr<const TerrainMap> bound_terrain;  // and binding this terrain map
  wgpu::BindGroup blit_bind_group;       // "blit": made by bind_blit after every remake
  PendingErrorCheck heightmap;           // the GPU's verdict on the terrain map the picture read
  std::optional<PreviewBuild> build;     // a picture on its way, shown once whole
};

// When a picture is drawn in one go and when a few bands a turn: pictures of more than
// `direct_work` (width x height x samples^2 x march) are built in bands of at most
// `band_work`, their submissions taking about `turn_budget` a turn (at least one band).
struct PreviewPacing {
  uint64_t direct_work = 400000;
  uint64_t band_work = 65536;
  std::chrono::nanoseconds turn_budget = std::chrono::milliseconds(60);
};

// The display pass, one per window.
struct Blit {
  wgpu::RenderPipeline pipeline;  // "blit"
  wgpu::Sampler sampler;          // linear, clamped to the edge
  wgpu::Buffer mode;              // "blit mode": x 1 when the shader encodes sRGB
};

// The three buffers made, everything else empty.
PreviewTarget create_preview_target(const wgpu::Device& device);

// Records the picture into `encoder` (never submits) when the key or the size changed;
// otherwise does nothing. Widths and heights of 0 are drawn as 1. The texture is remade on a
// new size, which clears the blit bind group. `samples` 0 is taken as 1; `march` 0 as 1 and
// above 64 as 64.
//
// A picture of more work than the pacing's `direct_work` (the full-quality picture of a large
// preview) is built instead over several calls, in bands submitted by this function itself,
// into a texture of its own: the target shows its last picture (stretched, after a resize)
// until the new one is whole, then takes it in one go. Such a call may take about the pacing's
// turn budget on a GPU that works inside its submissions. While a build is on its way the
// caller must call again (in its next turn): `building()` tells.
void render_preview(const Renderer& renderer, const wgpu::CommandEncoder& encoder, PreviewTarget& target,
                    const Preset& preset, const PreviewCamera& camera, PreviewMode mode, uint32_t width,
                    uint32_t height, uint32_t samples, uint32_t march, const PreviewPacing& pacing = {});

// Whether a picture is being built a few bands a call.
inline bool building(const PreviewTarget& target) { return target.build.has_value(); }

// The picture's parameters from the packed base: camera vectors, view, info, extra and march
// for a `width` x `height` picture (both at least 1); every other field is the base's.
GpuParams preview_params(const GpuParams& base, const PreviewCamera& camera, PreviewMode mode, uint32_t width,
                         uint32_t height, uint32_t samples, uint32_t march);

// True for the colour formats whose writes the hardware encodes as sRGB.
bool is_srgb_format(WGPUTextureFormat format);

// The display pass for a window whose colour format is `target_format`. The shader encodes
// sRGB itself unless the target does it on write: an sRGB format, or a surface that the
// backend encodes on its way to the screen (`target_encodes_srgb`).
Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format);
Blit create_blit(const wgpu::Device& device, WGPUTextureFormat target_format, bool target_encodes_srgb);

// The blit's bind group that shows `view`.
wgpu::BindGroup blit_bind_group(const Blit& blit, const wgpu::Device& device, const wgpu::TextureView& view);

// Makes the target's blit bind group when it is missing and the target has a picture.
void bind_blit(const Blit& blit, const wgpu::Device& device, PreviewTarget& target);

}  // namespace caelumix
