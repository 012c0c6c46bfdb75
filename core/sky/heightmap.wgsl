// The terrain heightmap: 2048 x 2048 heights from 0 to 1 that tile without end.
// It lives in its own small module so that the big sky module (sky.wgsl) is compiled
// only once; sky.wgsl's `ground` reads the result. Three passes, run when the terrain's
// recipe changes: height_main adds up the noise (and craters and dunes), range_main finds
// the lowest and highest raw height, shape_main scales to 0..1 and applies power and
// terraces. Every noise repeats across the map, so the land has no edge and no seam.

// Must match GpuGen in core/gpu_records.h, field for field (48 bytes).
struct Gen {
  shape: vec4f,  // x ridges, y power, z terrace steps (0 none), w terrace softness
  more: vec4f,   // x craters, y dunes across the tile (0 none), z dunes' height, w 0
  info: vec4u,   // x side in texels, y octaves, z seed, w 0
}

@group(0) @binding(6) var<storage, read_write> heights_out: array<f32>;
@group(0) @binding(7) var<uniform> gen: Gen;
@group(0) @binding(8) var<storage, read_write> range: array<f32>;

var<workgroup> low_w: array<f32, 256>;
var<workgroup> high_w: array<f32, 256>;

// PCG3D, the same hash as sky.wgsl's.
fn pcg3d(v_in: vec3u) -> vec3u {
  var v = v_in * 1664525u + 1013904223u;
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  v = v ^ (v >> vec3u(16u));
  v.x += v.y * v.z;
  v.y += v.z * v.x;
  v.z += v.x * v.y;
  return v;
}

// A cell index brought into 0..period-1, negative cells too (% keeps the dividend's sign).
fn wrap2(c: vec2i, period: i32) -> vec2u {
  return vec2u(((c % period) + period) % period);
}

fn grad2(c: vec2i, period: i32, seed: u32) -> vec2f {
  let h = pcg3d(vec3u(wrap2(c, period), seed));
  let a = f32(h.x & 0xffffu) * (6.2831853 / 65536.0);
  return vec2f(cos(a), sin(a));
}

// Gradient noise repeating every `period` cells, about -0.7 to 0.7.
fn tile_noise(q: vec2f, period: i32, seed: u32) -> f32 {
  let i = floor(q);
  let f = q - i;
  let u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
  let c = vec2i(i);
  let n00 = dot(grad2(c, period, seed), f);
  let n10 = dot(grad2(c + vec2i(1, 0), period, seed), f - vec2f(1.0, 0.0));
  let n01 = dot(grad2(c + vec2i(0, 1), period, seed), f - vec2f(0.0, 1.0));
  let n11 = dot(grad2(c + vec2i(1, 1), period, seed), f - vec2f(1.0, 1.0));
  return mix(mix(n00, n10, u.x), mix(n01, n11, u.x), u.y);
}

fn hash01(h: u32) -> f32 {
  return f32(h & 0xffffu) / 65535.0;
}

// Bowls with raised rims at four sizes; the wider, the deeper.
fn craters(uv: vec2f, seed: u32) -> f32 {
  var sum = 0.0;
  var cells = 5;
  for (var k = 0u; k < 4u; k++) {
    let q = uv * f32(cells);
    let ci = vec2i(floor(q));
    for (var y = -1; y <= 1; y++) {
      for (var x = -1; x <= 1; x++) {
        let c = ci + vec2i(x, y);
        let h = pcg3d(vec3u(wrap2(c, cells), seed + k * 7919u + 101u));
        if ((h.z & 255u) > 150u) {
          continue;
        }
        let centre = vec2f(c) + 0.2 + 0.6 * vec2f(hash01(h.x), hash01(h.y));
        let radius = 0.18 + 0.27 * hash01(h.z >> 8u);
        let r = length(q - centre) / radius;
        var profile = 0.3 * exp(-(r - 1.0) * (r - 1.0) * 10.0);
        if (r < 1.0) {
          profile = r * r - 0.7;
        }
        sum += profile * radius / f32(cells) * 6.0;
      }
    }
    cells = cells * 3;
  }
  return sum;
}

