// The GPU layer on the real device: a compute round trip through a storage texture, a mapped
// buffer and non-blocking polls; GPU errors coming back as failure values; the device limits.
#include "tests/support/decoders.h"
#include "tests/support/gpu_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace caelumix {
namespace {

using test::shared_gpu;

// Writes a pattern every channel of which is exact in half precision: x / 64, y / 64, x * y
// (above 1, as HDR colours are) and a constant negative alpha.
constexpr const char* PATTERN_WGSL = R"(
@group(0) @binding(0) var target_tex: texture_storage_2d<rgba16float, write>;

@compute @workgroup_size(8, 8)
fn pattern_main(@builtin(global_invocation_id) id: vec3u) {
  let size = textureDimensions(target_tex);
  if (id.x >= size.x || id.y >= size.y) { return; }
  let x = f32(id.x);
  let y = f32(id.y);
  textureStore(target_tex, id.xy, vec4f(x / 64.0, y / 64.0, x * y, -1.5));
}
)";

TEST(GpuLayer, NeverRunsOnTheNullBackend) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  EXPECT_NE(gpu.adapter_summary.backend, WGPUBackendType_Null) << gpu.describe();
  EXPECT_NE(gpu.adapter_summary.backend, WGPUBackendType_Undefined) << gpu.describe();
  EXPECT_TRUE(gpu.queue);
}

TEST(GpuLayer, ComputeWritesTextureThatComesBackThroughAMappedBuffer) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  const uint32_t side = 45;  // not a multiple of 8 or 32: partial workgroups and padded rows
  const uint32_t row_bytes = wgpu::aligned_bytes_per_row(side, 8);
  ASSERT_EQ(row_bytes, 512u);
  const size_t buffer_size = size_t(row_bytes) * side;

  wgpu::Texture texture;
  wgpu::Buffer readback;
  auto recorded = check_gpu_errors(gpu, [&] {
    auto module = wgpu::create_shader_module(gpu.device, "pattern.wgsl", PATTERN_WGSL);
    auto pipeline = wgpu::create_compute_pipeline(gpu.device, "pattern_main", module,
                                                  "pattern_main");
    texture = wgpu::create_texture_2d(
        gpu.device, "pattern", side, side, WGPUTextureFormat_RGBA16Float,
        WGPUTextureUsage_StorageBinding | WGPUTextureUsage_CopySrc);
    auto view = wgpu::create_view(texture, "pattern view");
    readback = wgpu::create_buffer(gpu.device, "pattern readback", buffer_size,
                                   WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst);
    auto group = wgpu::create_bind_group(gpu.device, "pattern group",
                                         wgpu::bind_group_layout(pipeline, 0),
                                         {wgpu::bind(0, view)});
    auto encoder = wgpu::create_command_encoder(gpu.device, "pattern encoder");
    {
      auto pass = wgpu::begin_compute_pass(encoder, "pattern pass");
      wgpuComputePassEncoderSetPipeline(pass.get(), pipeline.get());
      wgpuComputePassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
      wgpuComputePassEncoderDispatchWorkgroups(pass.get(), (side + 7) / 8, (side + 7) / 8, 1);
      wgpuComputePassEncoderEnd(pass.get());
    }
    wgpu::copy_texture_to_buffer(encoder, texture, readback, side, side, row_bytes);
    wgpu::submit(gpu.queue, wgpu::finish(encoder, "pattern commands"));
  });
  ASSERT_TRUE(recorded.ok()) << recorded.error();

  // The map is asynchronous: state() answers at once, and the result arrives from polls.
  wgpu::PendingMap map = wgpu::map_read(readback, 0, buffer_size);
  int polls = 0;
  while (map.state() == wgpu::PendingMap::State::pending && polls < 100000) {
    gpu.poll();
    ++polls;
  }
  ASSERT_EQ(map.state(), wgpu::PendingMap::State::mapped) << map.error();

  std::vector<uint16_t> row(side * 4);
  int wrong = 0;
  for (uint32_t y = 0; y < side; ++y) {
    std::memcpy(row.data(), static_cast<const uint8_t*>(map.data()) + size_t(y) * row_bytes,
                side * 8);
    for (uint32_t x = 0; x < side; ++x) {
      const float expected[4] = {x / 64.0f, y / 64.0f, float(x * y), -1.5f};
      for (int c = 0; c < 4; ++c) {
        float got = test::reference_f32_from_half(row[x * 4 + c]);
        if (got != expected[c] && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": " << got
                        << " instead of " << expected[c];
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  wgpuBufferUnmap(readback.get());
}

TEST(GpuLayer, ErrorsComeBackAsFailures) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();

  auto bad_shader = check_gpu_errors(gpu, [&] {
    wgpu::create_shader_module(gpu.device, "broken.wgsl", "fn main( { let = ; }");
  });
  EXPECT_FALSE(bad_shader.ok());
  EXPECT_NE(bad_shader.error().find("broken.wgsl"), std::string::npos) << bad_shader.error();

  // A buffer bound where the layout expects a storage texture.
  auto bad_group = check_gpu_errors(gpu, [&] {
    auto module = wgpu::create_shader_module(gpu.device, "pattern.wgsl", PATTERN_WGSL);
    auto pipeline = wgpu::create_compute_pipeline(gpu.device, "pattern_main", module,
                                                  "pattern_main");
    auto buffer = wgpu::create_buffer(gpu.device, "not a texture", 256, WGPUBufferUsage_Storage);
    wgpu::create_bind_group(gpu.device, "mismatched group", wgpu::bind_group_layout(pipeline, 0),
                            {wgpu::bind(0, buffer)});
  });
  EXPECT_FALSE(bad_group.ok());
  EXPECT_NE(bad_group.error().find("mismatched group"), std::string::npos) << bad_group.error();

  // The same calls with nothing wrong pass, so the failures above are not the scope's own.
  auto good = check_gpu_errors(gpu, [&] {
    wgpu::create_buffer(gpu.device, "fine", 256, WGPUBufferUsage_Storage);
  });
  EXPECT_TRUE(good.ok()) << good.error();
}

TEST(GpuLayer, UncapturedErrorsReachTheOneHandler) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  std::vector<std::string> seen;
  gpu.set_event_handler([&](const GpuEvent& event) {
    if (event.kind == GpuEventKind::uncaptured_error) seen.push_back(event.message);
  });
  wgpu::create_buffer(gpu.device, "too big", uint64_t(1) << 62, WGPUBufferUsage_Storage);
  gpu.poll_until([&] { return !seen.empty(); }, std::chrono::seconds(5));
  gpu.set_event_handler(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].empty());
}

