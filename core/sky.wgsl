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

// These records must match their C++ mirrors in core/gpu_records.h (GpuParams, GpuLayer) byte for
// byte: offsets, widths and padding are a wire format between the CPU and this shader.

// 256 bytes.
struct Params {
  turn0: vec4f,    // 0: world direction to box direction, first column of the turn's inverse
  turn1: vec4f,    // 16
  turn2: vec4f,    // 32
  forward: vec4f,  // 48: camera view only
  right: vec4f,    // 64
  up: vec4f,       // 80
  view: vec4f,     // 96: x tan(fov / 2), y width / height, z a pixel's size in radians
  info: vec4u,     // 112: x layers to draw, y the face (mode 2), z width, w height
  extra: vec4u,    // 128: x samples a side, y mode, z the band's first row, w terrain layer (1-based)
  sun_dir: vec4f,  // 144
  sun_light: vec4f,// 160
  ground: vec4f,   // 176: x tile metres (0 no terrain), y height metres, z eye metres, w map side
  basin: vec4f,    // 192: x radius, y depth, z liquid level, w liquid (0 none, 1 water, 2 lava)
  lava: vec4f,     // 208: rgb light on the land, w how high it reaches
  crunch: vec4f,   // 224: x palette entries (0 off), y crunched pixels a face side, z dither, w lightness step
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

  var dist: f32;
  if (shape == 2u) {
    // Angles across (about up') and up: straight sides however wide, 360 across a full band.
    let x = angle_of(dot(d, l.stops[0].xyz), dot(d, f));
    let y = asin(clamp(dot(d, l.stops[1].xyz), -1.0, 1.0));
    let r = min(rounding, min(size.x, size.y) * 0.5);
    let q = abs(vec2f(x, y)) - (size * 0.5 - vec2f(r));
    dist = length(max(q, vec2f(0.0))) + min(max(q.x, q.y), 0.0) - r;
  } else {
    let theta = acos(clamp(dot(d, f), -1.0, 1.0));
    if (shape == 1u) {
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
    case 3u: {
      return c + (v.rgb - c * v.rgb) * a;
    }
    default: {
      return c + (v.rgb - c) * a;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The sky: clouds and haze
// ---------------------------------------------------------------------------------------

// (clouds, haze, sky_ambient, sky_only, hazed)

// ---------------------------------------------------------------------------------------
// The land: heightmap, march, terrain, water and lava
// ---------------------------------------------------------------------------------------

// Stand-in until the ground is drawn: the eye stands its height above the map's first texel
// or the liquid. It reads the heightmap so that render_main's layout keeps binding 5.
fn eye_height() -> f32 {
  var g = 0.0;
  if (p.ground.x > 0.0) {
    g = heights[0] * p.ground.y;
  }
  if (p.basin.w > 0.0) {
    g = max(g, p.basin.z);
  }
  return g + p.ground.z;
}

// ---------------------------------------------------------------------------------------
// Space: stars, nebulae, galaxies and planets
// ---------------------------------------------------------------------------------------

// (fbm3, unit, across, stars, nebula, galaxy, ring_density, planet_surface, planet)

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
    switch (l.kind) {
      case 1u: {
        v = vec4f(gradient(d, l), 1.0);
      }
      case 2u: {
        v = vec4f(calibration(d), 1.0);
      }
      // Lights draw wherever they are; suns lie at infinity, behind any surface. One call
      // site for both keeps the inlined shader small.
      case 3u, 6u: {
        if (l.kind == 3u || depth >= FAR) {
          v = light(d, l);
        }
      }
      case 4u: {
        v = band(d, l);
      }
      case 5u: {
        v = vec4f(noise(d, l), 1.0);
      }
      // Clouds, terrain, water, lava, haze and the space kinds go here.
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
  let x = gid.x;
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
