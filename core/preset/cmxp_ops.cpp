/*
 * Reads, repairs and writes the lines inside a layer's block from tables that tie each keyword to
 * a field, its ranges and a condition for writing it. parse_operation looks a keyword up and hands
 * its entry to apply, which reads the words into the field. fit_layer and write_operations walk
 * the same tables, one pulling held values into range, the other appending text. In all three the
 * type of the entry's field picks the branch, and a form that no field type covers brings its own
 * functions in a Special.
 */
#include "core/preset/cmxp_ops.h"

#include "core/preset/cmxp.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace caelumix {

namespace {

using Pair = std::array<float, 2>;

// A range whose message names the keyword itself, and one with a name of its own.
constexpr Bound in(float lo, float hi) { return Bound{"", lo, hi}; }
constexpr Bound named(std::string_view name, float lo, float hi) { return Bound{name, lo, hi}; }

// An operation with rules of its own: how it reads, how a held value is made readable,
// and how its lines are written.
template <class T>
struct Special {
  // All three pointers must be set, since apply, fit and write call them without a test. The parse
  // functions in this file store into the record only after the whole line has passed, so a
  // refused line leaves the record as it was.
  Fault (*parse)(std::string_view keyword, Args args, T& record);
  void (*fit)(T& record);
  void (*write)(std::string& out, std::string_view keyword, const T& record);
};

// One operation of a record (a kind's params, or the layer for what every kind takes): the
// field it sets (its type gives the argument form), when the writer writes its line (always,
// unless a condition is given), and the ranges of its one or two numbers (ANY takes every
// finite number). A `std::uint32_t` field is `detail` or `seed`. The writer writes the lines
// in the table's order.
template <class T>
struct Op {
  using Field = std::variant<float T::*, Pair T::*, Color T::*, std::uint32_t T::*, bool T::*, Special<T>>;
  using When = bool (*)(const T& record);

  // The type of the third argument picks the constructor: a Bound means the line has no condition,
  // a function means it has one. This one passes a null condition on to the other.
  Op(std::string_view keyword, Field field, Bound first = ANY, Bound second = ANY)
      : Op(keyword, field, When{}, first, second) {}
  Op(std::string_view keyword, Field field, When when, Bound first = ANY, Bound second = ANY)
      : keyword(keyword), field(field), when(when), first(first), second(second) {}

  std::string_view keyword;
  Field field;
  When when;  // null: always written
  // A float uses `first` alone and a pair uses one bound for each number. Colours, whole numbers,
  // flags and Specials ignore both.
  Bound first;
  Bound second;
};

// The range message names the keyword unless the bound has a name of its own.
Fault check(std::string_view keyword, const Bound& bound, float x) {
  // Not-a-number compares false with both limits, so it goes on to check_range with the values
  // that are too low or too high.
  if (bound.lo <= x && x <= bound.hi) return std::nullopt;
  return check_range(Bound{bound.name.empty() ? keyword : bound.name, bound.lo, bound.hi}, x);
}

// Reads one line into the entry's field. Numbers go through a local and are stored only once every
// range has passed, so a pair with a bad second number does not change the first. Colours and
// whole numbers are read straight into the record by their parsers.
template <class T>
Fault apply(const Op<T>& op, Args args, T& record) {
  const std::string_view kw = op.keyword;
  return std::visit(
      [&](auto field) -> Fault {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, float T::*>) {
          float v = 0;
          if (Fault f = parse_numbers(kw, args, 1, &v)) return f;
          if (Fault f = check(kw, op.first, v)) return f;
          record.*field = v;
        } else if constexpr (std::is_same_v<F, Pair T::*>) {
          Pair v{};
          if (Fault f = parse_numbers(kw, args, 2, v.data())) return f;
          if (Fault f = check(kw, op.first, v[0])) return f;
          if (Fault f = check(kw, op.second, v[1])) return f;
          record.*field = v;
        } else if constexpr (std::is_same_v<F, Color T::*>) {
          return parse_color(kw, args, record.*field);
        } else if constexpr (std::is_same_v<F, std::uint32_t T::*>) {
          // Both operations have the same field type, so the keyword tells them apart. A new
          // whole-number operation under another keyword would be read as a seed.
          return kw == "detail" ? parse_detail(args, record.*field) : parse_seed(args, record.*field);
        } else if constexpr (std::is_same_v<F, bool T::*>) {
          // A flag line can only switch its flag on: `hidden 0` is refused for its argument, not
          // read as false.
          if (args.count != 0) return quoted(kw) + " takes nothing";
          record.*field = true;
        } else {
          return field.parse(kw, args, record);
        }
        return std::nullopt;
      },
      op.field);
}

