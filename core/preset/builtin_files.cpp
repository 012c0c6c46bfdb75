// The thirty built-in preset texts, in the order the menus list them.
// Each is in the writer's canonical form: reading one and writing it back
// gives the same bytes (the tests hold every text to that).
#include "core/preset/presets.h"

namespace caelumix {

// Pairs a file name with its full text. A raw string starts right after its opening parenthesis
// and ends after the last newline, so indentation and line ends inside it are part of the preset:
// reindenting the C++ would change the bytes. More entries than BUILTIN_COUNT fail to compile, but
// fewer would compile and leave empty ones at the end, so change the count together with the list.
// Retro Canyon repeats Red Canyon's seed and layers, adding the crunch line and lowering the
// terrain detail from 7 to 6; a change to one scene usually belongs in both.
const std::array<BuiltinFile, BUILTIN_COUNT> builtin_files{{
    {"calibration.cmxp", R"cmxp(cmxp 1
# Each face coloured and named, with an arrow pointing up its image and a
# grid of eighths: load the strip somewhere and see which way round it lands.
name Calibration
type abstract
seed 1
turn 0 0 0

layer calibration {
}
)cmxp"},
    {"softbox-studio.cmxp", R"cmxp(cmxp 1
# A dark studio with two tall softboxes to either side of the front and a
# thin rim strip behind, over a matte grey floor.
name Softbox Studio
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #0b0b0d
  stop 0.5 #18181b
  stop 1 #242428
}

layer noise {
  blend multiply
  opacity 0.35
  scale 5
  detail 5
  contrast 1.4
  low #7a7a7a
  high #ffffff
}

layer band {
  toward 0 90
  at -3
  width 2
  softness 8
  floor
  color #2e2d2c
}

layer light {
  shape rect
  toward -28 16
  size 22 34
  round 2
  softness 2
  glow 0.12 10
  color #fff4e8 4
}

layer light {
  shape rect
  toward 32 20
  size 18 28
  round 2
  softness 2
  glow 0.1 8
  color #eef2ff 2.5
}

layer light {
  shape rect
  toward 180 20
  size 5 56
  round 1
  softness 1
  glow 0.15 5
  color #ffffff 3
}
)cmxp"},
    {"window-light.cmxp", R"cmxp(cmxp 1
# A dim room lit by one big soft window to its left, the daylight spilling
# across the floor below it.
name Window Light
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #15130f
  stop 0.5 #2a2620
  stop 1 #3a352d
}

layer band {
  toward 0 90
  at -4
  width 2
  softness 10
  floor
  color #1f1b16
}

layer light {
  shape rect
  toward -90 18
  size 46 44
  round 1
  softness 4
  glow 0.18 12
  color #f4f8ff 3
}

layer light {
  shape rect
  toward -80 -35
  size 40 18
  softness 14
  color #fff0dc 0.6
}
)cmxp"},
    {"three-point.cmxp", R"cmxp(cmxp 1
# The photographer's classic: a warm key light to the front left, a soft cool
# fill to the right and a bright rim strip behind.
name Three Point
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #08080a
  stop 0.5 #121216
  stop 1 #1c1c22
}

layer light {
  shape rect
  toward -26 24
  size 20 22
  round 3
  softness 2
  glow 0.2 12
  color #ffe8cc 6
}

layer light {
  shape rect
  toward 30 6
  size 26 24
  round 4
  softness 8
  color #d8e4ff 1.2
}

layer light {
  shape rect
  toward 170 20
  size 8 50
  round 1
  softness 1
  glow 0.15 6
  color #ffffff 5
}
)cmxp"},
    {"ring-light.cmxp", R"cmxp(cmxp 1
# A bright ring light straight ahead in a white studio: round catchlights in
# every glossy thing.
name Ring Light
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #8a8a8c
  stop 0.5 #b4b4b8
  stop 1 #d4d4d8
}

