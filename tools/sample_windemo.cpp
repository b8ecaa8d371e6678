/*
 * Hands the texts, pictures and sounds of the win demo to a CSampleDataBuilder. The text files are
 * held as constant strings with the bytes they will have on disk, Fill paints striped pictures,
 * and the soundfile helpers produce tones. AddWinDemoSampleData is the single entry point; the
 * builder holds the bytes in memory until its Finish writes them. The pieces are tied by name: the
 * table's sample row matches the folder of the quote script, and its three quote columns
 * correspond to the labels WinMes00 to WinMes02.
 */
#include "tools/sample_windemo.h"

#include <cstdint>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/sample_stage.h"
#include "tools/sample_story.h"
#include "tools/sampledata.h"

namespace {

// One fighter against itself: quotes 0 and 2 are drawn 3 : 1, quote 1 never.
constexpr const char* kTable = "table,1\r\n"
                               "\x81\xA1" "sample,quote0,quote1,quote2\r\n"
                               "sample,3,0,1\r\n";

// The lot keeps the file's weights, but a perfect win always says quote 2.
constexpr const char* kLotScript = R"(// Weights of the win quotes.
WinMesTableLotCallback <- {
    Average = 0,
    Initialize = function() {},
    Finalize = function() {},
    Begin = function() {},
    Callback = function() {
        local info = tWinMessageTableCSVCallback.GetWinMesTableLotCallbackInfo();
        WinMesTableLotCallback.Average = info.Average;
        if (info.Perfect != 0) WinMesTableLotCallback.Average = info.MessageNo == 2 ? 1 : 0;
    },
    End = function() {},
};
)";

constexpr const char* kQuotes = "WinMesScript\r\n"
                                "// Win quotes of the sample fighter.\r\n"
                                "WinMes00:\r\n"
                                "chara_type 1\r\n"
                                "chara_type_sub1 2\r\n"
                                "That was a fair fight.\r\n"
                                "Come back when you are ready.\t(said calmly)\r\n"
                                "\\e\r\n"
                                "WinMes01:\r\n"
                                "You never had a chance. /* unused */\r\n"
                                "\\e\r\n"
                                "WinMes02:\r\n"
                                "chara_switchframe 40\r\n"
                                "\\@LINE_CG@<0,0,-40,0,32,32,0,0,32,32>Flawless!\r\n"
                                "Not a scratch on me.\r\n"
                                "\\e\r\n"
                                "WinMes3WinStreak00:\r\n"
                                "Three in a row. Who is next? // streak\r\n"
                                "\\e\r\n"
                                "WinMesArcadeWin00:\r\n"
                                "One more stage cleared.\r\n"
                                "\\e\r\n";

// The fallback folder: the text form gives the portrait words, the companion the text.
constexpr const char* kFallbackQuotes = "WinMesScript\r\n"
                                        "WinMes00:\r\n"
                                        "chara_type 0\r\n"
                                        "\\e\r\n";
// The line break inside the quoted field is a bare \n while the record ends in \r\n, so the
// two-line quote is one CSV field. Its first field repeats the label in kFallbackQuotes, which
// ties the two files together.
constexpr const char* kFallbackCompanion = "WinMes00,\"A winner without a name.\nStill a winner.\"\r\n";

// Only Update advances the frame, and Initialize resets it so that a second demo starts from zero.
// IsMessageStart gives 0 up to frame 59, then 1 at frame 60, 3 at frame 61 and 21 at frame 70.
constexpr const char* kDemoScript = R"(// The winner's demo: the quote is revealed two cells a frame from frame 60 on.
Scene_WinDemoFunc <- {
    frame = 0,
    ended = false,
    Initialize = function() { Scene_WinDemoFunc.frame = 0; Scene_WinDemoFunc.ended = false; },
    Update = function() { Scene_WinDemoFunc.frame += 1; },
    Render = function() {},
    Finalize = function() {},
    IsMessageStart = function() {
        local f = Scene_WinDemoFunc.frame;
        return f < 60 ? 0 : (f - 60) * 2 + 1;
    },
    SetMessageEnd = function() { Scene_WinDemoFunc.ended = true; },
};
)";

