/*
 * Makes the default records, layers and preset that reading starts from, and looks kinds up by
 * their word. default_params builds one record, default_kinds lists them in menu order, and
 * default_kind searches that list; new_layer wraps a record with its kind's blend. file_stem
 * stands apart and works on a name alone.
 */
#include "core/preset/preset.h"

namespace caelumix {

BlendMode default_blend(LayerKind kind) {
  switch (kind) {
    case LayerKind::light:
    case LayerKind::sun:
    case LayerKind::stars: return BlendMode::add;
    default: return BlendMode::normal;
  }
}

GradientParams default_gradient() {
  GradientParams g;
  g.stops = {{0.0f, rgb_color(0x1d2026)}, {1.0f, rgb_color(0x9fb4d0)}};
  return g;
}

namespace {

// The record of a kind with its defaults (the gradient with its two stops).
LayerParams default_params(LayerKind kind) {
  // A value-initialised GradientParams has no stops, so this kind cannot take the general path
  // below.
  if (kind == LayerKind::gradient) return default_gradient();
  LayerParams params;
  // Value-initialise the alternative whose index is the kind's number.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((I == static_cast<std::size_t>(kind) ? (void)params.emplace<I>() : void()), ...);
  }(std::make_index_sequence<KIND_COUNT>{});
  return params;
}

}  // namespace

std::vector<LayerParams> default_kinds() {
  std::vector<LayerParams> kinds;
  kinds.reserve(KIND_COUNT);
  for (LayerKind kind : ADD_MENU_KINDS) kinds.push_back(default_params(kind));
  return kinds;
}

std::optional<LayerParams> default_kind(std::string_view word) {
  // The loop keeps the temporary list alive, so the matching record can be moved out of it.
  for (LayerParams& params : default_kinds())
    if (kind_word(kind_of(params)) == word) return std::move(params);
  return std::nullopt;
}

std::vector<std::string> kind_names(const std::vector<LayerParams>& params) {
  std::vector<std::string> names;
  names.reserve(params.size());
  for (const LayerParams& p : params) names.emplace_back(kind_word(kind_of(p)));
  return names;
}

Layer new_layer(LayerParams params) {
  Layer layer;
  layer.blend = default_blend(kind_of(params));
  layer.params = std::move(params);
  return layer;
}

Preset default_preset() {
  Preset preset;
  preset.layers.push_back(new_layer(default_gradient()));
  return preset;
}

std::string file_stem(std::string_view name) {
  std::string stem;
  bool hyphen_pending = false;
  for (unsigned char c : name) {
    char kept = 0;
    if (c >= 'A' && c <= 'Z') kept = static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) kept = static_cast<char>(c);
    if (kept == 0) {
      hyphen_pending = true;
      continue;
    }
    // A hyphen is written just before the next kept character, so none can lead or trail: ` Red
    // Sky (2)!` gives `red-sky-2`.
    if (hyphen_pending && !stem.empty()) stem += '-';
    hyphen_pending = false;
    stem += kept;
  }
  // Reached with an empty stem when the name has no ASCII letter or digit.
  return stem.empty() ? "caelumix" : stem;
}

}  // namespace caelumix
