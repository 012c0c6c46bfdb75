#include "ui/editor_state.h"

#include "core/base/paths.h"
#include "core/base/utf8.h"
#include "core/base/version.h"
#include "core/preset/cmxp.h"
#include "core/preset/presets.h"
#include "shell/frame.h"
#include "ui/files.h"
#include "ui/host.h"
#include "ui/preview_widget.h"
#include "ui/window_layout.h"

#include <string_view>

namespace caelumix {
namespace {

constexpr std::string_view START_PRESET = "archipelago.cmxp";

Preset start_preset(const std::vector<Preset>& presets) {
  if (presets.empty()) return default_preset();
  std::size_t i = 0;
  for (std::size_t k = 0; k < builtin_files.size() && k < presets.size(); ++k) {
    if (builtin_files[k].name == START_PRESET) {
      i = k;
      break;
    }
  }
  return presets[i < presets.size() ? i : 0];
}

// Files dropped on the window: each one that reads replaces the edited preset, each sets the
// status over the one before.
void open_dropped_files(EditorState& state, const std::vector<DroppedFile>& dropped, Host& host) {
  for (const DroppedFile& file : dropped) {
    // The drop's own bytes, else the file's as read (not copied: they are only looked at).
    FileRead read;
    if (!file.bytes && file.path) read = host.read_file(*file.path);
    const std::optional<std::vector<std::uint8_t>>& content = file.bytes ? file.bytes : read.bytes;
    std::string name = file.name;
    if (file.path) {
      const std::string path = file.path->string();
      const std::string_view component = final_component(path);
      if (!component.empty()) name = lossy_utf8(component);
    }
    if (content) {
      open_file(state, name, *content);
    } else if (read.error.refusal != Refusal::none) {
      state.status = refusal_text(read.error.refusal, name);
    } else {
      state.status = "Could not read " + name + ".";
    }
  }
}

}  // namespace

std::string window_title(const Preset& preset) {
  return "Caelumix " + std::string(VERSION) + " - " + preset.name;
}

EditorState::EditorState(std::shared_ptr<SkyWorker> sky_) : presets(builtin_presets()), sky(std::move(sky_)) {
  preset = start_preset(presets);
  preview_preset = std::make_shared<const Preset>(preset);
  preview_progress = std::make_shared<PreviewProgress>();
  source = write_preset(preset);
  synced = preset;
  selected = 0;
  status = "Caelumix " + std::string(VERSION) + ": pick a preset, drag the view to look around, export the strip.";
  title = window_title(preset);
}

void EditorState::update(Frame& frame, Host& host) {
  // 1. Files the host loaded (or refused) since the last frame, oldest first.
  while (std::optional<LoadedFile> loaded = host.take_loaded_preset()) {
    if (loaded->refusal != Refusal::none) {
      status = refusal_text(loaded->refusal, loaded->name);
    } else {
      open_file(*this, loaded->name, loaded->bytes);
    }
  }
  // 2. Files dropped on the window (a copy: opening one may not touch the frame's list).
  const std::vector<DroppedFile> dropped = frame.dropped_files();
  open_dropped_files(*this, dropped, host);
  // 3. Shortcuts, all consumed before any is acted on, so that no widget sees them.
  const CommandShortcuts keys = consume_editor_shortcuts();
  if (keys.open) host.open_preset();
  if (keys.save) save_preset(*this, host);
  if (keys.export_strip) start_export(*this);
  // 4. The export, one step.
  export_step(*this, frame, host);
  // 5. The five panels, which edit the preset in place.
  lay_out_panels(*this, frame, host);
  // 6. Text, title and the preview's copy follow a panel edit.
  if (preset != synced) {
    source = write_preset(preset);
    source_error.reset();
    synced = preset;
    title = window_title(preset);
  }
  if (*preview_preset != preset) preview_preset = std::make_shared<const Preset>(preset);
}

}  // namespace caelumix
