/*
 * Supplies the sample data of the tutorial, a fighter's missions and the score attack, mostly as
 * script texts held in constants. AddTutorialSampleData stores them under their paths and
 * generates the binary parts: input recordings, a voice tone and the menu background. The pieces
 * refer to each other by name, through script tables, text keys and file names, so a rename has to
 * be made on both sides. The lesson table reads values from the shared and character scripts while
 * it is being built, so those two have to run before it.
 */
#include "tools/sample_tutorial.h"

#include <cstdio>
#include <vector>

#include "librariesandsdks/dxtools/testing/soundwriter.h"
#include "tools/recordingwriter.h"
#include "tools/sample_shapes.h"
#include "tools/sampledata.h"

namespace {

// The count and the numbered dataNN keys belong together. Taken from a folder directly under
// grpdat, the relative path leads to grpdat/tutorial/_shared/lesson_common.txt, where kShared is
// stored.
constexpr const char* kDefine =
    "; Shared scripts of the common course.\r\n"
    "[data]\r\ncount=1\r\ndata00=../tutorial/_shared/lesson_common.txt\r\n";

// Creates the global table whose Enemy and PunchFlag the lesson items read. Removing a member
// breaks the lesson table as soon as its script runs.
constexpr const char* kShared =
    "// Helpers every course script may use.\n"
    "LessonCommon <- { Enemy = 0, PunchFlag = 3 };\n";

// The first lesson takes its player from this table, so it must exist before the lesson table is
// built.
constexpr const char* kCharaDefine = "LessonChara <- { Player = 0 };\n";

// Two categories, two filters, six items: a move step, a move-flag step with a spacer, gauge and
// combo steps, a timed item, a knock-out item and a ready stance behind a checkpoint (against a
// crouching, guarding enemy 300 pixels away); hints, "/" texts and talks with every command.
constexpr const char* kInfo =
    "Table <- {\n"
    "  menucount = 2,\n"
    "  menu = [ { title = \"/LESSON_BASICS\", explanation = \"/LESSON_BASICS_INFO\", category = 1 },\n"
    "           { title = \"/LESSON_COMBOS\", explanation = \"Strings of hits.\", category = 2 } ],\n"
    "  filtercount = 2,\n"
    "  filter = [ { title = \"Beginner\", filter = 1, titlechara = 0, compmessage = \"All done!\\\\nWell played.\" },\n"
    "             { title = \"Advanced\", filter = 2, titlechara = 0, compmessage = \"/LESSON_DONE\" } ],\n"
    "  listcount = 6,\n"
    "  list = [\n"
    "    { title = \"/LESSON_PUNCH\", explanation = \"Press A.\", category = 1, filter = 1, itemtype = 1,\n"
    "      player = LessonChara.Player, enemy = LessonCommon.Enemy, hint = \"/LESSON_PUNCH_HINT\",\n"
    "      skill = [ { type = 0, mvname = [\"Mv_Punch\"], pat = [1], time = 1, reset = 0, text = \"Punch once\" } ], skillcount = 1,\n"
    "      start = \"\\\\\\\\@GAUGEVIEW@<0>\\\\\\\\@BOXVIEW@<1,0,100,200,300,40>\\\\\\\\@TALK@\\r\\n/LESSON_PUNCH_TALK\\\\k\" +\n"
    "              \"\\\\\\\\@VOICE_PLAY@<0, lesson_01.ogg, 0>\\\\\\\\@WAIT@<30>\\\\\\\\@MESSAGE@\\r\\nWatch closely.\\\\k\" +\n"
    "              \"\\\\\\\\@MESSAGE_OUT@<1>\\\\\\\\@BOXVIEW@<0>\\\\\\\\@GAUGEVIEW@<1>\",\n"
    "      end = \"\\\\\\\\@TALK@\\r\\nNice.\\\\k\" },\n"
    "    { title = \"Flag step\", enemy = LessonCommon.Enemy, category = 1, filter = 2, itemtype = 2,\n"
    "      skill = [ { type = 1, mvflag = [LessonCommon.PunchFlag], time = 1, text = \"Raise the flag\" }, { type = -1 },\n"
    "                { type = 3, player = 0 }, { type = 0, mvname = \"Mv_Punch\", text = \"Then punch\" } ], skillcount = 4 },\n"
    "    { title = \"Gauges\", enemy = LessonCommon.Enemy, category = 2, filter = 2, itemtype = 4, kxttype = 1, startkxt_e = 1,\n"
    "      skill = [ { type = 2, gaugetype = 11, checktype = 1, checkvalue = 0, text = \"Empty the enemy's stock\" },\n"
    "                { type = 2, gaugetype = 20, checktype = 0, checkvalue = 3, text = \"Three hits\" } ], skillcount = 2 },\n"
    "    { title = \"In time\", enemy = LessonCommon.Enemy, category = 2, filter = 2, failedtype = 1, failed_time = 600,\n"
    "      failed_mv = [\"Mv_Neutral\"], skill = [ { type = 0, pat = 2, text = \"Throw the projectile\" } ], skillcount = 1 },\n"
    "    { title = \"Knock out\", enemy = LessonCommon.Enemy, category = 2, filter = 2, ko = 1, endtype = 0, saveslot = 20, skillcount = 0, skill = [] },\n"
    "    { title = \"Ready stance\", enemy = LessonCommon.Enemy, category = 1, filter = 1, kxttype = 1, skillcount = 3,\n"
    "      enemytype = 2, enemyguard = 1, startdistance = 300,\n"
    "      skill = [ { type = 0, mvname = \"Mv_Neutral\", reset = 2, time = 30, text = \"Stand ready\" }, { type = -1 },\n"
    "                { type = 2, gaugetype = 11, checktype = 1, checkvalue = 0, reset = 2, text = \"Keep the enemy's stock empty\" } ] }\n"
    "  ]\n"
    "};\n";

// The sample fighter's missions: the second item's enemy plays its own com script.
constexpr const char* kMissionInfo =
    "Table <- {\n"
    "  menucount = 3, menu = [ { title = \"Missions\", category = 0 }, { title = \"Basics\", category = 1 },\n"
    "                         { title = \"Combos\", category = 2 } ],\n"
    "  filtercount = 0, filter = [],\n"
    "  listcount = 2,\n"
    "  list = [\n"
    "    { title = \"Jab\", category = 1, skill = [ { type = 0, mvname = \"Mv_Punch\" } ], skillcount = 1 },\n"
    "    { title = \"Against the computer\", category = 2, stringID = \"vs_com\", enemytype = 19,\n"
    "      skill = [ { type = 2, gaugetype = 20, checktype = 0, checkvalue = 2 } ], skillcount = 1 }\n"
    "  ]\n"
    "};\n";

// The enemy script of the mission with stringID "vs_com". Its flag and button constants are not
// defined in the script itself, so they must already be known when it runs.
constexpr const char* kMissionCom =
    "global_com_tmp <- { guardavg = 100, skill_list = [\n"
    "  { tag = \"idle\", move_list = [ { wait = 30, flags = _eCMF_MoveEnd } ] },\n"
    "  { tag = \"poke\", checkfunc = function() { return 1; },\n"
    "    move_list = [ { button = _eComButton_A, wait = 20, flags = _eCMF_MoveEnd } ] } ] };\n";

// The step names its success function by number. Counted from zero, successfuncnum 1 is the second
// function of kScoreSuccess, the one returning 1.
constexpr const char* kScoreInfo =
    "Table <- { listcount = 1, list = [ { title = \"Score attack\",\n"
    "  skill = [ { type = 2, gaugetype = 21, checktype = 0, checkvalue = 1000, successfuncnum = 1 } ], skillcount = 1 } ] };\n";

// Adds members to a table that must already exist. The function count is written by hand and has
// to match the array's length.
constexpr const char* kScoreSuccess =
    "Tutorial_SuccesFuncTable.successfunclist <- [ function() { return 0; }, function() { return 1; } ];\n"
    "Tutorial_SuccesFuncTable.successfunccount <- 2;\n";

// The paths of the two text lists, one per line; they must equal the paths under which kListA and
// kListB are stored.
constexpr const char* kStringFile = "System/str_lesson_a.csv\r\nSystem/str_lesson_b.csv\r\n";
// Each line is a key and its text, split by a comma; none of these texts contains a further one.
// The lesson table refers to a key with a leading slash, so "/LESSON_PUNCH" belongs to "The
// punch".
constexpr const char* kListA =
    "LESSON_BASICS,Basics\r\nLESSON_BASICS_INFO,Moving and hitting.\r\nLESSON_COMBOS,Combos\r\n"
    "LESSON_PUNCH,The punch\r\nLESSON_PUNCH_HINT,Press A when close.\r\nLESSON_PUNCH_TALK,Let us start with a punch.\r\n";
// Holds the closing message of the "Advanced" filter in a list of its own, so that message depends
// on the second file being read too.
constexpr const char* kListB = "LESSON_DONE,Every advanced lesson cleared.\r\n";

}  // namespace

