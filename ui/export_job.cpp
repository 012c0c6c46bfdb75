/*
 * Runs an export as a state machine kept in state.export_job. start_export copies the settings and
 * preset into a new job; each export_step then starts, feeds and polls one face readback and puts
 * a finished face into the strip. After the sixth face it only sets the encoding flag, and the
 * step after that takes the job out of the state, encodes the strip and hands the bytes to the
 * host. Progress and results are reported through state.status.
 */
#include "ui/export_job.h"

#include "core/base/fatal.h"
#include "core/export/encode.h"
#include "core/export/hdr.h"
#include "ui/editor_state.h"
#include "ui/host.h"
#include "shell/frame.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace caelumix {
namespace {

// How long a frame's submissions of export bands may take.
constexpr std::chrono::milliseconds FRAME_GPU_BUDGET{60};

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

// The encoding step: the job is already out of the state, so a new export may start at once.
void encode_and_save(EditorState& state, ExportJob job, Host& host) {
  const std::vector<std::uint8_t> bytes = encode_strip(job.strip);
  job.strip.pixels = {};  // the image is not needed while the dialog is open
  const ExportFormat format = job.settings.format;
  // A stem of "dusk" exported as png_rgbm suggests "dusk-rgbm.png".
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
    // 1048576 is 2 to the 20th, so 3145728 bytes read as "3.0".
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytes.size()) / 1048576.0);
    state.status = "Exported " + outcome->text + ": " + strip_size_text(job.settings.face_size) + ", " +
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
  // Copies, so edits made while the job runs do not reach the faces still to be rendered.
  job.settings = state.settings;
  job.preset = state.preset;
  job.strip = make_strip(job.settings.face_size, job.settings.format, job.settings.dither);
  state.export_job = std::move(job);
  state.status = "Rendering a " + strip_size_text(state.settings.face_size) + " strip\u2026";
}

void export_step(EditorState& state, Frame& frame, Host& host) {
  if (!state.export_job) return;
  // The next step follows without waiting for input, also after the job ends here.
  frame.request_repaint();
  ExportJob& job = *state.export_job;

  if (job.encoding) {
    // `job` refers into state.export_job and dangles after the reset, so its contents are moved
    // out first.
    ExportJob finished = std::move(job);
    state.export_job.reset();
    encode_and_save(state, std::move(finished), host);
    return;
  }

  if (!job.pending) {
    job.pending = start_face(*state.renderer, job.preset, static_cast<std::uint32_t>(job.faces_done),
                             job.settings.face_size, job.settings.samples, job.settings.march);
  }
  if (!job.pending) fatal("pending");
  // A few bands a frame: where the GPU works inside the submission (a CPU rasteriser), a whole
  // face at once would hold the window for seconds.
  continue_face(*state.renderer, *job.pending, FRAME_GPU_BUDGET);
  FacePoll poll = poll_face(*job.pending, *state.gpu);
  switch (poll.status) {
    // The job keeps its pending readback, so the next step continues the same face.
    case FacePoll::Status::waiting: return;
    case FacePoll::Status::failed:
      // This destroys the job with its finished faces; `job` must not be used after it.
      state.export_job.reset();
      state.status = "The export failed: " + poll.message;
      return;
    case FacePoll::Status::ready: break;
  }
  // faces_done still names this face, so the copy has to come before the increment.
  put_face(job.strip, static_cast<std::uint32_t>(job.faces_done), poll.pixels);
  // With pending empty the next step starts a new face; left set, it would poll this one again.
  job.pending.reset();
  ++job.faces_done;
  if (job.faces_done == 6) {
    // Encoding waits for the next step, so the status is set a frame before the long work begins.
    job.encoding = true;
    state.status = "Encoding the strip\u2026";
  } else {
    // After the first face faces_done is 1, which gives "Rendering face 2 of 6 (-X)".
    state.status = "Rendering face " + std::to_string(job.faces_done + 1) + " of 6 (" +
                   std::string(FACE_NAMES[job.faces_done]) + ")\u2026";
  }
}

}  // namespace caelumix
