/*
 * Tests the table of character techniques at three levels: the numbering of its rows, the GLSL
 * programs behind its files, and the slot entries that registration builds from a data folder. The
 * first two tests read the table directly, while the last needs the files written and the GL
 * device up before it registers anything.
 */
#include "librariesandsdks/dxtools/graphics/effecttechniquetable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/gl_device.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"
#include "librariesandsdks/dxtools/testing/gl_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

namespace {

TEST(TechniqueTable, SlotsAreNumberedInOrder) {
  // insert().second is false for a name already in the set, so a repeated technique name fails at
  // its index.
  std::set<std::string> names;
  for (int i = 0; i < 47; ++i) {
    EXPECT_EQ(kCharaTechniqueSlots[i].slot, i + 1);
    EXPECT_TRUE(names.insert(kCharaTechniqueSlots[i].technique).second) << i;
  }
}

// Every technique of the table is a GLSL program of ours; each must compile and link.
TEST(TechniqueTable, EveryTechniqueCompilesAndLinks) {
  GraphicsDeviceSettings settings;
  auto device = plx::CreateGlDevice(nullptr, BuildPresentParameters(settings));
  ASSERT_NE(device, nullptr);
  RegisterTechniqueEffectSources();
  for (const CharaTechniqueSlot& s : kCharaTechniqueSlots) {
    const plx::GfxEffectDesc* desc = plx::FindEffectSource(s.file);
    ASSERT_NE(desc, nullptr) << s.file;
    plx::GfxEffect* effect = plx::GfxEffect::Create(device.get(), *desc);
    ASSERT_NE(effect, nullptr);
    device->CompileEffect(effect);
    plx::GfxHandle t = effect->GetTechniqueByName(s.technique);
    ASSERT_NE(t, 0u) << s.technique;
    // Handles count from 1 and 0 means not found, so t may equal the number of techniques and the
    // programs lie at t - 1.
    ASSERT_LE(t, effect->programs.size());
    for (uint32_t program : effect->programs[t - 1]) EXPECT_NE(program, 0u) << s.technique;
    effect->Release();
  }
}

TEST(TechniqueTable, FilesAreSharedAndAMissingFileLeavesItsSlotEmpty) {
  TempDataFolder folder;
  for (const CharaTechniqueSlot& s : kCharaTechniqueSlots)
    if (std::string(s.file) != "Shader/bg5_5.txt") folder.Write(s.file, "effect\r\n");
  GlGraphics gl;
  ASSERT_TRUE(gl.ok()) << "no GL device";
  RegisterCharaTechniques();
  // The count is one above the 47 rows, since slot numbers start at 1.
  EXPECT_EQ(GetTechniqueCount(), 48);
  for (const CharaTechniqueSlot& s : kCharaTechniqueSlots) {
    const CEffectTechniqueEntry* e = GetEffectTechniqueEntry(s.slot);
    ASSERT_NE(e, nullptr) << s.slot;
    // Slot 41 must still have an entry, but with technique 0.
    EXPECT_EQ(e->technique != 0, s.slot != 41) << s.technique;
  }
  EXPECT_EQ(GetEffectTechniqueEntry(2)->holder->effect, GetEffectTechniqueEntry(1)->holder->effect);
  EXPECT_EQ(GetEffectTechniqueEntry(3)->holder->effect, GetEffectTechniqueEntry(1)->holder->effect);
  EXPECT_EQ(CDxEffTag::CreateById(41), nullptr);
  CDxEffTag* tag = CDxEffTag::CreateByName("TecCharaPtDraw_V");
  EXPECT_NE(tag, nullptr);
  EndFrameEffectTags();
}

}  // namespace
