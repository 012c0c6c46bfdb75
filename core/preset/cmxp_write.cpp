/*
 * Writes a Preset as .cmxp text that parse_preset accepts. write_preset first makes a fitted copy,
 * then appends the header, the comments and the top-level lines, and after them one block per
 * layer. BlockWriter appends to the same string, and std::visit picks its overload for the layer's
 * parameters, so the order of the calls is the order of the lines. Some fields are left out at
 * certain values; the reader then falls back on the defaults of that layer kind.
 */
#include "core/preset/cmxp.h"
#include "core/preset/cmxp_lines.h"
#include "core/preset/cmxp_ops.h"

#include <algorithm>
#include <limits>

namespace caelumix {

namespace {

// The widest finite range: an infinite turn is pulled to the largest float, since parse_number
// takes no infinity.
constexpr float ANY_LO = -std::numeric_limits<float>::max();
constexpr float ANY_HI = std::numeric_limits<float>::max();

// A copy of the preset with everything the reader would refuse made readable: a name
// without line feeds ("Untitled" when blank), comments split at line feeds, values
// pulled into their ranges, and no more layers or stops than a read preset holds (the
// renderer draws no more either). A preset read from text comes out unchanged.
Preset fitted(const Preset& preset) {
  // Filled field by field from an empty Preset, so a field added to Preset has to be copied here
  // too or it is lost from the text.
  Preset p;
  std::string name = preset.name;
  // Done before trimming, so a name made of line feeds alone turns into blanks, then into nothing,
  // and ends as "Untitled".
  for (char& c : name)
    if (c == '\n') c = ' ';
  p.name = std::string(trim_space(name));
  if (p.name.empty()) p.name = "Untitled";

  // Leading blanks of a comment read back; trailing ones would be trimmed away.
  auto add_comment = [&](std::string_view line) {
    while (std::size_t n = space_before(line, line.size())) line.remove_suffix(n);
    p.comments.emplace_back(line);
  };
  // `a\nb` becomes two comments. A line feed at the end yields an empty last comment, which is
  // kept as a bare `#`.
  for (const std::string& comment : preset.comments) {
    std::string_view rest = comment;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
      add_comment(rest.substr(0, nl));
    add_comment(rest);
  }

  p.seed = preset.seed;
  for (std::size_t i = 0; i < 3; ++i) p.turn[i] = fit_number(preset.turn[i], ANY_LO, ANY_HI);
  // A value outside the enum falls back to abstract. The test relies on landscape being the last
  // enumerator; one added after it would be written as abstract.
  p.type = static_cast<unsigned>(preset.type) <= static_cast<unsigned>(BoxType::landscape) ? preset.type
                                                                                           : BoxType::abstract;
  if (preset.crunch) {
    CrunchSettings c = *preset.crunch;
    // The same limits as in read_crunch, with 0 pixels again exempt: 5 pixels become 8, but 0
    // stays 0.
    c.colours = std::clamp<std::uint32_t>(c.colours, 2, 256);
    if (c.pixels != 0) c.pixels = std::clamp<std::uint32_t>(c.pixels, 8, 4096);
    c.dither = fit_number(c.dither, 0, 1);
    p.crunch = c;
  }

  const std::size_t count = std::min(preset.layers.size(), MAX_LAYERS);
  p.layers.assign(preset.layers.begin(), preset.layers.begin() + static_cast<std::ptrdiff_t>(count));
  // Works on the copies in `p`, so the caller's layers are not changed.
  for (Layer& layer : p.layers) fit_layer(layer);
  return p;
}

// The lines of one layer block, each opened by two blanks.
class BlockWriter {
 public:
  // Keeps a reference, so the string must outlive the writer; write_preset goes on appending to it
  // between the blocks.
  explicit BlockWriter(std::string& out) : out_(out) {}

