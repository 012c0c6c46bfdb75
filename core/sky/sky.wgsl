// The sky box shader: every pixel's colour is a function of its direction alone (and of the
// box's turn), so the six faces of a box meet without a seam and the preview shows exactly
// what an export holds.
//
// Sections, in order: records and bindings, colour, layers, blending, the sky, the land,
// space, the box (faces, eval, the crunch and the entry points).
//
// Back ends: Dawn translates this module to GLSL, HLSL or SPIR-V. Cases that GLSL leaves
// undefined (pow of a negative base, smoothstep with reversed edges, atan of (0, 0),
// normalize of a zero vector, float to integer conversions out of range) are written out
// here so that every back end draws the same picture.

// ---------------------------------------------------------------------------------------
// Records and bindings
// ---------------------------------------------------------------------------------------

// These records must match their C++ mirrors in core/gpu_records.h (GpuParams, GpuLayer)
// byte for byte: offsets, widths and padding are a wire format between the CPU and this shader.

// 256 bytes.
struct Params {
  turn0: vec4f,    // 0: world direction to box direction, first column of the turn's inverse
  turn1: vec4f,    // 16
  turn2: vec4f,    // 32
  forward: vec4f,  // 48: camera view only
  right: vec4f,    // 64
  up: vec4f,       // 80
  view: vec4f,     // 96: x tan(fov / 2), y width / height, z a pixel's size in radians,
                   //     w the first column of a band (export faces drawn in tiles)
  info: vec4u,     // 112: x layers to draw, y the face (mode 2), z width, w height
  extra: vec4u,    // 128: x samples a side, y mode, z band's first row, w terrain layer, 1-based
  sun_dir: vec4f,  // 144
  sun_light: vec4f, // 160
  ground: vec4f,   // 176: x tile metres (0 no terrain), y height metres, z eye metres, w map side
  basin: vec4f,    // 192: x radius, y depth, z liquid level, w liquid (0 none, 1 water, 2 lava)
  lava: vec4f,     // 208: rgb light on the land, w how high it reaches
  crunch: vec4f,   // 224: x palette entries (0 off), y big pixels a face side, z dither, w L step
  march: vec4f,    // 240: x fineness, y most ground steps, z most shadow steps
}

// 160 bytes. What each kind keeps in `axis` and `stops` is fixed by the packing in core/gpu.
struct Layer {
  kind: u32,               // 0: 1 gradient .. 15 planet; 0 draws nothing
  count: u32,              // 4: a gradient's stops in use
  opacity: f32,            // 8
  flags: u32,              // 12: bit 0 hidden, bits 8..15 blend mode
  axis: vec4f,             // 16
  stops: array<vec4f, 8>,  // 32
}

@group(0) @binding(0) var<uniform> p: Params;
@group(0) @binding(1) var<storage, read> layers: array<Layer>;
@group(0) @binding(2) var out_tex: texture_storage_2d<rgba16float, write>;
@group(0) @binding(3) var<storage, read> probe_in: array<vec4f>;
@group(0) @binding(4) var<storage, read_write> probe_out: array<vec4f>;
@group(0) @binding(5) var<storage, read> heights: array<f32>;
@group(0) @binding(9) var<storage, read> palette: array<vec4f>;

// The layer kinds this pipeline draws: bit k for kind k (1 gradient .. 15 planet). The
// renderer builds a pipeline for the kinds a picture uses, and a clear bit compiles that kind's
// code out: llvmpipe runs every case of a switch for every pixel, taken or not, so only code
// removed at compile time costs nothing. The default draws every kind.
override kinds_mask: u32 = 0xfffeu;

// Whether each kind is drawn: constants once the pipeline is built, so the code they guard is
// gone before the driver compiles it. Tested through a function instead, the same pipelines
// ran as fast but each took some 5 s to create, whatever its kinds, against 0.1 s for one kind.
override draws_gradient:    bool = (kinds_mask & (1u << 1u)) != 0u;
override draws_calibration: bool = (kinds_mask & (1u << 2u)) != 0u;
override draws_light:       bool = (kinds_mask & (1u << 3u)) != 0u;
override draws_band:        bool = (kinds_mask & (1u << 4u)) != 0u;
override draws_noise:       bool = (kinds_mask & (1u << 5u)) != 0u;
override draws_sun:         bool = (kinds_mask & (1u << 6u)) != 0u;
override draws_clouds:      bool = (kinds_mask & (1u << 7u)) != 0u;
override draws_terrain:     bool = (kinds_mask & (1u << 8u)) != 0u;
override draws_water:       bool = (kinds_mask & (1u << 9u)) != 0u;
override draws_lava:        bool = (kinds_mask & (1u << 10u)) != 0u;
override draws_haze:        bool = (kinds_mask & (1u << 11u)) != 0u;
override draws_stars:       bool = (kinds_mask & (1u << 12u)) != 0u;
override draws_nebula:      bool = (kinds_mask & (1u << 13u)) != 0u;
override draws_galaxy:      bool = (kinds_mask & (1u << 14u)) != 0u;
override draws_planet:      bool = (kinds_mask & (1u << 15u)) != 0u;

// The depth at which no surface was hit.
const FAR: f32 = 1e30;

// The eye's height in metres, set at the start of every eval.
var<private> eye_y: f32;

// ---------------------------------------------------------------------------------------
// Colour, and the maths the layers share
// ---------------------------------------------------------------------------------------

