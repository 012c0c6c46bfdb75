/*
 * Draws the opacity and blend rows, then those of the kind the layer holds, with edits going
 * straight into the caller's values.
 */
#include "ui/layer_params.h"

#include "ui/layer_rows.h"
#include "ui/param_rows.h"

#include <variant>

namespace caelumix {

void layer_params(float& opacity, BlendMode& blend, LayerParams& params) {
  {
    gui::IdScope row("Opacity");
    row_label("Opacity", {});
    gui::slider("value", opacity, 0, 1);
  }
  {
    gui::IdScope row("Blend");
    row_label("Blend",
              "How it goes over the layers above it: in place of them, added (light), multiplied "
              "(tints, shadows) or screened (lightens).");
    choice_combo("blend", blend, BLEND_LABELS);
  }
  // Each alternative of LayerParams needs a matching kind_rows overload, or this does not compile.
  std::visit([](auto& kind) { kind_rows(kind); }, params);
}

}  // namespace caelumix