  void line(std::string_view keyword) {
    out_ += "  ";
    out_ += keyword;
    out_ += '\n';
  }
  void number(std::string_view keyword, float x) { values(keyword, {format_number(x)}); }
  // Joins the numbers with single blanks into one part, so {1, 2} follows the keyword as `1 2`.
  void numbers(std::string_view keyword, std::initializer_list<float> xs) {
    std::string text;
    for (float x : xs) {
      if (!text.empty()) text += ' ';
      text += format_number(x);
    }
    values(keyword, {text});
  }
  void whole(std::string_view keyword, std::uint32_t v) { values(keyword, {std::to_string(v)}); }
  void color(std::string_view keyword, const Color& c) { values(keyword, {format_color(c)}); }
  // Adds just the line feed: unlike in values(), the indent and the keyword have to come from
  // format_toward.
  void toward(const Direction& d) {
    out_ += format_toward(d[0], d[1]);
    out_ += '\n';
  }
  void values(std::string_view keyword, std::initializer_list<std::string> parts) {
    out_ += "  ";
    out_ += keyword;
    for (const std::string& part : parts) {
      out_ += ' ';
      out_ += part;
    }
    out_ += '\n';
  }

  // From here on there is one overload for each parameter type. A new layer type needs its own, or
  // the std::visit call in write_preset does not compile.
  void operator()(const GradientParams& g) {
    toward(g.toward);
    for (const GradientStop& s : g.stops) values("stop", {format_number(s.position), format_color(s.color)});
  }
  void operator()(const LightParams& l) {
    values("shape", {std::string(shape_word(l.shape))});
    toward(l.toward);
    // Writes the fields that belong to the shape: a rect has two sizes, a ring or disc one. Others
    // are dropped, so a disc's spin does not survive writing and reading.
    switch (l.shape) {
      case LightShape::rect:
        numbers("size", {l.size[0], l.size[1]});
        if (l.spin != 0) number("spin", l.spin);
        if (l.round != 0) number("round", l.round);
        break;
      case LightShape::ring:
        number("size", l.size[0]);
        number("thickness", l.thickness);
        break;
      case LightShape::disc: number("size", l.size[0]); break;
    }
    number("softness", l.softness);
    // The first value decides for the pair: with {0, 5} the 5 is not written either.
    if (l.glow[0] != 0) numbers("glow", {l.glow[0], l.glow[1]});
    color("color", l.color);
  }
  void operator()(const BandParams& b) {
    toward(b.toward);
    number("at", b.at);
    number("width", b.width);
    number("softness", b.softness);
    // A flag is a bare keyword, present when true and absent when false.
    if (b.floor) line("floor");
    color("color", b.color);
  }
  void operator()(const NoiseParams& n) {
    number("scale", n.scale);
    whole("detail", n.detail);
    // A skipped line leaves the reader with what default_kind holds for the field, so skipping
    // loses nothing only while that default equals the skipped value. Keep this in mind when
    // changing a default or one of these conditions.
    if (n.seed != 0) whole("seed", n.seed);
    if (n.contrast != 1) number("contrast", n.contrast);
    color("low", n.low);
    color("high", n.high);
  }
  void operator()(const SunParams& s) {
    toward(s.toward);
    number("size", s.size);
    number("softness", s.softness);
    numbers("glow", {s.glow[0], s.glow[1]});
    color("color", s.color);
    number("light", s.light);
  }
  void operator()(const CloudsParams& c) {
    number("height", c.height);
    number("scale", c.scale);
    number("cover", c.cover);
    number("softness", c.softness);
    whole("detail", c.detail);
    if (c.seed != 0) whole("seed", c.seed);
    color("color", c.color);
    color("shade", c.shade);
  }
  void operator()(const TerrainParams& t) {
    number("scale", t.scale);
    number("height", t.height);
    whole("detail", t.detail);
    if (t.seed != 0) whole("seed", t.seed);
    number("ridges", t.ridges);
    number("power", t.power);
    // Terrace is decided by its first value, dunes and basin by their second: dunes of {3, 0} are
    // left out.
    if (t.terrace[0] > 0) numbers("terrace", {t.terrace[0], t.terrace[1]});
    if (t.craters > 0) number("craters", t.craters);
    if (t.dunes[1] > 0) numbers("dunes", {t.dunes[0], t.dunes[1]});
    if (t.basin[1] > 0) numbers("basin", {t.basin[0], t.basin[1]});
    number("eye", t.eye);
    color("low", t.low);
    color("high", t.high);
    color("cliff", t.cliff);
    number("cliffs", t.cliffs);
    // The snow colour depends on the snowline: at 1 or above neither line is written, and the
    // colour is not kept.
    if (t.snowline < 1) {
      color("snow", t.snow);
      number("snowline", t.snowline);
    }
    number("grain", t.grain);
    number("ambient", t.ambient);
  }
  void operator()(const WaterParams& w) {
    number("level", w.level);
    color("color", w.color);
    number("mirror", w.mirror);
    number("ripples", w.ripples);
  }
  void operator()(const LavaParams& l) {
    number("level", l.level);
    color("color", l.color);
    color("crust", l.crust);
    number("scale", l.scale);
    numbers("glow", {l.glow[0], l.glow[1]});
  }
  void operator()(const HazeParams& h) {
    color("color", h.color);
    number("density", h.density);
    number("height", h.height);
    number("sun", h.sun);
  }
  void operator()(const StarsParams& s) {
    number("density", s.density);
    number("size", s.size);
    number("brightness", s.brightness);
    number("spikes", s.spikes);
    if (s.seed != 0) whole("seed", s.seed);
    color("warm", s.warm);
    color("cool", s.cool);
  }
  void operator()(const NebulaParams& n) {
    number("scale", n.scale);
    whole("detail", n.detail);
    if (n.seed != 0) whole("seed", n.seed);
    number("warp", n.warp);
    number("cover", n.cover);
    number("dust", n.dust);
    color("inner", n.inner);
    color("outer", n.outer);
  }
  void operator()(const GalaxyParams& g) {
    toward(g.toward);
    number("width", g.width);
    number("scale", g.scale);
    number("dust", g.dust);
    if (g.seed != 0) whole("seed", g.seed);
    color("color", g.color);
  }
  void operator()(const PlanetParams& p) {
    toward(p.toward);
    number("size", p.size);
    numbers("axis", {p.axis[0], p.axis[1]});
    values("surface", {std::string(surface_word(p.surface))});
    whole("detail", p.detail);
    if (p.seed != 0) whole("seed", p.seed);
    color("low", p.low);
    color("high", p.high);
    // The strength and the colour share one line, so a strength of 0 drops the colour as well.
    if (p.atmosphere > 0) values("atmosphere", {format_number(p.atmosphere), format_color(p.atmosphere_color)});
    if (p.clouds > 0) number("clouds", p.clouds);
    // Decided by the intensity alone; a night colour with intensity 0 leaves no line.
    if (p.night.intensity > 0) color("night", p.night);
    // Needs the second value to exceed the first; with both at 1.5 neither the rings nor their
    // colour are written.
    if (p.rings[1] > p.rings[0]) {
      numbers("rings", {p.rings[0], p.rings[1], p.rings[2]});
      color("ring", p.ring);
    }
  }
  // Has no lines of its own; the block still gets its braces and, where they apply, the hidden,
  // blend and opacity lines.
  void operator()(const CalibrationParams&) {}

