/*
 * Builds the training mode's sample files in memory and passes them to the sample data builder.
 * The command lists are fixed script texts, while the menu definition is INI text that
 * TrainingMenuDefinition composes page by page through one Ini object. That object is a plain
 * accumulator: a key belongs to whichever section was opened last, so the order of the calls is
 * the structure of the result. PageDotPicture draws the two page markers, and
 * AddTrainingSampleData ties the results to their paths.
 */
#include "tools/sample_training.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/pixelcanvas.h"
#include "tools/sampledata.h"

namespace {

// The numbers link the two lists: cmdnum 2 and 3 here are the entries the sample character's list
// removes and renames, and 5 is unused here, so there it adds an entry. Renumbering a command here
// changes what that list acts on.
constexpr const char* kCommonCommands =
    "Training_cmdList <- { list = [\n"
    "  { cmdnum = 0, text = \"None\" },\n"
    "  { cmdnum = 1, text = \"Jump\", stick = 8 },\n"
    "  { cmdnum = 2, text = \"Back step\", stick = 4 },\n"
    "  { cmdnum = 3, text = \"Punch\" },\n"
    "  { cmdnum = 4, text = \"Guard\", stick = 4, flags = 1 }\n"
    "] }\n";

// The sample character renames the punch, removes the back step and adds a rising punch.
constexpr const char* kSampleCommands =
    "Training_cmdList <- { list = [\n"
    "  { cmdnum = 3, text = \"Quick jab\" },\n"
    "  { cmdnum = 2, text = \"del\", stick = 4 },\n"
    "  { cmdnum = 5, text = \"Rising punch\", stick = 6, flags = 2 }\n"
    "] }\n";

// One choice of a List: the word to show and the number it stands for. The number is independent
// of the position, as in kShowHide, where the first choice has the value 1.
struct TrainingValue {
    const char* word;
    int value;
};

// Appends INI text with CR LF line ends. Nothing is escaped or checked for duplicates, so a name
// or text must not contain a line break, and a repeated section is simply written again.
class Ini {
public:
    // Makes this the section that later Key calls fall into, until the next one is opened.
    void Section(const std::string& name) { text_ += "[" + name + "]\r\n"; }
    void Key(const std::string& key, const std::string& value) { text_ += key + "=" + value + "\r\n"; }
    // Writes the number in decimal through the text overload, so -1 comes out as "type=-1".
    void Key(const std::string& key, int value) { Key(key, std::to_string(value)); }
    // Writes a heading, marked by type -1. TrainingMenuDefinition starts each of its pages with
    // one.
    void Title(const char* section, const char* word)
    {
        Section(section);
        Key("type", -1);
        Key("word", word);
    }
    // Writes an entry without a type key, which sets it apart from headings, lists and numbers.
    // The without_ac key appears only when asked for; otherwise it is absent rather than 0.
    void Command(const char* section, const char* word, const char* info, bool withoutAc = false)
    {
        Section(section);
        Key("word", word);
        Key("info", info);
        if (withoutAc) Key("without_ac", 1);
    }
    // Writes the entry itself and then one subsection per choice. Afterwards the last choice's
    // subsection is still open, so an extra key for the entry itself can't be added by calling Key
    // after List.
    void List(const char* section, const char* word, const char* info, const std::vector<TrainingValue>& values)
    {
        Section(section);
        Key("type", 1);
        Key("word", word);
        Key("info", info);
        for (size_t n = 0; n < values.size(); ++n) {
            char sub[64];
            // The subsection name is the entry's name plus a two-digit index from 00: the second
            // choice of "RESTART" becomes "RESTART01", and the first of "CHARA_GAUGE01_" becomes
            // "CHARA_GAUGE01_00". A name that doesn't fit in sub would be cut short.
            std::snprintf(sub, sizeof sub, "%s%02zu", section, n);
            Section(sub);
            Key("word", values[n].word);
            Key("value", values[n].value);
        }
    }
    // Writes a numeric entry with its upper limit. Unlike List it has no info text and no
    // subsections.
    void Number(const char* section, const char* word, int max)
    {
        Section(section);
        Key("type", 3);
        Key("word", word);
        Key("max", max);
    }
    // The reference is valid as long as the Ini object lives; TrainingMenuDefinition returns a
    // copy of the text, so its local object may go.
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// These two lists are built during static initialisation, so the menu definition must not be
// requested from another file's static initialiser, where they may not exist yet.
const std::vector<TrainingValue> kOnOff = {{"OFF", 0}, {"ON", 1}};
// The order is the reverse of kOnOff: index 00 carries the value 1 and index 01 the value 0. Code
// that needs a state must go by the value, not by the position.
const std::vector<TrainingValue> kShowHide = {{"SHOW", 1}, {"HIDE", 0}};

// Returns the whole menu definition. Section names act as identifiers, while the words and infos
// are display text and can be changed freely.
std::string TrainingMenuDefinition()
{
    Ini ini;
    ini.Section("DATA");
    // Writes an R, G and B key for each of the three colours, for example
    // "MenuWord_DefaultColorR=255". The word colour is 255, 200, 60; both bar colours are 90, 160,
    // 255.
    for (const char* base : {"MenuWord_DefaultColor", "MenuBar_DefaultColor", "MenuBar_SelectColor"}) {
        // The conversion to std::string makes this a comparison of characters; comparing the two
        // pointers directly would not.
        const bool word = std::string(base) == "MenuWord_DefaultColor";
        ini.Key(std::string(base) + "R", word ? 255 : 90);
        ini.Key(std::string(base) + "G", word ? 200 : 160);
        ini.Key(std::string(base) + "B", word ? 60 : 255);
    }
    // Page 0: commands and general settings.
    ini.Title("TITLE01", "TRAINING MENU");
    // The values run from 0 to 4 and then jump: "Saved state" is the sixth choice, so its
    // subsection is RESTART05, but its value is 10.
    ini.List("RESTART", "Restart", "Start the round again from a position.",
             {{"Centre", 0}, {"Left", 1}, {"Right", 2}, {"Left corner", 3}, {"Right corner", 4}, {"Saved state", 10}});
    ini.Command("STATESAVE", "Save state", "Remember the whole battle as it is now.");
    ini.Command("STATELOAD", "Load state", "Return to the remembered battle.");
    ini.List("QUICKRESTARTSET", "Quick restart", "Start with a direction restarts at once.", kOnOff);
    ini.Command("COMMANDLIST", "Command list", "Show the moves of both fighters.");
    ini.List("ID_BATTLESPEED", "Battle speed", "How fast the battle runs.", {{"Normal", 0}, {"Slow", 1}});
    ini.Command("SOUNDSETTING", "Sound", "Volumes of music, voices and effects.");
    ini.Command("CONTROLERSETTING", "Controller", "Button settings of the pads.");
    ini.Command("KEYBOARDSETTING", "Keyboard", "Key settings of the keyboard.");
    ini.List("RANKMATCH_STANDBY_STOP", "Match stand-by", "Wait for a ranked match while training.", kOnOff);
    ini.Command("ALLDEFAULT", "All defaults", "Every setting back to its default.");
    ini.List("VSMESSAGEDISP", "Match messages", "Show the match messages.", kShowHide);
    // The one command here that gets the without_ac key.
    ini.Command("TOMISSIONMODE", "Missions", "Practise with the mission lessons.", true);
    ini.Command("CHARACTERSELECT", "Character select", "Choose other fighters.");
    ini.Command("EXIT", "Main menu", "Leave training.");
    ini.Command("CASUALMATCHEXIT", "Leave", "Back to the casual match menu.");
    ini.Command("NETEXIT", "Leave", "Back to the ranked match menu.");
    ini.Command("PLAYERMATCHEXIT", "Leave", "Back to the room.");
    // Page 1: characters, stage, music, gauges.
    ini.Title("TITLE07", "CHARACTERS");
    // These entries have type 1 like a List but no choice subsections, so they are written by hand
    // instead of through List.
    for (const char* s : {"CHANGECHARA_1P", "CHANGECHARA_2P", "CHANGECHARA_PC", "CHANGECHARA_ENEMY", "CHANGECHARA_BG",
                          "CHANGECHARA_BGM"}) {
        ini.Section(s);
        ini.Key("type", 1);
        const std::string name(s);
        // The background and music names are compared whole, because "CHANGECHARA_BG" is also the
        // beginning of "CHANGECHARA_BGM" and a substring test would mix them up. Names with
        // "ENEMY" or "2P" become "Dummy"; the remaining 1P and PC names become "Player".
        ini.Key("word", name == "CHANGECHARA_BG" ? "Stage" : name == "CHANGECHARA_BGM" ? "Music"
                        : name.find("ENEMY") != std::string::npos || name.find("2P") != std::string::npos ? "Dummy"
                                                                                                            : "Player");
        ini.Key("info", "Changes reload the battle.");
        if (name == "CHANGECHARA_BGM") ini.Key("info_ac", "Music of the arcade training battle.");
    }
    ini.Command("CHANGECHARA", "Apply", "Reload the battle with these choices.");
    ini.Section("CHARA_GAUGE");
    ini.Key("value", 2);
    // This gauge keeps its choices as numbered keys inside its own section, with type 2, where
    // List would open a subsection for each.
    ini.Section("CHARA_GAUGE00_");
    ini.Key("type", 2);
    ini.Key("word", "Player gauge");
    ini.Key("max", 100);
    ini.Key("count", 3);
    const char* levels[] = {"Empty", "Half", "Full"};
    // Writes the pairs word00=Empty, value00=0, word01=Half, value01=50, word02=Full, value02=100.
    // The loop bound, the levels array and the count key above must agree, and the last value
    // reaches the max of 100.
    for (int n = 0; n < 3; ++n) {
        char k[16];
        std::snprintf(k, sizeof k, "word%02d", n);
        ini.Key(k, levels[n]);
        std::snprintf(k, sizeof k, "value%02d", n);
        ini.Key(k, n * 50);
    }
    ini.List("CHARA_GAUGE01_", "Replay lock", "Locks the dummy's recordings.", kOnOff);
    ini.Number("INPUTDELAY", "Input delay", 8);
    // Page 2: life and gauges.
    ini.Title("TITLE02", "LIFE AND GAUGES");
    ini.List("LIFERECOVERY", "Life recovery", "Refill life after each combo.", {{"Auto", 0}, {"Off", 1}});
    std::vector<TrainingValue> lifeLevels;
    static const char* const kPercent[] = {"100%", "90%", "80%", "70%", "60%", "50%", "40%", "30%", "20%", "10%", "0%"};
    // The value counts steps of ten percent down from full life: 0 is "100%", 3 is "70%" and 10 is
    // "0%". The loop takes all eleven words, so its bound must follow the array's length.
    for (int i = 0; i <= 10; ++i) lifeLevels.push_back({kPercent[i], i});
    ini.List("LIFE1P", "Player life", "Life the player returns to.", lifeLevels);
    ini.List("LIFE2P", "Dummy life", "Life the dummy returns to.", lifeLevels);
    ini.List("SPXMODE", "Special gauge", "How the special gauge behaves.",
             {{"Normal", 0}, {"Refill", 1}, {"Drain", 2}, {"Double", 3}});
    ini.Number("SPXSTARTVAL1P", "Player start gauge", 20);
    ini.Number("SPXSTARTVAL2P", "Dummy start gauge", 20);
    ini.List("KXTMODE", "KXT gauge", "How the KXT gauges behave.",
             {{"Normal", 0}, {"Dummy empty", 1}, {"Player empty", 2}, {"Dummy judged", 3}, {"Player judged", 4},
              {"Dummy sunder", 5}, {"Player sunder", 6}});
    ini.Number("KXTSTARTVAL1P", "Player KXT blocks", 12);
    ini.Number("KXTSTARTVAL2P", "Dummy KXT blocks", 12);
    ini.Number("TSSTARTVAL", "First judgement", 10);
    ini.List("SUNDERMODE", "Sunder", "Sunder state at the start.", kOnOff);
    // Page 3: the dummy.
    ini.Title("TITLE03", "DUMMY");
    ini.List("ENEMYSTATUS", "Stance", "What the dummy does.",
             {{"Stand", 0}, {"Crouch", 1}, {"Jump", 2}, {"Computer", 3}, {"Second pad", 4}, {"Player", 5}});
    ini.List("ENEMYDEFENSE", "Guard", "Whether the dummy guards.", {{"None", 0}, {"All", 1}, {"Random", 2}});
    ini.List("ENEMYDEFTYPE", "Guard type", "How the dummy guards.", {{"Normal", 0}, {"Shield", 1}});
    ini.List("THROWRECOVERY", "Throw escape", "Whether the dummy escapes throws.", kOnOff);
    // The words count from 1 and the values from 0, so the choice shown as "5" has the value 4.
    ini.List("CPULEVEL", "Computer level", "Strength of the computer dummy.",
             {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}});
    ini.List("COUNTERHIT", "Counter hit", "Hits count as counter hits.", {{"Normal", 0}, {"Always", 1}});
    ini.List("GUARDSHIELD", "Guard shield", "The dummy shields its guards.", kOnOff);
    ini.List("GUARDSHIELDHIT", "Shield on hit", "Shield after being hit.", kOnOff);
    // The first choice has the value -1, so here index and value differ by one: ALLBOUNDRECOVERY00
    // is -1 and ALLBOUNDRECOVERY01 is 0.
    ini.List("ALLBOUNDRECOVERY", "Recovery", "All recoveries at once.",
             {{"Each", -1}, {"None", 0}, {"Quick", 1}, {"Late", 2}, {"Random", 3}});
    ini.List("AIRRECOVERY", "Air recovery", "Recovery in the air.", {{"None", 0}, {"Quick", 1}, {"Late", 2}});
    ini.List("DOWNRECOVERY", "Down recovery", "Recovery on the ground.", {{"None", 0}, {"Quick", 1}, {"Late", 2}});
    ini.List("QUICKRECOVERY", "Quick recovery", "Quick stand after a knock-down.", {{"None", 0}, {"Quick", 1}});
    // Page 4: recording.
    ini.Title("TITLE05", "RECORDING");
    ini.List("REPTYPE", "Replay", "When the dummy plays its recordings.",
             {{"Once", 0}, {"Loop", 1}, {"After recovery", 2}, {"Reaction", 3}, {"On hit", 4}, {"Reaction + move", 5}});
    ini.List("DUMMYRECTYPE", "Record start", "When recording starts.", {{"At once", 0}, {"First input", 1}});
    // Section names count from 0 and the words from 1: DUMMYSLOT_00 is shown as "Slot 1" and
    // DUMMYSLOT_09 as "Slot 10".
    for (int k = 0; k < 10; ++k) {
        char s[32], w[32];
        std::snprintf(s, sizeof s, "DUMMYSLOT_%02d", k);
        std::snprintf(w, sizeof w, "Slot %d", k + 1);
        ini.Section(s);
        ini.Key("word", w);
        ini.Key("info", "Confirm records into this slot.");
    }
    // A section that only supplies a word; it has no type and no info. WORD_CHANGEDELAYFRAME on
    // the next page is built the same way.
    ini.Section("WORD_NODUMMY");
    ini.Key("word", "(empty)");
    // Page 5: recovery moves.
    ini.Title("TITLE08", "RECOVERY MOVES");
    // Like the character entries, these have type 1 but list no choices here.
    for (const char* s : {"BOUNDRECOVERYMV", "BOUNDRECOVERYMV_1", "BOUNDRECOVERYMV_2", "BOUNDRECOVERYMV_3", "BOUNDRECOVERYMV_4"}) {
        ini.Section(s);
        ini.Key("type", 1);
        ini.Key("word", "Move");
        ini.Key("info", "A move the dummy answers a hit with.");
    }
    ini.Section("WORD_CHANGEDELAYFRAME");
    ini.Key("word", "Delay");
    // Page 6: displays.
    ini.Title("TITLE06", "DISPLAYS");
    ini.List("DAMAGEDISP", "Damage", "The damage panel.", kShowHide);
    ini.List("INPUTDISP", "Input history", "The input history.", kShowHide);
    ini.List("ATTACKSTATUSDISP", "Frame data", "The frame data panel.", kShowHide);
    ini.List("REPTIMEDISP", "Dummy status", "The recording status line.", kShowHide);
    ini.Command("VIEWSCREEN", "View", "Hide the menu to watch the battle.");
    return ini.Text();
}

// The training menu's page dots, 16 x 16: a grey ring for every page, a filled white dot for the
// current one.
std::vector<uint8_t> PageDotPicture(bool current)
{
    PixelCanvas dot(16, 16, 0);
    if (current) {
        // The same centre and radius as the grey disc below, so the marker keeps its size when the
        // current page changes.
        dot.Disc(8, 8, 6, 0xFFFFFFFFu);
    } else {
        // The order matters: the dark disc of radius 4 covers the middle of the grey one of radius
        // 6 and leaves a ring two pixels wide.
        dot.Disc(8, 8, 6, 0xFF8C8C8Cu);
        dot.Disc(8, 8, 4, 0xFF303030u);
    }
    return dot.Tga();
}

} // namespace

// Adds two command lists, the menu definition and both page dots. The texts go through
// AddLooseText and the TGA bytes through AddLoose.
void AddTrainingSampleData(CSampleDataBuilder& data)
{
    data.AddLooseText("System/cmd__common.txt", kCommonCommands);
    data.AddLooseText("System/cmd_sample.txt", kSampleCommands);
    data.AddLooseText("System/str_jp/trainingmenu.ini", TrainingMenuDefinition());
    data.AddLoose("grpdat/System/training_page_dot.tga", PageDotPicture(false));
    data.AddLoose("grpdat/System/training_page_dot_now.tga", PageDotPicture(true));
}