// Only the intensity is touched: a negative one or not-a-number becomes 0, and infinity becomes
// the largest float.
void fit_color(Color& c) { c.intensity = fit_number(c.intensity, 0, std::numeric_limits<float>::max()); }

// Brings the entry's field into the ranges that apply checks. An entry without a range still
// matters here: the limits of ANY are the largest finite floats, so infinity is pulled to one of
// them and not-a-number becomes 0.
template <class T>
void fit(const Op<T>& op, T& record) {
  std::visit(
      [&](auto field) {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, float T::*>) {
          record.*field = fit_number(record.*field, op.first);
        } else if constexpr (std::is_same_v<F, Pair T::*>) {
          (record.*field)[0] = fit_number((record.*field)[0], op.first);
          (record.*field)[1] = fit_number((record.*field)[1], op.second);
        } else if constexpr (std::is_same_v<F, Color T::*>) {
          fit_color(record.*field);
        } else if constexpr (std::is_same_v<F, std::uint32_t T::*>) {
          // A held detail of 0 becomes 1 and one of 20 becomes 8. A seed is left alone, as its
          // whole range is allowed.
          if (op.keyword == "detail") record.*field = std::clamp(record.*field, MIN_DETAIL, MAX_DETAIL);
        } else if constexpr (std::is_same_v<F, bool T::*>) {
          // any value reads back
        } else {
          field.fit(record);
        }
      },
      op.field);
}

// A line of a block: two blanks, the keyword, then its values (none for a flag).
void put_line(std::string& out, std::string_view keyword, std::string_view values = {}) {
  out += "  ";
  out += keyword;
  // Without this test a flag's line would end in a stray blank.
  if (!values.empty()) {
    out += ' ';
    out += values;
  }
  out += '\n';
}

std::string format_numbers(std::span<const float> xs) {
  std::string text;
  for (float x : xs) {
    if (!text.empty()) text += ' ';
    text += format_number(x);
  }
  return text;
}

// Appends the entry's line, or no line. A Special may append several, as write_stops does.
template <class T>
void write(const Op<T>& op, const T& record, std::string& out) {
  // The condition is asked before the field's type is looked at, so it governs Specials as well.
  if (op.when && !op.when(record)) return;
  const std::string_view kw = op.keyword;
  std::visit(
      [&](auto field) {
        using F = decltype(field);
        if constexpr (std::is_same_v<F, float T::*>) {
          put_line(out, kw, format_number(record.*field));
        } else if constexpr (std::is_same_v<F, Pair T::*>) {
          put_line(out, kw, format_numbers(record.*field));
        } else if constexpr (std::is_same_v<F, Color T::*>) {
          put_line(out, kw, format_color(record.*field));
        } else if constexpr (std::is_same_v<F, std::uint32_t T::*>) {
          put_line(out, kw, std::to_string(record.*field));
        } else if constexpr (std::is_same_v<F, bool T::*>) {
          if (record.*field) put_line(out, kw);  // the keyword alone sets the flag
        } else {
          field.write(out, kw, record);
        }
      },
      op.field);
}

// Returns the first entry with this keyword, or null. The pointer stays valid after the call
// because the tables are static.
template <class T>
const Op<T>* find(std::span<const Op<T>> table, std::string_view keyword) {
  for (const Op<T>& op : table)
    if (op.keyword == keyword) return &op;
  return nullptr;
}

