// The small maths of packing that needs no preset: hashes, seeds, directions, the turn.
#include "core/sky/pack.h"

#include <cmath>

namespace caelumix {

// Every step can be undone (xor with a right shift, multiply by an odd number), so different
// inputs never collide; 0 stays 0.
uint32_t hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// With either argument fixed, different values of the other give different seeds.
uint32_t layer_seed(uint32_t layer, uint32_t preset) { return hash32(hash32(layer) ^ (preset * 0x9e3779b9u)); }

Vec4f seed_offset(uint32_t seed) {
  auto axis = [](uint32_t h) { return static_cast<float>(h % 10000u) * 0.1f; };
  return {axis(hash32(seed)), axis(hash32(seed ^ 0x68e31da4u)), axis(hash32(seed ^ 0xb5297a4du)), 0};
}

Vec4f direction(float yaw, float pitch) {
  const float y = yaw * RADIANS, p = pitch * RADIANS;
  return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p), 0};
}

// Rows of yaw x pitch x roll: a column vector is rolled first, then pitched, then yawed. The third
// column equals direction(yaw, pitch).
std::array<Vec4f, 3> turn_rows(float yaw, float pitch, float roll) {
  using M = std::array<std::array<float, 3>, 3>;
  const float a = yaw * RADIANS, b = pitch * RADIANS, c = roll * RADIANS;
  const M ry{{{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}}};
  // These signs make positive pitch lift +Z toward +Y, as direction does.
  const M rx{{{1, 0, 0}, {0, std::cos(b), std::sin(b)}, {0, -std::sin(b), std::cos(b)}}};
  const M rz{{{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}}};
  auto mul = [](const M& l, const M& r) {
    M out{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) out[i][j] += l[i][k] * r[k][j];
    return out;
  };
  const M t = mul(mul(ry, rx), rz);
  return {Vec4f{t[0][0], t[0][1], t[0][2], 0}, Vec4f{t[1][0], t[1][1], t[1][2], 0},
          Vec4f{t[2][0], t[2][1], t[2][2], 0}};
}

}  // namespace caelumix
