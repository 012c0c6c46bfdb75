#pragma once
// The central panel: a header of view choices over the live preview, which looks around the
// box or shows the strip. The picture is drawn by a paint callback: its prepare step asks the
// sky worker for the picture of its inputs (only when they changed) and takes each picture the
// worker finishes into the window's texture; its paint step blits that into the rectangle.

#include "core/sky/preview.h"
#include "core/sky/sky_worker.h"
#include "shell/paint_callback.h"
#include "ui/preview_screen.h"

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace caelumix {

struct EditorState;
class Frame;

// Kept once in the painter's callback resources.
struct PreviewResources {
  std::shared_ptr<SkyWorker> sky;
  Blit blit;
  std::unordered_map<std::uint64_t, PreviewScreen> screens;  // by PreviewCallback::target_id
};

// Set by the paint callbacks while the worker draws a picture asked for, so that the widget
// asks for the next frame (which takes the picture once it is done).
struct PreviewProgress {
  bool building = false;     // a picture asked for is not shown yet
  bool preparing = false;    // the worker builds the sky pipeline of new layer kinds
  bool has_picture = false;  // the screen shows a picture (of any inputs) already
  std::string failure;       // why the sky worker has no GPU, when it has none
  // What the widget asked for last: a new picture is asked for in one frame and built in the
  // following ones, which must come whether or not input does.
  std::shared_ptr<const Preset> preset;
  PreviewCamera camera;
  std::uint32_t width = 0, height = 0, samples = 0, march = 0;
  PreviewMode mode = PreviewMode::look_around;
};

// One frame's picture of one preview widget.
class PreviewCallback : public PaintCallback {
 public:
  std::uint64_t target_id = 0;
  std::shared_ptr<const Preset> preset;
  PreviewCamera camera;
  std::uint32_t width = 1;  // pixels
  std::uint32_t height = 1;
  std::uint32_t samples = 2;
  std::uint32_t march = 2;
  PreviewMode mode = PreviewMode::look_around;
  // Asks the sky worker for no picture this frame (while the window's layout settles, the
  // rectangle is not yet final); the screen still shows what it holds and takes what is done.
  bool ask_nothing = false;
  std::shared_ptr<PreviewProgress> progress;

  std::vector<wgpu::CommandBuffer> prepare(const PrepareContext& context) override;
  void paint(const PaintInfo& info, const wgpu::RenderPassEncoder& pass,
             const CallbackResources& resources) const override;

 private:
  // Whether `asked` is this callback's picture.
  bool asks_for(const std::optional<PictureRequest>& asked) const;
  // Whether the screen shows this callback's scene, finished, at this quality or better.
  bool shown_better(const PreviewScreen& screen) const;
  // Whether `key` looks at this callback's preset from its camera in its mode, at any quality.
  bool same_scene(const PreviewKey& key) const;
};

// Makes the blit pipeline and stores it with the sky worker (shared with the editor state) as
// PreviewResources.
void install_preview(const wgpu::Device& device, WGPUTextureFormat format, bool surface_encodes_srgb,
                     std::shared_ptr<SkyWorker> sky, CallbackResources& resources);

void show_preview(EditorState& state, Frame& frame);
void preview_header(PreviewCamera& camera, PreviewMode& mode, std::uint32_t& preview_march);

// A picture's side in pixels for `points` at `pixels_per_point` and `scale`: rounded half away
// from zero, at least 1; a negative or not-a-number product counts as 0.
std::uint32_t picture_pixels(float points, float pixels_per_point, float scale);

// The largest rectangle of aspect 6:1 centred in [min, max].
void strip_rect(ImVec2 min, ImVec2 max, ImVec2& strip_min, ImVec2& strip_max);

}  // namespace caelumix
