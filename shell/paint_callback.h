#pragma once
// Paint callbacks: GPU drawing of the application's own inside the GUI's frame. A callback
// covers a rectangle of a draw list; the painter prepares every callback of the frame before
// its render pass (recording into the frame's command encoder) and paints each one inside
// the pass, in draw order, with the viewport and scissor set to the callback's rectangle.

#include "core/gpu/wgpu.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace caelumix {

// Values that outlive single frames for the callbacks' use, at most one of each type.
class CallbackResources {
 public:
  template <typename T>
  T* get() const {
    const auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // Stores `value`, replacing an earlier value of the same type.
  template <typename T>
  T& insert(T value) {
    auto stored = std::make_shared<T>(std::move(value));
    T& ref = *stored;
    values_[std::type_index(typeid(T))] = std::move(stored);
    return ref;
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// The painter's state that the application may reach: its callback resources, under a lock
// that the application takes for writing while it installs its resources.
struct Painter {
  std::shared_mutex lock;
  CallbackResources resources;
};

// The frame being painted, in physical pixels.
struct ScreenDescriptor {
  uint32_t width = 0;
  uint32_t height = 0;
  float pixels_per_point = 1;
};

struct PrepareContext {
  const wgpu::Device& device;
  const wgpu::Queue& queue;
  const ScreenDescriptor& screen;
  const wgpu::CommandEncoder& encoder;  // the frame's; submitted after the render pass
  CallbackResources& resources;
};

// Where one callback paints, in physical pixels of the target.
struct PaintInfo {
  ScreenDescriptor screen;
  float viewport[4] = {0, 0, 0, 0};  // x, y, width, height: the callback's rectangle
  uint32_t clip[4] = {0, 0, 0, 0};   // x, y, width, height: the scissor, clamped to the target
};

class PaintCallback {
 public:
  virtual ~PaintCallback() = default;
  // Before the render pass. Returned command buffers are submitted before the frame's own.
  virtual std::vector<wgpu::CommandBuffer> prepare(const PrepareContext& context) = 0;
  // Once every callback of the frame is prepared.
  virtual std::vector<wgpu::CommandBuffer> finish(const PrepareContext&) { return {}; }
  // Inside the render pass, whose viewport and scissor the painter has set from `info`.
  virtual void paint(const PaintInfo& info, const wgpu::RenderPassEncoder& pass,
                     const CallbackResources& resources) const = 0;
};

}  // namespace caelumix
