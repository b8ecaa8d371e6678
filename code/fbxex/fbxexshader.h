// The model shader's programs: our GLSL under the technique and parameter names the model
// renderer looks up.
#pragma once

#include "host/gl_device.h"

// "DefaultShader_Easy" (texture x vertex colour x material diffuse), "DefaultShader_NT" (the
// same without a texture) and "DefaultShader_Light" (Easy lit by a Lambert term, the ambient
// colour and a specular highlight); all three fog by g_FogCoord and discard alpha 0.
plx::GfxEffectDesc BuildModelShaderDesc();
