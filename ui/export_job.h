#pragma once
// The export: six faces rendered one at a time by the sky worker, gathered into a strip,
// encoded and saved through the host. The editor's update advances it by one step a frame: it
// asks for a face and takes it in a later frame, puts each face into the strip and encodes the
// strip on threads of their own, so the window stays live while the work goes on.

#include "core/export/export_format.h"
#include "core/export/strip.h"
#include "core/preset/preset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace caelumix {

struct EditorState;
class Frame;
class Host;

// What the next export makes.
struct ExportSettings {
  std::uint32_t face_size = 1024;  // pixels on a face's side
  std::uint32_t samples = 2;       // samples a side per pixel
  std::uint32_t march = 4;         // march quality of the land
  ExportFormat format = ExportFormat::png_rgb;
  bool dither = true;  // only png_rgb uses it
  bool operator==(const ExportSettings&) const = default;
};

// The face names in face order, for the progress status and the preview's strip labels.
inline constexpr std::array<std::string_view, 6> FACE_NAMES{"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// A format's file extension ("png", "hdr", "exr"), its suggested name's suffix ("-rgbm" for
// RGBM, else empty) and the save dialog's filter name.
std::string_view format_extension(ExportFormat format);
std::string_view format_name_suffix(ExportFormat format);
std::string_view format_filter_name(ExportFormat format);

// An export in progress.
struct ExportJob {
  std::shared_ptr<Strip> strip;  // shared with the threads that fill it; the encoding takes it
  Preset preset;                 // as it was when the job started
  ExportSettings settings;       // likewise
  std::size_t faces_done = 0;    // 0 to 6; below 6 also the face being rendered
  bool face_asked = false;       // the sky worker has been asked for that face
  std::future<void> putting;                     // the last face on its way into the strip
  std::future<std::vector<std::uint8_t>> bytes;  // the encoding, once all six faces are in
};

// Begins a job unless one runs.
void start_export(EditorState& state);

// One step of the running job: ask for the face or take it, start the encoding, or save the
// encoded bytes. Asks for the next
// frame at once while a job exists.
void export_step(EditorState& state, Frame& frame, Host& host);

}  // namespace caelumix
