/*
 * Brings up a WebGPU device through Dawn and reports what goes wrong with it. Settings read from
 * the environment decide which backends are asked for an adapter; the first usable one gets a
 * device with raised limits, and both end up in a GpuContext. Adapter, device and error scope
 * answers arrive through callbacks that run while the instance processes events, so the code waits
 * by polling. State shared with a callback sits behind a shared_ptr, and most callbacks own a
 * heap-allocated reference that they free when they run. Error scopes are pushed before the work
 * they watch, popped after it, and then polled until all have answered.
 */
#include "core/gpu/gpu_context.h"

#ifdef __linux__
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace caelumix {

namespace {

// The first non-empty line of a GPU message, trimmed: Dawn adds indented context lines.
std::string first_line(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos) continue;
    size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
  }
  // Text with nothing but blanks comes back unchanged, so an empty message stays empty and callers
  // can test for it.
  return text;
}

// A GPU error as one line: its first line, led by the label of the object it concerns when
// Dawn names one in its context lines ("[BindGroupDescriptor ""heights""]"), the last named
// being the one the failing call made.
std::string gpu_message(const std::string& text) {
  // Static, so the pattern is compiled once and not for each message. The quotes may be doubled:
  // [BindGroupDescriptor ""heights""] captures heights.
  static const std::regex labelled(R"re(\[\w+ "+([^"\]]+)"+\])re");
  std::string line = first_line(text);
  std::string label;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), labelled);
       it != std::sregex_iterator(); ++it) {
    // Overwritten on each match, which leaves the last label in the text.
    label = (*it)[1].str();
  }
  // "caelumix" is the label create_gpu_context gives the device itself, so it would say nothing
  // about which object failed.
  if (label.empty() || label == "caelumix") return line;
  return "In \"" + label + "\": " + line;
}

std::string lower(std::string text) {
  // Changes ASCII letters alone, so the result does not depend on the process locale.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::optional<WGPUBackendType> parse_backend(const std::string& name) {
  // Case and outer blanks do not matter: " VK " becomes "vk" and selects Vulkan. A name outside
  // this list gives nullopt, which the settings reader turns into an error.
  std::string n = lower(trim(name));
  if (n == "vulkan" || n == "vk") return WGPUBackendType_Vulkan;
  if (n == "d3d12" || n == "dx12") return WGPUBackendType_D3D12;
  if (n == "metal") return WGPUBackendType_Metal;
  if (n == "opengles" || n == "gles") return WGPUBackendType_OpenGLES;
  if (n == "opengl" || n == "gl") return WGPUBackendType_OpenGL;
  return std::nullopt;
}

// A yes/no variable: unset keeps the default.
GpuResult<bool> parse_flag(const EnvLookup& lookup, const char* name, bool fallback) {
  const char* raw = lookup(name);
  // A variable set to the empty string counts as unset.
  if (!raw || !*raw) return fallback;
  std::string v = lower(trim(raw));
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  // The raw text is quoted, not the trimmed and lowered form, so the user sees exactly what was
  // set. "2" fails here, while " Yes " has already returned true.
  return GpuResult<bool>::failure(std::string(name) + " must be 0 or 1, not \"" + raw + "\".");
}

void default_event_handler(const GpuEvent& event) {
  const char* what = event.kind == GpuEventKind::device_lost ? "GPU device lost" : "GPU error";
  std::fprintf(stderr, "%s: %s\n", what, event.message.c_str());
}

void on_uncaptured_error(const WGPUDevice*, WGPUErrorType, WGPUStringView message,
                         void* userdata1, void*) {
  // A borrowed pointer, unlike in on_device_lost: this callback can run many times, so it must not
  // free anything. The events object has to be kept alive by its other owners.
  auto* events = static_cast<GpuEvents*>(userdata1);
  // Counted even when no handler is set, so errors can still be noticed by comparing the count.
  ++events->uncaptured_errors;
  if (events->handler) {
    events->handler({GpuEventKind::uncaptured_error, gpu_message(wgpu::to_string(message))});
  }
}

