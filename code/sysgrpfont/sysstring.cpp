/*
 * Keeps a table of shared texts indexed by fixed ids. A load looks up each built-in key in the ini
 * and stores a heap copy of its text under the key's id; lookups hand out pointers to these
 * copies. Such a pointer lasts until its entry is replaced or cut off by a resize, or the table is
 * loaded again or freed. Having no table and having an empty one are different states, and
 * GetSysString answers them differently.
 */
#include "code/sysgrpfont/sysstring.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/inifile.h"

namespace {

// Pairs an ini key with its index in the table. The id is not the position in kKeys: 78 and 122
// are left out, so DUMMY_PLAY is the 79th key but has id 79, not 78. A new key also needs
// kSysStringKeyCount raised, or the list no longer fits its array.
struct SysStringKey {
    const char* key;
    int32_t id;
};

// clang-format off
constexpr SysStringKey kKeys[kSysStringKeyCount] = {
    {"YES", 0}, {"NO", 1}, {"ACCEPT", 2}, {"CANCEL", 3}, {"YES_E", 4}, {"NO_E", 5}, {"ACCEPT_E", 6},
    {"CANCEL_E", 7}, {"OK_E", 8}, {"SELECT", 9}, {"CHANGE", 10}, {"PAGESELECT", 11},
    {"RET_CHARASEL", 12}, {"RET_SINGLEPLAYMENU", 13}, {"RET_MAINMENU", 14}, {"RET_REPMENU", 15},
    {"RET_NETMENU", 16}, {"RET_CASUALMATCHMENU", 17}, {"RET_RANKMATCHMENU", 18}, {"RET_NETROOM", 19},
    {"RET_CHANGECHARA", 20}, {"RET_BATTLE", 21}, {"ERASE_MENU", 22}, {"RET_MENU", 23}, {"RETURN", 24},
    {"PADSETTING", 25}, {"KEYGUIDE", 26}, {"KEYINPUT", 27}, {"POSEMENU", 28}, {"REPFORWARD", 29},
    {"REPBACK", 30}, {"REPPAUSE", 31}, {"REPPLAY", 32}, {"REPSLOWON", 33}, {"REPSLOWOFF", 34},
    {"REPFFORWARDON", 35}, {"REPFFORWARDOFF", 36}, {"REPNEXTROUND", 37}, {"REPPREVROUND", 38},
    {"REPASSISTREADY", 39}, {"REPASSISTWORKING", 40}, {"RAPIDBEAT_NORMAL", 41}, {"RAPIDBEAT_AB", 42},
    {"RAPIDBEAT_NONE", 43}, {"RAPIDBEAT_AIRNONE", 44}, {"DEL_DUMMYSLOT", 45}, {"JOINPADWAIT", 46},
    {"JOINPADWAIT_ALL", 47}, {"CONTROLPADWAIT", 48}, {"DEFAULTITEM", 49}, {"DEFAULTALLITEM", 50},
    {"DEFAULTDAMAGEDISP", 51}, {"EXITMENU", 52}, {"VS_ONCEAGAIN", 53}, {"VS_ONCEAGAIN_INFO", 54},
    {"VS_RET_CHARASEL", 55}, {"VS_RET_CHARASEL_INFO", 56}, {"VS_RET_MAINMENU", 57},
    {"VS_RET_MAINMENU_INFO", 58}, {"VS_RET_NETWORKROOM", 59}, {"VS_RET_NETWORKROOM_INFO", 60},
    {"VS_END_RANKMATCH", 61}, {"VS_END_RANKMATCH_INFO", 62}, {"VS_WANT_PLAYERMATCH", 63},
    {"VS_WANT_PLAYERMATCH_INFO", 64}, {"VS_TOTALCOUNT", 65}, {"VS_TOTALWINS", 66},
    {"VS_CONSECTIVEWINS", 67}, {"VS_WINRATIO", 68}, {"VS_NETWAIT", 69}, {"REPSAVEOK", 70},
    {"REPSAVE", 71}, {"REPUPLOAD", 72}, {"CV_SCROLL", 73}, {"CV_CHANGECHARA", 74},
    {"CV_BASICCOMMAND", 75}, {"RANDOMSELECT", 76}, {"DUMMY_REC", 77}, {"DUMMY_PLAY", 79},
    {"DUMMY_WAIT", 80}, {"DUMMY_CONTROL", 81}, {"TM_RECOVER_NO", 82}, {"TM_RECOVER_YES", 83},
    {"TM_DUMMY_NO", 84}, {"TM_DUMMY_YES", 85}, {"TM_SETDEFAULT", 86}, {"TM_SELDIALOGOPEN", 87},
    {"TM_CHANGEDELAYFRAME", 88}, {"TM_SELCHANGE", 89}, {"TM_STARTDUMMY", 90}, {"TM_CLEARDUMMY", 91},
    {"RESULTUPLOAD_YESNO", 92}, {"RESULTUPLOAD_WAIT", 93}, {"CARD_MATCHES", 94}, {"CARD_WINS", 95},
    {"CARD_WINRATE", 96}, {"CARD_WINRATE_LEFT", 97}, {"CARD_WINRATE_RIGHT", 98},
    {"CARD_WINSTREAK_NOW_SINGLE", 99}, {"CARD_WINSTREAK_NOW_MULTI", 100}, {"TUTO_SELCOURSEMES", 101},
    {"TUTO_SELBGM", 102}, {"TUTO_SELCOURSE", 103}, {"TUTO_MVCATE", 104}, {"TUTO_MVCOLUMN", 105},
    {"TUTO_MESSKIP", 106}, {"TUTO_MESNEXT", 107}, {"TUTO_MESBACK", 108}, {"TUTO_RESTART", 109},
    {"TUTO_MENU", 110}, {"TUTO_NEXT", 111}, {"MISSION_SAMPLE", 112}, {"MISSION_SAMPLEPLAY", 113},
    {"MISSION_ASSISTPLAY", 114}, {"NETWORK_VS_NOW", 115}, {"NETWORK_VS_TOTAL", 116},
    {"REPLAY_MAKER", 117}, {"WORDPERIOD", 118}, {"PAGENEXTICON", 119}, {"CHRONICLE_SELCAPTER", 120},
    {"CHRONICLE_NEXTCAPTER", 121}, {"EN_KXTBREAK", 123}, {"EN_KXTSUNDER", 124},
    {"EN_INVALIDCOMBO", 125}, {"EN_SCORE", 126}, {"EN_TOTALSCORE", 127}, {"EN_TIME", 128},
    {"EN_WIN", 129}, {"EN_WINS", 130}, {"EN_HIT", 131}, {"EN_HITS", 132}, {"EN_TRAININGMODE", 133},
    {"EN_NORMALMODE", 134}, {"EN_ARCADEMODE", 135}, {"EN_SCOREATTACKMODE", 136},
    {"EN_TIMEATTACKMODE", 137}, {"EN_SURVIVALMODE", 138}, {"EN_CHALLENGER", 139}, {"EN_DAMAGE", 140},
    {"EN_COMBODAMAGE", 141}, {"EN_MAXCOMBODAMAGE", 142}, {"EN_RECOVER", 143}, {"EN_LIFEBONUS", 144},
    {"EN_TIMEBONUS", 145}, {"EN_COMBOBONUS", 146}, {"EN_PERFECTBONUS", 147}, {"EN_FINISHBONUS", 148},
    {"EN_STRAIGHTBONUS", 149}, {"EN_TOTAL", 150}, {"EN_CONTINUE", 151}, {"EN_GAMEOVER", 152},
    {"EN_PRESSSTARTBUTTON", 153}, {"EN_PRESSOPTIONSBUTTON", 154}, {"EN_PLEASEWAIT", 155},
    {"EN_IP", 156}, {"EN_TOTALIP", 157}, {"EN_STAGE", 158}, {"EN_FINALSTAGE", 159},
    {"EN_TOTALTIME", 160}, {"EN_MaximumVictoryStreak", 161}, {"EN_DEFAULT", 162}, {"EN_ROOT", 163},
    {"EN_RANK_MATCH", 164}, {"EN_PLAYER_MATCH", 165}, {"EN_NETWORK", 166}, {"EN_AUTO", 167},
    {"EN_RANDOM", 168}, {"EN_MUTE", 169}, {"EN_BGMSELECT", 170}, {"EN_MANTLEOFF", 171},
    {"EN_CHAPTER", 172}, {"EN_BESTTIME", 173}, {"EN_BESTSCORE", 174}, {"EN_BESTWIN", 175},
    {"EN_RIP", 176}, {"EN_RANK", 177},
};
// clang-format on

constexpr int32_t LargestKeyId()
{
    // Evaluated at compile time, so the assertion below can use it.
    int32_t largest = 0;
    for (const SysStringKey& k : kKeys) largest = k.id > largest ? k.id : largest;
    return largest;
}
// Ties the size in the header to the key list: the largest id is 177, which makes 178 slots. A key
// with a higher id stops the build until the constant follows.
static_assert(LargestKeyId() + 1 == kSysStringTableSize);

using Entry = std::unique_ptr<char[]>;

// The text must not be null. Copying n + 1 bytes takes the terminating zero along.
Entry SysStringCopyText(const char* text)
{
    const std::size_t n = std::strlen(text);
    Entry copy(new char[n + 1]);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

// Absent between a release and the next load; an empty table after a load without the file.
std::optional<std::vector<Entry>> g_table;

}  // namespace

int LoadSystemStrings()
{
    const auto file = ReadWholeFile("./System/str_jp/sysstring.ini");
    // Replaces any earlier table even when the file is missing, so texts handed out before this
    // call are gone in both cases. Without a file the new table stays empty, and GetSysString then
    // gives null instead of "".
    g_table.emplace();
    if (!file) return 1;
    // New slots start out null, and the ids without a key keep that value.
    g_table->resize(std::size_t(LargestKeyId() + 1));
    CIniFile ini;
    ini.LoadFromMemory(file->text());
    for (const SysStringKey& key : kKeys) {
        char value[256];
        // A result of 0 or less covers both a missing key and an empty value. The "*" stored for
        // them means that after a load from the file each id with a key has a text.
        const int n = ini.GetString("STRINGTABLE", key.key, value, int(sizeof value));
        (*g_table)[std::size_t(key.id)] = SysStringCopyText(n > 0 ? value : "*");
    }
    return 1;
}

// Differs from GetSysStringOrNull only while no table exists. Once there is one, this can return
// null too, so a caller cannot rely on getting a string.
const char* GetSysString(int32_t id)
{
    if (!g_table) return "";
    return GetSysStringOrNull(id);
}

const char* GetSysStringOrNull(int32_t id)
{
    // Compares with the current size rather than the constant, since ResizeSysStrings can make the
    // table shorter or longer.
    if (!g_table || id < 0 || std::size_t(id) >= g_table->size()) return nullptr;
    return (*g_table)[std::size_t(id)].get();
}

// The copy is made before the old entry is freed, so the text may point into the entry it
// replaces. Unlike a load, an empty text gives null and not "*".
void SetSysString(int32_t id, const char* text)
{
    if (!g_table || id < 0 || std::size_t(id) >= g_table->size()) return;
    (*g_table)[std::size_t(id)] = (text && *text) ? SysStringCopyText(text) : nullptr;
}

// Creates the table if there is none. Growing adds null slots and leaves the existing texts where
// they are; shrinking frees those beyond the count, and a negative count acts as 0. The next load
// sets its own size again.
void ResizeSysStrings(int32_t count)
{
    if (!g_table) g_table.emplace();
    g_table->resize(count > 0 ? std::size_t(count) : 0);
}

void FreeSysStrings()
{
    // Removes the table itself, whereas a resize to 0 keeps an empty one for which GetSysString
    // gives null.
    g_table.reset();
}

// Searches the built-in list, because the gaps in the ids rule out using the id as an index into
// it. The result does not depend on the table, so it also works before a load.
const char* GetSysStringKey(int32_t id)
{
    for (const SysStringKey& k : kKeys)
        if (k.id == id) return k.key;
    return nullptr;
}
