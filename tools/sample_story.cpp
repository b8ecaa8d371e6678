#include "tools/sample_story.h"

#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/patwriter.h"
#include "tools/pixelcanvas.h"
#include "tools/sample_fighterface.h"
#include "tools/sample_shapes.h"
#include "tools/sample_stage.h"
#include "tools/sampledata.h"

namespace {

// Route 0: a talk, a battle, a save point that sets flag A, a talk that needs A, a battle and the
// ending. Route 1: a battle first, then two talks in one chapter, a save point and a last talk.
constexpr const char* kRouteTable = R"(// The story routes: elements run in order; a save point closes a chapter.
Route_Table <- {
    scriptpath = "./BattleRes/talk/script/99story/",
    List = [
        { StageTable = [
            { type = "talk", script = "100" },
            { type = 0 },
            { type = "savepoint", flag = ["A"] },
            { type = "talk", script = "101", checkFlag = ["A"] },
            { type = 0 },
            { type = "ending" },
        ] },
        { StageTable = [
            { type = 0 },
            { type = "talk", script = "200" },
            { type = "talk", script = "201" },
            { type = "savepoint", flag = ["b"] },
            { type = "talk", script = "202", checkFlag = ["B"] },
        ] },
    ]
};
)";

// The sample fighter's talk before its first arcade stage, over the battle, spoken by the fighter
// (its speaker line names it by its key in the name table): a question with two answers, each
// answer's own page (the second from the talk's text table), a shared line from sub.txt, then a
// pause that the companion script times before the talk ends.
constexpr const char* kStageTalk = "// Before the first stage.\r\n"
                                   "sample\r\n"
                                   // From black: the window opens towards the left speaker, the
                                   // background and the fighter come in, the talk music starts
                                   // quiet and swells, the fighter's voice plays.
                                   "\\@FADE_IN@<0,0,0,0,0>\\@SYSTEM@<1>\\@SYSTEM@<101>\\@BG_IN@<\"bg_sample00\",0,0>"
                                   "\\@CHARA_IN@<0,0,0,1,0>\\@BGM_PLAY@<0,120,20>\\@BGM_FADE@<0,-1,100,-1,0>"
                                   "\\@VOICE_PLAY@<0,\"sample_ready\",100>"
                                   "The first stage. Ready?\\k\r\n"
                                   "\\@JUNCTION@<2,\"Yes\",\"No\">\\@IF_GOTO@<3,\"A\",\"B\">\r\n"
                                   ":\"A\"\r\n"
                                   "sample\r\n"
                                   "Then let us go.\\k\r\n"
                                   "\\@GO_SUB@<\"sample_cheer\">\\@IF_GOTO@<0,\"END\">\r\n"
                                   ":\"B\"\r\n"
                                   "\\@TEXT_ID@<1>Not yet.\r\n\r\n"
                                   "\\@GO_SUB@<\"sample_cheer\">\r\n"
                                   ":\"END\"\r\n"
                                   // Night falls on the stage: the second stage loads behind
                                   // the talk. A talk-only character steps onto it beside the
                                   // fighter, facing it.
                                   "\\@LOAD_BATTLE_BG@<2>\\@NPC_LOAD_SYNC@<4,0,160,0,0>"
                                   // The stage shakes, the fighter hops, the other side dims, a
                                   // caption shows and the window closes before the pause.
                                   "\\@QUAKE@<2,16,30>\\@CHARA_EMOVE@<0,0,1>\\@CHARA_FOCUS_COLOR@<1,1>"
                                   "\\@EMG_SETUP@<24,8,8,0,28,20,2>\\@EMG_PRINT@<\"Round 1\",103,640,300>\\@SYSTEM@<10>"
                                   "\\sqw<1>\\@RETURN@<>\r\n";
// The texts "@TEXT_ID@" shows: id, first line, second line.
constexpr const char* kStageTalkTexts = "1,Not yet?,Too late for that.\r\n";
// The companion of the stage talk: its script wait lasts 30 frames of its own count.
constexpr const char* kStageTalkCompanion = "// Times the pause at the end of the stage talk.\n"
                                            "Talk <- {\n"
                                            "  frames = 0,\n"
                                            "  waitStart = -1,\n"
                                            "  function Update() { ::Talk.frames += 1; }\n"
                                            "  function Wait(n) {\n"
                                            "    if (::Talk.waitStart < 0) ::Talk.waitStart = ::Talk.frames;\n"
                                            "    if (::Talk.frames - ::Talk.waitStart < 30) return 1;\n"
                                            "    ::Talk.waitStart = -1;\n"
                                            "    return 0;\n"
                                            "  }\n"
                                            "};\n";
