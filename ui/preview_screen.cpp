/*
 * Copies a finished picture into a texture that is kept while the size stays the same, then
 * records which request it answers.
 */
#include "ui/preview_screen.h"

namespace caelumix {

void show_picture(const wgpu::Device& device, const wgpu::Queue& queue, const Blit& blit, PreviewScreen& screen,
                  const Picture& picture) {
  if (!screen.texture || screen.width != picture.width || screen.height != picture.height) {
    screen.texture = wgpu::create_texture_2d(
        device, "preview picture", picture.width, picture.height, WGPUTextureFormat_RGBA16Float,
        WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst | WGPUTextureUsage_CopySrc);
    screen.view = wgpu::create_view(screen.texture, "");
    screen.width = picture.width;
    screen.height = picture.height;
    // The bind group refers to the view, so a new view needs a new group.
    screen.blit_bind_group = blit_bind_group(blit, device, screen.view);
  }
  WGPUTexelCopyTextureInfo destination{};
  destination.texture = screen.texture.get();
  destination.aspect = WGPUTextureAspect_All;
  WGPUTexelCopyBufferLayout layout{};
  // A width of 100 gives 800 bytes; queue writes, unlike buffer-to-texture copies, need no
  // 256-byte row alignment.
  layout.bytesPerRow = picture.width * 8;  // four binary16 a texel, rows without padding
  layout.rowsPerImage = picture.height;
  const WGPUExtent3D size{picture.width, picture.height, 1};
  wgpuQueueWriteTexture(queue.get(), &destination, picture.texels.data(),
                        picture.texels.size() * sizeof(picture.texels[0]), &layout, &size);
  // Takes the picture's own key, so a picture of outdated inputs leaves `shown` different from
  // `asked`.
  screen.shown = PictureRequest{picture.key, picture.width, picture.height};
}

}  // namespace caelumix
