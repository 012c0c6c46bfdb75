// The rows of the sky kinds: gradient, light, band, noise, sun, clouds, haze and calibration.
#include "ui/layer_rows.h"
#include "ui/param_rows.h"

#include <array>

namespace caelumix {
namespace {

using namespace row_table;

// Shared by the light and the sun; the band's row has its own text, for two edges.
constexpr std::string_view SOFTNESS_HOVER = "How wide its edge's fade is, degrees: 0 sharp.";
constexpr std::string_view GLOW_HOVER =
    "A halo round it: how strong (0 none) and how far it reaches, degrees.";

using G = GradientParams;
// An entry gives a label, a hover text that may be empty, and an editor bound to a member of the
// params. Because the binding is a pointer to member and not to an object, one constant table
// serves every gradient layer.
constexpr auto GRADIENT_ROWS = std::to_array<ParamRow<G>>({
    {"Toward", "Where the last stop is: yaw and pitch in degrees. 0 90 is straight up.",
     pair(&G::toward, direction_pair)},
});

using L = LightParams;
// These predicates are the optional last field of a light row. A rect goes with Size, Spin and
// Round, any other shape with Radius. is_rect and is_round are exact opposites, so a shape added
// later counts as round until they are changed.
bool is_rect(const L& p) { return p.shape == LightShape::rect; }
bool is_round(const L& p) { return p.shape != LightShape::rect; }
// A ring satisfies is_round too, so Radius and Thickness both apply to it.
bool is_ring(const L& p) { return p.shape == LightShape::ring; }

// Only the shape is handed to the combo. Size, spin and corner radius keep their values, so
// switching to a disc and back restores the rect unless the radius was edited meanwhile.
void shape_combo(L& p) { choice_combo("shape", p.shape, SHAPE_LABELS); }

// A disc's or ring's radius is the width; the height follows it once the user sets it.
void disc_radius(L& p) {
  // The height is overwritten only when the drag reports a change. A 40 by 10 rect shown as a disc
  // still holds its 10; dragging the radius to 25 makes it 25 by 25.
  if (degrees_drag("value", p.size[0], 180)) p.size[1] = p.size[0];
}

// Size and Radius edit the same member, Size as a pair and Radius through disc_radius. Their
// predicates exclude each other, so the two rows never apply to one light.
constexpr auto LIGHT_ROWS = std::to_array<ParamRow<L>>({
    {"Toward", "Where its middle is: yaw and pitch in degrees. 0 0 is straight ahead (+Z).",
     pair(&L::toward, direction_pair)},
    {"Shape", "", custom(shape_combo)},
    {"Size", "Width and height in degrees. 360 wide goes all the way round: a band of light.",
     pair(&L::size, size_pair), is_rect},
    {"Spin", "Turned about its middle, degrees.",
     drag(&L::spin, {.min = -180, .max = 180, .speed = 0.5, .suffix = "°"}), is_rect},
    {"Round", "Its corners' radius, degrees.", degrees(&L::round, 90), is_rect},
    {"Radius", "", custom(disc_radius), is_round},
    {"Thickness", "", degrees(&L::thickness, 180), is_ring},
    {"Softness", SOFTNESS_HOVER, degrees(&L::softness, 90)},
    {"Glow", GLOW_HOVER, pair(&L::glow, glow_pair)},
    {"Colour", "", colour(&L::color)},
});

using B = BandParams;
// "At" is signed, positive toward the pole. With the pole straight up, 10 puts the band's middle
// ten degrees above the horizon and -10 ten below; the limits of 90 reach the two poles.
constexpr auto BAND_ROWS = std::to_array<ParamRow<B>>({
    {"Toward", "The pole of the circle the band goes round: 0 90 puts it on the horizon.",
     pair(&B::toward, direction_pair)},
    {"At", "Its middle, degrees above the circle (toward the pole).",
     drag(&B::at, {.min = -90, .max = 90, .speed = 0.2, .suffix = "°", .decimals = 2})},
    {"Width", "", degrees(&B::width, 180)},
    {"Softness", "How wide its edges' fade is, degrees: 0 sharp.", degrees(&B::softness, 90)},
    {"Floor", "Fill everything below it too.", check(&B::floor)},
    {"Colour", "", colour(&B::color)},
});

using N = NoiseParams;
// Contrast may go down to 0, but the scale's drag stops at 0.01 and so cannot reach zero.
constexpr auto NOISE_ROWS = std::to_array<ParamRow<N>>({
    {"Scale", "How many blots go round the sphere: 1 a few huge ones, 20 many small.",
     drag(&N::scale, {.min = 0.01, .max = 1000, .speed = 0.02, .decimals = 2})},
    {"Detail", "Octaves added up: more is finer detail.", count(&N::detail)},
    {"Contrast", "", drag(&N::contrast, {.min = 0, .max = 100, .speed = 0.01, .decimals = 2})},
    {"Seed", "Added to the preset's seed: another pattern.", whole(&N::seed)},
    {"Low", "", colour(&N::low)},
    {"High", "", colour(&N::high)},
});

using S = SunParams;
// Radius edits the member `size`, which is a single angle here, unlike the light's pair of width
// and height. Light is a factor on the colour, so it is set apart from the look of the disc.
constexpr auto SUN_ROWS = std::to_array<ParamRow<S>>({
    {"Toward",
     "Where it is: yaw and pitch in degrees. It lights the land, the clouds and the planets from "
     "there.",
     pair(&S::toward, direction_pair)},
    {"Radius", "", degrees(&S::size, 90)},
    {"Softness", SOFTNESS_HOVER, degrees(&S::softness, 90)},
    {"Glow", GLOW_HOVER, pair(&S::glow, glow_pair)},
    {"Colour", "The disc's colour and intensity: a sun is far brighter than white.",
     colour(&S::color)},
    {"Light", "How strongly it lights the land and the clouds, times its colour.",
     drag(&S::light, {.min = 0, .max = 100, .speed = 0.01, .decimals = 2})},
});

using C = CloudsParams;
// Two labels differ from their members: "Lit" edits `color` and "Cover" shares the 0 to 1 range
// with Softness, while Height and Scale are metres with a minimum of 1.
constexpr auto CLOUDS_ROWS = std::to_array<ParamRow<C>>({
    {"Height", "Metres above the eye. The lower against their size, the flatter the sky looks.",
     metres(&C::height, 1)},
    {"Scale", "A cloud's size, metres.", metres(&C::scale, 1)},
    {"Cover", "How much of the sky they cover.", slider(&C::cover, 0, 1)},
    {"Softness", "", slider(&C::softness, 0, 1)},
    {"Detail", "", count(&C::detail)},
    {"Seed", "Added to the preset's seed: other clouds.", whole(&C::seed)},
    {"Lit", "Their colour where the sun lights them.", colour(&C::color)},
    {"Shade", "Their shaded side.", colour(&C::shade)},
});

using H = HazeParams;
// Density and Height work together: with 0.9 and 300, the haze is about 0.3 per kilometre 300
// metres above the lowest valley and about 0.1 at 600.
constexpr auto HAZE_ROWS = std::to_array<ParamRow<H>>({
    {"Colour", "", colour(&H::color)},
    {"Density", "How thick it is at the lowest valley, per kilometre: 0.1 thin, 1 thick.",
     drag(&H::density, {.min = 0, .max = 100, .speed = 0.002, .decimals = 3})},
    {"Height", "How fast it thins upward: metres in which it falls to a third.",
     metres(&H::height, 1)},
    {"Sun", "How much it glows toward the sun.", slider(&H::sun, 0, 1)},
});

}  // namespace

// The overload is chosen by the params type, which is how the visit in layer_params reaches the
// right table. A new kind needs its table, an overload here and a declaration in the header.
void kind_rows(GradientParams& params) { draw_rows(params, GRADIENT_ROWS); }
void kind_rows(LightParams& params) { draw_rows(params, LIGHT_ROWS); }
void kind_rows(BandParams& params) { draw_rows(params, BAND_ROWS); }
void kind_rows(NoiseParams& params) { draw_rows(params, NOISE_ROWS); }
void kind_rows(SunParams& params) { draw_rows(params, SUN_ROWS); }
void kind_rows(CloudsParams& params) { draw_rows(params, CLOUDS_ROWS); }
void kind_rows(HazeParams& params) { draw_rows(params, HAZE_ROWS); }
// "Opacity" and "Blend" only.
void kind_rows(CalibrationParams&) {}

}  // namespace caelumix