// A word operation: exactly one word, one of the enumeration's.
template <class E>
Fault parse_word(Args args, E& out, std::optional<E> (*parse)(std::string_view), std::string_view count_message,
                 std::string_view word_message) {
  // The count comes first: reading args[0] from an empty line would give an empty word, and the
  // message would quote nothing.
  if (args.count != 1) return std::string(count_message);
  std::optional<E> value = parse(args[0]);
  // The message starts with the refused word, so word_message has to begin with a blank.
  if (!value) return quoted(args[0]) + std::string(word_message);
  out = *value;
  return std::nullopt;
}

// `last` must be the enumerator with the highest value, and those below it must leave no gaps. An
// enumerator added after it would be replaced by the fallback until the caller's `last` is changed
// too. A negative value turns into a large unsigned one and is replaced as well.
template <class E>
void fit_enum(E& value, E last, E fallback) {
  if (static_cast<unsigned>(value) > static_cast<unsigned>(last)) value = fallback;
}

// A number, then a colour of one or two words: `stop` and `atmosphere`.
Fault parse_number_and_color(std::string_view keyword, Args args, std::string_view none_message,
                             const Bound& bound, float& number, Color& color) {
  // Only a line with no arguments is caught here. Any other wrong number of words is left to
  // parse_color, which gets the arguments after the first: for `stop 0.5 #ff0000 2` it sees two.
  if (args.count == 0) return std::string(none_message);
  float v = 0;
  if (Fault f = parse_number(args[0], v)) return f;
  if (Fault f = check_range(bound, v)) return f;
  Color c;
  if (Fault f = parse_color(keyword, args.from(1), c)) return f;
  // number and color may be fields of the open layer, as they are for `atmosphere`, so neither is
  // stored until both have been read.
  number = v;
  color = c;
  return std::nullopt;
}
// The words must stay in the order that parse_number_and_color takes them.
std::string format_number_and_color(float number, const Color& color) {
  return format_number(number) + ' ' + format_color(color);
}

// A layer's seed is left out at 0, its default.
template <class T>
bool seeded(const T& record) {
  return record.seed != 0;
}

// --- every layer, whatever its kind ---

Fault parse_layer_blend(std::string_view, Args args, Layer& layer) {
  return parse_word(args, layer.blend, parse_blend, "`blend` takes normal, add, multiply or screen",
                    " is not a blend: normal, add, multiply or screen");
}
// The fallback is the default blend of the layer's kind, so own_blend is then false and a repaired
// blend writes no line.
void fit_layer_blend(Layer& layer) { fit_enum(layer.blend, BlendMode::screen, default_blend(layer.kind())); }
void write_layer_blend(std::string& out, std::string_view keyword, const Layer& layer) {
  put_line(out, keyword, blend_word(layer.blend));
}
// The comparison is with the default of the layer's own kind, not with one fixed blend. Leaving
// the line out reads back only if a new layer of that kind starts with that same default.
bool own_blend(const Layer& layer) { return layer.blend != default_blend(layer.kind()); }
bool see_through(const Layer& layer) { return layer.opacity != 1; }

// --- gradient ---

constexpr Bound STOP_POSITION = named("a stop's position", 0, 1);

