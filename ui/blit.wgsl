// Draws the preview's picture into the GUI's rectangle: the renderer's linear light, encoded
// for a target that does not encode it itself.

@group(0) @binding(0) var picture: texture_2d<f32>;
@group(0) @binding(1) var samp: sampler;
// x is 1 when the target is not sRGB and this shader encodes.
@group(0) @binding(2) var<uniform> mode: vec4f;

struct VsOut {
  @builtin(position) pos: vec4f,
  @location(0) uv: vec2f,
}

// One triangle over the whole viewport: uv (0, 0) at its top left, (1, 1) at its bottom right.
@vertex
fn vs_main(@builtin(vertex_index) i: u32) -> VsOut {
  let uv = vec2f(f32((i << 1u) & 2u), f32(i & 2u));
  var out: VsOut;
  out.pos = vec4f(uv * vec2f(2.0, -2.0) + vec2f(-1.0, 1.0), 0.0, 1.0);
  out.uv = uv;
  return out;
}

fn srgb(x: f32) -> f32 {
  let v = clamp(x, 0.0, 1.0);
  if (v <= 0.0031308) {
    return 12.92 * v;
  }
  return 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

@fragment
fn fs_main(in: VsOut) -> @location(0) vec4f {
  let c = textureSample(picture, samp, in.uv).rgb;
  if (mode.x > 0.5) {
    return vec4f(srgb(c.r), srgb(c.g), srgb(c.b), 1.0);
  }
  return vec4f(clamp(c, vec3f(0.0), vec3f(1.0)), 1.0);
}