// The sub-scripts every talk can call. The buffer holds them right after the talk script, so a
// talk that reads past its own last line meets the end escape here and ends.
constexpr const char* kSubScripts = "// Shared sub-scripts of the talks.\r\n"
                                    "\\e\r\n"
                                    ":\"sample_cheer\"\r\n"
                                    "sample\r\n"
                                    "Here it comes!\\k\r\n"
                                    "\\@RETURN@<>\r\n";

// The talk character "npc000" (the sample figure's pictures, written with the sample
// character): its status, its one move, standing in the neutral talk move, and a sound list
// with the sample fighter's hit sound.
constexpr const char* kTalkNpcStatus = "// The talk character's status.\n"
                                       "Battle_Status <- { StartPosition = 0, AttackRate = 100 };\n";
constexpr const char* kTalkNpcMoves = "// The talk character only stands.\n"
                                      "npc000_MoveTable <- {\n"
                                      "  TalkMv_Neutral = {\n"
                                      "    function Init() { BMvTbl.SetPattern(\"stand\"); }\n"
                                      "  },\n"
                                      "};\n";
constexpr const char* kTalkNpcSounds = "// The talk character's sounds.\n"
                                       "SeList_Table <- { Volume = 10000, TableNum = 1, Path = [\"data/sample/se/\"],\n"
                                       "  Status = { [0] = { file = \"sample_hit\", category = 0, prio = 0 } } };\n";

// The speakers' names: a key as the scripts write it, the name the plate shows, two values.
constexpr const char* kNameTable = "key,name,value1,value2\r\n"
                                   "sample,Sample Fighter,0,0\r\n"
                                   "rival,The Rival,0,0\r\n";

// The talk font metrics of each language section: sixteen numbers, one a row.
std::string FontDrawInfo()
{
    static constexpr int32_t kValues[16] = {24, 11, 5, -4, 100, 100, 100, 100, 4, 24, 22, 11, 0, 0, 0, 0};
    std::string csv = "// Talk font metrics by language.\r\n";
    for (const char* code : {"jp", "us"}) {
        for (int32_t i = 0; i < 16; ++i) csv += std::string(i == 0 ? code : "") + "," + std::to_string(kValues[i]) + "\r\n";
    }
    return csv + "-1\r\n";
}

// The win quote's place on the screen: the arcade talk configuration's win-demo section.
constexpr const char* kTalkConfigWinDemo = "[WINDEMO]\r\n"
                                           "DEF_WINDEMO_NORMAL_FONT_H = 28\r\n"
                                           "DEF_WINDEMO_DRAW_FONT_X = 180\r\n"
                                           "DEF_WINDEMO_DRAW_FONT_Y = 420\r\n"
                                           "DEF_WINDEMO_DRAW_FONT_Y_ALIGN_TYPE = 1\r\n"
                                           "DEF_WINDEMO_CG_FONT_H = 32\r\n";

// The shared talk texts: the back-log's key guide, the hidden-window hint, the skip mark and the pause
// menu's items, in the order the talk player takes them.
// The shared talk texts in their places: 0 the back-log's key guide, 1 the pause menu's title, 5
// the hidden-window hint, 6 the skip mark, 7-22 the pause menu's labels and questions, then the
// back-log's own words.
constexpr const char* kBackLogTexts =
    "Up and down: choose   Confirm: hear the voice again   Cancel: close,"
    "Pause,Close,Up,Down,Press any button to show the window,SKIP,"
    "Back to the talk,Hide window,Sound,Message,Back log,Auto,Skip,Skip to the end of this talk?,"
    "End the talk,End this talk?,Title screen,Return to the title screen?,"
    "Return to the title screen? Progress since the last save point is lost.,Main menu,"
    "Return to the main menu?,Return to the main menu? Progress since the last save point is lost.,"
    "Voice,Name,Page,Top,Bottom,Newer,Older,Replay,Stop,Scroll,Select,Confirm,Cancel,Back,Log end\r\n";