layer light {
  shape ring
  toward 0 0
  size 18
  thickness 4
  softness 0.8
  glow 0.2 3
  color #ffffff 4
}
)cmxp"},
    {"neon-ring.cmxp", R"cmxp(cmxp 1
# Two neon rings, one pink and one cyan, glowing in a dark room over a black
# glossy floor.
name Neon Ring
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #050408
  stop 0.5 #0d0a14
  stop 1 #08070c
}

layer band {
  toward 0 90
  at -2
  width 2
  softness 6
  floor
  color #040306
}

layer light {
  shape ring
  toward -18 10
  size 14
  thickness 1.5
  softness 0.6
  glow 0.35 3
  color #ff3aa8 4
}

layer light {
  shape ring
  toward 20 14
  size 11
  thickness 1.5
  softness 0.6
  glow 0.35 3
  color #2ae8ff 4
}
)cmxp"},
    {"overcast-card.cmxp", R"cmxp(cmxp 1
# A soft grey studio: a dark floor, walls fading up to a bright, even ceiling.
name Overcast Card
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #1e1f21
  stop 0.45 #3a3c40
  stop 0.55 #8a8d92
  stop 1 #e6e8ec 1.2
}
)cmxp"},
    {"sunset-card.cmxp", R"cmxp(cmxp 1
# Dusk in two colours, violet above and plum below, with a hot orange band
# along the horizon.
name Sunset Card
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #1a0c1e
  stop 0.45 #3c1630
  stop 0.5 #ff7a2a 2
  stop 0.53 #ff9a50 1.5
  stop 0.62 #b04a6a
  stop 1 #2a1a4a
}
)cmxp"},
    {"night-card.cmxp", R"cmxp(cmxp 1
# Near black all round, with a faint blue glow along the horizon.
name Night Card
type abstract
seed 1
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #020203
  stop 0.48 #05070c
  stop 0.51 #1a2a48
  stop 1 #020308
}
)cmxp"},
    {"pop-gradient.cmxp", R"cmxp(cmxp 1
# A loud backdrop, hot pink up into electric blue, with soft blots and one
# round glowing light.
name Pop Gradient
type abstract
seed 77
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #ff2a7a
  stop 0.5 #ffb020
  stop 1 #2a6aff
}

layer noise {
  blend multiply
  opacity 0.4
  scale 2.5
  detail 3
  contrast 1.3
  low #6a20a0
  high #ffffff
}

layer light {
  shape disc
  toward 20 25
  size 9
  softness 3
  glow 0.35 18
  color #fff6c8 3
}
)cmxp"},
    {"red-canyon.cmxp", R"cmxp(cmxp 1
# Terraced red rock under a low warm sun, deep in a basin of its own.
name Red Canyon
type landscape
seed 1207
turn 0 0 0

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
  detail 7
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
)cmxp"},
    {"retro-canyon.cmxp", R"cmxp(cmxp 1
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
)cmxp"},
    {"archipelago.cmxp", R"cmxp(cmxp 1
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
)cmxp"},
    {"verdant-valley.cmxp", R"cmxp(cmxp 1
# A green valley round a still lake, under a deep blue sky with piled
# summer clouds.
name Verdant Valley
type landscape
seed 1999
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #a8c8e0
  stop 0.5 #d0e2ee
  stop 0.56 #88b4e0
  stop 1 #2a62b0
}

layer sun {
  toward 160 35
  size 1.3
  softness 0.3
  glow 0.3 10
  color #fff8e8 10
  light 2
}

layer terrain {
  scale 1800
  height 1100
  detail 7
  ridges 0.35
  power 1.8
  basin 2200 0.7
  eye 12
  low #4a7a30
  high #6a8a48
  cliff #6a6456
  cliffs 34
  grain 0.45
  ambient 1.2
}

layer water {
  level 220
  color #1a4050
  mirror 0.25
  ripples 0.3
}

layer clouds {
  height 1300
  scale 1800
  cover 0.44
  softness 0.1
  detail 8
  seed 5
  color #ffffff 1.3
  shade #4e586c
}

