#include "core/preset/cmxp.h"
#include "core/preset/cmxp_lines.h"
#include "core/preset/cmxp_ops.h"

#include <algorithm>

namespace caelumix {

namespace {

// A copy of the preset with everything the reader would refuse made readable: a name
// without line feeds ("Untitled" when blank), comments split at line feeds, values
// pulled into their ranges, and no more layers or stops than a read preset holds (the
// renderer draws no more either). A preset read from text comes out unchanged.
Preset fitted(const Preset& preset) {
  Preset p;
  std::string name = preset.name;
  for (char& c : name)
    if (c == '\n') c = ' ';
  p.name = std::string(trim_space(name));
  if (p.name.empty()) p.name = "Untitled";

  // Leading blanks of a comment read back; trailing ones would be trimmed away.
  auto add_comment = [&](std::string_view line) {
    while (std::size_t n = space_before(line, line.size())) line.remove_suffix(n);
    p.comments.emplace_back(line);
  };
  for (const std::string& comment : preset.comments) {
    std::string_view rest = comment;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
      add_comment(rest.substr(0, nl));
    add_comment(rest);
  }

  p.seed = preset.seed;
  for (std::size_t i = 0; i < 3; ++i) p.turn[i] = fit_number(preset.turn[i], ANY);
  p.type = static_cast<unsigned>(preset.type) <= static_cast<unsigned>(BoxType::landscape) ? preset.type
                                                                                           : BoxType::abstract;
  if (preset.crunch) {
    CrunchSettings c = *preset.crunch;
    c.colours = std::clamp<std::uint32_t>(c.colours, 2, 256);
    if (c.pixels != 0) c.pixels = std::clamp<std::uint32_t>(c.pixels, 8, 4096);
    c.dither = fit_number(c.dither, 0, 1);
    p.crunch = c;
  }

  const std::size_t count = std::min(preset.layers.size(), MAX_LAYERS);
  p.layers.assign(preset.layers.begin(), preset.layers.begin() + static_cast<std::ptrdiff_t>(count));
  for (Layer& layer : p.layers) fit_layer(layer);
  return p;
}

}  // namespace

std::string write_preset(const Preset& original) {
  const Preset p = fitted(original);
  std::string out = "cmxp 1\n";
  for (const std::string& comment : p.comments) out += comment.empty() ? "#\n" : "# " + comment + "\n";
  out += "name " + p.name + "\n";
  out += "type " + std::string(box_type_word(p.type)) + "\n";
  out += "seed " + std::to_string(p.seed) + "\n";
  out += "turn " + format_number(p.turn[0]) + " " + format_number(p.turn[1]) + " " + format_number(p.turn[2]) + "\n";
  if (p.crunch)
    out += "crunch " + std::to_string(p.crunch->colours) + " " + std::to_string(p.crunch->pixels) + " " +
           format_number(p.crunch->dither) + "\n";

  for (const Layer& layer : p.layers) {
    out += "\nlayer " + std::string(kind_word(layer.kind())) + " {\n";
    write_operations(layer, out);
    out += "}\n";
  }
  return out;
}

}  // namespace caelumix