// One train of dunes, 0..1: a gentle windward slope to a sharp crest, a steep lee face.
fn dune_wave(phase: f32) -> f32 {
  let f = fract(phase);
  if (f < 0.72) {
    return pow(f / 0.72, 1.5);
  }
  let lee = (1.0 - f) / 0.28;
  return lee * lee;
}

// `waves` dunes across the tile with wandering crests and a smaller crossing train.
// Whole wave counts and noise periods matching their scales keep the dunes tiling.
fn dunes(uv: vec2f, waves: f32, seed: u32) -> f32 {
  let bend = tile_noise(uv * 3.0, 3, seed + 31u) * 1.6 + tile_noise(uv * 9.0, 9, seed + 37u) * 0.35;
  let main_wave = dune_wave(uv.x * waves + uv.y * round(waves * 0.3) + bend);
  let small = round(waves * 2.3);
  let cross_wave = dune_wave(uv.x * round(small * 0.45) - uv.y * small + bend * 2.0);
  let amp = clamp(0.65 + tile_noise(uv * 5.0, 5, seed + 41u) * 1.1, 0.15, 1.0);
  return ((main_wave - 0.5) * 0.8 + (cross_wave - 0.5) * 0.2) * amp * 0.6;
}

@compute @workgroup_size(8, 8)
fn height_main(@builtin(global_invocation_id) id: vec3u) {
  let n = gen.info.x;
  if (id.x >= n || id.y >= n) {
    return;
  }
  let uv = (vec2f(id.xy) + 0.5) / f32(n);
  var period = 8;
  var amp = 1.0;
  var norm = 0.0;
  var fb = 0.0;
  var rg = 0.0;
  var weight = 1.0;
  for (var o = 0u; o < gen.info.y; o++) {
    let v = tile_noise(uv * f32(period), period, gen.info.z + o * 7919u);
    fb += v * amp;
    // Ridged: sharp crests where the noise crosses zero, finer octaves only on the crests.
    let r = (1.0 - abs(v) * 1.4) * (1.0 - abs(v) * 1.4);
    rg += r * amp * weight;
    weight = clamp(r * 1.5, 0.0, 1.0);
    norm += amp;
    amp *= 0.5;
    period *= 2;
  }
  var h = mix(fb / norm, rg / norm, gen.shape.x);
  if (gen.more.x > 0.0) {
    h += craters(uv, gen.info.z) * gen.more.x;
  }
  if (gen.more.y > 0.0) {
    h += dunes(uv, gen.more.y, gen.info.z) * gen.more.z;
  }
  heights_out[id.y * n + id.x] = h;
}

// One workgroup: each invocation scans every 256th height, then a tree reduction.
@compute @workgroup_size(256)
fn range_main(@builtin(local_invocation_index) li: u32) {
  let total = gen.info.x * gen.info.x;
  var lo = 1e30;
  var hi = -1e30;
  for (var i = li; i < total; i += 256u) {
    lo = min(lo, heights_out[i]);
    hi = max(hi, heights_out[i]);
  }
  low_w[li] = lo;
  high_w[li] = hi;
  workgroupBarrier();
  for (var s = 128u; s > 0u; s = s >> 1u) {
    if (li < s) {
      low_w[li] = min(low_w[li], low_w[li + s]);
      high_w[li] = max(high_w[li], high_w[li + s]);
    }
    workgroupBarrier();
  }
  if (li == 0u) {
    range[0] = low_w[0];
    range[1] = high_w[0];
  }
}

@compute @workgroup_size(8, 8)
fn shape_main(@builtin(global_invocation_id) id: vec3u) {
  let n = gen.info.x;
  if (id.x >= n || id.y >= n) {
    return;
  }
  let i = id.y * n + id.x;
  var h = clamp((heights_out[i] - range[0]) / max(range[1] - range[0], 1e-6), 0.0, 1.0);
  h = pow(h, gen.shape.y);
  let steps = gen.shape.z;
  if (steps > 0.0) {
    // Flat steps, the risers between them as soft as asked.
    let s = h * steps;
    let soft = max(gen.shape.w, 0.001) * 0.5;
    h = (floor(s) + smoothstep(0.5 - soft, 0.5 + soft, fract(s))) / steps;
  }
  heights_out[i] = clamp(h, 0.0, 1.0);
}