// The pause menu's help line for each row, in the order of the arcade items.
constexpr const char* kPauseHelpTexts =
    "Skip this talk and go on.\r\n"
    "Read the pages of this talk again.\r\n"
    "Hide the message window to see the pictures.\r\n"
    "Change the music, effect and voice volumes.\r\n"
    "Change how the messages are shown.\r\n"
    "Leave the talk for the title screen.\r\n"
    "Leave the talk for the main menu.\r\n"
    "Close this menu and go on with the talk.\r\n";
constexpr const char* kNoticeTexts = "Obtained,You received:,OK\r\n";

// One pattern of the talk screen's animation set: a flat block stretched over a screen rectangle
// given relative to the screen centre.
struct TalkFrame {
    std::string name;
    int32_t x, y, width, height;
    uint32_t colour;
};

// The names of a numbered frame run as the talk parts build them ("%s%03d").
void AddNumbered(std::vector<TalkFrame>& frames, const std::string& base, int32_t first, int32_t count,
                 const TalkFrame& shape)
{
    for (int32_t i = 0; i < count; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", first + i);
        TalkFrame frame = shape;
        frame.name = base + number;
        frames.push_back(frame);
    }
}

// The talk screen's animation set: the message window opening, looping and closing, its four
// shapes and their tails towards either side, the ending window, the key-wait marks, the chapter
// title, the cinema-scope bars and the board over the battle stage.
std::vector<uint8_t> WindowPattern()
{
    std::vector<TalkFrame> frames;
    const TalkFrame window{"", -560, 130, 1120, 190, 0xC0101830u};
    AddNumbered(frames, "tk_win", 0, 4, {"", -560, 200, 1120, 50, 0xC0101830u});
    AddNumbered(frames, "tk_win", 100, 4, window);
    AddNumbered(frames, "tk_win", 300, 5, {"", -560, 210, 1120, 30, 0xC0101830u});
    AddNumbered(frames, "ed_win", 0, 6, {"", -600, 160, 1200, 160, 0x80000000u});
    for (int32_t type = 1; type <= 4; ++type) {
        const uint32_t tint = 0xC0000000u | uint32_t(0x10 * type) << 16 | 0x1830u;
        AddNumbered(frames, "mes_win" + std::to_string(type) + "_", 0, 6, {"", -560, 130, 1120, 190, tint});
        for (int32_t side = 1; side <= 2; ++side) {
            const int32_t x = side == 1 ? -440 : 400;
            AddNumbered(frames, "win" + std::to_string(type) + "_sippo" + std::to_string(side) + "p_", 0, 3,
                        {"", x, 100, 40, 30, tint});
        }
    }
    AddNumbered(frames, "icon", 0, 4, {"", -8, -8, 16, 16, 0xFFF0E060u});
    AddNumbered(frames, "icon", 100, 4, {"", -8, -8, 16, 16, 0xFF60E0F0u});
    AddNumbered(frames, "title_st", 0, 7, {"", -300, -320, 600, 60, 0xC0302010u});
    const TalkFrame bars{"", -640, -360, 1280, 90, 0xFF000000u};
    AddNumbered(frames, "mes_cinesco", 0, 6, bars);
    AddNumbered(frames, "mes_cinesco", 100, 1, bars);
    AddNumbered(frames, "mes_cinesco", 200, 6, bars);
    AddNumbered(frames, "mes_bgkakushi_", 0, 1, {"", -640, -360, 1280, 720, 0xFF203040u});

    CPatWriter pattern;
    pattern.AddDefaultRectShape();
    pattern.AddPage(0, "talk", 0, 16, 16, std::vector<uint32_t>(16 * 16, 0xFFFFFFFFu));
    CPaniPart part;
    part.name = "block";
    part.width = part.height = 16;
    part.sizeX = part.sizeY = 16;
    pattern.AddPart(0, part);
    int32_t index = 0;
    for (const TalkFrame& frame : frames) {
        CPaniPattern p;
        p.name = frame.name;
        auto placement = std::make_unique<CPaniPlacement>();
        placement->partId = 0;
        placement->zoomX = float(frame.width) / 16.0f;
        placement->zoomY = float(frame.height) / 16.0f;
        placement->x = frame.x;
        placement->y = frame.y;
        placement->colour = frame.colour;
        p.placements[0] = std::move(placement);
        pattern.AddPattern(index++, p);
    }
    return pattern.Finish();
}

