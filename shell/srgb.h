#pragma once
// Colours given as sRGB bytes (ImGui's, the app's clear colour) turned into what the surface
// must be written with: the bytes' own values when it shows values as written, linear values
// when it encodes sRGB on its way to the screen.

#include "core/gpu/webgpu_c.h"

#include <array>
#include <cstdint>

namespace caelumix {

// The sRGB transfer curve undone: 0..255 to linear 0..1.
double srgb_to_linear(std::uint8_t value);

// The clear value for `srgb` (unmultiplied RGBA bytes). `premultiplied`: the surface composites
// with premultiplied alpha, so the colour is scaled by its alpha.
WGPUColor surface_clear_value(const std::array<std::uint8_t, 4>& srgb, bool surface_encodes_srgb,
                              bool premultiplied);

}  // namespace caelumix
