// Our ImGui renderer drawing into a small offscreen target, read back: ImGui's sRGB colours come
// out as the same bytes on a plain and on an sRGB target, commands past 65,536 vertices draw
// from their own vertices, a rebuilt font atlas is uploaded again, empty or outlying clip
// rectangles draw nothing and pass validation, and clips reach the bottom of a tall target.
#include "shell/imgui_renderer.h"
#include "tests/support/gpu_fixture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace caelumix {
namespace {

// The target's size unless a test says otherwise: wider than tall.
constexpr uint32_t width = 64, height = 48;

struct Size {
  uint32_t width, height;
};

struct Pixels {
  uint32_t width = 0;
  std::vector<uint8_t> rgba;  // width x height, rows tight
  std::array<int, 3> at(uint32_t x, uint32_t y) const {
    const size_t i = (size_t(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// A headless ImGui context of the target's size, telling ImGui that we handle VtxOffset.
class Gui {
 public:
  explicit Gui(Size size = {width, height}) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(float(size.width), float(size.height));
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  }
  ~Gui() { ImGui::DestroyContext(); }

  // One frame whose background list `draw` fills; ImGui's draw data.
  ImDrawData& frame(const std::function<void(ImDrawList&)>& draw) {
    ImGui::NewFrame();
    draw(*ImGui::GetBackgroundDrawList());
    ImGui::Render();
    return *ImGui::GetDrawData();
  }
};

// Draws `data` into a fresh target cleared to black and reads it back; fails the test on a GPU
// validation error.
Pixels render(ImGuiRenderer& renderer, const ImDrawData& data, WGPUTextureFormat format,
              Size size = {width, height}) {
  const auto [width, height] = size;
  const GpuContext& gpu = test::shared_gpu();
  auto texture = wgpu::create_texture_2d(gpu.device, "imgui target", width, height, format,
                                         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc);
  const uint32_t row = wgpu::aligned_bytes_per_row(width, 4);
  auto readback = wgpu::create_buffer(gpu.device, "imgui readback", uint64_t(row) * height,
                                      WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead);
  auto checked = check_gpu_errors(gpu, [&] {
    auto encoder = wgpu::create_command_encoder(gpu.device, "imgui test");
    renderer.upload(data);
    auto pass = wgpu::begin_render_pass(encoder, "imgui test",
                                        wgpu::create_view(texture, "imgui target"), {0, 0, 0, 1});
    renderer.draw(data, pass, {data.DisplayPos, data.FramebufferScale, width, height}, nullptr);
    wgpuRenderPassEncoderEnd(pass.get());
    wgpu::copy_texture_to_buffer(encoder, texture, readback, width, height, row);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "imgui test"));
  });
  EXPECT_TRUE(checked.ok()) << checked.error();
  Pixels pixels{width, {}};
  const auto* mapped = static_cast<const uint8_t*>(test::map_and_wait(readback, size_t(row) * height));
  if (!mapped) return pixels;
  pixels.rgba.resize(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(&pixels.rgba[size_t(y) * width * 4], mapped + size_t(y) * row, width * 4);
  }
  wgpuBufferUnmap(readback.get());
  return pixels;
}

ImGuiRenderer make_renderer(WGPUTextureFormat format, bool linearise) {
  const GpuContext& gpu = test::shared_gpu();
  ImGuiRenderer renderer(gpu.device, gpu.queue, format, linearise);
  renderer.update_font_texture(*ImGui::GetIO().Fonts);
  return renderer;
}

TEST(ImGuiRenderer, SrgbColoursComeOutAsTheSameBytesOnPlainAndSrgbTargets) {
  CAELUMIX_REQUIRE_GPU();
  struct Case {
    const char* name;
    WGPUTextureFormat format;
    bool linearise;
  };
  const Case cases[] = {{"plain target", WGPUTextureFormat_RGBA8Unorm, false},
                        {"sRGB target", WGPUTextureFormat_RGBA8UnormSrgb, true}};
  const std::array<std::array<int, 3>, 3> colours = {{{40, 160, 220}, {12, 12, 12}, {250, 128, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gui gui;
    ImGuiRenderer renderer = make_renderer(c.format, c.linearise);
    ImDrawData& data = gui.frame([&](ImDrawList& list) {
      for (size_t i = 0; i < colours.size(); ++i) {
        const auto& rgb = colours[i];
        list.AddRectFilled(ImVec2(4 + 20.0f * i, 4), ImVec2(20 + 20.0f * i, 40),
                           IM_COL32(rgb[0], rgb[1], rgb[2], 255));
      }
    });
    const Pixels pixels = render(renderer, data, c.format);
    ASSERT_FALSE(pixels.rgba.empty());
    for (size_t i = 0; i < colours.size(); ++i) {
      const auto got = pixels.at(uint32_t(12 + 20 * i), 20);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], colours[i][k], 1) << "colour " << i;
    }
    EXPECT_EQ(pixels.at(2, 2), (std::array<int, 3>{0, 0, 0}));  // outside: the clear
  }
}

TEST(ImGuiRenderer, CommandsPastTheSixteenBitIndexRangeDrawTheirOwnVertices) {
  CAELUMIX_REQUIRE_GPU();
  Gui gui;
  ImGuiRenderer renderer = make_renderer(WGPUTextureFormat_RGBA8Unorm, false);
  ImDrawData& data = gui.frame([](ImDrawList& list) {
    // 17,000 one-pixel squares of four vertices each in the corner, then one large square.
    for (int i = 0; i < 17000; ++i) list.AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 0, 0, 255));
    list.AddRectFilled(ImVec2(10, 10), ImVec2(50, 40), IM_COL32(0, 200, 100, 255));
  });
  bool offset_used = false;
  for (const ImDrawCmd& command : data.CmdLists[0]->CmdBuffer) offset_used |= command.VtxOffset > 0;
  ASSERT_TRUE(offset_used) << "ImGui put every vertex below 65,536: the case tests nothing";
  const Pixels pixels = render(renderer, data, WGPUTextureFormat_RGBA8Unorm);
  ASSERT_FALSE(pixels.rgba.empty());
  EXPECT_EQ(pixels.at(30, 25), (std::array<int, 3>{0, 200, 100}));
  EXPECT_EQ(pixels.at(0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixels.at(55, 45), (std::array<int, 3>{0, 0, 0}));
}

TEST(ImGuiRenderer, ARebuiltFontAtlasIsUploadedAgain) {
  CAELUMIX_REQUIRE_GPU();
  Gui gui;
  ImGuiRenderer renderer = make_renderer(WGPUTextureFormat_RGBA8Unorm, false);
  const auto draw = [](ImDrawList& list) {
    list.AddRectFilled(ImVec2(8, 8), ImVec2(40, 40), IM_COL32(90, 180, 30, 255));
  };
  EXPECT_EQ(render(renderer, gui.frame(draw), WGPUTextureFormat_RGBA8Unorm).at(20, 20),
            (std::array<int, 3>{90, 180, 30}));
  // Fonts of another size: the atlas, and the white texel that filled shapes sample, move.
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const ImVec2 white_before = atlas.TexUvWhitePixel;
  atlas.Clear();
  ImFontConfig big;
  big.SizePixels = 40;
  atlas.AddFontDefault(&big);
  renderer.update_font_texture(atlas);
  ASSERT_TRUE(atlas.TexUvWhitePixel.x != white_before.x || atlas.TexUvWhitePixel.y != white_before.y);
  EXPECT_EQ(render(renderer, gui.frame(draw), WGPUTextureFormat_RGBA8Unorm).at(20, 20),
            (std::array<int, 3>{90, 180, 30}));
}

TEST(ImGuiRenderer, EmptyAndOutlyingClipRectanglesDrawNothingAndPassValidation) {
  CAELUMIX_REQUIRE_GPU();
  Gui gui;
  ImGuiRenderer renderer = make_renderer(WGPUTextureFormat_RGBA8Unorm, false);
  ImDrawData& data = gui.frame([](ImDrawList& list) {
    const ImU32 red = IM_COL32(255, 0, 0, 255);
    list.PushClipRect(ImVec2(10, 10), ImVec2(10, 30));  // no width
    list.AddRectFilled(ImVec2(0, 0), ImVec2(64, 48), red);
    list.PopClipRect();
    list.PushClipRect(ImVec2(70, 0), ImVec2(90, 48));  // right of the target
    list.AddRectFilled(ImVec2(0, 0), ImVec2(64, 48), red);
    list.PopClipRect();
    list.PushClipRect(ImVec2(-20, -20), ImVec2(8, 8));  // partly outside: clamped
    list.AddRectFilled(ImVec2(0, 0), ImVec2(64, 48), IM_COL32(0, 0, 255, 255));
    list.PopClipRect();
  });
  const Pixels pixels = render(renderer, data, WGPUTextureFormat_RGBA8Unorm);
  ASSERT_FALSE(pixels.rgba.empty());
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::array<int, 3> want = x < 8 && y < 8 ? std::array<int, 3>{0, 0, 255}
                                                     : std::array<int, 3>{0, 0, 0};
      ASSERT_EQ(pixels.at(x, y), want) << x << "," << y;
    }
  }
}

