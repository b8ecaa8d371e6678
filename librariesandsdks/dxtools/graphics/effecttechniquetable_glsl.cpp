// The shader programs behind the effect files of the technique table: each technique is one GLSL
// pass of ours, registered under the effect file's name with the parameters the drawing code sets.
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"

#include <string>
#include <vector>

#include "host/gl_device.h"

namespace {

// Vertex stage for techniques drawn with their own world, view and projection matrices; screen
// vertices (pre-transformed) pass as in the standard stage.
const std::string kWorldVertex = std::string(plx::kDeviceVertexPrelude) + R"(
uniform mat4 g_mWorld;
uniform mat4 g_mView;
uniform mat4 g_mProj;
void main()
{
    DeviceVertexOut(g_mProj * g_mView * g_mWorld);
}
)";

// Declarations every fragment stage shares, and the palette lookup of indexed sprite images:
// the alpha channel (an A8 texture) holds the colour index, "fPalPlusV" selects the palette row.
const char* kFragmentHead = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
)";

// Adding 0.5 before floor recovers the stored byte despite float error, and (index + 0.5) / 256
// then hits the centre of that palette column: index 3 reads at 3.5 / 256. The index texture needs
// point sampling, because a blend of two indices names an unrelated colour. The text uses u_tex,
// so it has to follow kFragmentHead.
const char* kPaletteLookup = R"(
uniform sampler2D tex_Palette;
uniform float fPalPlusV;
vec4 Pal(vec2 uv)
{
    float index = floor(texture(u_tex, uv).a * 255.0 + 0.5);
    return texture(tex_Palette, vec2((index + 0.5) / 256.0, fPalPlusV));
}
vec3 Gray(vec3 c) { return vec3(dot(c, vec3(0.299, 0.587, 0.114))); }
)";

// One technique before its shader text is joined. The flags must agree with the body: a body that
// calls Pal or Gray or reads tex_Palette compiles only with palette set, which is why the other
// bodies spell out the grey weights themselves.
struct Technique {
  std::string name;
  bool world;        // uses the world vertex stage
  bool palette;      // uses the palette lookup
  std::string body;  // fragment declarations and main
};

struct EffectFile {
  std::string file;
  std::vector<Technique> techniques;
  // Shared by all techniques of the file, so this is the union of the uniforms that their bodies
  // and the world vertex stage declare.
  std::vector<plx::GfxParameterDesc> parameters;
};

plx::GfxParameterDesc Tex(const char* n) { return {n, true, 0}; }
// The count is in floats: 16 for a mat4, 3 for a vec3, 1 for a scalar.
plx::GfxParameterDesc F(const char* n, uint32_t count) { return {n, false, count}; }

// BgHeight rebuilds the pixel's position in the drawn rectangle from its texture coordinate, moves
// it by g_mDrawLocal and scales -y by the standard height. With a height of 200, y = -50 gives
// 0.25; y = 0 or below the feet gives 0, and the standard height or more gives 1. The max() avoids
// a division by zero while the height is unset.
const char* kCharaBgLocals = R"(
uniform float g_fCharaBgStandardPixelHeight;
uniform mat4 g_mDrawLocal;
uniform float g_DrawLocalX;
uniform float g_DrawLocalY;
uniform float g_DrawLocalW;
uniform float g_DrawLocalH;
uniform float g_fStepTexture1DotSizeW;
uniform float g_fStepTexture1DotSizeH;
// Height of the pixel above the character's feet, 0 at the standard height's top.
float BgHeight()
{
    vec4 p = g_mDrawLocal * vec4(g_DrawLocalX + v_uv.x * g_DrawLocalW, g_DrawLocalY + v_uv.y * g_DrawLocalH, 0.0, 1.0);
    return clamp(-p.y / max(g_fCharaBgStandardPixelHeight, 1.0), 0.0, 1.0);
}
)";

// Pastes extraDecl at global scope and colour into main, between the palette lookup and the
// specular add. The snippet may change c, but must not declare another variable of that name. The
// result needs the palette flag, because main calls Pal.
std::string CharaBgBody(const char* extraDecl, const char* colour) {
  return std::string(kCharaBgLocals) + extraDecl +
         "void main()\n{\n    vec4 c = Pal(v_uv) * v_diffuse;\n" + colour +
         "    c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));\n    o_color = c;\n}\n";
}

