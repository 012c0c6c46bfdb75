#pragma once
// Each kind's own rows of the layer parameter grid, after "Opacity" and "Blend": one table a
// kind, in ui/layer_rows_sky.cpp, ui/layer_rows_land.cpp and ui/layer_rows_space.cpp.

#include "core/preset/preset.h"

namespace caelumix {

void kind_rows(GradientParams& params);
void kind_rows(LightParams& params);
void kind_rows(BandParams& params);
void kind_rows(NoiseParams& params);
void kind_rows(SunParams& params);
void kind_rows(CloudsParams& params);
void kind_rows(HazeParams& params);
void kind_rows(CalibrationParams& params);

void kind_rows(TerrainParams& params);
void kind_rows(WaterParams& params);
void kind_rows(LavaParams& params);

void kind_rows(StarsParams& params);
void kind_rows(NebulaParams& params);
void kind_rows(GalaxyParams& params);
void kind_rows(PlanetParams& params);

}  // namespace caelumix