layer haze {
  color #c0d4e6
  density 0.18
  height 700
  sun 0.3
}
)cmxp"},
    {"snow-peaks.cmxp", R"cmxp(cmxp 1
# Sharp snowy ridges all round under a cold, clear sky, a few wisps of cloud
# high above.
name Snow Peaks
type landscape
seed 8848
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #c8d8ea
  stop 0.5 #dce8f4
  stop 0.55 #a4c4e8
  stop 0.8 #3a6ab2
  stop 1 #5078b4
}

layer sun {
  toward -30 30
  size 1.1
  softness 0.2
  glow 0.05 4
  color #fffaf2 10
  light 1.7
}

layer terrain {
  scale 4000
  height 1500
  detail 8
  ridges 0.9
  power 1.5
  basin 1700 0.4
  eye 40
  low #7a8088
  high #b0b8c2
  cliff #484c54
  cliffs 46
  snow #e6e8ea
  snowline 0.35
  grain 0.35
  ambient 1.25
}

layer clouds {
  height 3000
  scale 2500
  cover 0.15
  softness 0.5
  detail 5
  color #ffffff
  shade #a8b4c8
}

layer haze {
  color #c4d4e8
  density 0.08
  height 1500
  sun 0.2
}
)cmxp"},
    {"storm-coast.cmxp", R"cmxp(cmxp 1
# Dark cliffs falling into a grey, restless sea under a low storm sky.
name Storm Coast
type landscape
seed 404
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #3a4046
  stop 0.5 #5a6268
  stop 0.56 #4a5258
  stop 1 #2a3036
}

layer sun {
  toward 70 15
  size 1.4
  softness 1.5
  glow 0.4 20
  color #e8eef4 3
  light 0.9
}

layer terrain {
  scale 1200
  height 700
  detail 7
  ridges 0.6
  power 1.4
  basin 1400 0.45
  eye 25
  low #3a3e3a
  high #4a4c46
  cliff #26282a
  cliffs 30
  grain 0.5
  ambient 1.2
}

layer water {
  level 240
  color #2a3a40
  mirror 0.3
  ripples 0.9
}

layer clouds {
  height 500
  scale 1400
  cover 0.85
  softness 0.4
  detail 6
  color #8a9298
  shade #3a4046
}

layer haze {
  color #7a848c
  density 0.6
  height 500
  sun 0.2
}
)cmxp"},
    {"ember-dusk.cmxp", R"cmxp(cmxp 1
# Black ridges round a sea of lava, glowing up into a smoky red dusk.
name Ember Dusk
type landscape
seed 666
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #301008
  stop 0.5 #6a2010
  stop 0.56 #4a1c18
  stop 1 #140a10
}

layer sun {
  toward -120 4
  size 2
  softness 1
  glow 0.5 20
  color #ff7a30 5
  light 0.8
}

layer clouds {
  height 1200
  scale 1600
  cover 0.6
  softness 0.5
  detail 5
  color #7a3420
  shade #241410
}

layer terrain {
  scale 1000
  height 700
  detail 7
  ridges 0.8
  power 1.5
  basin 1600 0.6
  eye 40
  low #1a1614
  high #2a2420
  cliff #0e0c0c
  cliffs 34
  grain 0.5
  ambient 0.6
}

layer lava {
  level 150
  color #ff5a10 4
  crust #1a0e0a
  scale 50
  glow 2 200
}

layer haze {
  color #5a2818
  density 0.5
  height 600
  sun 0.5
}
)cmxp"},
    {"dust-basin.cmxp", R"cmxp(cmxp 1
# A dusty desert basin ringed by old, worn mountains under a pale hot sky.
name Dust Basin
type landscape
seed 2024
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #c8a880
  stop 0.5 #e8d4b4
  stop 0.56 #b8b8b0
  stop 1 #5a80b0
}

layer sun {
  toward 130 28
  size 1.5
  softness 0.5
  glow 0.4 16
  color #fff0d8 9
  light 2.4
}

layer terrain {
  scale 2500
  height 2000
  detail 7
  ridges 0.2
  power 1
  basin 2800 0.9
  eye 6
  low #b89068
  high #a88a6a
  cliff #8a6a4e
  cliffs 30
  grain 0.6
  ambient 0.9
}

