#pragma once
// GPU bring-up: settings from the environment, the instance, the adapter choice and the device,
// plus error scopes that turn a GPU error into a failure value.
//
// Environment (read by gpu_settings_from_environment):
//   WEBGPU_BACKEND     backends to try, comma-separated: vulkan, d3d12 (dx12), opengles (gles),
//                      opengl (gl). Unset: Vulkan alone when it has an adapter, else the others
//                      one by one (Direct3D 12 where it exists, OpenGL ES, OpenGL). Where no
//                      Vulkan loader is installed, Vulkan is not asked (Dawn would print a
//                      warning for it), unless WEBGPU_DEBUG is 1.
//   WEBGPU_DEBUG       1: GPU object labels and shader names reach the backend's own tools
//                      (Dawn toggles use_user_defined_labels_in_backend,
//                      disable_symbol_renaming), and Dawn's warnings show. Default 0.
//   WEBGPU_VALIDATION  0: skip WebGPU validation (Dawn toggle skip_validation; errors are then
//                      no longer caught). Default 1.
//   EGL_PLATFORM       set to "surfaceless" when there is no display and it is unset, so that
//                      the OpenGL backends run headless.

#include "core/gpu/wgpu.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace caelumix {

// A value or a one-sentence failure message.
template <typename T>
class GpuResult {
 public:
  GpuResult(T value) : value_(std::move(value)) {}
  static GpuResult failure(std::string message) {
    GpuResult r;
    r.error_ = std::move(message);
    return r;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  GpuResult() = default;
  std::optional<T> value_;
  std::string error_;
};

struct GpuSettings {
  // Backends to ask, in order. Empty: the automatic choice (see the top of this file).
  std::vector<WGPUBackendType> backends;
  bool debug = false;
  bool validation = true;
};

// `lookup` returns the variable's value or null when it is unset.
using EnvLookup = std::function<const char*(const char*)>;
GpuResult<GpuSettings> gpu_settings_from_environment(const EnvLookup& lookup);
GpuResult<GpuSettings> gpu_settings_from_environment();

// Sets EGL_PLATFORM=surfaceless when neither DISPLAY nor WAYLAND_DISPLAY is set and the user has
// not chosen a platform. Call before the instance is created.
void prepare_headless_egl();

// "Vulkan", "OpenGL ES", ...
std::string backend_name(WGPUBackendType backend);

enum class GpuEventKind { uncaptured_error, device_lost };
struct GpuEvent {
  GpuEventKind kind;
  std::string message;
};
using GpuEventHandler = std::function<void(const GpuEvent&)>;

// Where the device's uncaptured errors and its loss arrive. Shared between the context and the
// device's callbacks, so it lives as long as either.
struct GpuEvents {
  GpuEventHandler handler;  // default: one line on standard error
  bool lost = false;
  std::string lost_message;
  int uncaptured_errors = 0;
};

struct AdapterSummary {
  WGPUBackendType backend = WGPUBackendType_Undefined;
  WGPUFeatureLevel feature_level = WGPUFeatureLevel_Undefined;
  WGPUAdapterType type = WGPUAdapterType_Unknown;
  std::string vendor;
  std::string device;
  std::string description;
};

struct GpuContext {
  wgpu::Instance instance;
  wgpu::Adapter adapter;
  wgpu::Device device;
  wgpu::Queue queue;
  AdapterSummary adapter_summary;
  WGPULimits limits{};  // the device's
  std::shared_ptr<GpuEvents> events;

  // Processes GPU events (completed maps, popped error scopes, device loss) without blocking.
  void poll() const;
  // Polls until `done` holds or `limit` has passed; true when `done` held. For set-up and
  // tests; the program's frames call poll() once each instead.
  bool poll_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  void set_event_handler(GpuEventHandler handler) const;
  // e.g. "OpenGL ES, Compatibility, llvmpipe (LLVM 15.0.6, 256 bits)"
  std::string describe() const;
};

GpuResult<wgpu::Instance> create_gpu_instance();

// Chooses an adapter as the settings say (never Dawn's Null backend; the core feature level
// first, then Compatibility) and requests its device with the adapter's own limits for compute
// workgroups, 2D textures, storage buffers and buffer size. `compatible_surface` (optional)
// restricts the choice to adapters that can present to it.
GpuResult<GpuContext> create_gpu_context(const wgpu::Instance& instance,
                                         const GpuSettings& settings,
                                         const wgpu::Surface* compatible_surface = nullptr);

// A device for work without a window: settings from the environment, headless EGL.
GpuResult<GpuContext> create_headless_gpu();

// ---- Error scopes ----

// The outcome of a group of GPU calls, known once its error scopes have been popped and the
// events processed. `ready()` and `error()` never block.
class PendingErrorCheck {
 public:
  bool ready() const;
  // The first error among the scopes (one line), or nothing; meaningful once ready().
  std::optional<std::string> error() const;

 private:
  friend class ErrorScope;
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Catches the validation, out-of-memory and internal errors of the calls made between its
// construction and end(). Scopes nest like the device's own.
class ErrorScope {
 public:
  explicit ErrorScope(const wgpu::Device& device);
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
  // Pops the scopes if end() was not called, discarding the result.
  ~ErrorScope();
  PendingErrorCheck end();

 private:
  wgpu::Device device_;
  bool open_ = true;
};

// Runs `record` inside an error scope and waits (polling) for the verdict: a failure value
// carrying the GPU's message, or success. For set-up work and tests, not for frames.
GpuResult<bool> check_gpu_errors(const GpuContext& gpu, const std::function<void()>& record);

}  // namespace caelumix