void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message,
                    void* userdata1, void*) {
  // userdata1 owns a reference to the events, handed over when the device was requested; the
  // callback runs exactly once.
  std::unique_ptr<std::shared_ptr<GpuEvents>> owner(
      static_cast<std::shared_ptr<GpuEvents>*>(userdata1));
  GpuEvents& events = **owner;
  // The loss is recorded before the handler runs and for expected reasons too, so the flag tells
  // that the device is gone, not that something went wrong. A failed creation is among the quiet
  // reasons because create_gpu_context reports it through its own result.
  events.lost = true;
  events.lost_message = first_line(wgpu::to_string(message));
  // Losing the device because we released it, or because the process is ending, is no fault.
  bool expected = reason == WGPUDeviceLostReason_Destroyed ||
                  reason == WGPUDeviceLostReason_CallbackCancelled ||
                  reason == WGPUDeviceLostReason_FailedCreation;
  if (!expected && events.handler) events.handler({GpuEventKind::device_lost, events.lost_message});
}

// The answer to an adapter or device request, filled by its callback.
template <typename Object>
struct Answer {
  // Tells that the callback ran, not that it succeeded: a refused request has done set, an empty
  // object and perhaps a message.
  bool done = false;
  Object object;
  std::string message;
};

// The success value is a template parameter because adapter and device requests have different
// status types. Each instantiation is a plain function, as the C callback field requires.
template <typename Object, typename Status, Status success, typename Raw>
void on_answer(Status status, Raw raw, WGPUStringView message, void* userdata1, void*) {
  // userdata1 owns a reference to the answer, so a late callback (say, cancelled when the
  // instance goes) never writes into a request that was given up.
  std::unique_ptr<std::shared_ptr<Answer<Object>>> owner(
      static_cast<std::shared_ptr<Answer<Object>>*>(userdata1));
  Answer<Object>* answer = owner->get();
  answer->done = true;
  // The handle is taken over on success alone; otherwise object stays empty, which is what the
  // callers test after pump returns.
  if (status == success) answer->object = Object::adopt(raw);
  answer->message = first_line(wgpu::to_string(message));
}

