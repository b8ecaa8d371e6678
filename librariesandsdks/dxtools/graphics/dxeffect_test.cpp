// Effects and effect tags: the technique table with shared effect files, tags by name, the
// frame's parameter store and its limits.
#include "librariesandsdks/dxtools/graphics/dxeffect.h"

#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Runs each test in its own temporary directory, which holds one small effect file with two
// techniques registered under the same relative name. The graphics member outlives TearDown, so
// effects are released while it still exists.
class Effects : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("zv_fx_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_ / "Shader");
        fs::current_path(dir_);
        // The file only has to open and read; the techniques come from the description registered
        // below.
        std::ofstream("Shader/test_a.fx") << "technique TecA {} technique TecB {}";
        plx::GfxEffectDesc desc;
        desc.techniques = {{"TecA", {{"", "void main(){}"}}}, {"TecB", {{"", "void main(){}"}}}};
        desc.parameters = {{"g_values", false, 4}, {"g_matrix", false, 16}, {"g_tex", true, 0}};
        plx::RegisterEffectSource("Shader/test_a.fx", desc);
        // InitEffectTechniqueTable keeps a table that is not empty, so entries left by earlier
        // code have to be freed first.
        FreeEffectTechniques();
        InitEffectTechniqueTable();
    }
    void TearDown() override
    {
        FreeEffectTechniques();
        // Leaves the directory before deleting it, as some systems refuse to remove the current
        // one.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    RecordingGraphics gfx_;
    fs::path old_, dir_;
};

}  // namespace

// Entries 1 and 3 name the same file, so they must point at one effect with two references but
// have different technique handles. The count is 4 because it includes the placeholder in slot 0
// and the gap at 2.
TEST_F(Effects, EntriesOfOneFileShareOneEffect)
{
    EXPECT_EQ(CreateEffectEntry("Shader/test_a.fx", 1, "TecA"), 1);
    EXPECT_EQ(CreateEffectEntry("Shader/test_a.fx", 3, "TecB"), 3);
    EXPECT_EQ(GetTechniqueCount(), 4);
    EXPECT_EQ(GetEffectTechniqueEntry(2), nullptr);
    ID3DXEffect* effect = GetEffectTechniqueEntry(1)->holder->effect;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(GetEffectTechniqueEntry(3)->holder->effect, effect);
    EXPECT_EQ(effect->RefCount(), 2u);
    EXPECT_NE(GetEffectTechniqueEntry(3)->technique, GetEffectTechniqueEntry(1)->technique);

    // Replacing entry 3 releases its reference.
    EXPECT_EQ(CreateEffectEntry("Shader/missing.fx", 3, "TecB"), 3);
    EXPECT_EQ(effect->RefCount(), 1u);
    EXPECT_EQ(GetEffectTechniqueEntry(3)->technique, 0u);
    EXPECT_EQ(CDxEffTag::CreateById(3), nullptr);  // no technique: no tag
}

// Compares the two ways of making a tag by name: CreateByName changes the current index, even to 0
// when the name is unknown, while CreateByNameOnly leaves it alone.
TEST_F(Effects, TagsByNameBecomeCurrentFromIndexOne)
{
    CreateEffectEntry("Shader/test_a.fx", 1, "TecA");
    EndFrameEffectTags();
    CDxEffTag* tag = CDxEffTag::CreateByName("TecA");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(GetDrawEffectTagIndex(), 1);
    EXPECT_EQ(GetEffectTagCount(), 2);  // the null entry at 0, then the tag
    EXPECT_EQ(CDxEffTag::CreateByName("NoSuchTechnique"), nullptr);
    EXPECT_EQ(GetDrawEffectTagIndex(), 0);
    CDxEffTag* only = CDxEffTag::CreateByNameOnly("TecA");
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(GetDrawEffectTagIndex(), 0);  // the current tag is not touched
    // This tag was not added to the frame's list, so EndFrameEffectTags would not delete it.
    delete only;
    // The first tag can still be reached by its index although it is no longer current.
    EXPECT_EQ(ApplyEffectTagByIndex(1), tag);
    EXPECT_EQ(ApplyEffectTagByIndex(0), nullptr);
    EXPECT_EQ(ApplyEffectTagByIndex(7), nullptr);
    EndFrameEffectTags();
    EXPECT_EQ(GetEffectTagCount(), 0);
}