// A talk picture: a filled rectangle with a lighter frame.
std::vector<uint8_t> TalkPicture(int32_t width, int32_t height, uint32_t fill)
{
    std::vector<uint32_t> argb(size_t(width * height), fill);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) argb[size_t(y * width + x)] = 0xFFF0F0F0u;
        }
    }
    return WriteTga(width, height, argb);
}

// The story menu's frames: the header band (0, 0, 512, 96) and the panel behind the illustrations
// (0, 96, 256, 160).
std::vector<uint8_t> StoryMenuFrames()
{
    PixelCanvas c(512, 256);
    c.Fill(0, 0, 512, 96, 0xE0102830u);
    c.Fill(0, 84, 512, 6, 0xFFC0A060u);
    c.Text(24, 24, 40, "STORY", 0xFFF0E0C0u);
    c.Fill(0, 96, 256, 160, 0xFFC0A060u);
    c.Fill(4, 100, 248, 152, 0xC0183038u);
    return c.Tga();
}

// The chapter plates: the locked plate on the first row, five chapter plates of their own shades
// below it, 512 x 80 each.
std::vector<uint8_t> StoryChapterPlates()
{
    PixelCanvas c(512, 512);
    const uint32_t shades[6] = {0xFF505050u, 0xFF2C5C7Cu, 0xFF7C4C2Cu, 0xFF3C7C4Cu, 0xFF6C3C7Cu, 0xFF7C6C2Cu};
    for (int row = 0; row < 6; ++row) {
        c.Fill(0, 80 * row, 512, 80, 0xFFE0D0B0u);
        c.Fill(3, 80 * row + 3, 506, 74, shades[row]);
        if (row == 0) c.Text(150, 22, 34, "LOCKED", 0xFFA0A0A0u);
    }
    return c.Tga();
}

// The chapter rows' icons and marks: the status and completed icons, the highlight, the announce
// overlay, the new mark, the number plate, the digits 0-9 (24 x 32 from v 128), the label and the
// unlit and lit dots.
std::vector<uint8_t> StoryMenuMarks()
{
    PixelCanvas c(256, 256);
    c.Disc(32, 32, 26, 0xFFC0C0C0u);
    c.Disc(32, 32, 18, 0xFF404850u);
    c.Disc(96, 32, 26, 0xFFF0C040u);
    c.Fill(84, 30, 8, 14, 0xFF403010u);
    c.Fill(90, 20, 20, 8, 0xFF403010u);
    c.Fill(128, 0, 64, 64, 0xFFFFFFFFu);
    c.Fill(192, 0, 64, 64, 0xFFFFFFFFu);
    c.Fill(0, 64, 96, 48, 0xFFE04030u);
    c.Text(14, 72, 28, "NEW", 0xFFFFFFFFu);
    c.Fill(96, 64, 96, 48, 0xFF181818u);
    c.Fill(98, 66, 92, 44, 0xFF303840u);
    for (int d = 0; d < 10; ++d) c.SevenSegmentDigit(24 * d + 4, 130, 16, 28, 3, d, 0xFFFFFFFFu);
    c.Fill(0, 176, 16, 16, 0xFF404040u);
    c.Disc(24, 184, 6, 0xFFFFE070u);
    c.Text(36, 180, 22, "CHAPTER", 0xFFF0E0C0u);
    return c.Tga();
}

// The menu background: eight frames of a full-screen backdrop placed at (640, 648), its band
// drifting from frame to frame.
std::vector<uint8_t> StoryMenuBackground()
{
    std::vector<Shape> shapes;
    for (int f = 0; f < 8; ++f) {
        char name[16];
        std::snprintf(name, sizeof name, "menu_bg%03d", f);
        const uint32_t band = 0xFF000000u | uint32_t(30 + 4 * f) << 16 | uint32_t(70 + 3 * f) << 8 | uint32_t(80 + 2 * f);
        shapes.push_back({name, 0, -640, -648, 1280, 720, band});
    }
    return ShapeFile(shapes);
}