// Processes events until `done` or a generous limit; adapter and device requests on the
// OpenGL backends answer at the first call.
bool pump(const wgpu::Instance& instance, const bool& done) {
  // A steady clock keeps the limit right when the system time is changed. On a timeout the caller
  // gives up, and the callback's own reference keeps the answer valid should it still come.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done) {
    wgpuInstanceProcessEvents(instance.get());
    // Tested again straight after the events, so a request answered in the first pass costs no
    // sleep.
    if (done) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

AdapterSummary summarize(const wgpu::Adapter& adapter, WGPUFeatureLevel level) {
  AdapterSummary summary;
  // This is the level that was asked for, not one read back from the adapter. If the information
  // query fails, it is the one field filled in and the others keep their defaults.
  summary.feature_level = level;
  WGPUAdapterInfo info{};
  if (wgpuAdapterGetInfo(adapter.get(), &info) == WGPUStatus_Success) {
    summary.backend = info.backendType;
    summary.type = info.adapterType;
    summary.vendor = wgpu::to_string(info.vendor);
    summary.device = wgpu::to_string(info.device);
    summary.description = wgpu::to_string(info.description);
    // Has to follow the last read of info, since this frees the strings its members point to.
    wgpuAdapterInfoFreeMembers(info);
  }
  return summary;
}

struct ChosenAdapter {
  wgpu::Adapter adapter;
  AdapterSummary summary;
};

// Asks one backend for an adapter, at the core feature level first, then Compatibility.
// Anything that turns out to be the Null backend is refused.
std::optional<ChosenAdapter> ask_backend(const wgpu::Instance& instance, WGPUBackendType backend,
                                         const wgpu::Surface* surface) {
  // A timeout, a refusal or a Null adapter at the core level moves on to Compatibility. With
  // pump's limit of 30 seconds for each request, a backend that never answers can hold the caller
  // for about 60 seconds.
  for (WGPUFeatureLevel level : {WGPUFeatureLevel_Core, WGPUFeatureLevel_Compatibility}) {
    WGPURequestAdapterOptions options{};
    options.featureLevel = level;
    options.powerPreference = WGPUPowerPreference_HighPerformance;
    options.backendType = backend;
    // With a surface, the adapter must be able to present to it; null asks for any adapter, as in
    // headless use.
    options.compatibleSurface = surface ? surface->get() : nullptr;
    // A fresh answer for each level, so a late callback from the first request cannot fill in the
    // second.
    auto answer = std::make_shared<Answer<wgpu::Adapter>>();
    WGPURequestAdapterCallbackInfo info{};
    info.mode = WGPUCallbackMode_AllowProcessEvents;
    info.callback = &on_answer<wgpu::Adapter, WGPURequestAdapterStatus,
                               WGPURequestAdapterStatus_Success, WGPUAdapter>;
    // The callback frees this heap-allocated reference; the local answer is a second owner that
    // lets this function read the result.
    info.userdata1 = new std::shared_ptr<Answer<wgpu::Adapter>>(answer);
    wgpuInstanceRequestAdapter(instance.get(), &options, info);
    if (!pump(instance, answer->done) || !answer->object) continue;
    AdapterSummary summary = summarize(answer->object, level);
    if (summary.backend == WGPUBackendType_Null) continue;
    return ChosenAdapter{std::move(answer->object), std::move(summary)};
  }
  return std::nullopt;
}

// Whether Dawn would find a Vulkan loader, looking where it looks: next to its own library,
// next to the program, then where the system's dynamic loader looks. Where there is none, Dawn
// prints "Couldn't load Vulkan" on standard error for each instance that asks.
bool vulkan_loader_present() {
#ifdef __linux__
  constexpr const char* LOADER = "libvulkan.so.1";
  namespace fs = std::filesystem;
  // The error_code overloads keep file system failures from throwing. An unreadable link gives an
  // empty path, which the loop skips.
  std::error_code ignored;
  std::vector<fs::path> folders;
  Dl_info dawn{};
  // Looks up which loaded file holds a Dawn function, and so the folder of Dawn's library. If Dawn
  // is linked statically, that is the program itself.
  if (::dladdr(reinterpret_cast<void*>(&wgpuCreateInstance), &dawn) != 0 && dawn.dli_fname) {
    folders.push_back(fs::path(dawn.dli_fname).parent_path());
  }
  folders.push_back(fs::read_symlink("/proc/self/exe", ignored).parent_path());
  for (const fs::path& folder : folders) {
    if (!folder.empty() && fs::exists(folder / LOADER, ignored)) return true;
  }
  // The last resort is to try loading it by bare name, which follows the system's search rules.
  // The handle is closed at once because the answer is all that is needed.
  void* loader = ::dlopen(LOADER, RTLD_LAZY | RTLD_LOCAL);
  if (!loader) return false;
  ::dlclose(loader);
  return true;
#else
  return true;  // Dawn's own search elsewhere is not worth mirroring
#endif
}

std::vector<WGPUBackendType> fallback_backends() {
  // Used after Vulkan has been tried, so Vulkan is not in the list. On Windows the order is
  // Direct3D 12, OpenGL ES, OpenGL.
  std::vector<WGPUBackendType> order;
#ifdef _WIN32
  order.push_back(WGPUBackendType_D3D12);
#endif
#ifdef __APPLE__
  order.push_back(WGPUBackendType_Metal);
#endif
  // OpenGL ES first: on Mesa its window presentation is steady where desktop OpenGL's flickers.
  order.push_back(WGPUBackendType_OpenGLES);
  order.push_back(WGPUBackendType_OpenGL);
  return order;
}

std::string tried_names(const std::vector<WGPUBackendType>& backends) {
  std::string names;
  for (size_t i = 0; i < backends.size(); ++i) {
    // The last name is joined with "or": three backends give "Vulkan, OpenGL ES or OpenGL", and a
    // single one stands alone.
    if (i) names += i + 1 == backends.size() ? " or " : ", ";
    names += backend_name(backends[i]);
  }
  return names;
}

}  // namespace

