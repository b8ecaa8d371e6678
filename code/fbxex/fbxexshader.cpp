/*
 * Assembles the GLSL programs of the model shader and describes them to the device as one effect.
 * The techniques share one vertex stage, and each fragment stage is the common prelude followed by
 * its own short main, which passes its colour through Finish for the alpha test and fog. The
 * vertex source is a string built at program start, so BuildModelShaderDesc must not be called
 * from another file's static initialiser.
 */
#include "code/fbxex/fbxexshader.h"

#include <string>

namespace {

// The device prelude writes the position, colour and uv; the model stage adds the world
// position, the view depth for fog and the normal (attribute 4 of the device's vertex layout).
const std::string kVertexSource = std::string(plx::kDeviceVertexPrelude) + R"(
layout(location = 4) in vec3 a_normal;
uniform mat4 g_mWorld;
uniform mat4 g_mView;
uniform mat4 g_mProj;
out vec3 v_worldPos;
out vec3 v_normal;
out float v_viewZ;
void main()
{
    DeviceVertexOut(g_mProj * g_mView * g_mWorld);
    vec4 world = g_mWorld * vec4(a_pos.xyz, 1.0);
    v_worldPos = world.xyz;
    v_viewZ = (g_mView * world).z;
    v_normal = (g_mWorld * vec4(a_normal, 0.0)).xyz;
}
)";

// Comes first in each fragment source because GLSL wants #version ahead of all other code. Finish
// blends by g_FogCoord.x + g_FogCoord.y * depth: with (1.5, -0.01) a depth of 100 gives 0.5, half
// surface and half fog.
const char* kFragmentPrelude = R"(#version 330 core
in vec4 v_diffuse;
in vec2 v_uv;
in vec3 v_worldPos;
in vec3 v_normal;
in float v_viewZ;
uniform sampler2D u_tex;
uniform vec4 g_mateDeffuse;
uniform vec4 g_mateSpecular;
uniform float g_matePower;
uniform float g_mateIntensity;
uniform vec3 g_cameraPos;
uniform vec3 g_lightVector;
uniform vec4 g_lightDeffuse;
uniform vec4 g_lightAmbient;
uniform vec4 g_lightSpecular;
uniform vec2 g_FogCoord;
uniform vec4 g_FogColor;
out vec4 o_color;
// Fog factor 1 is the surface's own colour, 0 the fog colour.
void Finish(vec4 c)
{
    if (c.a <= 0.0) discard;
    float f = clamp(g_FogCoord.x + g_FogCoord.y * v_viewZ, 0.0, 1.0);
    o_color = vec4(mix(g_FogColor.rgb, c.rgb, f), c.a);
}
)";

const char* kEasyMain = R"(
void main() { Finish(texture(u_tex, v_uv) * v_diffuse * g_mateDeffuse); }
)";

const char* kNoTextureMain = R"(
void main() { Finish(v_diffuse * g_mateDeffuse); }
)";

// g_lightVector points the way the light travels, hence the minus sign. Diffuse and ambient light
// are capped at 1 together, so 0.8 + 0.5 counts as 1; the highlight is added after the cap and can
// brighten past the base colour. The floor of 1 on the exponent keeps pow defined when the dot
// product is 0.
const char* kLightMain = R"(
void main()
{
    vec4 base = texture(u_tex, v_uv) * v_diffuse * g_mateDeffuse;
    vec3 n = normalize(v_normal);
    vec3 l = normalize(-g_lightVector);
    float lambert = max(dot(n, l), 0.0);
    vec3 h = normalize(l + normalize(g_cameraPos - v_worldPos));
    vec3 specular = pow(max(dot(n, h), 0.0), max(g_matePower, 1.0)) * g_mateSpecular.rgb * g_lightSpecular.rgb;
    vec3 light = lambert * g_lightDeffuse.rgb + g_lightAmbient.rgb * g_mateIntensity;
    Finish(vec4(base.rgb * min(light, vec3(1.0)) + specular * g_mateIntensity, base.a));
}
)";

plx::GfxTechniqueDesc Technique(const char* name, const char* main)
{
    // The prelude is made a std::string first, since two char pointers cannot be joined with +.
    return {name, {{kVertexSource, std::string(kFragmentPrelude) + main}}};
}

}  // namespace

plx::GfxEffectDesc BuildModelShaderDesc()
{
    plx::GfxEffectDesc desc;
    desc.techniques = {Technique("DefaultShader_Easy", kEasyMain), Technique("DefaultShader_NT", kNoTextureMain),
                       Technique("DefaultShader_Light", kLightMain)};
    // Each row gives a name, whether it is a texture, and its float count: 16 for a mat4, 3 for a
    // vec3, 0 for a texture.
    desc.parameters = {
        {"g_mWorld", false, 16},        {"g_mView", false, 16},         {"g_mProj", false, 16},
        {"g_cameraPos", false, 3},      {"g_lightPosition", false, 3},  {"g_lightVector", false, 3},
        {"g_lightDeffuse", false, 4},   {"g_lightAmbient", false, 4},   {"g_lightSpecular", false, 4},
        {"g_FogCoord", false, 2},       {"g_FogColor", false, 4},       {"g_diffuseMap", true, 0},
        {"g_normalMap", true, 0},       {"g_mateDeffuse", false, 4},    {"g_mateSpecular", false, 4},
        {"g_matePower", false, 1},      {"g_mateIntensity", false, 1},
    };
    return desc;
}
