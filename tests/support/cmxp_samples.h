/*
 * Holds whole preset texts as compile-time string views and gathers them in one array for tests
 * that loop over samples. The views point into string literals, so they stay valid for the whole
 * run and nothing owns or frees them. Each raw string opens right before its "cmxp 1" header and
 * closes after a final newline, so indentation, blank lines and # lines are all part of the
 * compared bytes.
 */
#pragma once

// Canonical preset texts for the reader, writer and built-in tests: the three built-in texts
// that are given whole, kept here byte for byte so that the built-in table is checked against
// a copy of its own.

#include <string_view>

namespace caelumix::samples {

inline constexpr std::string_view ARCHIPELAGO = R"cmxp(cmxp 1
# Green islands in a calm sea under a high summer sun and fair-weather
# clouds; the hills mirrored in the water.
name Archipelago
type landscape
seed 31
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #b8d4e8
  stop 0.5 #d6e6f0
  stop 0.56 #8fb8dc
  stop 1 #2f6aa8
}

layer sun {
  toward -60 55
  size 1.2
  softness 0.3
  glow 0.3 10
  color #fffbf0 10
  light 2.2
}

layer clouds {
  height 900
  scale 900
  cover 0.4
  softness 0.25
  detail 6
  color #ffffff 1.1
  shade #9aa6b8
}

layer terrain {
  scale 1400
  height 900
  detail 7
  ridges 0.4
  power 2.2
  basin 1500 0.58
  eye 10
  low #6a8a48
  high #8a8670
  cliff #6b6458
  cliffs 36
  grain 0.5
  ambient 1.6
}

layer water {
  level 300
  color #1d4a5c
  mirror 0.15
  ripples 0.5
}

layer haze {
  color #c8dcec
  density 0.2
  height 600
  sun 0.3
}
)cmxp";

// Unlike the text above, this one has a crunch line and a terrace line, puts clouds after terrain,
// and gives the clouds' color no number after it.
inline constexpr std::string_view RETRO_CANYON = R"cmxp(cmxp 1
# Red Canyon as a 1995 game would have drawn it: sixty-four colours and big
# square pixels.
name Retro Canyon
type landscape
seed 1207
turn 0 0 0
crunch 64 256 0.35

layer gradient {
  toward 0 90
  stop 0 #c9875a
  stop 0.5 #e0a070
  stop 0.62 #b88a78
  stop 1 #3c4a6a
}

layer sun {
  toward 40 10
  size 1.6
  softness 0.4
  glow 0.4 14
  color #ffd9a8 8
  light 2
}

layer terrain {
  scale 900
  height 600
  detail 6
  ridges 0.3
  power 1.3
  terrace 7 0.25
  basin 1200 0.85
  eye 8
  low #a0583a
  high #c47a52
  cliff #7a3b22
  cliffs 32
  grain 0.5
  ambient 0.8
}

layer clouds {
  height 1600
  scale 2200
  cover 0.35
  softness 0.35
  detail 5
  color #ffe6cc
  shade #9a6a5a
}

layer haze {
  color #d09068
  density 0.25
  height 700
  sun 0.6
}
)cmxp";

// The layer's body is empty, yet its braces still stand on two lines.
inline constexpr std::string_view CALIBRATION = R"cmxp(cmxp 1
# Each face coloured and named, with an arrow pointing up its image and a
# grid of eighths: load the strip somewhere and see which way round it lands.
name Calibration
type abstract
seed 1
turn 0 0 0

layer calibration {
}
)cmxp";

// The entries view the same literals as the named constants, so no text is copied.
inline constexpr std::string_view ALL[] = {ARCHIPELAGO, RETRO_CANYON, CALIBRATION};

}  // namespace caelumix::samples