layer haze {
  color #d8bc98
  density 0.15
  height 900
  sun 0.6
}
)cmxp"},
    {"alien-dunes.cmxp", R"cmxp(cmxp 1
# Violet dunes under a green sky, a ringed planet low over them and a small
# icy moon higher up.
name Alien Dunes
type landscape
seed 51
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #5a7a4a
  stop 0.5 #b8e0a0
  stop 0.56 #78c088
  stop 1 #1a5a48
}

layer sun {
  toward 110 18
  size 1
  softness 0.3
  glow 0.35 12
  color #f8fff0 9
  light 2
}

layer planet {
  toward -14 26
  size 16
  axis -20 70
  surface gas
  detail 6
  low #c8a070
  high #f0dcb0
  atmosphere 0.06 #d8f0c0
  rings 1.4 2.4 0.7
  ring #e0d4b8
}

layer planet {
  toward 40 50
  size 2.5
  axis 0 80
  surface ice
  detail 6
  seed 5
  low #8aa0b0
  high #e8f0f8
}

layer terrain {
  scale 1600
  height 300
  detail 6
  ridges 0.1
  power 1.2
  dunes 120 0.5
  basin 2000 0.4
  eye 4
  low #5a2a7a
  high #b080d0
  cliff #4a2a60
  cliffs 40
  grain 0.3
  ambient 1.2
}

layer haze {
  color #a8d0a0
  density 0.3
  height 500
  sun 0.4
}
)cmxp"},
    {"midnight-lake.cmxp", R"cmxp(cmxp 1
# A mountain lake at night under the Milky Way, a big full moon over the
# ridges and mirrored in the still water.
name Midnight Lake
type landscape
seed 2300
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #020306
  stop 0.5 #0a1020
  stop 0.56 #060a18
  stop 1 #010206
}

layer stars {
  density 8
  size 0.1
  brightness 5
  spikes 0.1
  warm #ffd0a0
  cool #b8ccff
}

layer galaxy {
  toward 60 40
  width 12
  scale 4
  dust 0.6
  color #c8d0f0 0.5
}

layer sun {
  toward 160 40
  size 0.5
  softness 0.2
  glow 0 10
  color #c8d4ff 0
  light 0.8
}

layer planet {
  toward -12 15
  size 9
  axis 0 80
  surface rock
  detail 6
  low #8a8a8c
  high #c8c6c0
}

layer terrain {
  scale 1800
  height 1400
  detail 7
  ridges 0.7
  power 1.6
  basin 2000 0.6
  eye 8
  low #1a2018
  high #3a3c3e
  cliff #2a2c30
  cliffs 36
  snow #dce4f0
  snowline 0.6
  grain 0.4
  ambient 1.5
}

layer water {
  level 560
  color #05080c
  mirror 0.6
  ripples 0.1
}

layer haze {
  color #141c2c
  density 0.15
  height 600
  sun 0
}
)cmxp"},
    {"grey-moon.cmxp", R"cmxp(cmxp 1
# A cratered grey plain under a black sky full of stars, a harsh low sun and
# no air at all.
name Grey Moon
type landscape
seed 42
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #000000
}

layer stars {
  density 10
  size 0.1
  brightness 6
  spikes 0.2
  warm #ffe0c0
  cool #c8d8ff
}

layer sun {
  toward 60 18
  size 0.8
  softness 0.1
  glow 0.1 4
  color #ffffff 16
  light 2.4
}

layer terrain {
  scale 400
  height 180
  detail 8
  ridges 0.3
  power 1
  craters 1
  basin 900 0.2
  eye 35
  low #6a6a6a
  high #8a8a88
  cliff #646462
  cliffs 40
  grain 0.5
  ambient 0
}
)cmxp"},
    {"orbit-rise.cmxp", R"cmxp(cmxp 1
# In orbit over a blue world at dawn: its day side turning into the sunlight,
# the night side below still strewn with city lights.
name Orbit Rise
type space
seed 3
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #02030a
}

layer stars {
  density 6
  size 0.1
  brightness 4
  spikes 0.1
  warm #ffd0a0
  cool #b8ccff
}

