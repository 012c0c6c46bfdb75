#pragma once
// IEEE 754 binary16 halves: the strip's half-float form, the Radiance and OpenEXR writers'
// input, and the GPU face's rgba16float readback.

#include <cstdint>

namespace caelumix {

// f32 to binary16, rounding half up; never infinite, negatives and non-finite values give 0.
std::uint16_t half_from_f32(float value);

// Exact widening of a binary16 value: zeros, subnormals, normals, infinities and NaN (its
// payload kept) all come back as the same value in f32.
float f32_from_half(std::uint16_t half);

}  // namespace caelumix
