/*
 * Carries the application's GPU drawing through ImGui's draw lists: adding a callback stores an
 * entry and leaves a marked command that holds the entry's index. Before the render pass the
 * marked commands are resolved back to entries, which are prepared and finished; inside it, each
 * entry and its command's clip become pixel rectangles to paint with. An index has meaning only in
 * the list that issued it, so draw data and list must belong together.
 */
#include "shell/paint_callbacks.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace caelumix {

namespace {

// The mark of our callbacks in ImGui's draw lists. Our renderer recognises it and paints the
// entry itself; a renderer that calls user callbacks the usual way gets nothing drawn.
void paint_callback_mark(const ImDrawList*, const ImDrawCmd*) {}

void append(std::vector<wgpu::CommandBuffer>& to, std::vector<wgpu::CommandBuffer> from) {
  for (auto& buffer : from) {
    if (buffer) to.push_back(std::move(buffer));
  }
}

}  // namespace

void PaintCallbackList::add(ImDrawList* list, ImVec2 min, ImVec2 max,
                            std::shared_ptr<PaintCallback> callback) {
  // Nothing null is stored, so later steps call through the entry's callback without checking it.
  if (!list || !callback) return;
  entries_.push_back({min, max, std::move(callback)});
  // The index, not an address: the entries may move while the list grows.
  list->AddCallback(&paint_callback_mark,
                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(entries_.size() - 1)));
}

const PaintCallbackEntry* PaintCallbackList::find(const ImDrawCmd& command) const {
  // Compared first, because another user callback's data may be any pointer and must not be read
  // as an index.
  if (command.UserCallback != &paint_callback_mark) return nullptr;
  const auto index = reinterpret_cast<std::uintptr_t>(command.UserCallbackData);
  // The pointer goes stale if a later add() makes the vector reallocate.
  return index < entries_.size() ? &entries_[index] : nullptr;
}

std::vector<const PaintCallbackEntry*> PaintCallbackList::in_draw_order(
    const ImDrawData& data) const {
  std::vector<const PaintCallbackEntry*> found;
  if (entries_.empty()) return found;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    for (const ImDrawCmd& command : data.CmdLists[n]->CmdBuffer) {
      if (const PaintCallbackEntry* entry = find(command)) found.push_back(entry);
    }
  }
  return found;
}

std::vector<wgpu::CommandBuffer> prepare_paint_callbacks(const PaintCallbackList& callbacks,
                                                         const ImDrawData& data, Painter& painter,
                                                         const wgpu::Device& device,
                                                         const wgpu::Queue& queue,
                                                         const ScreenDescriptor& screen,
                                                         const wgpu::CommandEncoder& encoder) {
  std::vector<wgpu::CommandBuffer> buffers;
  const auto entries = callbacks.in_draw_order(data);
  // Leaves before locking, so a frame that draws no callbacks never waits for the application.
  if (entries.empty()) return buffers;
  // Held over both loops: a callback must use the context's resources and not take this lock
  // itself.
  std::unique_lock lock(painter.lock);
  const PrepareContext context{device, queue, screen, encoder, painter.resources};
  for (const PaintCallbackEntry* entry : entries) append(buffers, entry->callback->prepare(context));
  // A separate loop, so with callbacks A and B the order is prepare A, prepare B, finish A, finish
  // B.
  for (const PaintCallbackEntry* entry : entries) append(buffers, entry->callback->finish(context));
  return buffers;
}

std::optional<PaintInfo> paint_info(const PaintCallbackEntry& entry, const ImVec4& clip,
                                    const TargetMapping& target, const ScreenDescriptor& screen) {
  // The overlap of two min/max rectangles: clip x 0 to 100 with entry x 60 to 140 gives 60 to 100.
  const ImVec4 within(std::max(clip.x, entry.min.x), std::max(clip.y, entry.min.y),
                      std::min(clip.z, entry.max.x), std::min(clip.w, entry.max.y));
  const auto scissor = scissor_rect(within, target);
  if (!scissor) return std::nullopt;
  PaintInfo info;
  info.screen = screen;
  // Taken from the whole rectangle, not the overlap, so a partly hidden drawing is cut off rather
  // than squeezed.
  const auto viewport = pixel_rect(entry.min, entry.max, target);
  std::copy(viewport.begin(), viewport.end(), info.viewport);
  info.clip[0] = scissor->x;
  info.clip[1] = scissor->y;
  info.clip[2] = scissor->width;
  info.clip[3] = scissor->height;
  return info;
}

void paint_callback(const PaintCallbackEntry& entry, const PaintInfo& info,
                    const wgpu::RenderPassEncoder& pass, Painter& painter) {
  // Both settings stay on the pass afterwards, so whatever is drawn next needs its own.
  wgpuRenderPassEncoderSetViewport(pass.get(), info.viewport[0], info.viewport[1],
                                   info.viewport[2], info.viewport[3], 0, 1);
  wgpuRenderPassEncoderSetScissorRect(pass.get(), info.clip[0], info.clip[1], info.clip[2],
                                      info.clip[3]);
  std::shared_lock lock(painter.lock);
  entry.callback->paint(info, pass, painter.resources);
}

}  // namespace caelumix
