#pragma once
// The bottom bar's line: the export settings, the "Export strip" button and, while an export
// runs, its progress bar.

#include "core/export/export_format.h"

#include <cstdint>
#include <string_view>

namespace caelumix {

struct EditorState;

void export_line(EditorState& state);
// The settings and the button; all dimmed and inert unless `idle`.
void export_row(EditorState& state, bool idle);

// A land-march quality combo (×1 to ×64) under its own id, with its hover text; the export row
// and the preview header each have one.
bool march_combo(std::string_view id, std::uint32_t& march);

// "PNG (RGB)", "PNG (RGBM, intensity in alpha)", "HDR (Radiance RGBE)", "EXR (OpenEXR, half float)".
std::string_view format_label(ExportFormat format);
// The largest face size the format is offered at: 4096 for PNG, 2048 for HDR and EXR.
std::uint32_t largest_face_size(ExportFormat format);

}  // namespace caelumix