// Fills the same root table with the same six functions as kDemoScript, so a caller can use either
// script alike. IsMessageStart stays at 0, the value the other script gives before its frame 60.
constexpr const char* kObserveScript = R"(// The winner's demo as a room spectator sees it: no quote.
Scene_WinDemoFunc <- {
    Initialize = function() {},
    Update = function() {},
    Render = function() {},
    Finalize = function() {},
    IsMessageStart = function() { return 0; },
    SetMessageEnd = function() {},
};
)";


// Paints horizontal stripes of band rows each, beginning with colour and alternating with second.
// The band must not be zero, because each row number is divided by it.
std::vector<uint8_t> Fill(int32_t width, int32_t height, uint32_t colour, uint32_t second, int32_t band)
{
    // Both sides are widened to size_t before multiplying, so the pixel count is not computed in
    // 32-bit int.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * size_t(width) + size_t(x)] = (y / band) % 2 ? second : colour;
    }
    return WriteTga(width, height, pixels);
}

}  // namespace

// The order of the calls matters only when a path repeats: the builder keeps one entry per loose
// path, and the last one added wins.
void AddWinDemoSampleData(CSampleDataBuilder& data)
{
    AddArcadeTalkConfig(data);
    data.AddLooseText("BattleRes/win_mes/win_mes_table.csv", kTable);
    data.AddLooseText("BattleRes/win_mes/win_mes_table.txt", kLotScript);
    data.AddLooseText("BattleRes/win_mes/script/sample/winmes.txt", kQuotes);
    data.AddLooseText("BattleRes/win_mes/script/chr000/winmes.txt", kFallbackQuotes);
    data.AddLooseText("BattleRes/win_mes/script/chr000/winmes.csv", kFallbackCompanion);
    data.AddLoose("BattleRes/win_mes/cg/cg_image_font.tga", Fill(256, 256, 0xFFFFD040u, 0xFFFF8000u, 32));
    data.AddLoose("BattleRes/win_mes/cg/message_line_cg.tga", Fill(128, 64, 0xFFE04040u, 0xFF4040E0u, 32));
    data.AddLooseText("grpdat/Winner/winner_demo.txt", kDemoScript);
    data.AddLooseText("grpdat/Winner/winner_demo_observe.txt", kObserveScript);
    data.AddLoose("grpdat/sys_card/sys_player00.tga", Fill(512, 170, 0xE0203040u, 0xE0304060u, 85));
    data.AddLoose("grpdat/Winner/winner_side00.tga", Fill(256, 64, 0xFFFF5050u, 0xFFB4B4FFu, 32));
    // The sample fighter's plate icon on the player cards (character 0).
    data.AddLoose("grpdat/sys_card/plate_icon000.tga", Fill(64, 64, 0xFFD08040u, 0xFF804020u, 16));
    // The height is no multiple of the band here: 128 rows at 24 give five full stripes and a
    // sixth of 8 rows, in the second colour.
    data.AddLoose("grpdat/Winner/result_mes00.tga", Fill(128, 128, 0xFFFFFFFFu, 0xFFFFD000u, 24));
    const std::string voices = "se/winner_message/sample/sample_00_";
    const struct { int number; double hz; } kVoices[] = {{1000, 330.0}, {1001, 370.0}, {1002, 415.0},
                                                          {1100, 440.0}, {1200, 494.0}, {1500, 523.3}};
    // The number completes the file name, so the first entry becomes
    // se/winner_message/sample/sample_00_1000.wav. Each entry has its own frequency, which lets
    // the voices be told apart by ear.
    for (const auto& v : kVoices) data.AddLoose(voices + std::to_string(v.number) + ".wav", soundfile::ToneWav(v.hz, 0.6, 0.4f));
    // The 2 and the 22050 go to both calls and must be changed together, since the encoder is told
    // the format of the samples that Tone has just made.
    data.AddLoose("Bgm/win_demo.ogg",
                  soundfile::EncodeOgg(2, 22050, soundfile::Tone(2, 22050, 22050 * 3, 261.6, 0.3f)));
}