// smoothstep by its formula, for any order of the edges (GLSL leaves e0 >= e1 undefined).
// Equal edges give a step at e0.
fn soft_step(e0: f32, e1: f32, x: f32) -> f32 {
  if (e1 == e0) {
    return select(0.0, 1.0, x >= e0);
  }
  let t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// atan2 that gives 0 for (0, 0), where GLSL's atan is undefined.
fn angle_of(y: f32, x: f32) -> f32 {
  if (x == 0.0 && y == 0.0) {
    return 0.0;
  }
  return atan2(y, x);
}

// normalize that leaves a zero vector zero instead of producing NaN.
fn unit_or_zero(v: vec3f) -> vec3f {
  return v / max(length(v), 1e-30);
}

// Cube root of a non-negative value; 0 for anything at or below 0 (pow of a negative base
// is undefined on GLSL back ends).
fn cube_root(x: f32) -> f32 {
  if (x <= 0.0) {
    return 0.0;
  }
  return pow(x, 1.0 / 3.0);
}

fn oklab(c: vec3f) -> vec3f {
  let l = dot(vec3f(0.4122214708, 0.5363325363, 0.0514459929), c);
  let m = dot(vec3f(0.2119034982, 0.6806995451, 0.1073969566), c);
  let s = dot(vec3f(0.0883024619, 0.2817188376, 0.6299787005), c);
  let q = vec3f(cube_root(l), cube_root(m), cube_root(s));
  return vec3f(
    dot(vec3f(0.2104542553, 0.7936177850, -0.0040720468), q),
    dot(vec3f(1.9779984951, -2.4285922050, 0.4505937099), q),
    dot(vec3f(0.0259040371, 0.7827717662, -0.8086757660), q));
}

fn linear_from_oklab(c: vec3f) -> vec3f {
  let q = vec3f(
    dot(vec3f(1.0, 0.3963377774, 0.2158037573), c),
    dot(vec3f(1.0, -0.1055613458, -0.0638541728), c),
    dot(vec3f(1.0, -0.0894841775, -1.2914855480), c));
  let k = q * q * q;
  let rgb = vec3f(
    dot(vec3f(4.0767416621, -3.3077115913, 0.2309699292), k),
    dot(vec3f(-1.2684380046, 2.6097574011, -0.3413193965), k),
    dot(vec3f(-0.0041960863, -0.7034186147, 1.7076147010), k));
  return max(rgb, vec3f(0.0));
}

// PCG3D hash, 32-bit wrapping.
fn pcg3d(v0: vec3u) -> vec3u {
  var v = v0 * 1664525u + 1013904223u;
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  v ^= v >> vec3u(16u);
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  return v;
}

// A lattice point's gradient, each component -1 to 1. The point is clamped into i32's range
// first: an out-of-range conversion saturates in WGSL but is undefined in GLSL.
fn gradient_at(c: vec3f) -> vec3f {
  let ci = vec3i(clamp(c, vec3f(-2147483648.0), vec3f(2147483520.0)));
  let h = pcg3d(bitcast<vec3u>(ci));
  return vec3f(h & vec3u(0xffffu)) / 32767.5 - 1.0;
}

// Gradient noise in 3D, about -1 to 1, 0 at every lattice point.
fn gnoise(p3: vec3f) -> f32 {
  let i = floor(p3);
  let f = p3 - i;
  let u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
  let n000 = dot(gradient_at(i), f);
  let n100 = dot(gradient_at(i + vec3f(1.0, 0.0, 0.0)), f - vec3f(1.0, 0.0, 0.0));
  let n010 = dot(gradient_at(i + vec3f(0.0, 1.0, 0.0)), f - vec3f(0.0, 1.0, 0.0));
  let n110 = dot(gradient_at(i + vec3f(1.0, 1.0, 0.0)), f - vec3f(1.0, 1.0, 0.0));
  let n001 = dot(gradient_at(i + vec3f(0.0, 0.0, 1.0)), f - vec3f(0.0, 0.0, 1.0));
  let n101 = dot(gradient_at(i + vec3f(1.0, 0.0, 1.0)), f - vec3f(1.0, 0.0, 1.0));
  let n011 = dot(gradient_at(i + vec3f(0.0, 1.0, 1.0)), f - vec3f(0.0, 1.0, 1.0));
  let n111 = dot(gradient_at(i + vec3f(1.0, 1.0, 1.0)), f - vec3f(1.0, 1.0, 1.0));
  let x00 = mix(n000, n100, u.x);
  let x10 = mix(n010, n110, u.x);
  let x01 = mix(n001, n101, u.x);
  let x11 = mix(n011, n111, u.x);
  return mix(mix(x00, x10, u.y), mix(x01, x11, u.y), u.z);
}

// ---------------------------------------------------------------------------------------
// Layers: the far kinds that paint the sphere at infinity
// ---------------------------------------------------------------------------------------

fn gradient(d: vec3f, l: Layer) -> vec3f {
  let t = dot(d, l.axis.xyz) * 0.5 + 0.5;
  let n = min(l.count, 8u);
  if (n == 0u) {
    return vec3f(0.0);
  }
  let first = l.stops[0];
  if (n == 1u || t <= first.w) {
    return first.xyz;
  }
  let last = l.stops[n - 1u];
  if (t >= last.w) {
    return last.xyz;
  }
  for (var i = 0u; i + 1u < n; i++) {
    let b = l.stops[i + 1u];
    if (t <= b.w) {
      let a = l.stops[i];
      // Two stops at one position make a hard step.
      var f = 1.0;
      if (b.w > a.w) {
        f = (t - a.w) / (b.w - a.w);
      }
      return linear_from_oklab(mix(oklab(a.xyz), oklab(b.xyz), f));
    }
  }
  return last.xyz;
}

// The calibration colours by face: red for X, green for Y, blue for Z, bright positive faces.
var<private> CALIBRATION: array<vec3f, 6> = array<vec3f, 6>(
  vec3f(0.62, 0.08, 0.06), vec3f(0.16, 0.02, 0.02),
  vec3f(0.10, 0.48, 0.10), vec3f(0.02, 0.12, 0.02),
  vec3f(0.08, 0.16, 0.66), vec3f(0.02, 0.03, 0.18));

// Distance from q to the segment a-b.
fn seg(q: vec2f, a: vec2f, b: vec2f) -> f32 {
  let ab = b - a;
  let len2 = dot(ab, ab);
  var h = 0.0;
  if (len2 > 0.0) {
    h = clamp(dot(q - a, ab) / len2, 0.0, 1.0);
  }
  return length(q - a - ab * h);
}

// Distance to the strokes of a face's name (sign and axis letter) and its arrow pointing up
// the image. uv runs 0 to 1 from the top left.
fn label_dist(uv: vec2f, face: u32) -> f32 {
  let w = 0.15;
  let h = 0.22;
  let y0 = 0.45;
  let y1 = y0 + h;
  let ym = (y0 + y1) / 2.0;
  let gap = 0.06;
  let sx0 = 0.5 - w - gap / 2.0;
  let sx1 = sx0 + w;
  let sm = (sx0 + sx1) / 2.0;
  let lx0 = 0.5 + gap / 2.0;
  let lx1 = lx0 + w;
  let lm = (lx0 + lx1) / 2.0;

  var k = seg(uv, vec2f(sx0, ym), vec2f(sx1, ym));
  if (face % 2u == 0u) {
    k = min(k, seg(uv, vec2f(sm, ym - w / 2.0), vec2f(sm, ym + w / 2.0)));
  }
  let axis = face / 2u;
  if (axis == 0u) {
    k = min(k, seg(uv, vec2f(lx0, y0), vec2f(lx1, y1)));
    k = min(k, seg(uv, vec2f(lx1, y0), vec2f(lx0, y1)));
  } else if (axis == 1u) {
    k = min(k, seg(uv, vec2f(lx0, y0), vec2f(lm, ym)));
    k = min(k, seg(uv, vec2f(lx1, y0), vec2f(lm, ym)));
    k = min(k, seg(uv, vec2f(lm, ym), vec2f(lm, y1)));
  } else {
    k = min(k, seg(uv, vec2f(lx0, y0), vec2f(lx1, y0)));
    k = min(k, seg(uv, vec2f(lx1, y0), vec2f(lx0, y1)));
    k = min(k, seg(uv, vec2f(lx0, y1), vec2f(lx1, y1)));
  }
  k = min(k, seg(uv, vec2f(0.5, 0.12), vec2f(0.5, 0.36)));
  k = min(k, seg(uv, vec2f(0.5, 0.12), vec2f(0.44, 0.19)));
  k = min(k, seg(uv, vec2f(0.5, 0.12), vec2f(0.56, 0.19)));
  return k;
}

// Each face coloured and named, with an arrow up its image and a grid of eighths, so a strip
// shows which way round each face lands.
fn calibration(d: vec3f) -> vec3f {
  let f = face_of(d);
  let uv = f.xy;
  let face = min(u32(f.z), 5u);
  var c = CALIBRATION[face];
  let g = abs(fract(uv * 8.0 + 0.5) - 0.5) / 8.0;
  c = mix(c, c * 0.45, 1.0 - smoothstep(0.0015, 0.004, min(g.x, g.y)));
  let e = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
  c = mix(c, vec3f(0.01), 1.0 - smoothstep(0.006, 0.012, e));
  let k = label_dist(uv, face);
  c = mix(c, vec3f(0.005), 1.0 - smoothstep(0.024, 0.03, k));
  c = mix(c, vec3f(1.0), 1.0 - smoothstep(0.014, 0.019, k));
  return c;
}

// A signed angular distance (negative inside) to a coverage: a fade `soft` radians wide,
// centred on the edge; 0 gives a hard edge.
fn edge(dist: f32, soft: f32) -> f32 {
  let s = max(soft, 1e-5) * 0.5;
  return 1.0 - smoothstep(-s, s, dist);
}

// A shaped area light (disc, ring or rect) with an optional glow; suns use the disc.
fn light(d: vec3f, l: Layer) -> vec4f {
  let f = l.axis.xyz;
  let shape = u32(max(l.stops[2].x, 0.0));
  let size = l.stops[2].yz;
  let thickness = l.stops[2].w;
  let rounding = l.stops[3].x;
  let soft = l.stops[3].y;
  let glow = l.stops[3].z;
  let reach = l.stops[3].w;

  // A sun is always a disc: the other shapes are only compiled where lights are drawn.
  var dist: f32;
  if (draws_light && shape == 2u) {
    // Angles across (about up') and up: straight sides however wide, 360 across a full band.
    let x = angle_of(dot(d, l.stops[0].xyz), dot(d, f));
    let y = asin(clamp(dot(d, l.stops[1].xyz), -1.0, 1.0));
    let r = min(rounding, min(size.x, size.y) * 0.5);
    let q = abs(vec2f(x, y)) - (size * 0.5 - vec2f(r));
    dist = length(max(q, vec2f(0.0))) + min(max(q.x, q.y), 0.0) - r;
  } else {
    let theta = acos(clamp(dot(d, f), -1.0, 1.0));
    if (draws_light && shape == 1u) {
      dist = abs(theta - size.x) - thickness * 0.5;
    } else {
      dist = theta - size.x;
    }
  }
  let a = edge(dist, soft);
  var g = 0.0;
  if (glow > 0.0 && reach > 0.0) {
    g = glow * exp(-max(dist, 0.0) / reach);
  }
  return vec4f(l.stops[4].xyz, a + g * (1.0 - a));
}

// A ring of light round a pole; with its floor on it fills everything below it as well.
fn band(d: vec3f, l: Layer) -> vec4f {
  let e = asin(clamp(dot(d, l.axis.xyz), -1.0, 1.0));
  let at = l.stops[0].x;
  let width = l.stops[0].y;
  var dist = abs(e - at) - width / 2.0;
  if (l.stops[0].w > 0.5) {
    dist = e - at - width / 2.0;
  }
  return vec4f(l.stops[1].xyz, edge(dist, l.stops[0].z));
}

// Octaves beyond this add less than the float's precision to the sum, and the growing
// coordinates would end in infinities; an unbounded count would also never finish.
const NOISE_OCTAVES_MAX: u32 = 24u;

// Fractal noise between two colours, taken on the direction itself: no seam, no pole.
fn noise(d: vec3f, l: Layer) -> vec3f {
  let scale = l.stops[0].x;
  let octaves = min(u32(max(l.stops[0].y, 0.0)), NOISE_OCTAVES_MAX);
  var q = d * scale + l.stops[3].xyz;
  var sum = 0.0;
  var amplitude = 0.5;
  var norm = 0.0;
  for (var o = 0u; o < octaves; o++) {
    sum += gnoise(q) * amplitude;
    norm += amplitude;
    amplitude *= 0.5;
    q = q * 2.03 + vec3f(17.1, -3.7, 9.2);
  }
  let n = clamp((sum / max(norm, 1e-5)) * 1.6 * l.stops[0].z + 0.5, 0.0, 1.0);
  return linear_from_oklab(mix(oklab(l.stops[1].xyz), oklab(l.stops[2].xyz), n));
}

// ---------------------------------------------------------------------------------------
// Blending
// ---------------------------------------------------------------------------------------

// The layer's colour v.rgb over c by its coverage v.a times its opacity.
fn blend(c: vec3f, v: vec4f, l: Layer) -> vec3f {
  let a = clamp(v.a * l.opacity, 0.0, 1.0);
  switch ((l.flags >> 8u) & 255u) {
    case 1u: {
      return c + v.rgb * a;
    }
    case 2u: {
      return c + (c * v.rgb - c) * a;
    }
    // Screen is c + v (1 - c): past white (1 - c) would turn negative and darken the light,
    // even below black, so a channel at or above 1 keeps its value.
    case 3u: {
      return c + v.rgb * max(1.0 - c, vec3f(0.0)) * a;
    }
    default: {
      return c + (v.rgb - c) * a;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The sky: clouds and haze
// ---------------------------------------------------------------------------------------

// x squared: true squares of signed values, and small whole powers without pow (which GLSL
// leaves undefined for a negative base).
fn square(x: f32) -> f32 {
  return x * x;
}

// Fractal noise on a plane; each octave moves up in z so the octaves do not line up.
fn fbm2(q: vec2f, octaves: u32, z: f32) -> f32 {
  var s = vec3f(q, z);
  var sum = 0.0;
  var amp = 0.5;
  var norm = 0.0;
  for (var i = 0u; i < octaves; i++) {
    sum += gnoise(s) * amp;
    norm += amp;
    amp *= 0.5;
    s = vec3f(s.xy * 2.03 + vec2f(17.1, -3.7), s.z + 1.7);
  }
  return sum / max(norm, 1e-5);
}

// A flat sheet of clouds `height` metres above the eye's height, seen from o, hidden past depth.
fn clouds(o: vec3f, d: vec3f, depth: f32, l: Layer) -> vec4f {
  if (d.y <= 0.0) {
    return vec4f(0.0);
  }
  // The plane stays above the eye whatever o is (a point of land or water asking for its sky).
  let t = (eye_y + l.stops[0].x - o.y) / d.y;
  if (t <= 0.0 || t >= depth) {
    return vec4f(0.0);
  }
  let seed = l.stops[4].xyz;
  let q = (o.xz + d.xz * t) / l.stops[0].y + seed.xy;
  let octaves = u32(l.stops[1].x);
  let n = fbm2(q, octaves, seed.z) * 1.6 + 0.5;
  let edge0 = 1.0 - l.stops[0].z;
  let soft = max(l.stops[0].w, 0.01) * 0.5;
  let a = smoothstep(edge0 - soft, edge0 + soft, n);
  // Lit where the cloud thins toward the sun, shaded where it thickens.
  let sd = p.sun_dir.xz;
  var toward = vec2f(0.0);
  if (length(sd) > 1e-4) {
    toward = normalize(sd) * 0.12;
  }
  let n2 = fbm2(q + toward, min(octaves, 3u), seed.z) * 1.6 + 0.5;
  let lit = clamp(0.6 + (n - n2) * 3.0, 0.0, 1.0);
  var col = mix(l.stops[3].rgb, l.stops[2].rgb, lit);
  let s2 = square(max(dot(d, p.sun_dir.xyz), 0.0));
  let s4 = s2 * s2;
  col += p.sun_light.rgb * (s4 * s4 * s4) * 0.6;
  // Thinned to nothing at the horizon, where they would only shimmer.
  return vec4f(col, a * smoothstep(0.0, 0.12, d.y));
}

// The light the sky throws on the land: gradients, bands, noise and clouds only. Kept apart
// from sky_only so that compilers which inline every call do not copy space into the land.
fn sky_ambient(o: vec3f, d: vec3f) -> vec3f {
  var c = vec3f(0.0);
  for (var i = 0u; i < min(p.info.x, arrayLength(&layers)); i++) {
    let l = layers[i];
    if ((l.flags & 1u) != 0u) {
      continue;
    }
    var v = vec4f(c, 0.0);
    switch l.kind {
      case 1u: { if (draws_gradient) { v = vec4f(gradient(d, l), 1.0); } }
      case 4u: { if (draws_band) { v = band(d, l); } }
      case 5u: { if (draws_noise) { v = vec4f(noise(d, l), 1.0); } }
      case 7u: { if (draws_clouds) { v = clouds(o, d, FAR, l); } }
      default: {}
    }
    c = blend(c, v, l);
  }
  return c;
}

// Every layer at infinity and the clouds: what water mirrors. Suns show whatever is in front.
fn sky_only(o: vec3f, d: vec3f) -> vec3f {
  var c = vec3f(0.0);
  for (var i = 0u; i < min(p.info.x, arrayLength(&layers)); i++) {
    let l = layers[i];
    if ((l.flags & 1u) != 0u) {
      continue;
    }
    var v = vec4f(c, 0.0);
    switch l.kind {
      case 1u: { if (draws_gradient) { v = vec4f(gradient(d, l), 1.0); } }
      case 2u: { if (draws_calibration) { v = vec4f(calibration(d), 1.0); } }
      case 3u, 6u: { if (draws_light || draws_sun) { v = light(d, l); } }
      case 4u: { if (draws_band) { v = band(d, l); } }
      case 5u: { if (draws_noise) { v = vec4f(noise(d, l), 1.0); } }
      case 7u: { if (draws_clouds) { v = clouds(o, d, FAR, l); } }
      case 12u: { if (draws_stars) { v = vec4f(stars(d, l), 1.0); } }
      case 13u: { if (draws_nebula) { v = vec4f(nebula(d, l, c), 1.0); } }
      case 14u: { if (draws_galaxy) { v = vec4f(galaxy(d, l, c), 1.0); } }
      case 15u: { if (draws_planet) { v = vec4f(planet(d, l, c).rgb, 1.0); } }
      default: {}
    }
    c = blend(c, v, l);
  }
  return c;
}

// Aerial perspective toward d from o as far as t: its colour, and in w how much it hides.
// Thickest at height 0 and thinning by e every `height` metres up.
fn haze(o: vec3f, d: vec3f, t: f32, l: Layer) -> vec4f {
  let k = l.stops[1].x / 1000.0;
  let hh = max(l.stops[1].y, 1.0);
  let base = k * exp(-max(o.y, 0.0) / hh);
  // A ray to the sky counts as 10,000 kilometres.
  let tt = min(t, 1e7);
  var od = base * tt;
  if (abs(d.y) > 1e-5) {
    // The density integrated along the ray through its exponential fall-off.
    od = base * hh / d.y * (1.0 - exp(clamp(-tt * d.y / hh, -80.0, 80.0)));
  }
  let amount = 1.0 - exp(-max(od, 0.0));
  let s2 = square(max(dot(d, p.sun_dir.xyz), 0.0));
  let s4 = s2 * s2;
  let s = s4 * s4 * l.stops[1].z;
  return vec4f(l.stops[0].rgb + p.sun_light.rgb * s * 0.5, amount);
}

// Every visible haze layer over c0, in layer order, for what water mirrors.
fn hazed(c0: vec3f, o: vec3f, d: vec3f, t: f32) -> vec3f {
  var c = c0;
  if (!draws_haze) {
    return c;
  }
  for (var i = 0u; i < min(p.info.x, arrayLength(&layers)); i++) {
    let l = layers[i];
    if (l.kind == 11u && (l.flags & 1u) == 0u) {
      c = blend(c, haze(o, d, t, l), l);
    }
  }
  return c;
}

// ---------------------------------------------------------------------------------------
// The land: heightmap, march, terrain, water and lava
// ---------------------------------------------------------------------------------------

// One texel of the heightmap, wrapped into the map (WGSL's % keeps the dividend's sign).
fn height_texel(c: vec2i) -> f32 {
  let n = max(i32(p.ground.w), 1);
  let w = ((c % n) + n) % n;
  return heights[w.y * n + w.x];
}

// The ground's height in metres: the heightmap tiled without end, sunk round the eye by the basin.
fn ground(xz: vec2f) -> f32 {
  let n = max(p.ground.w, 1.0);
  let uv = xz / p.ground.x * n - 0.5;
  let i = floor(uv);
  let f = uv - i;
  // Brought into one tile before the integer conversion, so far-off points stay in range.
  let c = vec2i(i - floor(i / n) * n);
  let h = mix(mix(height_texel(c), height_texel(c + vec2i(1, 0)), f.x),
              mix(height_texel(c + vec2i(0, 1)), height_texel(c + vec2i(1, 1)), f.x), f.y);
  var g = h * p.ground.y;
  if (p.basin.y > 0.0) {
    let r = length(xz) / max(p.basin.x, 1.0);
    g = g * (1.0 - p.basin.y * exp(-r * r));
  }
  return g;
}

// The eye stands above the ground at the map's middle, or above the liquid when that is higher.
fn eye_height() -> f32 {
  var g = 0.0;
  if (draws_terrain && p.ground.x > 0.0) {
    g = ground(vec2f(0.0));
  }
  if (p.basin.w > 0.0) {
    g = max(g, p.basin.z);
  }
  return g + p.ground.z;
}

// How far along d from o the ray meets the ground, or FAR. Steps are a fraction of the height
// above the ground, never less than a sliver of the distance gone; finer marches step shorter.
fn march(o: vec3f, d: vec3f) -> f32 {
  if (p.ground.x <= 0.0) {
    return FAR;
  }
  let fine = max(p.march.x, 1.0);
  let most = max(u32(p.march.y), 1u);
  // No ground is higher: heights are at most 1 and the basin only lowers.
  let top = p.ground.y;
  var t = 0.0;
  if (o.y > top) {
    if (d.y >= 0.0) {
      return FAR;
    }
    t = (o.y - top) / -d.y;
  }
  let reach = 0.45 / sqrt(fine);
  let least = 1.0 / fine;
  var lt = t;
  var ldh = 1.0;
  for (var i = 0u; i < most; i++) {
    let q = o + d * t;
    if (q.y > top && d.y >= 0.0) {
      return FAR;
    }
    let dh = q.y - ground(q.xz);
    if (dh < 0.0004 * t * least) {
      if (i == 0u) {
        return t;
      }
      // The ground lies between the last step above and this one: halve the gap, then take
      // the straight line between the two, never past the step below.
      var a = lt;
      var da = ldh;
      var b = t;
      var db = dh;
      for (var k = 0; k < 6; k++) {
        let m = (a + b) * 0.5;
        let qm = o + d * m;
        let dm = qm.y - ground(qm.xz);
        if (dm < 0.0) {
          b = m;
          db = dm;
        } else {
          a = m;
          da = dm;
        }
      }
      return a + (b - a) * clamp(da / max(da - db, 1e-6), 0.0, 1.0);
    }
    lt = t;
    ldh = dh;
    t = t + max(dh * reach, (0.003 * t + 0.3) * least);
    if (t > 100000.0) {
      return FAR;
    }
  }
  return FAR;
}

// How much of the sun reaches q: 0 in shadow, 1 in full sun, soft at the shadows' edges.
fn sun_shadow(q: vec3f) -> f32 {
  let l = p.sun_dir.xyz;
  let top = p.ground.y;
  let least = 1.0 / max(p.march.x, 1.0);
  let most = max(u32(p.march.z), 1u);
  var t = 0.5;
  var s = 1.0;
  for (var i = 0u; i < most; i++) {
    let r = q + l * t;
    if (r.y > top) {
      break;
    }
    let dh = r.y - ground(r.xz);
    s = min(s, 8.0 * dh / t);
    if (s < 0.0) {
      break;
    }
    t = t + max(dh * 0.5, (1.0 + 0.02 * t) * least);
    if (t > 40000.0) {
      break;
    }
  }
  return smoothstep(0.0, 1.0, s);
}

// The sky's light on a surface facing n: the sky toward the normal tilted up.
fn sky_light(q: vec3f, n: vec3f) -> vec3f {
  return sky_ambient(q, normalize(n + vec3f(0.0, 1.2, 0.0)));
}

// The land hit at o + d t, coloured by height and slope in the colours of l, lit by the sun
// (shadowed), by the sky and by any lava below.
fn terrain_color(o: vec3f, d: vec3f, t: f32, l: Layer) -> vec3f {
  let q = o + d * t;
  let texel = p.ground.x / max(p.ground.w, 1.0);
  let e = max(texel, t * 0.0012);
  let gx = ground(q.xz + vec2f(e, 0.0)) - ground(q.xz - vec2f(e, 0.0));
  let gz = ground(q.xz + vec2f(0.0, e)) - ground(q.xz - vec2f(0.0, e));
  var n = normalize(vec3f(-gx, 2.0 * e, -gz));

  // Grain and small bumps, finer near the eye, gone where they would be smaller than a pixel.
  // An octave whose weight is 0 is not evaluated: it would add nothing.
  let grain = l.stops[4].z;
  let near = clamp(1.0 - t / 4000.0, 0.0, 1.0);
  let mid = clamp(1.0 - t / 25000.0, 0.0, 1.0);
  let close = clamp(1.0 - t / 600.0, 0.0, 1.0);
  var jitter = gnoise(q * 0.003) * 0.6;
  var bumped = n;
  if (mid > 0.0) {
    jitter += gnoise(q * 0.025 + vec3f(5.2, 1.3, 8.1)) * mid * 0.35;
  }
  if (near > 0.0) {
    jitter += gnoise(q * 0.14 + vec3f(1.7, 9.2, 3.4)) * near * 0.25;
    let bump = vec3f(gnoise(q * 0.06 + vec3f(3.3, 0.0, 7.1)), 0.0,
                     gnoise(q * 0.06 + vec3f(8.8, 0.0, 2.2)));
    bumped += bump * grain * 0.35 * near;
  }
  if (close > 0.0) {
    // Stones and pits a few metres across, close to the eye.
    jitter += gnoise(q * 0.5 + vec3f(6.1, 4.4, 0.7)) * close * 0.15;
    let fine = vec3f(gnoise(q * 0.35 + vec3f(2.7, 5.5, 1.9)), 0.0,
                     gnoise(q * 0.35 + vec3f(7.3, 3.1, 6.6)));
    bumped += fine * grain * 0.7 * close;
  }
  jitter *= grain;
  n = normalize(bumped);

  let hf = clamp(q.y / max(p.ground.y, 1.0), 0.0, 1.0);
  var c = linear_from_oklab(mix(oklab(l.stops[0].rgb), oklab(l.stops[1].rgb),
                                clamp(hf + jitter * 0.3, 0.0, 1.0)));
  // Bare rock where it is steep.
  let slope = degrees(acos(clamp(n.y, 0.0, 1.0)));
  let cliffs = l.stops[4].x;
  let rock = smoothstep(cliffs - 5.0, cliffs + 5.0, slope + jitter * 15.0);
  c = linear_from_oklab(mix(oklab(c), oklab(l.stops[2].rgb), rock));
  // Snow high up, but not on the cliffs.
  let snowline = l.stops[4].y;
  if (snowline < 1.0) {
    let s = smoothstep(snowline - 0.02, snowline + 0.02, hf + jitter * 0.1)
          * (1.0 - smoothstep(32.0, 45.0, slope));
    c = mix(c, l.stops[3].rgb, s);
  }
  c = c * max(1.0 + jitter * 0.4, 0.0);

  var lit = sky_light(q, n) * l.stops[4].w;
  let ln = dot(n, p.sun_dir.xyz);
  if (ln > 0.0) {
    lit += p.sun_light.rgb * ln * sun_shadow(q + n * (0.3 + t * 0.001));
  }
  if (draws_lava && p.basin.w > 1.5) {
    // The lava's glow, fading with height above its level.
    lit += p.lava.rgb * exp(-max(q.y - p.basin.z, 0.0) / max(p.lava.w, 1.0));
  }
  return c * lit;
}

// The ripples' pattern, about -1 to 1.
fn ripple_height(q: vec2f) -> f32 {
  return gnoise(vec3f(q * 0.11, 0.0)) * 0.6
       + gnoise(vec3f(q * 0.37 + vec2f(3.1, 7.7), 1.3)) * 0.3
       + gnoise(vec3f(q * 1.1 + vec2f(9.4, 2.2), 2.7)) * 0.1;
}

// Water at o + d t: the colour of its depths, mirroring the land and the sky, more at a
// glancing angle.
fn water(o: vec3f, d: vec3f, t: f32, l: Layer) -> vec3f {
  let q = o + d * t;
  var n = vec3f(0.0, 1.0, 0.0);
  // Ripples fade with distance, before they could shimmer.
  let rip = l.stops[1].z * exp(-t / 3000.0);
  if (rip > 0.0) {
    let e = 0.25;
    let h0 = ripple_height(q.xz);
    let hx = ripple_height(q.xz + vec2f(e, 0.0)) - h0;
    let hz = ripple_height(q.xz + vec2f(0.0, e)) - h0;
    n = normalize(vec3f(-hx / e * rip, 1.0, -hz / e * rip));
  }
  var r = reflect(d, n);
  // A reflection never goes below the surface.
  r.y = abs(r.y);
  let mirror = l.stops[1].y;
  let k = 1.0 - clamp(-dot(d, n), 0.0, 1.0);
  let k2 = k * k;
  let f = mirror + (1.0 - mirror) * (k2 * k2 * k);
  let q2 = q + vec3f(0.0, 0.05, 0.0);
  // Only a terrain shapes the ground that water mirrors.
  var tr = FAR;
  if (draws_terrain && p.extra.w > 0u) {
    tr = march(q2, r);
  }
  var refl: vec3f;
  if (draws_terrain && tr < FAR) {
    // The terrain layer that shapes the ground, in its own colours.
    refl = terrain_color(q2, r, tr, layers[p.extra.w - 1u]);
  } else {
    refl = sky_only(q2, r);
  }
  refl = hazed(refl, q2, r, tr);
  return mix(l.stops[0].rgb, refl, f);
}

// Lava on its plane at q, t from the eye: a crust cracked over glowing rock.
fn lava(q: vec3f, t: f32, l: Layer) -> vec3f {
  let scale = l.stops[2].y;
  let glow = l.stops[0].rgb;
  // Far off the cracks are finer than a pixel and fade into their average glow.
  let fade = clamp(t / (scale * 120.0), 0.0, 1.0);
  var heat = 0.3;
  if (fade < 1.0) {
    let s = q.xz / scale;
    let n = gnoise(vec3f(s, 0.5)) + 0.5 * gnoise(vec3f(s * 2.07 + vec2f(4.1, 2.3), 1.5));
    let crack = square(square(clamp(1.0 - abs(n) * 2.5, 0.0, 1.0)));
    let pool = smoothstep(0.1, 0.4, gnoise(vec3f(s * 0.19 + vec2f(9.3, 1.1), 3.5)));
    heat = mix(clamp(crack + pool, 0.0, 1.0), 0.3, fade);
  }
  let crust = l.stops[1].rgb * (p.sun_light.rgb * max(p.sun_dir.y, 0.0) * 0.5 + vec3f(0.2))
            + glow * 0.04;
  return mix(crust, glow, heat);
}

// ---------------------------------------------------------------------------------------
// Space: stars, nebulae, galaxies and planets
// ---------------------------------------------------------------------------------------

// Fractal noise in 3D, about -0.5 to 0.5.
fn fbm3(q0: vec3f, octaves: u32) -> f32 {
  var q = q0;
  var sum = 0.0;
  var amp = 0.5;
  var norm = 0.0;
  for (var i = 0u; i < octaves; i++) {
    sum += gnoise(q) * amp;
    norm += amp;
    amp *= 0.5;
    q = q * 2.03 + vec3f(17.1, -3.7, 9.2);
  }
  return sum / max(norm, 1e-5);
}

// The low 16 bits of a hash as a value from 0 to 1.
fn unit(h: u32) -> f32 {
  return f32(h & 0xffffu) / 65535.0;
}

struct Across {
  right: vec3f,
  up: vec3f,
}

// A right and an up vector across the unit direction f.
fn across(f: vec3f) -> Across {
  var k = vec3f(0.0, 1.0, 0.0);
  if (abs(f.y) > 0.99) {
    k = vec3f(1.0, 0.0, 0.0);
  }
  let right = unit_or_zero(cross(k, f));
  return Across(right, cross(f, right));
}

// Each star is a point in one cell of a grid, kept when it lies in the shell one cell thick
// round the sphere of radius R, so it stays put whatever its size; a star narrower than half
// a pixel is spread to half a pixel and dims, so it never falls between samples.
fn stars(d: vec3f, l: Layer) -> vec3f {
  let radius = l.stops[0].x;
  let size = l.stops[0].y;
  let brightness = l.stops[0].z;
  let spiky = 1.0 - l.stops[0].w * 0.02;
  let seed = u32(l.stops[3].x);
  let salt = vec3u(seed, seed * 7u + 1u, seed * 13u + 2u);
  let q = d * radius;
  let base = floor(q);
  let px = max(p.view.z, 1e-5);
  let cell = 1.0 / radius;
  let warm = oklab(l.stops[1].rgb);
  let cool = oklab(l.stops[2].rgb);
  var col = vec3f(0.0);
  for (var z = -1; z <= 1; z++) {
    for (var y = -1; y <= 1; y++) {
      for (var x = -1; x <= 1; x++) {
        let c = base + vec3f(f32(x), f32(y), f32(z));
        let h = pcg3d(bitcast<vec3u>(vec3i(c)) ^ salt);
        let pos = c + vec3f(unit(h.x), unit(h.y), unit(h.z));
        let len = length(pos);
        if (abs(len - radius) > 0.5) {
          continue;
        }
        let sp = pos / len;
        let o = d - sp;
        let dist2 = dot(o, o);
        if (dist2 > 4.0 * cell * cell) {
          continue;
        }
        let h2 = pcg3d(h);
        let u = unit(h2.x);
        // Most stars faint, a few bright.
        let flux = square(u * u * u);
        let star = size * sqrt(flux);
        let sigma = max(star, 0.5 * px);
        let sigma2 = sigma * sigma;
        let peak = brightness * flux * (star * star + 1e-12) / sigma2;
        let tint = linear_from_oklab(mix(warm, cool, unit(h2.y)));
        col += tint * peak * exp(-dist2 / sigma2);
        if (u > spiky) {
          let fr = across(sp);
          let a = vec2f(abs(dot(o, fr.right)), abs(dot(o, fr.up)));
          let reach = min(10.0 * sigma, 0.6 * cell);
          let w2 = square(max(0.4 * px, 0.15 * star));
          let spike = exp(-a.x / reach) * exp(-a.y * a.y / w2)
                    + exp(-a.y / reach) * exp(-a.x * a.x / w2);
          col += tint * brightness * flux * 0.25 * spike;
        }
      }
    }
  }
  return col;
}

// Glowing gas of domain-warped noise over c, densest in the inner colour, crossed by dust.
fn nebula(d: vec3f, l: Layer, c: vec3f) -> vec3f {
  let warp = l.stops[0].z;
  let cover = l.stops[0].w;
  let q = d * l.stops[0].x + l.stops[4].xyz;
  let wq = 0.7 * q;
  let w = vec3f(fbm3(wq, 4u), fbm3(wq + vec3f(5.2, 1.3, 2.8), 4u),
                fbm3(wq + vec3f(9.1, 4.7, 6.3), 4u));
  let q2 = q + w * warp * 2.0;
  let n = fbm3(q2, u32(l.stops[0].y)) * 1.7 + 0.5;
  let edge = 1.0 - cover;
  let gas = smoothstep(edge - 0.1, edge + 0.45, n);
  let tint = linear_from_oklab(mix(oklab(l.stops[3].rgb), oklab(l.stops[2].rgb), gas * gas));
  let m = fbm3(q2 * 2.1 + vec3f(3.3, 7.7, 1.1), 5u) * 1.7 + 0.5;
  let dust = smoothstep(0.5, 0.75, m) * l.stops[1].x * smoothstep(0.0, 0.3, gas + 0.1);
  return (c * (1.0 - 0.3 * gas) + tint * gas) * (1.0 - dust);
}

// A galaxy seen edge on over c: a clumpy band round the great circle about axis, split by dust.
fn galaxy(d: vec3f, l: Layer, c: vec3f) -> vec3f {
  let e = asin(clamp(dot(d, l.axis.xyz), -1.0, 1.0));
  let w = max(l.stops[0].x, 1e-4);
  let scale = l.stops[0].y;
  let seed = l.stops[2].xyz;
  let q = d * scale + seed;
  // The band wanders.
  let wob = fbm3(0.5 * q + vec3f(11.0), 3u) * w * 0.8;
  let core = exp(-2.0 * square((e + wob) / w));
  let clump = fbm3(q, 5u) * 1.6 + 0.5;
  let grain = fbm3(d * scale * 12.0 + seed, 3u) * 1.6 + 0.5;
  let glow = core * (0.3 + clump) * (0.5 + grain);
  let lane = exp(-square((e - 0.4 * wob) / (0.22 * w)))
           * smoothstep(0.35, 0.65, fbm3(2.0 * q + vec3f(4.4), 4u) * 1.6 + 0.5) * l.stops[0].z;
  return (c + l.stops[1].rgb * glow) * (1.0 - lane * core);
}

// How solid the rings are rr planet radii from the middle, 0 to 1.
fn ring_density(rr: f32, l: Layer) -> f32 {
  let a = l.stops[1].z;
  let b = l.stops[1].w;
  if (!(b > a) || rr < a || rr > b) {
    return 0.0;
  }
  let x = (rr - a) / (b - a);
  let s = l.stops[7].x;
  let bands = 0.65 + 0.2 * sin(31.0 * x + 6.0 * gnoise(vec3f(9.0 * x, 0.5, s)))
            + 0.15 * gnoise(vec3f(140.0 * x, 3.5, s));
  let fine = 0.8 + 0.2 * gnoise(vec3f(180.0 * x, 2.5, s));
  // One dark gap 63 % of the way out.
  let gap = 1.0 - 0.95 * exp(-square((x - 0.63) / 0.025));
  // Both edges fade over 4 % of the width.
  let edge = smoothstep(0.0, 0.04, x) * soft_step(1.0, 0.96, x);
  return clamp(l.stops[6].w * bands * fine * gap * edge, 0.0, 1.0);
}

struct Ground {
  base: vec3f,
  glow: vec3f,
}

// A planet's surface at the unit normal ln (its own frame, pole up), lit at the cosine ndl.
fn planet_surface(ln: vec3f, l: Layer, ndl: f32) -> Ground {
  let seed = l.stops[7].xyz;
  let s = ln + seed;
  let low = l.stops[2].rgb;
  let high = l.stops[3].rgb;
  let detail = u32(l.stops[1].y);
  var base = vec3f(0.0);
  var glow = vec3f(0.0);
  var land = 0.0;
  switch u32(l.stops[0].w) {
    case 1u: {
      // Gas: bands round the pole, swirled.
      let t = fbm3(s * vec3f(3.0, 1.5, 3.0), detail);
      let band = 0.5 + 0.5 * sin((ln.y + 0.12 * t) * 26.0
                                 + 4.0 * fbm3(vec3f(6.0 * ln.y, 0.0, 0.1 * s.x) + seed, 2u));
      base = linear_from_oklab(mix(oklab(low), oklab(high), band));
    }
    case 2u: {
      // Ice, crossed by dark cracks.
      let h = fbm3(3.0 * s, detail) * 1.7 + 0.5;
      base = linear_from_oklab(mix(oklab(low), oklab(high), smoothstep(0.25, 0.75, h)));
      let crack = 1.0 - smoothstep(0.0, 0.03, abs(fbm3(5.0 * s + vec3f(3.3), 4u)));
      base = mix(base, 0.6 * low, 0.7 * crack);
    }
    case 3u: {
      // Lava: a dark crust with cracks that shine by themselves.
      let h = fbm3(3.0 * s, detail) * 1.7 + 0.5;
      base = low * (0.6 + 0.6 * h);
      let k = clamp(1.0 - 14.0 * abs(fbm3(4.0 * s + vec3f(1.9), detail)), 0.0, 1.0);
      glow = high * (k * k * k);
    }
    default: {
      // Rock: low ground is sea, high ground land.
      let h = fbm3(2.5 * s, detail) * 1.7 + 0.5;
      land = smoothstep(0.47, 0.53, h);
      base = linear_from_oklab(mix(oklab(low), oklab(high), land))
           * (0.85 + 0.3 * (fbm3(14.0 * s, 3u) + 0.5));
    }
  }
  // The cloud shell.
  var clear = 1.0;
  let cover = l.stops[5].w;
  if (cover > 0.0) {
    let cl = smoothstep(1.0 - cover, 1.25 - cover, fbm3(4.0 * s + vec3f(7.7), 6u) * 1.7 + 0.5);
    base = mix(base, vec3f(0.85), cl);
    clear = 1.0 - cl;
  }
  // Town lights: on land only (so rock planets only), under clear sky, on the night side.
  let night = l.stops[5].rgb;
  if (dot(night, night) > 0.0) {
    let region = smoothstep(0.45, 0.65, fbm3(30.0 * s, 4u) * 1.7 + 0.5);
    let g = 2.0 * max(gnoise(1500.0 * s), 0.0);
    let lights = region * (g * g * g) * land * clear;
    glow += night * lights * (1.0 - smoothstep(-0.15, 0.05, ndl));
  }
  return Ground(base, glow);
}

// A sphere of radius r at distance 1 toward axis (r is the sine of its angular radius), with
// its atmosphere and rings, over behind; w is 1 where the ray meets the disc.
fn planet(d: vec3f, l: Layer, behind: vec3f) -> vec4f {
  let centre = l.axis.xyz;
  let sun = p.sun_dir.xyz;
  let pole = l.stops[0].xyz;
  let r = l.stops[1].x;
  let rings = l.stops[1].w > l.stops[1].z;
  let air = l.stops[4].w;
  let atmosphere = l.stops[4].rgb;
  var c = behind;
  var hit = 0.0;
  let b = dot(d, centre);
  // The squared distance between the ray and the centre.
  let h2 = max(1.0 - b * b, 0.0);
  var tp = FAR;
  if (b > 0.0 && h2 < r * r) {
    tp = b - sqrt(r * r - h2);
  }
  if (tp < FAR) {
    hit = 1.0;
    let pos = d * tp;
    let n = (pos - centre) / r;
    let fr = across(pole);
    let ln = vec3f(dot(n, fr.right), dot(n, pole), dot(n, fr.up));
    let ndl = dot(n, sun);
    let g = planet_surface(ln, l, ndl);
    // A soft terminator.
    let diff = smoothstep(-0.06, 1.0, ndl);
    // The rings' shadow on the disc, where the ring plane lies toward the sun.
    var shade = 1.0;
    let dn = dot(sun, pole);
    if (rings && abs(dn) > 1e-4) {
      let s2 = dot(centre - pos, pole) / dn;
      if (s2 > 0.0) {
        shade = 1.0 - 0.85 * ring_density(length(pos + sun * s2 - centre) / r, l);
      }
    }
    var col = g.base * p.sun_light.rgb * diff * shade + g.glow;
    if (air > 0.0) {
      let k = 1.0 - clamp(dot(n, -d), 0.0, 1.0);
      col += atmosphere * (k * k * k) * smoothstep(-0.3, 0.4, ndl) * min(10.0 * air, 1.0);
    }
    c = col;
  } else if (air > 0.0 && b > 0.0) {
    // The atmosphere's glow past the limb, up to air planet radii high.
    let x = (sqrt(h2) - r) / (r * air);
    if (x < 1.0) {
      let nc = normalize(d * b - centre);
      let ds = square(max(dot(d, sun), 0.0));
      // Brightest on the sun's side, and against the sun when it is behind the planet.
      let lit = smoothstep(-0.35, 0.3, dot(nc, sun)) + ds * ds;
      let k = 1.0 - x;
      c += atmosphere * (k * k * k) * lit;
    }
  }
  // The rings, in front of the disc or where there is none.
  let dp = dot(d, pole);
  if (rings && abs(dp) > 1e-5) {
    let tr = dot(centre, pole) / dp;
    if (tr > 0.0 && tr < tp) {
      let q = d * tr;
      let rr = length(q - centre) / r;
      let dens = ring_density(rr, l);
      if (dens > 0.0) {
        // The planet shades the rings behind it from the sun.
        var lit = 1.0;
        let oc = centre - q;
        let bc = dot(sun, oc);
        if (bc > 0.0 && dot(oc, oc) - bc * bc < r * r) {
          lit = 0.06;
        }
        let tone = 0.85 + 0.3 * gnoise(vec3f(40.0 * rr, 1.5, l.stops[7].y));
        let ringc = l.stops[6].rgb * tone * p.sun_light.rgb * (0.3 + 0.7 * abs(dot(pole, sun))) * lit;
        c = mix(c, ringc, dens);
      }
    }
  }
  return vec4f(c, hit);
}

// ---------------------------------------------------------------------------------------
// The box: faces, the layer loop, the crunch and the entry points
// ---------------------------------------------------------------------------------------

// A direction's face (cube-map order +X, -X, +Y, -Y, +Z, -Z) and its image position on it,
// 0 to 1 from the top left: (x, y, face). Ties go to X before Y and Y before Z. d need not
// be normalised; a zero d lands in the middle of -X.
fn face_of(d: vec3f) -> vec3f {
  let a = abs(d);
  var face: f32;
  var st: vec2f;
  if (a.x >= a.y && a.x >= a.z) {
    let m = max(a.x, 1e-30);
    if (d.x > 0.0) {
      face = 0.0;
      st = vec2f(-d.z, -d.y) / m;
    } else {
      face = 1.0;
      st = vec2f(d.z, -d.y) / m;
    }
  } else if (a.y >= a.z) {
    if (d.y > 0.0) {
      face = 2.0;
      st = vec2f(d.x, d.z) / a.y;
    } else {
      face = 3.0;
      st = vec2f(d.x, -d.z) / a.y;
    }
  } else {
    if (d.z > 0.0) {
      face = 4.0;
      st = vec2f(d.x, -d.y) / a.z;
    } else {
      face = 5.0;
      st = vec2f(-d.x, -d.y) / a.z;
    }
  }
  return vec3f(st * 0.5 + 0.5, face);
}

// The (unnormalised) direction through a face's image at (s, t), each -1 to 1 from the top
// left; face_of's inverse. Faces above 5 take -Z's formula.
fn face_dir(face: u32, s: f32, t: f32) -> vec3f {
  switch (face) {
    case 0u: {
      return vec3f(1.0, -t, -s);
    }
    case 1u: {
      return vec3f(-1.0, -t, s);
    }
    case 2u: {
      return vec3f(s, 1.0, t);
    }
    case 3u: {
      return vec3f(s, -1.0, -t);
    }
    case 4u: {
      return vec3f(s, -t, 1.0);
    }
    default: {
      return vec3f(-s, -t, -1.0);
    }
  }
}

// The box's colour toward a world direction, linear light (above 1 brighter than white).
fn eval(world: vec3f) -> vec3f {
  let d = unit_or_zero(world.x * p.turn0.xyz + world.y * p.turn1.xyz + world.z * p.turn2.xyz);
  eye_y = eye_height();
  let o = vec3f(0.0, eye_y, 0.0);
  var c = vec3f(0.0);
  // How far the nearest surface drawn so far is: what lies behind it is hidden.
  var depth = FAR;
  let n = min(p.info.x, arrayLength(&layers));
  for (var i = 0u; i < n; i++) {
    let l = layers[i];
    if ((l.flags & 1u) != 0u) {
      continue;
    }
    var v = vec4f(c, 0.0);
    // Each kind's code is compiled only into the pipelines that draw it.
    switch (l.kind) {
      case 1u: {
        if (draws_gradient) {
          v = vec4f(gradient(d, l), 1.0);
        }
      }
      case 2u: {
        if (draws_calibration) {
          v = vec4f(calibration(d), 1.0);
        }
      }
      // Lights draw wherever they are; suns lie at infinity, behind any surface. One call
      // site for both keeps the inlined shader small.
      case 3u, 6u: {
        if ((draws_light && l.kind == 3u) || (draws_sun && depth >= FAR)) {
          v = light(d, l);
        }
      }
      case 4u: {
        if (draws_band) {
          v = band(d, l);
        }
      }
      case 5u: {
        if (draws_noise) {
          v = vec4f(noise(d, l), 1.0);
        }
      }
      case 7u: {
        if (draws_clouds) {
          v = clouds(o, d, depth, l);
        }
      }
      case 8u: {
        if (draws_terrain) {
          let t = march(o, d);
          if (t < depth) {
            v = vec4f(terrain_color(o, d, t, l), 1.0);
            depth = t;
          }
        }
      }
      // Water and lava lie flat at their level (axis.x), met only by rays looking down.
      case 9u, 10u: {
        if ((draws_water || draws_lava) && d.y < 0.0) {
          let t = (l.axis.x - o.y) / d.y;
          if (t > 0.0 && t < depth) {
            if (l.kind == 9u) {
              if (draws_water) {
                v = vec4f(water(o, d, t, l), 1.0);
              }
            } else if (draws_lava) {
              v = vec4f(lava(o + d * t, t, l), 1.0);
            }
            depth = t;
          }
        }
      }
      case 11u: {
        if (draws_haze) {
          v = haze(o, d, depth, l);
        }
      }
      // Space lies at infinity, hidden behind any surface drawn before it.
      case 12u: {
        if (draws_stars && depth >= FAR) {
          v = vec4f(stars(d, l), 1.0);
        }
      }
      case 13u: {
        if (draws_nebula && depth >= FAR) {
          v = vec4f(nebula(d, l, c), 1.0);
        }
      }
      case 14u: {
        if (draws_galaxy && depth >= FAR) {
          v = vec4f(galaxy(d, l, c), 1.0);
        }
      }
      // A planet's disc is a surface to what follows it: later space layers and suns stop
      // there, while clouds and haze still see a finite depth.
      case 15u: {
        if (draws_planet && depth >= FAR) {
          let q = planet(d, l, c);
          v = vec4f(q.rgb, 1.0);
          if (q.w > 0.5) {
            depth = 1e20;
          }
        }
      }
      default: {}
    }
    c = blend(c, v, l);
  }
  return c;
}

// The crunch's 4 x 4 ordered dither, -0.5 to 0.5, row by row (row y mod 4, column x mod 4).
var<private> BAYER: array<f32, 16> = array<f32, 16>(
  -0.46875, 0.03125, -0.34375, 0.15625,
  0.28125, -0.21875, 0.40625, -0.09375,
  -0.28125, 0.21875, -0.40625, 0.09375,
  0.46875, -0.03125, 0.34375, -0.15625);

// c snapped to the nearest palette colour after the dither at cell `at` nudges its lightness.
// Light past white is matched below white and scaled back, so it keeps its brightness.
fn crunch(c: vec3f, at: vec2u) -> vec3f {
  let m = max(max(c.r, c.g), max(c.b, 1.0));
  var q = oklab(c / m);
  q.x += BAYER[(at.y % 4u) * 4u + (at.x % 4u)] * p.crunch.z * p.crunch.w;
  let entries = min(u32(max(p.crunch.x, 0.0)), arrayLength(&palette));
  var best = 0u;
  var best_dist = 1e9;
  for (var i = 0u; i < entries; i++) {
    let e = q - palette[i].xyz;
    // Hue and colourfulness count twice as much as lightness, which the dither spreads.
    let dist = e.x * e.x + 2.0 * (e.y * e.y + e.z * e.z);
    if (dist < best_dist) {
      best_dist = dist;
      best = i;
    }
  }
  return max(linear_from_oklab(palette[best].xyz), vec3f(0.0)) * m;
}

// The crunched pixel d falls in, on each face's own n x n grid whatever the picture's size,
// so big pixels look the same in every size and line up across the faces' edges. A point on
// a face's far edge belongs to the last cell.
fn crunch_grid(f: vec3f) -> vec2f {
  let n = p.crunch.y;
  return min(floor(f.xy * n), vec2f(n - 1.0));
}

// The direction to the middle of the crunched pixel that d falls in.
fn crunched(d: vec3f) -> vec3f {
  let f = face_of(d);
  let n = p.crunch.y;
  let uv = (crunch_grid(f) + 0.5) / n;
  return face_dir(u32(f.z), uv.x * 2.0 - 1.0, uv.y * 2.0 - 1.0);
}

// Which crunched pixel d falls in, the six faces numbered side by side so that the dither
// pattern runs on across the strip.
fn crunch_cell(d: vec3f) -> vec2u {
  let f = face_of(d);
  let cell = crunch_grid(f);
  return vec2u(u32(cell.x + f.z * p.crunch.y), u32(cell.y));
}

// The direction through a sample point (px, py) of a w x h picture, by the picture's mode.
fn sample_dir(px: f32, py: f32, w: f32, h: f32) -> vec3f {
  switch (p.extra.y) {
    case 2u: {
      return face_dir(p.info.y, px / w * 2.0 - 1.0, py / h * 2.0 - 1.0);
    }
    case 1u: {
      let fx = px / w * 6.0;
      let face = min(floor(fx), 5.0);
      return face_dir(u32(face), fract(fx) * 2.0 - 1.0, py / h * 2.0 - 1.0);
    }
    default: {
      let x = px / w * 2.0 - 1.0;
      let y = 1.0 - py / h * 2.0;
      let k = p.view.x;
      return p.forward.xyz + p.right.xyz * (x * k * p.view.y) + p.up.xyz * (y * k);
    }
  }
}

// One invocation a pixel; a face renders in bands of rows starting at extra.z.
@compute @workgroup_size(8, 8)
fn render_main(@builtin(global_invocation_id) gid: vec3u) {
  let w = p.info.z;
  let h = p.info.w;
  let x = gid.x + u32(p.view.w);
  let y = gid.y + p.extra.z;
  if (x >= w || y >= h) {
    return;
  }
  // With the crunch's own pixel grid a pixel is one colour: one sample at its middle.
  let low = p.crunch.x > 0.0 && p.crunch.y > 0.0;
  var ss = max(p.extra.x, 1u);
  if (low) {
    ss = 1u;
  }
  let fw = f32(w);
  let fh = f32(h);
  var sum = vec3f(0.0);
  var last = vec3f(0.0, 0.0, 1.0);
  for (var sy = 0u; sy < ss; sy++) {
    for (var sx = 0u; sx < ss; sx++) {
      let px = f32(x) + (f32(sx) + 0.5) / f32(ss);
      let py = f32(y) + (f32(sy) + 0.5) / f32(ss);
      var d = sample_dir(px, py, fw, fh);
      if (low) {
        d = crunched(d);
      }
      sum += eval(d);
      last = d;
    }
  }
  var c = sum / (f32(ss) * f32(ss));
  if (p.crunch.x > 0.0) {
    var cell = vec2u(x, y);
    if (low) {
      cell = crunch_cell(last);
    }
    c = crunch(c, cell);
  }
  textureStore(out_tex, vec2i(i32(x), i32(y)), vec4f(c, 1.0));
}

// The box's colour toward each probed direction; for tests, no pipeline of the program uses it.
@compute @workgroup_size(64)
fn probe_main(@builtin(global_invocation_id) gid: vec3u) {
  let i = gid.x;
  if (i >= arrayLength(&probe_in)) {
    return;
  }
  probe_out[i] = vec4f(eval(probe_in[i].xyz), 1.0);
}