// Unlike the other operations, each `stop` line adds to the record instead of replacing a value.
Fault parse_stop(std::string_view keyword, Args args, GradientParams& g) {
  GradientStop stop;
  if (Fault f = parse_number_and_color(keyword, args,
                                       "`stop` takes a position, a #rrggbb colour and maybe an intensity",
                                       STOP_POSITION, stop.position, stop.color))
    return f;
  // The words are checked before the limit, so a malformed line past the limit is reported for its
  // words.
  if (g.stops.size() >= MAX_STOPS) return "a gradient holds at most " + std::to_string(MAX_STOPS) + " stops";
  g.stops.push_back(stop);
  // Sorting after each line keeps the list ordered however the lines come. The sort is stable so
  // that stops at one position stay in the order they were written: red at 0.5 followed by blue at
  // 0.5 remains red, then blue.
  std::stable_sort(g.stops.begin(), g.stops.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  return std::nullopt;
}

// The renderer draws only the first stops, and draws no stops as black: one black stop
// looks the same and reads back.
void fit_stops(GradientParams& g) {
  // Cutting first means that only stops which will be kept are fitted. Clamping does not disturb a
  // sorted list of finite positions: -0.5, 0.2 and 3 become 0, 0.2 and 1.
  if (g.stops.size() > MAX_STOPS) g.stops.resize(MAX_STOPS);
  if (g.stops.empty()) g.stops.push_back(GradientStop{0, rgb_color(0x000000)});
  for (GradientStop& s : g.stops) {
    s.position = fit_number(s.position, STOP_POSITION);
    fit_color(s.color);
  }
}

// One line a stop.
void write_stops(std::string& out, std::string_view keyword, const GradientParams& g) {
  // Stops go out in the order held, and parse_stop's stable sort preserves that order for equal
  // positions on reading.
  for (const GradientStop& s : g.stops) put_line(out, keyword, format_number_and_color(s.position, s.color));
}

// --- light ---

Fault parse_light_shape(std::string_view, Args args, LightParams& l) {
  return parse_word(args, l.shape, parse_shape, "`shape` takes disc, ring or rect",
                    " is not a shape: disc, ring or rect");
}
void fit_light_shape(LightParams& l) { fit_enum(l.shape, LightShape::rect, LightShape::disc); }
void write_light_shape(std::string& out, std::string_view keyword, const LightParams& l) {
  put_line(out, keyword, shape_word(l.shape));
}

// The message in parse_light_size spells this limit out, so the two have to change together.
constexpr float MAX_LIGHT_SIZE = 360;

Fault parse_light_size(std::string_view, Args args, LightParams& l) {
  // This test also keeps the loop below inside the two elements of v.
  if (args.count != 1 && args.count != 2) return "`size` takes a radius, or a width and a height";
  Pair v{};
  for (std::size_t i = 0; i < args.count; ++i)
    if (Fault f = parse_number(args[i], v[i])) return f;
  // `size 10` gives 10 by 10. The shape is not consulted, so `shape` and `size` lines may come in
  // either order.
  if (args.count == 1) v[1] = v[0];
  for (float x : v)
    if (!(x >= 0 && x <= MAX_LIGHT_SIZE)) return "a size runs from 0 to 360 degrees";
  l.size = v;
  return std::nullopt;
}
void fit_light_size(LightParams& l) {
  for (float& x : l.size) x = fit_number(x, 0, MAX_LIGHT_SIZE);
}
// A disc's or a ring's size is its radius: the width alone.
void write_light_size(std::string& out, std::string_view keyword, const LightParams& l) {
  // For a disc or a ring the height is dropped: a disc holding 10 by 20 writes `size 10` and reads
  // back as 10 by 10.
  if (l.shape == LightShape::rect) put_line(out, keyword, format_numbers(l.size));
  else put_line(out, keyword, format_number(l.size[0]));
}

// Spin and round shape only a rect, thickness only a ring.
bool rect_spun(const LightParams& l) { return l.shape == LightShape::rect && l.spin != 0; }
// A spin or round held by another shape is not written, so it does not survive writing and
// reading.
bool rect_rounded(const LightParams& l) { return l.shape == LightShape::rect && l.round != 0; }
// A ring's thickness has no neutral value: it is written even at 0.
bool ring_shaped(const LightParams& l) { return l.shape == LightShape::ring; }
// The strength alone decides, so at strength 0 the reach is left out with it.
bool glowing(const LightParams& l) { return l.glow[0] != 0; }

// --- noise ---

bool contrasted(const NoiseParams& n) { return n.contrast != 1; }

// --- terrain ---

constexpr float MAX_TERRACE_STEPS = 64;
constexpr Bound TERRACE_SOFTNESS = named("a terrace's softness", 0, 1);

Fault parse_terrace(std::string_view keyword, Args args, TerrainParams& t) {
  Pair v{};
  if (Fault f = parse_numbers(keyword, args, 2, v.data())) return f;
  // 3.5 fails because its truncated value is 3. Infinity equals its own truncation, so the upper
  // limit is what stops it, and not-a-number fails the first comparison.
  if (!(v[0] == std::trunc(v[0]) && v[0] >= 0 && v[0] <= MAX_TERRACE_STEPS))
    return "a terrace's steps are a whole number from 0 to 64";
  if (Fault f = check_range(TERRACE_SOFTNESS, v[1])) return f;
  t.terrace = v;
  return std::nullopt;
}
void fit_terrace(TerrainParams& t) {
  // Clamping comes before rounding, and as both limits are whole the result stays in range: 64.2
  // gives 64 and 2.5 gives 3. A held 0.4 becomes 0, after which `terraced` leaves the line out.
  t.terrace[0] = std::round(fit_number(t.terrace[0], 0, MAX_TERRACE_STEPS));
  t.terrace[1] = fit_number(t.terrace[1], TERRACE_SOFTNESS);
}
void write_terrace(std::string& out, std::string_view keyword, const TerrainParams& t) {
  put_line(out, keyword, format_numbers(t.terrace));
}

bool terraced(const TerrainParams& t) { return t.terrace[0] > 0; }
bool cratered(const TerrainParams& t) { return t.craters > 0; }
// The second number, the height, decides. The spacing cannot, since its range starts at 1.
bool has_dunes(const TerrainParams& t) { return t.dunes[1] > 0; }
bool has_basin(const TerrainParams& t) { return t.basin[1] > 0; }
// At a snowline of 1 neither line is written, so the snow colour is not kept.
bool snowy(const TerrainParams& t) { return t.snowline < 1; }  // `snow` and `snowline` go together

// --- planet ---

Fault parse_planet_surface(std::string_view, Args args, PlanetParams& p) {
  return parse_word(args, p.surface, parse_surface, "`surface` takes rock, gas, ice or lava",
                    " is not a surface: rock, gas, ice or lava");
}
void fit_planet_surface(PlanetParams& p) { fit_enum(p.surface, PlanetSurface::lava, PlanetSurface::rock); }
void write_planet_surface(std::string& out, std::string_view keyword, const PlanetParams& p) {
  put_line(out, keyword, surface_word(p.surface));
}

constexpr Bound ATMOSPHERE = named("an atmosphere's thickness", 0, 1);

Fault parse_atmosphere(std::string_view keyword, Args args, PlanetParams& p) {
  return parse_number_and_color(keyword, args,
                                "`atmosphere` takes a thickness, a #rrggbb colour and maybe an intensity",
                                ATMOSPHERE, p.atmosphere, p.atmosphere_color);
}
void fit_atmosphere(PlanetParams& p) {
  p.atmosphere = fit_number(p.atmosphere, ATMOSPHERE);
  fit_color(p.atmosphere_color);
}
void write_atmosphere(std::string& out, std::string_view keyword, const PlanetParams& p) {
  put_line(out, keyword, format_number_and_color(p.atmosphere, p.atmosphere_color));
}

// The message in parse_rings repeats both limits as text.
constexpr float MIN_RING = 1, MAX_RING = 20;
constexpr Bound RINGS_OPACITY = named("the rings' opacity", 0, 1);

Fault parse_rings(std::string_view keyword, Args args, PlanetParams& p) {
  std::array<float, 3> v{};
  if (Fault f = parse_numbers(keyword, args, 3, v.data())) return f;
  // The chain also orders the radii. Equal ones pass, so `rings 2 2 1` is accepted, though
  // `ringed` then keeps the writer from writing it.
  if (!(MIN_RING <= v[0] && v[0] <= MAX_RING && v[0] <= v[1] && v[1] <= MAX_RING))
    return "rings run from 1 to 20 of the planet's radii, the inner first";
  if (Fault f = check_range(RINGS_OPACITY, v[2])) return f;
  p.rings = v;
  return std::nullopt;
}
void fit_rings(PlanetParams& p) {
  p.rings[0] = fit_number(p.rings[0], MIN_RING, MAX_RING);
  // The inner radius must be fitted first, because it is the lower limit here and std::clamp needs
  // that limit to be no higher than MAX_RING. Held radii of 30 and 5 become 20 and 20, which
  // `ringed` treats as no rings.
  p.rings[1] = fit_number(p.rings[1], p.rings[0], MAX_RING);
  p.rings[2] = fit_number(p.rings[2], RINGS_OPACITY);
}
void write_rings(std::string& out, std::string_view keyword, const PlanetParams& p) {
  put_line(out, keyword, format_numbers(p.rings));
}

bool has_atmosphere(const PlanetParams& p) { return p.atmosphere > 0; }
bool clouded(const PlanetParams& p) { return p.clouds > 0; }
// The night colour counts as absent at intensity 0, whatever its hue.
bool night_lit(const PlanetParams& p) { return p.night.intensity > 0; }
bool ringed(const PlanetParams& p) { return p.rings[1] > p.rings[0]; }  // `rings` and `ring` go together

// --- the tables: what every layer takes, then one per kind ---

constexpr Bound OPACITY = in(0, 1);
constexpr Bound GLOW_STRENGTH = named("a glow's strength", 0, 1);
constexpr Bound GLOW_REACH = named("a glow's reach", 0, 180);
// A shared upper limit; `level` also uses it negated, as its lower one.
constexpr float METRES = 100000;

// There is no general body, so a params type without a specialization fails to build instead of
// quietly getting an empty table. Specializations have to stand before parse_operation, the first
// function to use them.
template <class T>
std::span<const Op<T>> ops();

// Like the tables below, this one is a static local: it is built on the first call and lasts as
// long as the program, which keeps the returned span valid. Moving an entry moves its line in the
// written block.
template <>
std::span<const Op<Layer>> ops() {
  using T = Layer;
  static const Op<T> table[] = {
      {"hidden", &T::hidden},
      {"blend", Special<T>{parse_layer_blend, fit_layer_blend, write_layer_blend}, own_blend},
      {"opacity", &T::opacity, see_through, OPACITY},
  };
  return table;
}

template <>
std::span<const Op<GradientParams>> ops() {
  using T = GradientParams;
  static const Op<T> table[] = {{"toward", &T::toward}, {"stop", Special<T>{parse_stop, fit_stops, write_stops}}};
  return table;
}

template <>
std::span<const Op<LightParams>> ops() {
  using T = LightParams;
  // The two bounds of `glow` carry names because the keyword could not tell the numbers apart:
  // `glow 0.5 200` is refused for `a glow's reach`. `spin` has a condition but no bound, so any
  // finite number will do.
  static const Op<T> table[] = {
      {"shape", Special<T>{parse_light_shape, fit_light_shape, write_light_shape}},
      {"toward", &T::toward},
      {"size", Special<T>{parse_light_size, fit_light_size, write_light_size}},
      {"spin", &T::spin, rect_spun},
      {"round", &T::round, rect_rounded, in(0, 180)},
      {"thickness", &T::thickness, ring_shaped, in(0, 180)},
      {"softness", &T::softness, in(0, 180)},
      {"glow", &T::glow, glowing, GLOW_STRENGTH, GLOW_REACH},
      {"color", &T::color},
  };
  return table;
}

template <>
std::span<const Op<BandParams>> ops() {
  using T = BandParams;
  static const Op<T> table[] = {
      {"toward", &T::toward},       {"at", &T::at, in(-90, 90)},
      {"width", &T::width, in(0, 180)}, {"softness", &T::softness, in(0, 180)},
      {"floor", &T::floor},         {"color", &T::color},
  };
  return table;
}

template <>
std::span<const Op<NoiseParams>> ops() {
  using T = NoiseParams;
  // The lower limit of `scale` is above zero, so a held 0 or not-a-number is fitted to 0.01.
  // `contrast` is left out at 1, not at 0.
  static const Op<T> table[] = {
      {"scale", &T::scale, in(0.01f, 1000)},
      {"detail", &T::detail},
      {"seed", &T::seed, seeded<T>},
      {"contrast", &T::contrast, contrasted, in(0, 100)},
      {"low", &T::low},
      {"high", &T::high},
  };
  return table;
}

template <>
std::span<const Op<SunParams>> ops() {
  using T = SunParams;
  static const Op<T> table[] = {
      {"toward", &T::toward},
      {"size", &T::size, named("a sun's size", 0, 90)},
      {"softness", &T::softness, in(0, 180)},
      {"glow", &T::glow, GLOW_STRENGTH, GLOW_REACH},
      {"color", &T::color},
      {"light", &T::light, in(0, 100)},
  };
  return table;
}

template <>
std::span<const Op<CloudsParams>> ops() {
  using T = CloudsParams;
  static const Op<T> table[] = {
      {"height", &T::height, in(1, METRES)}, {"scale", &T::scale, in(1, METRES)},
      {"cover", &T::cover, in(0, 1)},        {"softness", &T::softness, in(0, 1)},
      {"detail", &T::detail},                {"seed", &T::seed, seeded<T>},
      {"color", &T::color},                  {"shade", &T::shade},
  };
  return table;
}

template <>
std::span<const Op<TerrainParams>> ops() {
  using T = TerrainParams;
  // `terrace`, `craters`, `dunes` and `basin` are left out when their amount is 0, but their
  // fields are still fitted: a dune spacing of 0 becomes 1 even when no line follows.
  static const Op<T> table[] = {
      {"scale", &T::scale, in(1, METRES)},
      {"height", &T::height, in(1, METRES)},
      {"detail", &T::detail},
      {"seed", &T::seed, seeded<T>},
      {"ridges", &T::ridges, in(0, 1)},
      {"power", &T::power, in(0.1f, 8)},
      {"terrace", Special<T>{parse_terrace, fit_terrace, write_terrace}, terraced},
      {"craters", &T::craters, cratered, in(0, 1)},
      {"dunes", &T::dunes, has_dunes, named("dunes' spacing", 1, METRES), named("dunes' height", 0, 1)},
      {"basin", &T::basin, has_basin, named("a basin's radius", 0, METRES), named("a basin's depth", 0, 1)},
      {"eye", &T::eye, in(0, METRES)},
      {"low", &T::low},
      {"high", &T::high},
      {"cliff", &T::cliff},
      {"cliffs", &T::cliffs, in(0, 90)},
      {"snow", &T::snow, snowy},
      {"snowline", &T::snowline, snowy, in(0, 1)},
      {"grain", &T::grain, in(0, 1)},
      {"ambient", &T::ambient, in(0, 10)},
  };
  return table;
}

template <>
std::span<const Op<WaterParams>> ops() {
  using T = WaterParams;
  static const Op<T> table[] = {
      {"level", &T::level, in(-METRES, METRES)},
      {"color", &T::color},
      {"mirror", &T::mirror, in(0, 1)},
      {"ripples", &T::ripples, in(0, 1)},
  };
  return table;
}

template <>
std::span<const Op<LavaParams>> ops() {
  using T = LavaParams;
  // The bounds of `glow` use the same names as GLOW_STRENGTH and GLOW_REACH but other limits, so
  // the shared constants cannot stand in for them.
  static const Op<T> table[] = {
      {"level", &T::level, in(-METRES, METRES)},
      {"color", &T::color},
      {"crust", &T::crust},
      {"scale", &T::scale, in(1, METRES)},
      {"glow", &T::glow, named("a glow's strength", 0, 10), named("a glow's reach", 0, METRES)},
  };
  return table;
}

template <>
std::span<const Op<HazeParams>> ops() {
  using T = HazeParams;
  static const Op<T> table[] = {
      {"color", &T::color},
      {"density", &T::density, in(0, 100)},
      {"height", &T::height, in(1, METRES)},
      {"sun", &T::sun, in(0, 1)},
  };
  return table;
}

template <>
std::span<const Op<StarsParams>> ops() {
  using T = StarsParams;
  static const Op<T> table[] = {
      {"density", &T::density, in(0.001f, 1000)},
      {"size", &T::size, named("a star's size", 0, 10)},
      {"brightness", &T::brightness, in(0, 1000)},
      {"spikes", &T::spikes, in(0, 1)},
      {"seed", &T::seed, seeded<T>},
      {"warm", &T::warm},
      {"cool", &T::cool},
  };
  return table;
}

template <>
std::span<const Op<NebulaParams>> ops() {
  using T = NebulaParams;
  static const Op<T> table[] = {
      {"scale", &T::scale, in(0.01f, 1000)},
      {"detail", &T::detail},
      {"seed", &T::seed, seeded<T>},
      {"warp", &T::warp, in(0, 4)},
      {"cover", &T::cover, in(0, 1)},
      {"dust", &T::dust, in(0, 1)},
      {"inner", &T::inner},
      {"outer", &T::outer},
  };
  return table;
}

template <>
std::span<const Op<GalaxyParams>> ops() {
  using T = GalaxyParams;
  static const Op<T> table[] = {
      {"toward", &T::toward},
      {"width", &T::width, in(0, 180)},
      {"scale", &T::scale, in(0.01f, 1000)},
      {"dust", &T::dust, in(0, 1)},
      {"seed", &T::seed, seeded<T>},
      {"color", &T::color},
  };
  return table;
}

template <>
std::span<const Op<PlanetParams>> ops() {
  using T = PlanetParams;
  // `rings` and `ring` share one condition and must keep sharing it, or a block could hold a ring
  // colour without rings. An atmosphere of thickness 0 is left out together with its colour.
  static const Op<T> table[] = {
      {"toward", &T::toward},
      {"size", &T::size, named("a planet's size", 0.01f, 89)},
      {"axis", &T::axis},
      {"surface", Special<T>{parse_planet_surface, fit_planet_surface, write_planet_surface}},
      {"detail", &T::detail},
      {"seed", &T::seed, seeded<T>},
      {"low", &T::low},
      {"high", &T::high},
      {"atmosphere", Special<T>{parse_atmosphere, fit_atmosphere, write_atmosphere}, has_atmosphere},
      {"clouds", &T::clouds, clouded, in(0, 1)},
      {"night", &T::night, night_lit},
      {"rings", Special<T>{parse_rings, fit_rings, write_rings}, ringed},
      {"ring", &T::ring, ringed},
  };
  return table;
}

template <>
std::span<const Op<CalibrationParams>> ops() {
  // With an empty table the fitting and writing loops do nothing, and a calibration layer takes
  // only the operations common to every layer.
  return {};
}

}  // namespace