// A device of its own, so that losing it leaves the shared one alone.
TEST(GpuLayer, DeviceLossReachesTheOneHandler) {
  auto gpu = create_headless_gpu();
  ASSERT_TRUE(gpu.ok()) << gpu.error();
  std::vector<GpuEvent> seen;
  gpu->set_event_handler([&](const GpuEvent& event) { seen.push_back(event); });
  wgpuDeviceForceLoss(gpu->device.get(), WGPUDeviceLostReason_Unknown,
                      wgpu::str("the test pulled the plug"));
  gpu->poll_until([&] { return gpu->events->lost; }, std::chrono::seconds(5));
  EXPECT_TRUE(gpu->events->lost);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, GpuEventKind::device_lost);
  EXPECT_NE(seen[0].message.find("the test pulled the plug"), std::string::npos)
      << seen[0].message;
  gpu->set_event_handler(nullptr);
}

// Debug labels and skipped validation reach Dawn as a toggles structure chained onto the device
// descriptor; Dawn refuses the device when it does not know the structure's type.
TEST(GpuLayer, DeviceComesUpWithDebugTogglesAndValidationOff) {
  auto settings = gpu_settings_from_environment();
  ASSERT_TRUE(settings.ok()) << settings.error();
  settings->debug = true;
  settings->validation = false;
  prepare_headless_egl();
  auto instance = create_gpu_instance();
  ASSERT_TRUE(instance.ok()) << instance.error();
  auto gpu = create_gpu_context(instance.value(), settings.value());
  ASSERT_TRUE(gpu.ok()) << gpu.error();
  EXPECT_TRUE(gpu->queue);
  auto work = check_gpu_errors(gpu.value(), [&] {
    auto module = wgpu::create_shader_module(gpu->device, "pattern.wgsl", PATTERN_WGSL);
    wgpu::create_compute_pipeline(gpu->device, "pattern_main", module, "pattern_main");
  });
  EXPECT_TRUE(work.ok()) << work.error();
}

// Under Compatibility the default limits are far lower; the device asks for the adapter's.
TEST(GpuLayer, DeviceHasTheLimitsThatWideWorkgroupsAndBigFacesNeed) {
  CAELUMIX_REQUIRE_GPU();
  const GpuContext& gpu = shared_gpu();
  EXPECT_GE(gpu.limits.maxComputeInvocationsPerWorkgroup, 256u);
  EXPECT_GE(gpu.limits.maxComputeWorkgroupSizeX, 256u);
  EXPECT_GE(gpu.limits.maxTextureDimension2D, 4096u);

  auto wide = check_gpu_errors(gpu, [&] {
    auto module = wgpu::create_shader_module(gpu.device, "wide.wgsl", R"(
      @group(0) @binding(0) var<storage, read_write> out: array<u32>;
      @compute @workgroup_size(256)
      fn wide_main(@builtin(global_invocation_id) id: vec3u) { out[id.x] = id.x; }
    )");
    wgpu::create_compute_pipeline(gpu.device, "wide_main", module, "wide_main");
    wgpu::create_texture_2d(gpu.device, "big face", 4096, 4096, WGPUTextureFormat_RGBA16Float,
                            WGPUTextureUsage_StorageBinding | WGPUTextureUsage_CopySrc);
  });
  EXPECT_TRUE(wide.ok()) << wide.error();
}

}  // namespace
}  // namespace caelumix
