/*
 * Writes the battle pause menu's row table and a small folder of sample replays. ReplayViewRow and
 * Value append sections to one growing string, so the order of the calls is the order in the file.
 * SampleReplay fills a replay object, serializes it and sets the version in the finished bytes.
 * AddReplayViewSampleData adds both kinds of data, while AddPauseMenuSampleData can also be called
 * for the menu alone.
 */
#include "tools/sample_replayview.h"

#include <cstdint>
#include <string>
#include <vector>

#include "code/replay/replayfile.h"
#include "base/bytestream.h"
#include "tools/sampledata.h"

namespace {

// A replay of one empty round between the sample fighter and itself, saved on the given date.
std::vector<uint8_t> SampleReplay(uint16_t day, int32_t winner, uint32_t version = kReplayVersion)
{
    CReplayFile file;
    file.header.winner = winner;
    file.header.date = {2026, 12, day, 18, 30, 0};
    file.header.sides[1].controller = 1;
    // The block has to exist before serializing, as the bytes are taken from the object at that
    // moment.
    file.EnsureBlockCount(1);
    std::vector<uint8_t> bytes = file.SerializeToBytes();
    // The version is stored over the four bytes at offset 16, low byte first, after serializing.
    // This lets a caller give a replay another version while the rest of its contents is written
    // the usual way.
    bytes::StoreU32LE(bytes.data() + 16, version);
    return bytes;
}

// Appends one section. With values set it also writes "type = 1", and the callers then add the
// choices with Value directly after it.
void ReplayViewRow(std::string& ini, const char* key, const char* word, const char* info, bool values = false)
{
    ini += std::string("[") + key + "]\r\n";
    if (values) ini += "type = 1\r\n";
    ini += std::string("word = ") + word + "\r\ninfo = " + info + "\r\n";
}

// Appends one choice of a row, its section named by the row's key and a two-digit number:
// "ID_BATTLESPEED" with n = 2 gives [ID_BATTLESPEED02]. The padding covers 0 to 99. The number in
// the name and the stored value are separate arguments, though the rows below pass the same figure
// for both.
void Value(std::string& ini, const char* key, int n, const char* word, int value)
{
    ini += "[" + std::string(key) + (n < 10 ? "0" : "") + std::to_string(n) + "]\r\nword = " + word +
           "\r\nvalue = " + std::to_string(value) + "\r\n";
}

}  // namespace

void AddPauseMenuSampleData(CSampleDataBuilder& data)
{
    std::string ini = "// Rows of the battle pause menu, one section per row.\r\n";
    ReplayViewRow(ini, "ID_CONTINUE", "Continue", "Back to the battle.");
    ReplayViewRow(ini, "ID_NEXTCHALLENGE", "Next lesson", "Go on to the next lesson.");
    ReplayViewRow(ini, "ID_RETRY", "Retry", "Start the lesson again.");
    // A row passing true here needs its Value calls next, with the very same key, or its choices
    // end up under another name.
    ReplayViewRow(ini, "ID_CHALLENGRESTART", "Automatic restart", "Restart the lesson after a miss.", true);
    Value(ini, "ID_CHALLENGRESTART", 0, "Off", 0);
    Value(ini, "ID_CHALLENGRESTART", 1, "On", 1);
    ReplayViewRow(ini, "ID_VIEWDEMO", "Demonstration", "Watch how it is done.");
    ReplayViewRow(ini, "ID_MISSIONASSIST_ON", "Assist on", "Show the inputs while you play.");
    ReplayViewRow(ini, "ID_MISSIONASSIST_OFF", "Assist off", "Hide the inputs.");
    ReplayViewRow(ini, "ID_CHALLENGESELECT", "Lesson select", "Choose another lesson.");
    ReplayViewRow(ini, "ID_BATTLESPEED", "Battle speed", "How fast the lesson runs.", true);
    Value(ini, "ID_BATTLESPEED", 0, "Normal", 0);
    Value(ini, "ID_BATTLESPEED", 1, "Slow", 1);
    Value(ini, "ID_BATTLESPEED", 2, "Slowest", 2);
    ReplayViewRow(ini, "ID_INPUTDISP", "Input display", "Show the input history.", true);
    Value(ini, "ID_INPUTDISP", 0, "Off", 0);
    Value(ini, "ID_INPUTDISP", 1, "On", 1);
    ReplayViewRow(ini, "ID_REPLAY_PREVROUND", "Previous round", "Watch the round before.");
    ReplayViewRow(ini, "ID_REPLAY_NEXTROUND", "Next round", "Skip to the next round.");
    ReplayViewRow(ini, "ID_TOREPLAYASSIST", "Take over", "Play one side from a little earlier.", true);
    Value(ini, "ID_TOREPLAYASSIST", 0, "1P side", 0);
    Value(ini, "ID_TOREPLAYASSIST", 1, "2P side", 1);
    ReplayViewRow(ini, "ID_REPLAYASSIST_END", "End the takeover", "Give the side back to the replay.");
    ReplayViewRow(ini, "ID_REPLAYASSIST_RETRY", "Try again", "Take over from the same point.");
    ReplayViewRow(ini, "ID_COMMAND_LIST", "Command list", "The moves of your character.");
    ReplayViewRow(ini, "ID_SOUND_SETTING", "Sound", "Music and effect volumes.");
    ReplayViewRow(ini, "ID_BUTTON_SETTING", "Button settings", "Change the pad's buttons.");
    ReplayViewRow(ini, "ID_TOTRAININGMODE", "To training", "Practise this mission in training.");
    ReplayViewRow(ini, "ID_KEYBOARD_SETTING", "Keyboard settings", "Change the keys.");
    ReplayViewRow(ini, "ID_CHARACTERSELECT", "Character select", "Choose characters again.");
    ReplayViewRow(ini, "ID_SINGLE_PLAY_MENU", "Single-player menu", "Back to the single-player menu.");
    ReplayViewRow(ini, "ID_EXIT", "Main menu", "Leave the battle.");
    ReplayViewRow(ini, "ID_REPMENU", "Replay menu", "Back to the replay list.");
    ReplayViewRow(ini, "ID_NETEXIT", "Network menu", "Back to the network menu.");
    data.AddLooseText("System/str_jp/pausemenu.ini", ini);
}

void AddReplayViewSampleData(CSampleDataBuilder& data)
{
    AddPauseMenuSampleData(data);
    // The replays differ in day and winner, and the names in the case of their ending.
    data.AddLoose("Replay/FIRST.REP", SampleReplay(1, 0));
    data.AddLoose("Replay/second.rep", SampleReplay(2, 1));
    // Same bytes as second.rep, so the name alone sets the two apart.
    data.AddLoose("Replay/second.rep.bak", SampleReplay(2, 1));
    // Has a replay's ending but plain text inside, so the name does not tell what it holds.
    data.AddLooseText("Replay/notes.rep", "not a replay");
    // The one replay here with a version other than kReplayVersion; kept.rep in the same subfolder
    // has the usual one.
    data.AddLoose("Replay/older/old_version.rep", SampleReplay(3, 0, 0xC0000001u));
    data.AddLoose("Replay/older/kept.rep", SampleReplay(4, 1));
}