// A chapter's illustration: the sample fighter's face sliding in from the left (three frames) and
// standing (name_in010); the locked chapters' one is the same face in shadow.
std::vector<uint8_t> StoryIllustration(int shade)
{
    PixelCanvas page(512, 512, 0);
    DrawSampleFighterFace(page, 0, 0, 360, false, shade);
    std::vector<PictureCut> cuts;
    const int32_t slide[3] = {-700, -660, -636};
    const uint32_t alpha[3] = {0x60, 0xA0, 0xE0};
    for (int f = 0; f < 3; ++f)
        cuts.push_back({"name_in00" + std::to_string(f), 0, 0, 360, 360, slide[f], -508, alpha[f] << 24 | 0xFFFFFFu});
    cuts.push_back({"name_in010", 0, 0, 360, 360, -624, -508, 0xFFFFFFFFu});
    return ShapeFile({}, page, cuts);
}

}  // namespace

// Route 0's first talk, before its first battle: two pages spoken by the sample fighter.
constexpr const char* kStoryFirstTalk = "// Route 0, chapter 0.\r\n"
                                        "sample\r\n"
                                        "The road starts here.\\k\r\n"
                                        "One more page before the fight.\\k\r\n";

void AddStorySampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("BattleRes/talk/script/99story/_table.txt", kRouteTable);
    data.AddLooseText("BattleRes/talk/script/99story/100.txt", kStoryFirstTalk);
    AddStageTalkSampleData(data);
    data.AddLoose("grpdat/csstory/csstory00.tga", StoryMenuFrames());
    data.AddLoose("grpdat/csstory/csstory01.tga", StoryChapterPlates());
    data.AddLoose("grpdat/csstory/csstory02.tga", StoryMenuMarks());
    data.AddLoose("grpdat/csstory/csstory_menu_bg00.pat", StoryMenuBackground());
    // Chapters 0 and 1 of the sample routes have their own illustration; 23 is the locked one.
    for (const auto& [number, shade] : {std::pair{0, 255}, std::pair{1, 200}, std::pair{23, 60}}) {
        char path[80];
        std::snprintf(path, sizeof path, "grpdat/csstory/csstory_cha/menu_illust%03d.pat", number);
        data.AddLoose(path, StoryIllustration(shade));
    }
}

std::string TalkLayoutIni()
{
    return "[CHARACTER]\r\n"
           "TALK_CHARA_IN_DEF_OFFSET_POS_X = 320\r\n"
           "TALK_CHARA_OUT_DEF_OFFSET_POS_X = 400\r\n"
           "TALK_CHARA_BACK_OFFSET_POS_X = 80\r\n"
           "TALK_CHARA_FRONT_OFFSET_POS_X = 40\r\n"
           "DEF_YURE_SIZE_H = 16\r\n"
           "[NAME]\r\n"
           "NORMAL_FONT_H = 22\r\n"
           "TALK_CHARA_NAME_LR_SPACE_W = 120\r\n"
           "TALK_CHARA_NAME_DEF_POS_Y_BASE = 480\r\n"
           "[MESSAGE]\r\n"
           "NORMAL_FONT_H = 24\r\n"
           "RUBY_FONT_H = 8\r\n"
           "CORRECT_ADD_LINE_H = 4\r\n"
           "TALK_MESSAGE_DEF_POS_X = 160\r\n"
           "TALK_MESSAGE_DEF_POS_Y = 540\r\n";
}

void AddArcadeTalkConfig(CSampleDataBuilder& data)
{
    data.AddLooseText("BattleRes/talk/script/ArcadeTalkMessageConfig.ini",
                      "; Talk message layout.\r\n" + TalkLayoutIni() + kTalkConfigWinDemo);
}

// The sample fighter's arcade ending: its ending talk (90), the talk that follows the staff roll
// on the ending route (95), the ending table, and the picture set with three credit pictures and
// two last pictures.
constexpr const char* kEndingTalk = "// The arcade ending.\r\n"
                                    "sample\r\n"
                                    "It is over. Thank you for playing.\\k\r\n";
constexpr const char* kFollowUpTalk = "// After the staff roll on the ending route.\r\n"
                                      "sample\r\n"
                                      "One more thing before we part.\\k\r\n";
