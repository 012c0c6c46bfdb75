#pragma once
// The editor's whole state and its per-frame update. The panels edit `preset` in place; the
// update finds out by comparing it with `synced`, the copy of the last time the text and the
// title were made from it.

#include "core/preset/preset.h"
#include "core/sky/preview.h"
#include "core/sky/sky_worker.h"
#include "ui/export_job.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace caelumix {

class Frame;
class Host;
struct PreviewProgress;

struct EditorState {
  // Starts on the built-in Archipelago. `sky` draws the export's faces (and the preview's
  // pictures); it may be null for an editor that never exports (the tests of the panels).
  explicit EditorState(std::shared_ptr<SkyWorker> sky);

  Preset preset;
  std::string source;                       // the preset's cmxp text as shown and edited
  std::optional<std::string> source_error;  // "line {}: {}" while the text does not read
  Preset synced;
  std::vector<Preset> presets;        // the built-in presets, in their table's order
  std::optional<std::size_t> selected;  // the selected layer
  std::string status;
  std::string title;
  std::optional<std::string> file_name;  // under which the preset was opened or last saved
  ExportSettings settings;
  std::optional<ExportJob> export_job;
  std::shared_ptr<SkyWorker> sky;
  std::shared_ptr<const Preset> preview_preset;  // what the preview's paint callbacks draw
  PreviewCamera camera;
  std::uint32_t preview_march = 2;
  PreviewMode preview_mode = PreviewMode::look_around;
  // What the preview's paint callbacks report back: a picture still on its way.
  std::shared_ptr<PreviewProgress> preview_progress;

  // One frame: loaded and dropped files, shortcuts, the export step, the five panels, then
  // the sync of text, title and the preview's copy with any panel edit.
  void update(Frame& frame, Host& host);
};

// "Caelumix {VERSION} - {name}".
std::string window_title(const Preset& preset);

}  // namespace caelumix
