#include "ui/preview_widget.h"

#include "shell/frame.h"
#include "shell/gui_style.h"
#include "shell/item_log.h"
#include "shell/widgets.h"
#include "ui/editor_state.h"
#include "ui/export_row.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace caelumix {
namespace {

// Mouse-wheel lines to points of scroll, as a smooth-scrolling toolkit counts them.
constexpr float POINTS_PER_SCROLL_LINE = 50;
// The default camera is the view that both the Reset button and a double-click return to.
constexpr PreviewCamera START_CAMERA{};

// A rectangle that senses the pointer like a widget: hovered, dragged, clicked.
struct Sensed {
  bool hovered = false;
  bool dragged = false;
  bool double_clicked = false;
  ImVec2 drag_step{0, 0};  // while dragged: this frame's travel of the pointer
};

Sensed sense_rect(const char* id, ImVec2 min, ImVec2 max) {
  ImGui::SetCursorScreenPos(min);
  const ImVec2 size(std::max(max.x - min.x, 1.0f), std::max(max.y - min.y, 1.0f));
  ImGui::InvisibleButton(id, size);
  Sensed sensed;
  sensed.hovered = ImGui::IsItemHovered();
  sensed.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f);
  sensed.double_clicked = sensed.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  // A drag is measured from where the press happened: the pointer's jump to it (a pen's touch,
  // a remote desktop) is no travel.
  if (sensed.dragged && !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) sensed.drag_step = ImGui::GetIO().MouseDelta;
  if (ItemLog* log = item_log()) {
    LoggedItem item;
    item.kind = ItemKind::button;
    item.id_text = id;
    item.id = ImGui::GetID(id);  // the button's own id
    item.min = min;
    item.max = ImVec2(min.x + size.x, min.y + size.y);
    log->add(std::move(item));
  }
  return sensed;
}

void turn_camera(PreviewCamera& camera, ImVec2 delta, float height) {
  // Degrees per point of travel, so a drag over the full height turns by one field of view: at 90
  // degrees and 600 points, 100 points turn 15. Zooming in slows the turn in step.
  const float k = camera.fov / std::max(height, 1.0f);
  // Wraps the yaw into -180 up to 180. fmod keeps the sign of its input, hence the added turn:
  // -175 less 15 is -190, shifted to -10, raised to 350, and ends as 170.
  float yaw = std::fmod(camera.yaw - delta.x * k + 180.0f, 360.0f);
  if (yaw < 0) yaw += 360.0f;
  camera.yaw = yaw - 180.0f;
  camera.pitch = std::clamp(camera.pitch + delta.y * k, -89.0f, 89.0f);
}

bool any_button_down(const ImGuiIO& io) {
  return std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool down) { return down; });
}

void draw_overlay(ImDrawList* list, ImVec2 min, ImVec2 max, const PreviewCamera& camera, PreviewMode mode) {
  const GuiFonts& fonts = gui_fonts();
  if (mode == PreviewMode::strip_view) {
    const ImU32 weak = ImGui::GetColorU32(gui_colours().weak);
    const float width = max.x - min.x;
    ImFont* mono = fonts.monospace ? fonts.monospace : ImGui::GetFont();
    for (int i = 0; i < 6; ++i) {
      const char* name = FACE_NAMES[i].data();
      const ImVec2 size = mono->CalcTextSizeA(13, FLT_MAX, 0, name, name + FACE_NAMES[i].size());
      list->AddText(mono, 13, ImVec2(min.x + (i + 0.5f) * width / 6 - size.x / 2, max.y + 6), weak, name,
                    name + FACE_NAMES[i].size());
    }
    ImFont* caption = fonts.caption ? fonts.caption : ImGui::GetFont();
    const char* text = "The export: six faces in the cube map's layer order";
    const ImVec2 size = caption->CalcTextSizeA(12, FLT_MAX, 0, text);
    list->AddText(caption, 12, ImVec2((min.x + max.x) / 2 - size.x / 2, min.y - 6 - size.y), weak, text);
    return;
  }
  char text[160];
  std::snprintf(text, sizeof text,
                "yaw %.0f\u00b0  pitch %.0f\u00b0  field %.0f\u00b0   drag to look, scroll to zoom, double-click to reset",
                camera.yaw, camera.pitch, camera.fov);
  ImFont* caption = fonts.caption ? fonts.caption : ImGui::GetFont();
  // Wrapped in a narrow preview, its last line keeping its place above the bottom-left corner.
  const float wrap_width = std::max(max.x - min.x - 16, 1.0f);
  const ImVec2 size = caption->CalcTextSizeA(12, FLT_MAX, wrap_width, text);
  // White at two thirds: our renderer blends ImGui's colours unmultiplied.
  constexpr ImU32 readout = IM_COL32(255, 255, 255, 170);
  list->AddText(caption, 12, ImVec2(min.x + 8, max.y - 8 - size.y), readout, text, nullptr, wrap_width);
}