// Builds the whole list afresh on every call. The snippets come first and the list at the end
// pairs them with technique names, so one body can serve several techniques.
std::vector<EffectFile> BuildEffectFiles() {
  const std::string bgColor = CharaBgBody("", "");
  // Darkens towards the feet: the factor is 0.85 at height 0, 0.925 halfway and 1 at the standard
  // height.
  const std::string bgColorFilter = CharaBgBody("", "    c.rgb *= mix(vec3(0.85), vec3(1.0), BgHeight());\n");
  // The highlight fades out linearly up to height g_fCharaBgSpecularHeight.x: with x = 0.5, a
  // pixel at 0.25 gets factor 0.5. The factor scales both s.rgb and s.a, whose product is added,
  // so the light falls off with its square, here to a quarter.
  const std::string bgSpecular = CharaBgBody(
      "uniform vec4 g_fCharaBgSpecularBase;\nuniform vec4 g_fCharaBgSpecularHeight;\n",
      "    float h = BgHeight();\n"
      "    vec4 s = g_fCharaBgSpecularBase * clamp(1.0 - h / max(g_fCharaBgSpecularHeight.x, 0.001), 0.0, 1.0);\n"
      "    c.rgb = min(c.rgb + s.rgb * s.a, vec3(1.0));\n");
  // The darkening applies to the sprite colour alone; the highlight is added afterwards at full
  // strength.
  const std::string bgSpecularFilter = CharaBgBody(
      "uniform vec4 g_fCharaBgSpecularBase;\nuniform vec4 g_fCharaBgSpecularHeight;\n",
      "    float h = BgHeight();\n"
      "    vec4 s = g_fCharaBgSpecularBase * clamp(1.0 - h / max(g_fCharaBgSpecularHeight.x, 0.001), 0.0, 1.0);\n"
      "    c.rgb = min(c.rgb * mix(vec3(0.85), vec3(1.0), h) + s.rgb * s.a, vec3(1.0));\n");
  // Replaces the alpha by the mean of the four direct neighbours, leaving the colour of the
  // centre. Where two of the four are opaque and two are clear, the result is 0.5, which softens
  // the outline. Each neighbour goes through Pal separately, because indices cannot be averaged.
  const std::string bgBokashi = CharaBgBody(
      "uniform float g_fCharaBgBokashiAlpha;\n",
      "    vec2 d = vec2(g_fStepTexture1DotSizeW, g_fStepTexture1DotSizeH);\n"
      "    float a = (Pal(v_uv + vec2(d.x, 0.0)).a + Pal(v_uv - vec2(d.x, 0.0)).a +\n"
      "               Pal(v_uv + vec2(0.0, d.y)).a + Pal(v_uv - vec2(0.0, d.y)).a) * 0.25;\n"
      "    c.a = a * v_diffuse.a * g_fCharaBgBokashiAlpha;\n");

  // The grey mix comes before the specular add, so the added light keeps its colour even at full
  // g_GrayScale.
  const char* paletteDraw = R"(uniform float g_GrayScale;
uniform vec2 g_fTexel;
void main()
{
    vec4 c = Pal(v_uv) * v_diffuse;
    c.rgb = mix(c.rgb, Gray(c.rgb), g_GrayScale);
    c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));
    o_color = c;
}
)";
  // Does its own lookup because Pal reads a fixed row. With g_fZeroPosV.x = -1, t runs from 1 at
  // the top of the image to 0 at the bottom; with four palettes the row then moves by up to 3 /
  // 32. A count of 1 or less keeps every pixel on row fPalPlusV.
  const char* paletteGrad = R"(uniform float g_fPalCount;