constexpr const char* kEndingInfo = "[def]\r\n120\r\n94\r\n8192\r\n256\r\n-1310\r\n-1\r\n"
                                    "[ed_info]\r\nsample_end,120,94,0\r\n-1\r\n"
                                    "[ed_list]\r\nnormal,sample,0,sample_end\r\n-1\r\n";
constexpr const char* kEndingCgInfo = "credits,last,skip,fade,hold\r\n3,2,60,30,240\r\n"
                                      "ed_credit00\r\ned_credit01\r\ned_credit02\r\n";

void AddEndingTalkSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_90.txt", kEndingTalk);
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_95.txt", kFollowUpTalk);
    data.AddLooseText("BattleRes/talk/script/talk_ending_info.csv", kEndingInfo);
    data.AddLooseText("BattleRes/talk/st_ending/ed_cg_info.csv", kEndingCgInfo);
    const uint32_t creditColours[] = {0xFF283848u, 0xFF384828u, 0xFF482838u};
    for (int32_t i = 0; i < 3; ++i) {
        data.AddLoose("BattleRes/talk/st_ending/ed_credit0" + std::to_string(i) + ".tga",
                      TalkPicture(400, 240, creditColours[i]));
    }
    data.AddLoose("BattleRes/talk/st_ending/ed_last00.tga", TalkPicture(640, 360, 0xFF506070u));
    data.AddLoose("BattleRes/talk/st_ending/ed_last01.tga", TalkPicture(640, 360, 0xFF705060u));
    data.AddLoose("BattleRes/talk/st_ev/sample_ed001.tga", TalkPicture(480, 540, 0xFF604830u));
    data.AddLooseText("System/str_jp/TalkModePauseMenuHelpText.csv", kPauseHelpTexts);
}

void AddStageTalkSampleData(CSampleDataBuilder& data)
{
    AddEndingTalkSampleData(data);
    AddArcadeTalkConfig(data);
    data.AddLooseText("BattleRes/talk/script/talk_chara_name_table.csv", kNameTable);
    data.AddLooseText("BattleRes/talk/script/talk_font_draw_info.csv", FontDrawInfo());
    data.AddLooseText("BattleRes/talk/script/TalkMessageConfig.ini",
                      "; Story talk message layout.\r\n" + TalkLayoutIni() + "[BACKLOG]\r\nNORMAL_FONT_H = 24\r\nRUBY_FONT_H = 8\r\n");
    data.AddLooseText("System/str_jp/BackLog.csv", kBackLogTexts);
    // The back-log's sheet: header, selection frame cells and voice mark.
    data.AddLoose("BattleRes/talk/st_grp/talk00.tga", TalkPicture(1024, 128, 0xFF203040u));
    data.AddLooseText("System/str_jp/GetWindow.csv", kNoticeTexts);
    data.AddLoose("BattleRes/talk/st_pat/story_a00.pat", WindowPattern());
    // A background, an event picture and two faces of the sample fighter (character 0).
    data.AddLoose("BattleRes/talk/st_bg/bg_sample00.tga", TalkPicture(320, 180, 0xFF304860u));
    data.AddLoose("BattleRes/talk/st_ev/ev_sample00.tga", TalkPicture(480, 270, 0xFF804830u));
    data.AddLoose("BattleRes/talk/st_face/0000/st_face_0000_000.tga", TalkPicture(200, 400, 0xFF606090u));
    data.AddLoose("BattleRes/talk/st_face/0000/st_face_0000_001.tga", TalkPicture(200, 400, 0xFF906060u));
    // The fighter's voice for its first page.
    data.AddLoose("se/talk/sample_ready.wav", soundfile::ToneWav(392.0, 0.6, 0.3f));
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_50_01.txt", kStageTalk);
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_50_01.csv", kStageTalkTexts);
    data.AddLooseText("BattleRes/talk/script/sample/talk_sample_50_01_sq.txt", kStageTalkCompanion);
    data.AddLooseText("BattleRes/talk/script/sub.txt", kSubScripts);
    data.AddLooseText("data/_talk/npc000/npc000_sc.txt", kTalkNpcStatus);
    data.AddLooseText("data/_talk/npc000/npc000_mv.txt", kTalkNpcMoves);
    data.AddLooseText("data/_talk/npc000/npc000_se_list.txt", kTalkNpcSounds);
}