// ---- Settings ----

GpuResult<GpuSettings> gpu_settings_from_environment(const EnvLookup& lookup) {
  GpuSettings settings;
  // Unset, empty or holding just commas and blanks leaves the list empty, which create_gpu_context
  // reads as the default search order. Otherwise the order written is the order tried: "vk, ,gles"
  // gives Vulkan, then OpenGL ES.
  if (const char* raw = lookup("WEBGPU_BACKEND"); raw && *raw) {
    std::stringstream list(raw);
    std::string item;
    while (std::getline(list, item, ',')) {
      if (trim(item).empty()) continue;
      auto backend = parse_backend(item);
      // One unknown name fails the whole setting, so a typing mistake is not hidden by the next
      // backend in the list.
      if (!backend) {
        return GpuResult<GpuSettings>::failure(
            "WEBGPU_BACKEND names an unknown backend \"" + trim(item) +
            "\" (known: vulkan, d3d12, metal, opengles, opengl).");
      }
      settings.backends.push_back(*backend);
    }
  }
  // Debug is off and validation is on unless the variables say otherwise; a malformed value stops
  // here with the text from parse_flag.
  auto debug = parse_flag(lookup, "WEBGPU_DEBUG", false);
  if (!debug) return GpuResult<GpuSettings>::failure(debug.error());
  auto validation = parse_flag(lookup, "WEBGPU_VALIDATION", true);
  if (!validation) return GpuResult<GpuSettings>::failure(validation.error());
  settings.debug = debug.value();
  settings.validation = validation.value();
  return settings;
}

GpuResult<GpuSettings> gpu_settings_from_environment() {
  return gpu_settings_from_environment([](const char* name) { return std::getenv(name); });
}

void prepare_headless_egl() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // The surfaceless platform is chosen when neither display variable has a value and the user has
  // not picked an EGL platform. It changes the environment of the whole process, so it belongs
  // before the instance is created, as in create_headless_gpu.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("EGL_PLATFORM")) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
  }
}

std::string backend_name(WGPUBackendType backend) {
  switch (backend) {
    case WGPUBackendType_Null: return "Null";
    case WGPUBackendType_WebGPU: return "WebGPU";
    case WGPUBackendType_D3D11: return "Direct3D 11";
    case WGPUBackendType_D3D12: return "Direct3D 12";
    case WGPUBackendType_Metal: return "Metal";
    case WGPUBackendType_Vulkan: return "Vulkan";
    case WGPUBackendType_OpenGL: return "OpenGL";
    case WGPUBackendType_OpenGLES: return "OpenGL ES";
    default: return "an unknown backend";
  }
}

// ---- Context ----

void GpuContext::poll() const { wgpuInstanceProcessEvents(instance.get()); }