uniform vec2 g_fZeroPosV;
uniform vec2 g_fTexel;
void main()
{
    // Rows of the palette blend from the character's feet upwards.
    float t = clamp(g_fZeroPosV.x * v_uv.y + 1.0, 0.0, 1.0);
    float row = fPalPlusV + t * max(g_fPalCount - 1.0, 0.0) / 32.0;
    float index = floor(texture(u_tex, v_uv).a * 255.0 + 0.5);
    vec4 c = texture(tex_Palette, vec2((index + 0.5) / 256.0, row)) * v_diffuse;
    c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));
    o_color = c;
}
)";
  // Takes only the coverage from the palette entry; the colour is the flat vertex colour.
  const char* paletteFill =
      "void main()\n{\n    o_color = vec4(v_diffuse.rgb, Pal(v_uv).a * v_diffuse.a);\n}\n";
  const char* paletteShadow =
      "void main()\n{\n    o_color = vec4(0.0, 0.0, 0.0, Pal(v_uv).a * v_diffuse.a);\n}\n";
  // Works on the raw index: 0 is clear and any other index casts a full shadow. paletteShadow
  // above follows the alpha of the palette entry instead, so a half-transparent entry casts a
  // half-strength shadow.
  const char* indexShadow =
      "void main()\n{\n    float i = texture(u_tex, v_uv).a;\n"
      "    o_color = vec4(0.0, 0.0, 0.0, (i > 0.0 ? 1.0 : 0.0) * v_diffuse.a);\n}\n";
  const char* charaEx =
      "void main()\n{\n    vec4 c = Pal(v_uv) * v_diffuse;\n"
      "    c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));\n    o_color = c;\n}\n";
  // For images that hold real colours, not indices. g_fPtLastColor multiplies before the specular
  // add, so it must be (1, 1, 1) for an untinted part; at zero only the specular light remains.
  const char* partDraw = R"(uniform vec3 g_fPtLastColor;
void main()
{
    vec4 c = texture(u_tex, v_uv) * v_diffuse;
    c.rgb *= g_fPtLastColor;
    c.rgb = min(c.rgb + v_specular.rgb, vec3(1.0));
    o_color = c;
}
)";
  const char* partFill =
      "void main()\n{\n    o_color = vec4(v_diffuse.rgb, texture(u_tex, v_uv).a * v_diffuse.a);\n}\n";
  const char* partShadow =
      "void main()\n{\n    o_color = vec4(0.0, 0.0, 0.0, texture(u_tex, v_uv).a * v_diffuse.a);\n}\n";
  const char* partShadowTex = R"(uniform vec3 g_fPtLastColor;
void main()
{
    o_color = vec4(0.0, 0.0, 0.0, texture(u_tex, v_uv).a * v_diffuse.a);
}
)";

  // Nine-tap blur of tex_BlurBase along one axis, kept only where the mask is lit.
  auto panBlur = [](const char* axis) {
    // The axis text becomes the two arguments of vec2. The weights total 0.2270 + 2 * 0.3863 =
    // 0.9996, so brightness is kept. The blurred alpha is dropped, and the mask's red channel sets
    // the coverage.
    return std::string(
               "uniform sampler2D tex_BlurBase;\nuniform sampler2D tex_Mask;\nuniform vec2 fBlurTexel;\n"
               "void main()\n{\n    vec2 step = vec2(") +
           axis +
           ");\n    vec4 sum = vec4(0.0);\n    float weights[5] = float[](0.2270, 0.1945, 0.1216, 0.0540, 0.0162);\n"
           "    sum += texture(tex_BlurBase, v_uv) * weights[0];\n"
           "    for (int i = 1; i < 5; ++i) {\n"
           "        sum += texture(tex_BlurBase, v_uv + step * float(i)) * weights[i];\n"
           "        sum += texture(tex_BlurBase, v_uv - step * float(i)) * weights[i];\n    }\n"
           "    float m = texture(tex_Mask, v_uv).r;\n"
           "    o_color = vec4(sum.rgb, m * v_diffuse.a);\n}\n";
  };
  const std::string blurW = panBlur("fBlurTexel.x, 0.0");
  const std::string blurH = panBlur("0.0, fBlurTexel.y");
  // Joins the colour of one texture with the red channel of another as alpha; the vertex colour
  // contributes only its alpha.
  const char* maskCopy = R"(uniform sampler2D tex_Base;
uniform sampler2D tex_Mask;
void main()
{
    vec4 c = texture(tex_Base, v_uv);
    o_color = vec4(c.rgb, texture(tex_Mask, v_uv).r * v_diffuse.a);
}
)";

  // Screen blur of the drawn texture by "g_fPower" (x, y: texel steps; z, w: magnification).
  auto pointBlur = [](const char* axis) {
    // Five taps whose weights total 0.4 + 2 * 0.2 + 2 * 0.1 = 1. Alpha is blurred along with the
    // colour, so edges soften too.
    return std::string("uniform vec4 g_fPower;\nvoid main()\n{\n    vec2 step = vec2(") + axis +
           ");\n    vec4 sum = texture(u_tex, v_uv) * 0.4;\n"
           "    sum += (texture(u_tex, v_uv + step) + texture(u_tex, v_uv - step)) * 0.2;\n"
           "    sum += (texture(u_tex, v_uv + 2.0 * step) + texture(u_tex, v_uv - 2.0 * step)) * 0.1;\n"
           "    o_color = sum * v_diffuse;\n}\n";
  };
  const std::string pointBlurW = pointBlur("g_fPower.x, 0.0");
  const std::string pointBlurH = pointBlur("0.0, g_fPower.y");
  // The centre counts for half and each of the four neighbours for an eighth. Offsets come from z
  // and w, as x and y of the same vector belong to the two blur passes.
  const char* magFilter = R"(uniform vec4 g_fPower;