TEST(ImGuiRenderer, ClipRectanglesReachTheBottomOfATallTarget) {
  CAELUMIX_REQUIRE_GPU();
  // Taller than wide, so a scissor held to the target's width would cut the lower rows.
  const Size tall{32, 72};
  Gui gui(tall);
  ImGuiRenderer renderer = make_renderer(WGPUTextureFormat_RGBA8Unorm, false);
  ImDrawData& data = gui.frame([](ImDrawList& list) {
    list.PushClipRect(ImVec2(4, 20), ImVec2(28, 66));
    list.AddRectFilled(ImVec2(0, 0), ImVec2(32, 72), IM_COL32(0, 200, 100, 255));
    list.PopClipRect();
    list.PushClipRect(ImVec2(0, 68), ImVec2(40, 90));  // past the bottom and the right: clamped
    list.AddRectFilled(ImVec2(0, 0), ImVec2(32, 72), IM_COL32(0, 0, 255, 255));
    list.PopClipRect();
  });
  const Pixels pixels = render(renderer, data, WGPUTextureFormat_RGBA8Unorm, tall);
  ASSERT_FALSE(pixels.rgba.empty());
  for (uint32_t y = 0; y < tall.height; ++y) {
    for (uint32_t x = 0; x < tall.width; ++x) {
      std::array<int, 3> want{0, 0, 0};
      if (x >= 4 && x < 28 && y >= 20 && y < 66) want = {0, 200, 100};
      if (y >= 68) want = {0, 0, 255};
      ASSERT_EQ(pixels.at(x, y), want) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace caelumix