// lo must not exceed hi, as std::clamp requires.
float fit_number(float x, float lo, float hi) {
  // This must come before the clamp, which compares and would hand not-a-number back unchanged. In
  // a range from 1 to 100000 it ends as 1.
  if (std::isnan(x)) x = 0;
  return std::clamp(x, lo, hi);
}

Fault parse_operation(std::string_view keyword, Args args, Layer& layer) {
  // The common table is searched first, so a keyword in it would hide the same keyword in a kind's
  // table.
  if (const Op<Layer>* op = find(ops<Layer>(), keyword)) return apply(*op, args, layer);
  const LayerKind kind = layer.kind();
  return std::visit(
      [&](auto& record) -> Fault {
        using T = std::decay_t<decltype(record)>;
        // T is the record type without its reference, which is what the specializations of ops are
        // keyed on.
        if (const Op<T>* op = find(ops<T>(), keyword)) return apply(*op, args, record);
        return quoted(keyword) + " is not an operation of a " + std::string(kind_word(kind)) + " layer";
      },
      layer.params);
}

// The entries' conditions are not asked, so values whose lines will be left out are fitted too.
// Fitting can itself decide that: a held opacity of 3 becomes 1, and its line is then omitted.
void fit_layer(Layer& layer) {
  for (const Op<Layer>& op : ops<Layer>()) fit(op, layer);
  std::visit(
      [&](auto& record) {
        using T = std::decay_t<decltype(record)>;
        for (const Op<T>& op : ops<T>()) fit(op, record);
      },
      layer.params);
}

// Writes the values as they are held, without fitting them. Call fit_layer first when the text has
// to read back, as an out-of-range value would otherwise be written and then refused. Text already
// in `out` is kept.
void write_operations(const Layer& layer, std::string& out) {
  for (const Op<Layer>& op : ops<Layer>()) write(op, layer, out);
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        for (const Op<T>& op : ops<T>()) write(op, record, out);
      },
      layer.params);
}

}  // namespace caelumix
