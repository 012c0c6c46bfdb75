#pragma once

// The operations inside a layer block: one line sets fields of the open layer. One table
// a kind says how each operation is read, made readable and written, so the writer writes
// what the reader takes.

#include "core/preset/cmxp_parsers.h"

#include <string>

namespace caelumix {

// Applies one line of an open block to `layer`; the message of its fault, if any.
Fault parse_operation(std::string_view keyword, Args args, Layer& layer);

// Pulls every value of `layer` that the operations would refuse into what they accept
// (non-finite numbers included), so that a written layer always reads back.
void fit_layer(Layer& layer);

// Appends the lines inside `layer`'s block in the tables' order, each where its table
// writes it: optional lines are left out at their neutral values.
void write_operations(const Layer& layer, std::string& out);

// x pulled into [lo, hi]; not-a-number becomes 0 pulled into the range.
float fit_number(float x, float lo, float hi);
inline float fit_number(float x, const Bound& b) { return fit_number(x, b.lo, b.hi); }

}  // namespace caelumix