layer sun {
  toward 0 28
  size 1
  softness 0.2
  glow 0.3 6
  color #fff4e0 14
  light 4
}

layer planet {
  toward 0 -62
  size 60
  axis 20 60
  surface rock
  detail 7
  low #1a4a9a
  high #6a8a50
  atmosphere 0.04 #4a90ff 2
  clouds 0.5
  night #ffc070 2
}
)cmxp"},
    {"lava-world.cmxp", R"cmxp(cmxp 1
# Low over a world of lava, its cracks glowing through a black crust, with a
# small far red sun.
name Lava World
type space
seed 666
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #040102
  stop 1 #0a0206
}

layer stars {
  density 5
  size 0.1
  brightness 4
  spikes 0.1
  warm #ffb890
  cool #d8c8ff
}

layer sun {
  toward 50 25
  size 0.7
  softness 0.2
  glow 0.3 5
  color #ff5a2a 10
  light 1.6
}

layer planet {
  toward 0 -70
  size 66
  axis 0 80
  surface lava
  detail 7
  low #2a1a16
  high #ff6a1a 4
  atmosphere 0.05 #ff6030
}
)cmxp"},
    {"gas-giant-rise.cmxp", R"cmxp(cmxp 1
# A banded gas giant filling the sky below, an icy moon hanging above its
# limb.
name Gas Giant Rise
type space
seed 12
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #03040a
}

layer stars {
  density 6
  size 0.1
  brightness 4
  spikes 0.12
  warm #ffd0a0
  cool #b8ccff
}

layer sun {
  toward -70 30
  size 0.9
  softness 0.2
  glow 0.3 6
  color #fff6e8 12
  light 2.2
}

layer planet {
  toward 0 -50
  size 48
  axis 10 75
  surface gas
  detail 7
  low #9a5a34
  high #f4e4c8
  atmosphere 0.05 #f0c890
}

layer planet {
  toward 25 16
  size 5
  axis 0 80
  surface ice
  detail 6
  seed 9
  low #8ca0b4
  high #eef4fa
}
)cmxp"},
    {"ring-shadow.cmxp", R"cmxp(cmxp 1
# A ringed planet seen from just above its rings, the rings' shadow striping
# its day side and the Milky Way behind.
name Ring Shadow
type space
seed 21
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #02030a
}

layer galaxy {
  toward 40 30
  width 9
  scale 4
  dust 0.55
  color #d8d0f0 0.4
}

layer stars {
  density 6
  size 0.1
  brightness 4
  spikes 0.12
  warm #ffd0a0
  cool #b8ccff
}

layer sun {
  toward 150 -35
  size 0.8
  softness 0.2
  glow 0.3 6
  color #fff8ec 12
  light 2.2
}

layer planet {
  toward 0 -4
  size 28
  axis 180 80
  surface gas
  detail 7
  seed 1
  low #e6d0a4
  high #f2e2c2
  atmosphere 0.04 #f8e0b0
  rings 1.3 2.2 1
  ring #e4d8c0
}
)cmxp"},
    {"ice-rings.cmxp", R"cmxp(cmxp 1
# On the edge of a gas giant's rings, the rings sweeping past close by and an
# icy moon just beyond them.
name Ice Rings
type space
seed 88
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #02040a
}

layer stars {
  density 6
  size 0.1
  brightness 4
  spikes 0.12
  warm #ffd0a0
  cool #b8ccff
}

layer sun {
  toward -60 20
  size 0.8
  softness 0.2
  glow 0.3 6
  color #f4f8ff 12
  light 2.2
}

layer planet {
  toward 30 -10
  size 30
  axis 10 88
  surface gas
  detail 7
  low #4a7aa0
  high #c8e0f0
  atmosphere 0.05 #a0d0ff
  rings 1.2 3.2 0.9
  ring #d0e0f0
}

layer planet {
  toward 78 19
  size 15
  axis 0 80
  surface ice
  detail 6
  seed 3
  low #90a8c0
  high #f0f6ff
}
)cmxp"},
    {"emerald-nebula.cmxp", R"cmxp(cmxp 1
# Inside a green and teal nebula, dark lanes of dust winding through it and
# bright stars in front.
name Emerald Nebula
type space
seed 7
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000302
  stop 1 #010404
}