bool GpuContext::poll_until(const std::function<bool()>& done,
                            std::chrono::milliseconds limit) const {
  // The condition is tested before any polling, so one that already holds returns true without
  // running callbacks. Even a limit of 0 polls once before giving up. The condition may be called
  // several times and should be cheap.
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    poll();
    if (done()) break;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void GpuContext::set_event_handler(GpuEventHandler handler) const {
  // The context can be const because the change is made in the shared events object. The device's
  // callbacks read the handler from there, so the next event already goes to the new one.
  events->handler = std::move(handler);
}

std::string GpuContext::describe() const {
  std::string level =
      adapter_summary.feature_level == WGPUFeatureLevel_Core ? "core" : "Compatibility";
  // The description stands in when the driver gives no device name.
  std::string name = adapter_summary.device.empty() ? adapter_summary.description
                                                     : adapter_summary.device;
  return backend_name(adapter_summary.backend) + ", " + level + ", " + name;
}

GpuResult<wgpu::Instance> create_gpu_instance() {
  WGPUInstanceDescriptor desc{};
  wgpu::Instance instance = wgpu::Instance::adopt(wgpuCreateInstance(&desc));
  if (!instance) return GpuResult<wgpu::Instance>::failure("The WebGPU instance could not be made.");
  return instance;
}

GpuResult<GpuContext> create_gpu_context(const wgpu::Instance& instance,
                                         const GpuSettings& settings,
                                         const wgpu::Surface* compatible_surface) {
  using Failure = GpuResult<GpuContext>;
  std::optional<ChosenAdapter> chosen;
  std::vector<WGPUBackendType> tried;
  // An explicit list is binding: when none of its backends answers, the call fails and no others
  // are tried.
  if (!settings.backends.empty()) {
    for (WGPUBackendType backend : settings.backends) {
      tried.push_back(backend);
      if ((chosen = ask_backend(instance, backend, compatible_surface))) break;
    }
  } else {
    // Vulkan alone when it has an adapter; otherwise the other backends compete in turn.
    tried.push_back(WGPUBackendType_Vulkan);
    // Without a loader the request is skipped, which keeps Dawn's complaint off standard error.
    // Debug mode asks anyway, so that the complaint can be seen. Vulkan is listed among the tried
    // backends in either case.
    if (settings.debug || vulkan_loader_present()) {
      chosen = ask_backend(instance, WGPUBackendType_Vulkan, compatible_surface);
    }
    if (!chosen) {
      for (WGPUBackendType backend : fallback_backends()) {
        tried.push_back(backend);
        if ((chosen = ask_backend(instance, backend, compatible_surface))) break;
      }
    }
  }
  if (!chosen) {
    return Failure::failure("No GPU adapter answered on " + tried_names(tried) + ".");
  }

  WGPULimits adapter_limits{};
  if (wgpuAdapterGetLimits(chosen->adapter.get(), &adapter_limits) != WGPUStatus_Success) {
    return Failure::failure("The GPU adapter did not report its limits.");
  }
  // All limits at their defaults (every field "undefined") except the ones our compute work
  // and face sizes need, which Compatibility's defaults would hold far below the hardware.
  WGPULimits required;
  // WebGPU marks an undefined limit by the largest value of its type, 32-bit or 64-bit, which is
  // all bits set. Filling the struct with 0xFF bytes therefore marks every limit at once.
  std::memset(&required, 0xFF, sizeof(required));
  // The fill also covered this pointer, which would otherwise send Dawn to an invalid address.
  required.nextInChain = nullptr;
  // From here on the adapter's own values are requested. A device request fails when it asks for
  // more than the adapter supports, so these must come from the adapter and not from fixed
  // numbers.
  required.maxTextureDimension2D = adapter_limits.maxTextureDimension2D;
  required.maxComputeInvocationsPerWorkgroup = adapter_limits.maxComputeInvocationsPerWorkgroup;
  required.maxComputeWorkgroupSizeX = adapter_limits.maxComputeWorkgroupSizeX;
  required.maxComputeWorkgroupSizeY = adapter_limits.maxComputeWorkgroupSizeY;
  required.maxComputeWorkgroupSizeZ = adapter_limits.maxComputeWorkgroupSizeZ;
  required.maxComputeWorkgroupStorageSize = adapter_limits.maxComputeWorkgroupStorageSize;
  required.maxStorageBufferBindingSize = adapter_limits.maxStorageBufferBindingSize;
  required.maxBufferSize = adapter_limits.maxBufferSize;
  required.maxStorageBuffersPerShaderStage = adapter_limits.maxStorageBuffersPerShaderStage;
  required.maxStorageTexturesPerShaderStage = adapter_limits.maxStorageTexturesPerShaderStage;

  auto events = std::make_shared<GpuEvents>();
  // Set before the device is requested, so an error before set_event_handler is called is still
  // printed.
  events->handler = &default_event_handler;

  // The toggles descriptor stores pointers into these vectors, so they must outlive the device
  // request and must not grow once data() has been taken.
  std::vector<const char*> enabled;
  std::vector<const char*> disabled;
  if (settings.debug) {
    enabled.push_back("use_user_defined_labels_in_backend");
    enabled.push_back("disable_symbol_renaming");
  }
  if (!settings.validation) enabled.push_back("skip_validation");
  WGPUDawnTogglesDescriptor toggles{};
  toggles.chain.sType = WGPUSType_DawnTogglesDescriptor;
  toggles.enabledToggleCount = enabled.size();
  toggles.enabledToggles = enabled.data();
  toggles.disabledToggleCount = disabled.size();
  toggles.disabledToggles = disabled.data();

  WGPUDeviceDescriptor desc{};
  // The toggles are chained in just when one is enabled; a default run passes a plain descriptor.
  desc.nextInChain = enabled.empty() ? nullptr : &toggles.chain;
  desc.label = wgpu::str("caelumix");
  desc.requiredLimits = &required;
  desc.defaultQueue.label = wgpu::str("caelumix queue");
  desc.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowProcessEvents;
  desc.deviceLostCallbackInfo.callback = &on_device_lost;
  // This reference belongs to on_device_lost, which deletes it. It keeps the events alive until
  // the device has reported its end, even if the context goes first.
  desc.deviceLostCallbackInfo.userdata1 = new std::shared_ptr<GpuEvents>(events);
  desc.uncapturedErrorCallbackInfo.callback = &on_uncaptured_error;
  // A plain pointer with no reference of its own; it relies on the context and the lost callback
  // holding the events.
  desc.uncapturedErrorCallbackInfo.userdata1 = events.get();

  auto answer = std::make_shared<Answer<wgpu::Device>>();
  WGPURequestDeviceCallbackInfo info{};
  info.mode = WGPUCallbackMode_AllowProcessEvents;
  info.callback = &on_answer<wgpu::Device, WGPURequestDeviceStatus,
                             WGPURequestDeviceStatus_Success, WGPUDevice>;
  info.userdata1 = new std::shared_ptr<Answer<wgpu::Device>>(answer);
  wgpuAdapterRequestDevice(chosen->adapter.get(), &desc, info);
  if (!pump(instance, answer->done)) {
    return Failure::failure("The GPU device request did not complete.");
  }
  if (!answer->object) {
    std::string why = answer->message.empty() ? "no reason given" : answer->message;
    return Failure::failure("The " + backend_name(chosen->summary.backend) +
                            " adapter refused to make a device: " + why);
  }

  // Filled in after the last failure return, so a caller gets either a complete context or an
  // error. The adapter summary is moved out here, after the refusal message above has used its
  // backend.
  GpuContext gpu;
  gpu.instance = instance;
  gpu.adapter = std::move(chosen->adapter);
  gpu.device = std::move(answer->object);
  gpu.queue = wgpu::Queue::adopt(wgpuDeviceGetQueue(gpu.device.get()));
  gpu.adapter_summary = std::move(chosen->summary);
  // Moving the pointer leaves the events object where it is, so the address given to the error
  // callback stays valid.
  gpu.events = std::move(events);
  // The limits are read back from the device because the requested struct still holds undefined
  // markers in the fields left at their defaults.
  wgpuDeviceGetLimits(gpu.device.get(), &gpu.limits);
  gpu.limits.nextInChain = nullptr;
  return gpu;
}

GpuResult<GpuContext> create_headless_gpu() {
  auto settings = gpu_settings_from_environment();
  if (!settings) return GpuResult<GpuContext>::failure(settings.error());
  // Comes before the instance is created, so that the EGL choice is in place when the backends are
  // asked.
  prepare_headless_egl();
  auto instance = create_gpu_instance();
  if (!instance) return GpuResult<GpuContext>::failure(instance.error());
  return create_gpu_context(instance.value(), settings.value());
}

// ---- Error scopes ----

struct PendingErrorCheck::Shared {
  int waiting = 3;  // scopes not yet popped
  // Empty once waiting reaches 0 means that no scope caught an error.
  std::optional<std::string> error;
};

// A check without shared state, such as a default-constructed one, counts as finished and free of
// errors.
bool PendingErrorCheck::ready() const { return !shared_ || shared_->waiting == 0; }

// Final once ready() is true; before that, an empty result may just mean that a scope has not
// answered.
std::optional<std::string> PendingErrorCheck::error() const {
  if (!shared_) return std::nullopt;
  return shared_->error;
}

namespace {

template <typename Shared>
void on_scope_popped(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message,
                     void* userdata1, void*) {
  // Each of the three pops owns a reference of its own, so the PendingErrorCheck may be dropped
  // before they answer.
  std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(userdata1));
  Shared& shared = **owner;
  // Counted down before any return, so failed pops and errors after the first still bring ready()
  // to true.
  --shared.waiting;
  if (shared.error) return;  // keep the first error: the innermost scope pops first
  if (status != WGPUPopErrorScopeStatus_Success) {
    shared.error = "The GPU error scope could not be read.";
  } else if (type != WGPUErrorType_NoError) {
    std::string text = gpu_message(wgpu::to_string(message));
    // A message is put in for an empty one, so the caller always has something to show.
    shared.error = text.empty() ? "The GPU reported an error without a message." : text;
  }
}

}  // namespace

