#pragma once

// The operations inside a layer block: one line sets fields of the open layer.

#include "core/preset/cmxp_parsers.h"

namespace caelumix {

// Applies one line of an open block to `layer`; the message of its fault, if any.
Fault parse_operation(std::string_view keyword, Args args, Layer& layer);

// Pulls every value of `layer` that the operations would refuse into what they accept
// (non-finite numbers included), so that a written layer always reads back.
void fit_layer(Layer& layer);

// x pulled into [lo, hi]; not-a-number becomes 0 pulled into the range.
float fit_number(float x, float lo, float hi);
inline float fit_number(float x, const Bound& b) { return fit_number(x, b.lo, b.hi); }
void fit_color(Color& c);

}  // namespace caelumix