layer stars {
  density 10
  size 0.08
  brightness 3
  spikes 0
  warm #e0ffd8
  cool #b8e8ff
}

layer nebula {
  scale 1.6
  detail 6
  warp 1.2
  cover 0.6
  dust 0.6
  inner #60ffb0 1.4
  outer #0a4a50
}

layer stars {
  density 1.5
  size 0.16
  brightness 6
  spikes 0.12
  seed 11
  warm #fff0d0
  cool #d0f0ff
}
)cmxp"},
    {"blue-giant.cmxp", R"cmxp(cmxp 1
# A blue-white giant star blazing through a blue nebula, a dark moon passing
# in front of it.
name Blue Giant
type space
seed 31
turn 0 0 0

layer gradient {
  toward 0 90
  stop 0 #000000
  stop 1 #01020a
}

layer stars {
  density 8
  size 0.1
  brightness 4
  spikes 0.15
  warm #ffe0c0
  cool #b0c8ff
}

layer nebula {
  scale 1.8
  detail 6
  warp 1
  cover 0.55
  dust 0.4
  inner #6aa0ff 1.5
  outer #0a1448
}

layer sun {
  toward 20 10
  size 2.5
  softness 0.8
  glow 0.35 10
  color #d8e4ff 14
  light 2.5
}

layer planet {
  toward 24 6
  size 8
  axis 0 80
  surface rock
  detail 6
  low #1a1a1e
  high #2e2c2a
}
)cmxp"},
    {"dead-star.cmxp", R"cmxp(cmxp 1
# A white dwarf in the glowing shell of gas it threw off, a frozen planet
# drifting nearby.
name Dead Star
type space
seed 404
turn 0 0 0

layer gradient {
  toward -10 15
  stop 0 #000000
  stop 0.9 #020208
  stop 0.935 #1a0c30
  stop 0.95 #6a3aa0 1.2
  stop 0.963 #5ad0e0 1.4
  stop 0.978 #1c5a6c
  stop 0.992 #0a2634
  stop 1 #143a4a
}

layer stars {
  density 7
  size 0.1
  brightness 4
  spikes 0.1
  warm #ffe0c0
  cool #c0d0ff
}

layer nebula {
  scale 3
  detail 6
  warp 1.2
  cover 0.75
  dust 0.85
  inner #1a3a48 0.15
  outer #06040c
}

layer sun {
  toward -10 15
  size 0.3
  softness 0.1
  glow 0.3 2
  color #f0f4ff 20
  light 1.2
}

layer planet {
  toward 85 -8
  size 10
  axis 10 70
  surface ice
  detail 6
  low #6a7c90
  high #dce8f4
  atmosphere 0.03 #a8c8ff
}
)cmxp"},
    {"pixel-nebula.cmxp", R"cmxp(cmxp 1
# A red giant behind a violet nebula, an icy planet in front, drawn in
# sixty-four colours and big square pixels.
name Pixel Nebula
type space
seed 1994
turn 0 0 0
crunch 64 256 0.35

layer gradient {
  toward -30 20
  stop 0 #000000
  stop 0.8 #04020a
  stop 0.9 #140408
  stop 0.95 #3a080a
  stop 0.98 #701206
  stop 0.995 #7c1406
  stop 1 #841606
}

layer stars {
  density 6
  size 0.12
  brightness 5
  spikes 0.2
  warm #ffc8a0
  cool #c8c0ff
}

layer nebula {
  scale 1.8
  detail 5
  warp 1
  cover 0.62
  dust 0.45
  inner #c070ff 1.4
  outer #2a0a4a
}

layer sun {
  toward -30 20
  size 4
  softness 1.5
  glow 0.2 3
  color #ff3018 0.75
  light 1.8
}

layer planet {
  toward 58 -6
  size 12
  axis 0 75
  surface ice
  detail 6
  low #7a8aa8
  high #e0e8f8
  atmosphere 0.04 #c0a0ff
}
)cmxp"},
}};

}  // namespace caelumix
