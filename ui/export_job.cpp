#include "ui/export_job.h"

#include "core/base/fatal.h"
#include "core/export/encode.h"
#include "core/export/hdr.h"
#include "ui/editor_state.h"
#include "ui/host.h"
#include "shell/frame.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace caelumix {
namespace {

// The side is widened to 64 bits before the multiplication, so the product cannot wrap. A side of
// 1024 gives "6144×1024".
std::string strip_size_text(std::uint32_t side) {
  return std::to_string(std::uint64_t{side} * 6) + "\u00d7" + std::to_string(side);
}

// The pixel variant picks the encoder family: 16-bit values go to EXR or HDR by format, bytes go
// to PNG. 16-bit values under a format other than openexr_half are written as HDR.
std::vector<std::uint8_t> encode_strip(const Strip& strip) {
  const std::uint32_t width = strip.side * 6;
  const std::uint32_t height = strip.side;
  if (const auto* halves = std::get_if<std::vector<std::uint16_t>>(&strip.pixels)) {
    return strip.format == ExportFormat::openexr_half ? write_exr(width, height, *halves)
                                                      : write_hdr(width, height, *halves);
  }
  // std::get throws std::bad_variant_access if the strip holds anything but bytes here.
  const auto& bytes = std::get<std::vector<std::uint8_t>>(strip.pixels);
  return encode_png(width, height, strip_channels(strip), bytes);
}

// The bytes are in and the job is out of the state, so a new export may start at once.
void save(EditorState& state, const ExportSettings& settings, const std::vector<std::uint8_t>& bytes, Host& host) {
  const ExportFormat format = settings.format;
  const std::string name = file_stem(state.preset.name) + std::string(format_name_suffix(format)) + "." +
                           std::string(format_extension(format));
  const auto outcome = host.save_file(name, std::string(format_filter_name(format)),
                                      std::string(format_extension(format)), bytes);
  if (!outcome) {
    state.status = "Export cancelled.";
  } else if (!outcome->saved) {
    state.status = "Could not save " + name + ": " + outcome->text;
  } else {
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytes.size()) / 1048576.0);
    state.status = "Exported " + outcome->text + ": " + strip_size_text(settings.face_size) + ", " +
                   megabytes + " MB.";
  }
}

}  // namespace

std::string_view format_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::png_rgb:
    case ExportFormat::png_rgbm: return "png";
    case ExportFormat::radiance_hdr: return "hdr";
    case ExportFormat::openexr_half: return "exr";
  }
  // Reached by a value that matches no case; without it control would run off the end of the
  // function.
  return "png";
}

std::string_view format_name_suffix(ExportFormat format) {
  return format == ExportFormat::png_rgbm ? "-rgbm" : "";
}

std::string_view format_filter_name(ExportFormat format) {
  switch (format) {
    case ExportFormat::png_rgb:
    case ExportFormat::png_rgbm: return "PNG image";
    case ExportFormat::radiance_hdr: return "Radiance HDR image";
    case ExportFormat::openexr_half: return "OpenEXR image";
  }
  return "PNG image";
}

void start_export(EditorState& state) {
  if (state.export_job) return;
  ExportJob job;
  job.settings = state.settings;
  job.preset = state.preset;
  job.strip = std::make_shared<Strip>(make_strip(job.settings.face_size, job.settings.format, job.settings.dither));
  state.export_job = std::move(job);
  state.status = "Rendering a " + strip_size_text(state.settings.face_size) + " strip\u2026";
}

void export_step(EditorState& state, Frame& frame, Host& host) {
  if (!state.export_job) return;
  // The next step follows without waiting for input, also after the job ends here.
  frame.request_repaint();
  ExportJob& job = *state.export_job;

  if (job.bytes.valid()) {
    if (job.bytes.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    const std::vector<std::uint8_t> bytes = job.bytes.get();
    const ExportSettings settings = job.settings;
    state.export_job.reset();
    save(state, settings, bytes, host);
    return;
  }

  if (!state.sky) fatal("an export needs the sky worker");
  const auto face = static_cast<std::uint32_t>(job.faces_done);
  if (!job.face_asked) {
    // One float face at a time: the next is asked for once the last is in the strip.
    if (job.putting.valid() && job.putting.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      return;
    }
    state.sky->ask_face({job.preset, face, job.settings.face_size, job.settings.samples, job.settings.march});
    job.face_asked = true;
  }
  std::optional<FaceResult> result = state.sky->take_face();
  if (!result || result->face != face) return;
  if (!result->ok) {
    state.export_job.reset();
    state.status = "The export failed: " + result->message;
    return;
  }
  // The face goes into the strip on a thread of its own, and its pixels go as soon as it is in:
  // a future keeps its task, and what the task holds, until the future itself is let go.
  job.putting = std::async(std::launch::async, [strip = job.strip, face, pixels = std::move(result->pixels)]() mutable {
    put_face(*strip, face, pixels);
    FacePixels().swap(pixels);
  });
  job.face_asked = false;
  ++job.faces_done;
  if (job.faces_done == 6) {
    // The strip goes with the encoding, and is let go there: freeing a large image takes time.
    job.bytes = std::async(std::launch::async, [strip = std::move(job.strip), putting = std::move(job.putting)]() mutable {
      putting.wait();
      putting = {};  // with its share of the strip
      std::vector<std::uint8_t> bytes = encode_strip(*strip);
      strip.reset();
      return bytes;
    });
    state.status = "Encoding the strip\u2026";
  } else {
    state.status = "Rendering face " + std::to_string(job.faces_done + 1) + " of 6 (" +
                   std::string(FACE_NAMES[job.faces_done]) + ")\u2026";
  }
}

}  // namespace caelumix