ErrorScope::ErrorScope(const wgpu::Device& device) : device_(device) {
  // Each scope catches one kind of error, hence three. They form a stack on the device: Internal,
  // pushed last, is popped first.
  wgpuDevicePushErrorScope(device_.get(), WGPUErrorFilter_Validation);
  wgpuDevicePushErrorScope(device_.get(), WGPUErrorFilter_OutOfMemory);
  wgpuDevicePushErrorScope(device_.get(), WGPUErrorFilter_Internal);
}

ErrorScope::~ErrorScope() {
  // Closes the scopes when the owner leaves early or by an exception, so they do not go on
  // catching errors from later work. The result is dropped in that case.
  if (open_) end();
}

PendingErrorCheck ErrorScope::end() {
  PendingErrorCheck check;
  check.shared_ = std::make_shared<PendingErrorCheck::Shared>();
  // A second call must not pop scopes that belong to someone else. It returns a check that is
  // ready at once and carries an error.
  if (!open_) {
    check.shared_->waiting = 0;
    check.shared_->error = "The GPU error scope was already closed.";
    return check;
  }
  open_ = false;
  // The number of pops has to match the pushes in the constructor and the starting value of
  // waiting. With fewer pops than waiting counts, ready() would never become true.
  for (int i = 0; i < 3; ++i) {
    WGPUPopErrorScopeCallbackInfo info{};
    info.mode = WGPUCallbackMode_AllowProcessEvents;
    info.callback = &on_scope_popped<PendingErrorCheck::Shared>;
    info.userdata1 = new std::shared_ptr<PendingErrorCheck::Shared>(check.shared_);
    wgpuDevicePopErrorScope(device_.get(), info);
  }
  return check;
}

GpuResult<bool> check_gpu_errors(const GpuContext& gpu, const std::function<void()>& record) {
  // The scopes surround record() alone, so the calls to be checked must be made inside it. After
  // end() the destructor finds the scope closed and pops nothing more.
  ErrorScope scope(gpu.device);
  record();
  PendingErrorCheck check = scope.end();
  // The pops answer while events are processed, so without this polling the check would stay
  // unready. Other callbacks due on the same instance can run here too.
  if (!gpu.poll_until([&] { return check.ready(); })) {
    return GpuResult<bool>::failure("The GPU did not answer its error scope in time.");
  }
  if (auto error = check.error()) return GpuResult<bool>::failure(*error);
  return true;
}

}  // namespace caelumix
