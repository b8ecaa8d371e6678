// Test fixture: a recording graphics device and a data folder with talk pictures (background "bg",
// event picture "ev", faces 0 and 1 of character 0 and face 0 of character 1), and the layout
// configuration (IN 320, OUT 400, BACK 80, FRONT 40, shake height 16) current.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/talk/talkconfig.h"
#include "librariesandsdks/dxtools/testing/recording_graphics.h"
#include "librariesandsdks/dxtools/testing/tempdatafolder.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

class TalkPictureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        CSampleDataBuilder data(folder.path().string());
        const std::vector<uint8_t> picture = WriteTga(64, 32, std::vector<uint32_t>(64 * 32, 0xFF808080u));
        for (const char* path : {"st_bg/bg", "st_ev/ev", "st_face/0000/st_face_0000_000",
                                 "st_face/0000/st_face_0000_001", "st_face/0001/st_face_0001_000"}) {
            data.AddLoose(std::string("BattleRes/talk/") + path + ".tga", picture);
        }
        data.AddLooseText("layout.ini", "[CHARACTER]\r\nTALK_CHARA_IN_DEF_OFFSET_POS_X = 320\r\n"
                                        "TALK_CHARA_OUT_DEF_OFFSET_POS_X = 400\r\n"
                                        "TALK_CHARA_BACK_OFFSET_POS_X = 80\r\n"
                                        "TALK_CHARA_FRONT_OFFSET_POS_X = 40\r\nDEF_YURE_SIZE_H = 16\r\n");
        ASSERT_TRUE(data.Finish(nullptr));
        UnloadTalkMessageConfigs();
        ASSERT_TRUE(LoadTalkMessageConfig("layout.ini"));
    }
    void TearDown() override { UnloadTalkMessageConfigs(); }

    RecordingGraphics graphics;
    TempDataFolder folder;
};