TEST_F(Effects, ParametersAreCopiedIntoTheFrameStores)
{
    CreateEffectEntry("Shader/test_a.fx", 1, "TecA");
    CDxEffTag* tag = CDxEffTag::CreateByName("TecA");
    ASSERT_NE(tag, nullptr);
    float values[4] = {1, 2, 3, 4};
    tag->SetValue("g_values", values, 4);
    values[1] = 99;  // the caller's data may change afterwards
    // Four floats take 16 bytes of the value store, and one record 24 bytes of the other.
    EXPECT_EQ(GetEffectValueStoreOffset(), 16u);
    EXPECT_EQ(GetEffectRecordStoreOffset(), 24u);
    tag->SetTexture("g_tex", nullptr);
    EXPECT_EQ(tag->records.size(), 1u);  // a null texture records nothing

    D3DTEX_ST* tex = CreateManagedTexture(4, 4, D3DFMT_A8R8G8B8);
    const uint32_t refs = GetTextureD3D(tex)->RefCount();
    tag->SetTexture("g_tex", tex->tex);
    // The extra reference belongs to the recorded parameter and lasts until the tag is deleted at
    // the end of the frame.
    EXPECT_EQ(GetTextureD3D(tex)->RefCount(), refs + 1);
    tag->ApplyParams();
    ID3DXEffect* effect = tag->holder->effect;
    // Still 2, not 99: the effect receives the copy made when SetValue was called.
    EXPECT_EQ(effect->ParameterFloats(effect->GetParameterByName("g_values"))[1], 2.0f);
    EXPECT_EQ(effect->ParameterTexture(effect->GetParameterByName("g_tex")), GetTextureD3D(tex));
    EndFrameEffectTags();
    EXPECT_EQ(GetEffectValueStoreOffset(), 0u);
    // ApplyParams left the texture set on the effect, so it is cleared there before the count is
    // compared with the starting value.
    effect->SetTexture(effect->GetParameterByName("g_tex"), nullptr);
    EXPECT_EQ(GetTextureD3D(tex)->RefCount(), refs);
    ReleaseTexture(tex);
}

// Checks three limits in turn: the cap for new tags, the end of the value store and the end of the
// record store.
TEST_F(Effects, StoresRefuseWhatTheyCannotHold)
{
    CreateEffectEntry("Shader/test_a.fx", 1, "TecA");
    CDxEffTag* first = CDxEffTag::CreateByName("TecA");
    ASSERT_NE(first, nullptr);
    // Above 180,000 bytes of values no new tag is made and the current index is cleared.
    SetEffectValueStoreOffsetForTest(180001);
    EXPECT_EQ(CDxEffTag::CreateByName("TecA"), nullptr);
    EXPECT_EQ(GetDrawEffectTagIndex(), 0);
    // The last tag may still record up to the store's end, never past it.
    SetEffectValueStoreOffsetForTest(kEffectValueStoreBytes - 64);
    D3DXMATRIX m{};
    // The matrix needs 64 bytes and exactly 64 are left, so it fits. The single float after it
    // needs 4 more and is dropped without a record.
    first->SetMatrix("g_matrix", m);
    EXPECT_EQ(GetEffectValueStoreOffset(), kEffectValueStoreBytes);
    const float v = 1;
    first->SetValue("g_values", &v, 1);
    EXPECT_EQ(GetEffectValueStoreOffset(), kEffectValueStoreBytes);
    EXPECT_EQ(first->records.size(), 1u);

    // More records than the record store holds (5,461) are dropped.
    EndFrameEffectTags();
    CDxEffTag* tag = CDxEffTag::CreateByName("TecA");
    // 5,461 records of 24 bytes take 131,064 of 131,072 bytes, so the next one does not fit. Their
    // values need only 21,844 bytes, which means that the record store is the limit reached here.
    for (int i = 0; i < 6000; ++i) tag->SetValue("g_values", &v, 1);
    EXPECT_EQ(tag->records.size(), kEffectRecordStoreBytes / kEffectRecordBytes);
    EXPECT_LE(GetEffectRecordStoreOffset(), kEffectRecordStoreBytes);
}
