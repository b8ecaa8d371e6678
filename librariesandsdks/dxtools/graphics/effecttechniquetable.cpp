/*
 * Binds numbered shader slots to techniques, each named by an effect file and a technique inside
 * it. Set-up first registers the programs behind the file names, then walks the table once and
 * creates one entry per row. The file and technique strings are the only link to those programs,
 * so both sides must spell them alike.
 */
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"

#include "librariesandsdks/dxtools/graphics/dxeffect.h"

// Slots run without gaps, so slot n sits at index n - 1. Slots 37 to 47 follow the pattern
// bg<k>_<k> with k = slot - 36, so slot 40 is bg4_4. The length 47 is fixed here and in the
// header: a missing row would still compile and leave a zeroed entry with null names at the end.
const CharaTechniqueSlot kCharaTechniqueSlots[47] = {
    {1, "Shader/sh_chara.txt", "TecCharaDrawEx"},
    {2, "Shader/sh_chara.txt", "TecCharaDraw_V"},
    {3, "Shader/sh_chara.txt", "TecCharaDraw_V_Grad"},
    {4, "Shader/sh_chara.txt", "TecCharaDraw_ShadowV"},
    {5, "Shader/sh_chara.txt", "TecCharaDraw_FillV"},
    {6, "Shader/sh_chara.txt", "TecCharaPtDraw_V"},
    {7, "Shader/sh_chara.txt", "TecCharaPtDraw_FillV"},
    {8, "Shader/sh_chara.txt", "TecCharaPtDraw_ShadowV"},
    {9, "Shader/sh_paniblur.txt", "TecCharaPtBlurDrawW"},
    {10, "Shader/sh_paniblur.txt", "TecCharaPtBlurDrawH"},
    {11, "Shader/sh_panimask.txt", "TecCharaPtMaskCopy"},
    {12, "Shader/sh_chara.txt", "TecCharaDraw_ShadowV_TEX"},
    {13, "Shader/sh_chara.txt", "TecCharaPtDraw_ShadowV_TEX"},
    {14, "Shader/sh_blur.txt", "CharaPointBlur_W"},
    {15, "Shader/sh_blur.txt", "CharaPointBlur_H"},
    {16, "Shader/sh_blur.txt", "CharaPointBlur_MagFilter"},
    {17, "Shader/sh_mono.txt", "Tec2Tone"},
    {18, "Shader/sh_mono.txt", "Tec2Tone_Alpha"},
    {19, "Shader/sh_mono.txt", "TecTexMask"},
    {20, "Shader/sh_talkmono.txt", "TecTalkMono"},
    {21, "Shader/sh_bgobject.txt", "TecBgObjectMono"},
    {22, "Shader/sh_bgspeculer.txt", "TecBgNoSpeculer"},
    {23, "Shader/sh_bgspeculer.txt", "TecBgSpeculer"},
    {24, "Shader/sh_bgspeculer.txt", "TecBgPaniSpecular"},
    {25, "Shader/bg.txt", "bloom"},
    {26, "Shader/bg.txt", "TinyFXAA"},
    {27, "Shader/sh_chara.txt", "TecCharaDrawBgColor_V"},
    {28, "Shader/sh_chara.txt", "TecCharaDrawBgColorFilter_V"},
    {29, "Shader/sh_chara.txt", "TecCharaDrawBgColorSpecular_V"},
    {30, "Shader/sh_chara.txt", "TecCharaDrawBgColorSpecularFilter_V"},
    {31, "Shader/sh_chara.txt", "TecCharaDrawBgColorBokashi_V"},
    {32, "Shader/sh_chara.txt", "TecCharaDrawBgColor_V_Grad"},
    {33, "Shader/sh_chara.txt", "TecCharaDrawBgColorFilter_V_Grad"},
    {34, "Shader/sh_chara.txt", "TecCharaDrawBgColorSpecular_V_Grad"},
    {35, "Shader/sh_chara.txt", "TecCharaDrawBgColorSpecularFilter_V_Grad"},
    {36, "Shader/sh_chara.txt", "TecCharaDrawBgColorBokashi_V_Grad"},
    {37, "Shader/bg1_1.txt", "bloom1_1"},
    {38, "Shader/bg2_2.txt", "bloom2_2"},
    {39, "Shader/bg3_3.txt", "bloom3_3"},
    {40, "Shader/bg4_4.txt", "bloom4_4"},
    {41, "Shader/bg5_5.txt", "bloom5_5"},
    {42, "Shader/bg6_6.txt", "bloom6_6"},
    {43, "Shader/bg7_7.txt", "bloom7_7"},
    {44, "Shader/bg8_8.txt", "bloom8_8"},
    {45, "Shader/bg9_9.txt", "bloom9_9"},
    {46, "Shader/bg10_10.txt", "bloom10_10"},
    {47, "Shader/bg11_11.txt", "bloom11_11"},
};

void RegisterCharaTechniques() {
  // Must come before the loop, so that each file name has its program registered by the time an
  // entry refers to it.
  RegisterTechniqueEffectSources();
  for (const CharaTechniqueSlot& s : kCharaTechniqueSlots)
    CreateEffectEntry(s.file, s.slot, s.technique);
}
