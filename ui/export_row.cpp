/*
 * Draws the export settings as combos that write straight into the editor state, and starts a job
 * from them. A running job is the only sign of being busy: while one exists the row is inert and a
 * bar shows its finished faces. The format sets the limit on the face size, both in the options
 * offered and in the value kept.
 */
#include "ui/export_row.h"

#include "shell/widgets.h"
#include "ui/editor_state.h"
#include "ui/export_job.h"

#include <algorithm>
#include <array>
#include <string>

namespace caelumix {
namespace {

// Must stay ascending, since the options stop at the first size over the format's limit; both
// limits, 2048 and 4096, are entries here.
constexpr std::array<std::uint32_t, 5> FACE_SIZES{256, 512, 1024, 2048, 4096};
constexpr std::array<std::uint32_t, 7> MARCHES{1, 2, 4, 8, 16, 32, 64};
constexpr std::array<ExportFormat, 4> FORMATS{ExportFormat::png_rgb, ExportFormat::png_rgbm,
                                              ExportFormat::radiance_hdr, ExportFormat::openexr_half};

void face_size_options(std::uint32_t& face_size, ExportFormat format) {
  for (std::uint32_t size : FACE_SIZES) {
    if (size > largest_face_size(format)) break;
    // The strip is six faces wide: 1024 reads "1024 px  (strip 6144×1024)".
    const std::string label =
        std::to_string(size) + " px  (strip " + std::to_string(size * 6) + "\u00d7" + std::to_string(size) + ")";
    gui::selectable_value(face_size, size, label);
  }
}

void samples_options(std::uint32_t& samples) {
  for (std::uint32_t n = 1; n <= 4; ++n) {
    // The value kept is the samples a side, the label their square: 3 reads "9 a pixel".
    gui::selectable_value(samples, n, std::to_string(n * n) + " a pixel");
  }
}

void format_options(ExportFormat& format) {
  for (ExportFormat f : FORMATS) gui::selectable_value(format, f, format_label(f));
}

void march_options(std::uint32_t& march) {
  for (std::uint32_t m : MARCHES) gui::selectable_value(march, m, "\u00d7" + std::to_string(m));
}

}  // namespace

std::string_view format_label(ExportFormat format) {
  switch (format) {
    case ExportFormat::png_rgb: return "PNG (RGB)";
    case ExportFormat::png_rgbm: return "PNG (RGBM, intensity in alpha)";
    case ExportFormat::radiance_hdr: return "HDR (Radiance RGBE)";
    case ExportFormat::openexr_half: return "EXR (OpenEXR, half float)";
  }
  return "PNG (RGB)";
}

std::uint32_t largest_face_size(ExportFormat format) {
  return format == ExportFormat::png_rgb || format == ExportFormat::png_rgbm ? 4096 : 2048;
}

bool march_combo(std::string_view id, std::uint32_t& march) {
  const std::uint32_t before = march;
  {
    // The inner scope closes the combo before the hover text is added.
    gui::Combo combo(id, "\u00d7" + std::to_string(march));
    if (combo) march_options(march);
  }
  gui::hover_text(
      "How finely the land is marched: finer steps stop thin crests and low, grazing views from "
      "showing sky through the ground, and take longer to draw.");
  // True only if the value differs, so picking the current entry again counts as no change.
  return march != before;
}

void export_row(EditorState& state, bool idle) {
  ExportSettings& settings = state.settings;
  // Lives to the end of the function, so it covers the button as well.
  gui::Disabled disabled(!idle);
  gui::label("Face");
  if (gui::Combo combo("face size", std::to_string(settings.face_size) + " px"); combo) {
    face_size_options(settings.face_size, settings.format);
  }
  gui::label("Samples");
  if (gui::Combo combo("samples", std::to_string(settings.samples * settings.samples)); combo) {
    samples_options(settings.samples);
  }
  gui::label("Ground");
  march_combo("export march", settings.march);
  gui::label("Format");
  if (gui::Combo combo("format", format_label(settings.format)); combo) {
    format_options(settings.format);
  }
  // Every frame, so that a format offered at smaller sizes never keeps a larger one.
  settings.face_size = std::min(settings.face_size, largest_face_size(settings.format));
  if (settings.format == ExportFormat::png_rgb) {
    // The box's text is part of it: a click on the word toggles it too.
    gui::checkbox("Dither", "Dither", settings.dither);
    gui::hover_text("A half step of noise before rounding to 8 bits, which hides banding in soft gradients.");
  }
  // Comes after the size limit, because the job copies the settings as it starts: 4096 switched to
  // EXR is already 2048 here.
  if (gui::button("Export strip")) start_export(state);
}

void export_line(EditorState& state) {
  // Read before the row, whose button may create the job: the bar then first appears in the next
  // frame.
  const bool idle = !state.export_job;
  {
    // Its own scope, so that disabling the row leaves the progress bar alone.
    gui::IdScope scope("export row");
    export_row(state, idle);
  }
  if (!idle) {
    // Three faces done give 0.5; the bar is full at six, while the strip is still being encoded.
    const float fraction = std::min(static_cast<float>(state.export_job->faces_done) / 6.0f, 1.0f);
    gui::progress_bar(fraction, 160);
  }
}

}  // namespace caelumix
