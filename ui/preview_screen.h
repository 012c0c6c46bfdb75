#pragma once
// The window's side of the preview: the last picture that the sky worker handed back, in a
// texture of the window's device, with the blit's bind group that shows it.

#include "core/gpu/wgpu.h"
#include "core/sky/preview.h"
#include "core/sky/sky_worker.h"
#include "ui/blit.h"

#include <cstdint>
#include <optional>

namespace caelumix {

struct PreviewScreen {
  std::optional<PictureRequest> asked;  // what this screen asked the worker for last
  std::optional<PictureRequest> shown;  // what its texture holds
  uint32_t width = 0;                   // of the texture
  uint32_t height = 0;
  wgpu::Texture texture;  // "preview picture": rgba16float, linear light, copyable for tests
  wgpu::TextureView view;
  wgpu::BindGroup blit_bind_group;  // empty until made for the current texture
};

// Writes `picture` into the screen's texture (made again on a new size) and makes the blit's
// bind group for it.
void show_picture(const wgpu::Device& device, const wgpu::Queue& queue, const Blit& blit, PreviewScreen& screen,
                  const Picture& picture);

}  // namespace caelumix