void main()
{
    vec2 d = g_fPower.zw;
    vec4 c = (texture(u_tex, v_uv) * 4.0 + texture(u_tex, v_uv + vec2(d.x, 0.0)) +
              texture(u_tex, v_uv - vec2(d.x, 0.0)) + texture(u_tex, v_uv + vec2(0.0, d.y)) +
              texture(u_tex, v_uv - vec2(0.0, d.y))) / 8.0;
    o_color = c * v_diffuse;
}
)";
  // The specular colour is not added light here but the dark tone, and diffuse is the bright one.
  // Pure green has luminance 0.587 and takes the diffuse colour; pure red has 0.299 and takes the
  // specular colour.
  const char* twoTone = R"(void main()
{
    vec4 t = texture(u_tex, v_uv);
    float g = dot(t.rgb, vec3(0.299, 0.587, 0.114)) > 0.5 ? 1.0 : 0.0;
    o_color = vec4(mix(v_specular.rgb, v_diffuse.rgb, g), v_diffuse.a);
}
)";
  const char* twoToneAlpha = R"(void main()
{
    vec4 t = texture(u_tex, v_uv);
    float g = dot(t.rgb, vec3(0.299, 0.587, 0.114)) > 0.5 ? 1.0 : 0.0;
    o_color = vec4(mix(v_specular.rgb, v_diffuse.rgb, g), t.a * v_diffuse.a);
}
)";
  // Reads the mask's alpha channel, whereas the copy and blur stages above read its red channel.
  const char* texMask = R"(uniform sampler2D tex_Mask;
void main()
{
    vec4 t = texture(u_tex, v_uv) * v_diffuse;
    o_color = vec4(t.rgb, t.a * texture(tex_Mask, v_uv).a);
}
)";
  // Grey is taken after the vertex colour is applied, so a tint changes only the brightness.
  // Serves both the talk and the background object technique.
  const char* mono = R"(void main()
{
    vec4 t = texture(u_tex, v_uv) * v_diffuse;
    o_color = vec4(vec3(dot(t.rgb, vec3(0.299, 0.587, 0.114))), t.a);
}
)";
  const char* bgNoSpecular = R"(uniform sampler2D tex_Base;
uniform float g_GrayScale;
void main()
{
    vec4 t = texture(tex_Base, v_uv) * v_diffuse;
    t.rgb = mix(t.rgb, vec3(dot(t.rgb, vec3(0.299, 0.587, 0.114))), g_GrayScale);
    o_color = t;
}
)";
  // The specular colour scales the texel, as t * (1 + specular): 0.4 with specular 0.5 becomes
  // 0.6, while black stays black. The grey mix follows, so the highlight turns grey as well.
  const char* bgSpecularStage = R"(uniform sampler2D tex_Base;
uniform float g_GrayScale;
void main()
{
    vec4 t = texture(tex_Base, v_uv) * v_diffuse;
    t.rgb = min(t.rgb + v_specular.rgb * t.rgb, vec3(1.0));
    t.rgb = mix(t.rgb, vec3(dot(t.rgb, vec3(0.299, 0.587, 0.114))), g_GrayScale);
    o_color = t;
}
)";
  // Scaling by alpha keeps the highlight off transparent pixels.
  const char* bgPaniSpecular = R"(uniform vec3 g_fBgSpecular;
void main()
{
    vec4 t = texture(u_tex, v_uv) * v_diffuse;
    o_color = vec4(min(t.rgb + g_fBgSpecular * t.a, vec3(1.0)), t.a);
}
)";
  // Bright parts of the source, tinted and blurred by a box of radius g_BlurRadius pixels.
  const char* bloom = R"(uniform float g_Blightness;
