// Test fixture of the arcade route: a battle world in scope, a character table of two ("a" with
// music 5, "b" with music 6), and the local side's route and stage index put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/loadcharaset/stagetable.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"

class TwoCharacterRouteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("System/BtlCharaTbl.txt",
                     "Chara_Table <- { Status = [\n"
                     "  { name_short = \"a\", name_long = \"A\", name_str = \"A\", bgm = 5 },\n"
                     "  { name_short = \"b\", name_long = \"B\", name_str = \"B\", bgm = 6 },\n"
                     "] };\n");
        ASSERT_TRUE(LoadBtlCharaTable());
        saved = GetLocalPcInfo().route;
        savedIndex = GetLocalPcInfo().stageIndex;
    }
    void TearDown() override
    {
        GetLocalPcInfo().route = saved;
        GetLocalPcInfo().stageIndex = savedIndex;
    }
    TempDataFolder folder;
    CBattleWorld world;
    CBattleScope scope{world};
    STAGE_TABLE saved;
    int32_t savedIndex = 0;
};