// What the widget asked for last, to tell a new picture from the one on its way.
void record_asked(PreviewProgress& progress, const PreviewCallback& callback) {
  progress.preset = callback.preset;
  progress.camera = callback.camera;
  progress.width = callback.width;
  progress.height = callback.height;
  progress.samples = callback.samples;
  progress.march = callback.march;
  progress.mode = callback.mode;
}

}  // namespace

// Turns a length in points into a pixel count of at least 1: 400 points at 1.5 pixels a point and
// half scale give 300.
std::uint32_t picture_pixels(float points, float pixels_per_point, float scale) {
  const double product = static_cast<double>(points) * pixels_per_point * scale;
  if (!(product > 0)) return 1;  // negative, zero or not a number
  const double rounded = std::round(product);
  // Tested before the cast, because converting a double too large for the integer type is
  // undefined behaviour.
  if (rounded >= 4294967295.0) return 4294967295u;
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(rounded), 1);
}

// Finds the largest 6:1 rectangle centred in the area. An area of 1200 by 100 is limited by its
// height and gives 600 by 100; one of 600 by 400 is limited by its width and gives 600 by 100 with
// 150 points free above and below.
void strip_rect(ImVec2 min, ImVec2 max, ImVec2& strip_min, ImVec2& strip_max) {
  const float area_w = max.x - min.x;
  const float area_h = max.y - min.y;
  const float six_h = 6 * area_h;
  const float width = std::isnan(six_h) ? area_w : std::min(area_w, six_h);
  const float height = width / 6;
  const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
  strip_min = ImVec2(centre.x - width / 2, centre.y - height / 2);
  strip_max = ImVec2(centre.x + width / 2, centre.y + height / 2);
}

void install_preview(const wgpu::Device& device, WGPUTextureFormat format, bool surface_encodes_srgb,
                     std::shared_ptr<SkyWorker> sky, CallbackResources& resources) {
  PreviewResources preview;
  preview.sky = std::move(sky);
  preview.blit = create_blit(device, format, surface_encodes_srgb);
  resources.insert(std::move(preview));
}

void preview_header(PreviewCamera& camera, PreviewMode& mode, std::uint32_t& preview_march) {
  gui::selectable_value(mode, PreviewMode::look_around, "Look around");
  gui::selectable_value(mode, PreviewMode::strip_view, "Strip");
  // Read after the two mode entries, so a click on one shows or hides the camera controls in the
  // same frame.
  if (mode == PreviewMode::look_around) {
    gui::separator();
    gui::slider("field of view", camera.fov, 20, 140, {.suffix = "\u00b0", .text = "field of view"});
    if (gui::button("Reset")) camera = START_CAMERA;
  }
  gui::separator();
  gui::label("Ground");
  march_combo("preview march", preview_march);
}

void show_preview(EditorState& state, Frame& frame) {
  {
    // Wraps in a narrow window rather than running past the panel's edge.
    gui::WrapRow row;
    preview_header(state.camera, state.preview_mode, state.preview_march);
  }
  const ImVec2 area_min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const ImVec2 area_max(area_min.x + std::max(avail.x, 0.0f), area_min.y + std::max(avail.y, 0.0f));
  ImVec2 rect_min = area_min, rect_max = area_max;
  if (state.preview_mode == PreviewMode::strip_view) strip_rect(area_min, area_max, rect_min, rect_max);

  const Sensed sensed = sense_rect("preview", rect_min, rect_max);
  const ImGuiIO& io = ImGui::GetIO();
  if (state.preview_mode == PreviewMode::look_around) {
    if (sensed.dragged) turn_camera(state.camera, sensed.drag_step, rect_max.y - rect_min.y);
    if (sensed.hovered && io.MouseWheel != 0) {
      const float delta = io.MouseWheel * POINTS_PER_SCROLL_LINE;
      state.camera.fov = std::clamp(state.camera.fov - 0.05f * delta, 20.0f, 140.0f);
    }
    if (sensed.double_clicked) state.camera = START_CAMERA;
  }

  const bool interacting = sensed.dragged || any_button_down(io);
  const float scale = interacting ? 0.5f : 1.0f;
  auto callback = std::make_shared<PreviewCallback>();
  callback->target_id = ImGui::GetID("preview picture");
  callback->preset = state.preview_preset;
  callback->camera = state.camera;
  callback->width = picture_pixels(rect_max.x - rect_min.x, frame.pixels_per_point(), scale);
  callback->height = picture_pixels(rect_max.y - rect_min.y, frame.pixels_per_point(), scale);
  callback->samples = interacting ? 1 : 2;
  callback->march = interacting ? 1 : state.preview_march;
  callback->mode = state.preview_mode;
  callback->ask_nothing = gui::needs_another_frame();
  callback->progress = state.preview_progress;
  // A picture asked for now, or one on its way, is taken in a later frame, input or not. A frame
  // that asks for nothing leaves what was asked last as it was.
  PreviewProgress& progress = *state.preview_progress;
  const bool asked_anew = progress.preset != callback->preset || !(progress.camera == callback->camera) ||
                          progress.width != callback->width || progress.height != callback->height ||
                          progress.samples != callback->samples || progress.march != callback->march ||
                          progress.mode != callback->mode;
  if (progress.building || asked_anew) frame.request_repaint();
  if (!callback->ask_nothing) record_asked(progress, *callback);
  ImDrawList* list = ImGui::GetWindowDrawList();
  frame.add_paint_callback(list, rect_min, rect_max, std::move(callback));

  list->PushClipRect(area_min, area_max, true);
  draw_overlay(list, rect_min, rect_max, state.camera, state.preview_mode);
  // The first picture takes a while on a GPU that is a CPU, and so does the sky pipeline of a
  // new set of layer kinds: the last picture stays, with a word on a plate over it.
  const std::string wait_text = !progress.failure.empty() ? "The sky cannot be drawn: " + progress.failure
                                : progress.building && progress.preparing ? "Preparing the sky shader\u2026"
                                : progress.building && !progress.has_picture ? "Drawing the sky\u2026"
                                                                             : "";
  if (!wait_text.empty()) {
    const ImVec2 size = ImGui::CalcTextSize(wait_text.c_str());
    const ImVec2 at((rect_min.x + rect_max.x - size.x) / 2, (rect_min.y + rect_max.y - size.y) / 2);
    if (progress.has_picture) {
      list->AddRectFilled(ImVec2(at.x - 10, at.y - 6), ImVec2(at.x + size.x + 10, at.y + size.y + 6),
                          IM_COL32(20, 20, 24, 200), 4);
    }
    list->AddText(at, ImGui::GetColorU32(gui_colours().weak), wait_text.c_str());
  }
  list->PopClipRect();
}