 private:
  std::string& out_;
};

}  // namespace

std::string write_preset(const Preset& original) {
  // Everything below reads `p`, not `original`, since only the fitted copy has values that the
  // reader accepts.
  const Preset p = fitted(original);
  std::string out = "cmxp 1\n";
  // The blank after `#` is the one that comment_of removes, so a comment with two leading blanks
  // is written with three and reads back with two. An empty one gets no blank.
  for (const std::string& comment : p.comments) out += comment.empty() ? "#\n" : "# " + comment + "\n";
  out += "name " + p.name + "\n";
  out += "type " + std::string(box_type_word(p.type)) + "\n";
  out += "seed " + std::to_string(p.seed) + "\n";
  out += "turn " + format_number(p.turn[0]) + " " + format_number(p.turn[1]) + " " + format_number(p.turn[2]) + "\n";
  if (p.crunch)
    out += "crunch " + std::to_string(p.crunch->colours) + " " + std::to_string(p.crunch->pixels) + " " +
           format_number(p.crunch->dither) + "\n";

  BlockWriter block(out);
  for (const Layer& layer : p.layers) {
    out += "\nlayer " + std::string(kind_word(layer.kind())) + " {\n";
    if (layer.hidden) block.line("hidden");
    // Compared with the default of this layer's kind, so the same blend may be written for one
    // kind and omitted for another.
    if (layer.blend != default_blend(layer.kind())) block.values("blend", {std::string(blend_word(layer.blend))});
    if (layer.opacity != 1) block.number("opacity", layer.opacity);
    std::visit(block, layer.params);
    // Stands alone on its line because in_block refuses a `}` followed by other words.
    out += "}\n";
  }
  return out;
}

}  // namespace caelumix