// Stores the lesson course first, then the missions and the score attack, and the menu background
// last.
void AddTutorialSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("System/stringfile.csv", kStringFile);
    data.AddLooseText("System/str_lesson_a.csv", kListA);
    data.AddLooseText("System/str_lesson_b.csv", kListB);
    data.AddLooseText("grpdat/tutorial/_tutorial/tutorialdefine.ini", kDefine);
    data.AddLooseText("grpdat/tutorial/_shared/lesson_common.txt", kShared);
    data.AddLooseText("grpdat/tutorial/_tutorial/_charadefine.txt", kCharaDefine);
    // The text passes two levels of escapes: eight backslashes before an "@" in the source are
    // four in the stored file and two in the script's string. The counts in the table are kept by
    // hand, and skillcount includes spacers: "Flag step" has 4 for three steps and one spacer of
    // type -1.
    data.AddLooseText("grpdat/tutorial/_tutorial/_info.txt", kInfo);
    // The first lesson's model punch (stand, press A, hold) and the dummy standing still.
    std::vector<uint16_t> punch(20, RecordingWord(5, 0));
    // Replaces the sixth of the twenty words, which leaves five idle words before the press and
    // fourteen after it.
    punch[5] = RecordingWord(5, 1);
    data.AddLoose("grpdat/tutorial/_tutorial/000mvp.dat", WriteTutorialRecordingFile({punch}));
    // Two recordings of equal length in one file; they differ in the first argument of
    // RecordingWord, 5 in one and 4 in the other.
    data.AddLoose("grpdat/tutorial/_tutorial/000mvc.dat",
                  WriteTutorialRecordingFile({std::vector<uint16_t>(30, RecordingWord(5, 0)),
                                              std::vector<uint16_t>(30, RecordingWord(4, 0))}));
    // The first talk's voice: a short spoken-like tone.
    data.AddLoose("se/tutorial/lesson_01.ogg", soundfile::EncodeOgg(1, 22050, soundfile::Tone(1, 22050, 8000, 330.0, 0.3f)));
    data.AddLooseText("grpdat/tutorial/sample/_info.txt", kMissionInfo);
    // The end of the file name is the mission's stringID, "vs_com"; change both together.
    data.AddLooseText("grpdat/tutorial/sample/_com_vs_com.txt", kMissionCom);
    data.AddLooseText("grpdat/tutorial/_scoreattack/_info.txt", kScoreInfo);
    data.AddLooseText("grpdat/tutorial/_scoreattack/_successfunc.txt", kScoreSuccess);
    // The lesson menu's background: eight screens of slowly shifting blue, placed from (640, 653).
    std::vector<Shape> background;
    // Adds 1, 2 and 4 to red, green and blue per screen. The last one, i = 7, is 0xFF172E4C, so no
    // channel overflows into its neighbour and alpha stays 0xFF.
    for (int32_t i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "menu_bg%03d", i);
        // The offset (-640, -653) cancels the placement point (640, 653), so the 1280 x 720
        // rectangle starts at the screen's top left corner.
        background.push_back({name, 0, -640, -653, 1280, 720, 0xFF102030u + uint32_t(i) * 0x00010204u});
    }
    data.AddLoose("grpdat/tutorial/tutorial_bg00.pat", ShapeFile(background));
}