std::vector<wgpu::CommandBuffer> PreviewCallback::prepare(const PrepareContext& context) {
  auto* preview = context.resources.get<PreviewResources>();
  if (!preview || !preview->sky) return {};
  PreviewScreen& screen = preview->screens[target_id];
  // A button held over an unchanged scene would draw it again at interaction quality, only to
  // delay the picture of the edit that follows: the better picture shown stays instead.
  if (!ask_nothing && preset && !asks_for(screen.asked) && !shown_better(screen)) {
    screen.asked = PictureRequest{PreviewKey{*preset, camera, samples, mode, march}, std::max(width, 1u),
                                  std::max(height, 1u)};
    preview->sky->ask_picture(*screen.asked);
  }
  // Every picture the worker finishes is shown, also one of inputs since changed: during a drag
  // the preview follows picture after picture.
  if (std::optional<Picture> picture = preview->sky->take_picture()) {
    show_picture(context.device, context.queue, preview->blit, screen, *picture);
  }
  if (progress) {
    progress->failure = preview->sky->failure().value_or("");
    progress->building = progress->failure.empty() && screen.asked && screen.shown != screen.asked;
    progress->preparing = preview->sky->preparing_shader();
    progress->has_picture = screen.view.get() != nullptr;
  }
  return {};
}

bool PreviewCallback::shown_better(const PreviewScreen& screen) const {
  if (!screen.shown || screen.asked != screen.shown) return false;  // a picture is on its way
  const PictureRequest& shown = *screen.shown;
  // Larger, but of the rectangle's shape: a picture of another shape would be stretched into it
  // (a window or side panel resized). Each side of a picture at interaction scale is rounded on
  // its own, so the shapes match to within half a pixel a side.
  const double cross = static_cast<double>(shown.width) * height - static_cast<double>(shown.height) * width;
  const bool same_shape = 2 * std::abs(cross) <= static_cast<double>(shown.width) + shown.height;
  return shown.width >= width && shown.height >= height && same_shape && shown.key.samples >= samples &&
         shown.key.march >= march && same_scene(shown.key);
}

bool PreviewCallback::asks_for(const std::optional<PictureRequest>& asked) const {
  return asked && asked->width == std::max(width, 1u) && asked->height == std::max(height, 1u) &&
         asked->key.samples == samples && asked->key.march == march && same_scene(asked->key);
}

bool PreviewCallback::same_scene(const PreviewKey& key) const {
  // Compared in place, so that an idle frame copies no preset; the preset, dearest, last.
  return key.camera == camera && key.mode == mode && key.preset == *preset;
}

void PreviewCallback::paint(const PaintInfo&, const wgpu::RenderPassEncoder& pass,
                            const CallbackResources& resources) const {
  const auto* preview = resources.get<PreviewResources>();
  if (!preview) return;
  const auto it = preview->screens.find(target_id);
  if (it == preview->screens.end() || !it->second.blit_bind_group) return;
  wgpuRenderPassEncoderSetPipeline(pass.get(), preview->blit.pipeline.get());
  wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, it->second.blit_bind_group.get(), 0, nullptr);
  wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
}

}  // namespace caelumix