uniform float g_Power;
uniform float g_BiassR;
uniform float g_BiassG;
uniform float g_BiassB;
uniform float g_BlurRadius;
uniform float g_OnePixelUV;
vec3 Bright(vec2 uv)
{
    vec3 c = texture(u_tex, uv).rgb;
    return pow(c, vec3(max(g_Power, 0.1))) * vec3(g_BiassR, g_BiassG, g_BiassB) * g_Blightness;
}
void main()
{
    int r = int(ceil(g_BlurRadius));
    vec3 sum = vec3(0.0);
    float n = 0.0;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            sum += Bright(v_uv + vec2(x, y) * g_OnePixelUV);
            n += 1.0;
        }
    o_color = vec4(sum / n, 1.0) * v_diffuse;
}
)";
  // A pixel counts as an edge when its luminance differs from the mean of its four neighbours by
  // more than g_Threshold, and only then moves towards that mean. The vertical step assumes a 16:9
  // picture: at 1280 x 720, 1 / 1280 * 16 / 9 = 1 / 720.
  const char* fxaa = R"(uniform float g_Threshold;
uniform float g_LerpT;
uniform float g_OnePixelU;
void main()
{
    vec2 d = vec2(g_OnePixelU, g_OnePixelU * 16.0 / 9.0);
    vec3 c = texture(u_tex, v_uv).rgb;
    vec3 n = (texture(u_tex, v_uv + vec2(d.x, 0.0)).rgb + texture(u_tex, v_uv - vec2(d.x, 0.0)).rgb +
              texture(u_tex, v_uv + vec2(0.0, d.y)).rgb + texture(u_tex, v_uv - vec2(0.0, d.y)).rgb) * 0.25;
    float edge = abs(dot(c - n, vec3(0.299, 0.587, 0.114)));
    o_color = vec4(edge > g_Threshold ? mix(c, n, g_LerpT) : c, 1.0) * v_diffuse;
}
)";

  std::vector<plx::GfxParameterDesc> world = {F("g_mWorld", 16), F("g_mView", 16), F("g_mProj", 16)};
  // Both lists are taken by value, so world and bloomParams stay intact; the loop below still
  // needs bloomParams.
  auto with = [](std::vector<plx::GfxParameterDesc> a, std::vector<plx::GfxParameterDesc> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The bloom body rounds g_BlurRadius up to r and takes (2r + 1) squared samples per pixel: 2.5
  // gives r = 3 and 49 samples, 0 gives one. Cost therefore grows quickly with the radius.
  std::vector<plx::GfxParameterDesc> bloomParams = {
      F("g_Blightness", 1), F("g_Power", 1),     F("g_BiassR", 1),       F("g_BiassG", 1),
      F("g_BiassB", 1),     F("g_BlurRadius", 1), F("g_OnePixelUV", 1)};

  // File and technique names must match kCharaTechniqueSlots exactly. The BgColor techniques
  // ending in _Grad share the bodies of their plain counterparts. A new uniform in a body also
  // needs an entry in its file's parameter list.
  std::vector<EffectFile> files = {
      {"Shader/sh_chara.txt",
       {
           {"TecCharaDrawEx", false, true, charaEx},
           {"TecCharaDraw_V", true, true, paletteDraw},
           {"TecCharaDraw_V_Grad", true, true, paletteGrad},
           {"TecCharaDraw_ShadowV", true, false, indexShadow},
           {"TecCharaDraw_FillV", true, true, paletteFill},
           {"TecCharaPtDraw_V", true, false, partDraw},
           {"TecCharaPtDraw_FillV", true, false, partFill},
           {"TecCharaPtDraw_ShadowV", true, false, partShadow},
           {"TecCharaDraw_ShadowV_TEX", true, true, paletteShadow},
           {"TecCharaPtDraw_ShadowV_TEX", true, false, partShadowTex},
           {"TecCharaDrawBgColor_V", true, true, bgColor},
           {"TecCharaDrawBgColorFilter_V", true, true, bgColorFilter},
           {"TecCharaDrawBgColorSpecular_V", true, true, bgSpecular},
           {"TecCharaDrawBgColorSpecularFilter_V", true, true, bgSpecularFilter},
           {"TecCharaDrawBgColorBokashi_V", true, true, bgBokashi},
           {"TecCharaDrawBgColor_V_Grad", true, true, bgColor},
           {"TecCharaDrawBgColorFilter_V_Grad", true, true, bgColorFilter},
           {"TecCharaDrawBgColorSpecular_V_Grad", true, true, bgSpecular},
           {"TecCharaDrawBgColorSpecularFilter_V_Grad", true, true, bgSpecularFilter},
           {"TecCharaDrawBgColorBokashi_V_Grad", true, true, bgBokashi},
       },
       with(world, {Tex("tex_Palette"), F("fPalPlusV", 1), F("g_GrayScale", 1), F("g_fTexel", 2),
                    F("g_fPalCount", 1), F("g_fZeroPosV", 2), F("g_fPtLastColor", 3),
                    F("g_fCharaBgStandardPixelHeight", 1), F("g_mDrawLocal", 16),
                    F("g_DrawLocalX", 1), F("g_DrawLocalY", 1), F("g_DrawLocalW", 1),
                    F("g_DrawLocalH", 1), F("g_fStepTexture1DotSizeW", 1),
                    F("g_fStepTexture1DotSizeH", 1), F("g_fCharaBgSpecularBase", 4),
                    F("g_fCharaBgSpecularHeight", 4), F("g_fCharaBgBokashiAlpha", 1)})},
      {"Shader/sh_paniblur.txt",
       {{"TecCharaPtBlurDrawW", false, false, blurW},
        {"TecCharaPtBlurDrawH", false, false, blurH}},
       {Tex("tex_BlurBase"), Tex("tex_Mask"), F("fBlurTexel", 2)}},
      {"Shader/sh_panimask.txt",
       {{"TecCharaPtMaskCopy", false, false, maskCopy}},
       {Tex("tex_Base"), Tex("tex_Mask")}},
      {"Shader/sh_blur.txt",
       {{"CharaPointBlur_W", false, false, pointBlurW},
        {"CharaPointBlur_H", false, false, pointBlurH},
        {"CharaPointBlur_MagFilter", false, false, magFilter}},
       {F("g_fPower", 4)}},
      {"Shader/sh_mono.txt",
       {{"Tec2Tone", false, false, twoTone},
        {"Tec2Tone_Alpha", false, false, twoToneAlpha},
        {"TecTexMask", false, false, texMask}},
       {Tex("tex_Mask")}},
      {"Shader/sh_talkmono.txt", {{"TecTalkMono", false, false, mono}}, {}},
      {"Shader/sh_bgobject.txt", {{"TecBgObjectMono", false, false, mono}}, {}},
      {"Shader/sh_bgspeculer.txt",
       {{"TecBgNoSpeculer", false, false, bgNoSpecular},
        {"TecBgSpeculer", false, false, bgSpecularStage},
        {"TecBgPaniSpecular", false, false, bgPaniSpecular}},
       {Tex("tex_Base"), F("g_GrayScale", 1), F("g_fBgSpecular", 3)}},
      {"Shader/bg.txt",
       {{"bloom", false, false, bloom}, {"TinyFXAA", false, false, fxaa}},
       with(bloomParams, {F("g_Threshold", 1), F("g_LerpT", 1), F("g_OnePixelU", 1)})},
  };
  // Eleven more effects run the same bloom program, each registered under its own file name; n = 4
  // gives "Shader/bg4_4.txt" with technique "bloom4_4".
  for (int n = 1; n <= 11; ++n) {
    const std::string suffix = std::to_string(n) + "_" + std::to_string(n);
    files.push_back({"Shader/bg" + suffix + ".txt", {{"bloom" + suffix, false, false, bloom}}, bloomParams});
  }
  return files;
}

}  // namespace

// Turns each file into one effect description with a single pass per technique. It reads
// kWorldVertex, a string built during static initialisation, so it must not be called from another
// file's static initialiser.
void RegisterTechniqueEffectSources() {
  for (const EffectFile& f : BuildEffectFiles()) {
    plx::GfxEffectDesc desc;
    desc.parameters = f.parameters;
    for (const Technique& t : f.techniques) {
      plx::GfxPassDesc pass;
      // Without the flag the vertex source keeps its default value.
      if (t.world) pass.vertexSource = kWorldVertex;
      // The head comes first because GLSL wants #version before anything else, then the lookup,
      // whose functions must be declared before the body calls them.
      pass.fragmentSource = std::string(kFragmentHead) + (t.palette ? kPaletteLookup : "") + t.body;
      desc.techniques.push_back({t.name, {pass}});
    }
    // desc is created anew for each file, so it can be moved away here.
    plx::RegisterEffectSource(f.file, std::move(desc));
  }
}
