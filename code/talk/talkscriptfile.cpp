/*
 * Builds talk script paths from a set, a character, a chapter and numbers, and holds the layout
 * numbers and window pattern a talk is drawn with. The path builders share one stem builder, which
 * refuses a set or character without scripts before any number is appended. The layout numbers
 * live in one table for the whole file, which starts from defaults and is refilled from a
 * language's section of a CSV file. The pattern holder creates its data on demand and drops it on
 * release.
 */
#include "code/talk/talkscriptfile.h"

#include <cstdio>
#include <cstdlib>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/panimanager/pani_frame.h"
#include "code/savedata/systemsavedata.h"
#include "code/talk/talkrecorder.h"
#include "code/toolfunc/csvrowlist.h"

namespace {

struct ScriptSet {
    bool enabled;
    const char* prefix;
};
constexpr ScriptSet kScriptSets[8] = {{true, ""},  {false, ""}, {false, ""},       {false, ""},
                                      {false, ""}, {false, "cs_st_"}, {true, "br_"}, {false, ""}};

constexpr const char* kFontDrawInfoPath = "BattleRes/talk/script/talk_font_draw_info.csv";
constexpr const char* kWindowPatternPath = "BattleRes/talk/st_pat/story_a00.pat";
constexpr TalkFontDrawInfo kDefaultFontDrawInfo = {{24, 11, 5, -4, 100, 100, 100, 100, 4, 24, 22, 11, 0, 0, 0, 0}};

TalkFontDrawInfo g_fontDrawInfo = kDefaultFontDrawInfo;

bool SetEnabled(int32_t set) { return set >= 0 && set < 8 && kScriptSets[set].enabled; }

std::string FormatPath(const char* format, auto... args)
{
    // A longer result is cut to 511 characters and still ends with a NUL.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// The folder, prefix and short name part of a path, with the chapter where the set has chapters;
// the numbers follow. False for a disabled set or a character without a short name.
bool BuildPathStem(int32_t set, int32_t chara, int32_t chapter, std::string& out)
{
    out.clear();
    // The sign is tested before the cast below, which would turn -1 into a huge character number.
    if (!SetEnabled(set) || chara < 0) return false;
    char shortName[64] = {};
    CopyCharaShortName(uint32_t(chara), shortName);
    if (shortName[0] == '\0') return false;
    const char* prefix = kScriptSets[set].prefix;
    // With short name "abc", chapter 3 and number 5, set 0 gives
    // "BattleRes/talk/script/abc_03/talk_abc_03_05.txt". Set 6 ignores the chapter and gives
    // "BattleRes/talk/script/98br/abc/br_talk_abc_05.txt".
    if (set == kTalkScriptSetSpecial) {
        out = FormatPath("%s/98br/%s/%stalk_%s", kTalkScriptRoot, shortName, prefix, shortName);
    } else if (chapter == -1) {
        out = FormatPath("%s/%s/%stalk_%s", kTalkScriptRoot, shortName, prefix, shortName);
    } else {
        out = FormatPath("%s/%s_%02d/%stalk_%s_%02d", kTalkScriptRoot, shortName, chapter, prefix, shortName, chapter);
    }
    return true;
}

}  // namespace

bool BuildTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t chapter, std::string& out)
{
    if (!BuildPathStem(set, chara, chapter, out)) return false;
    out += FormatPath("_%02d.txt", number);
    return true;
}

bool BuildTalkScriptPathPair(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                             std::string& out)
{
    if (!BuildPathStem(set, chara, chapter, out)) return false;
    out += FormatPath("_%02d_%02d.txt", number, second);
    return true;
}

bool BuildNumberedTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                                 std::string& out)
{
    out.clear();
    if (set == kTalkScriptSetStory) return false;
    return second == -1 ? BuildTalkScriptPath(set, chara, number, chapter, out)
                        : BuildTalkScriptPathPair(set, chara, number, second, chapter, out);
}

const TalkFontDrawInfo& GetTalkFontDrawInfo() { return g_fontDrawInfo; }

bool LoadTalkFontDrawInfo() { return LoadTalkFontDrawInfoForLanguage(GetCurrentLanguage()); }

bool LoadTalkFontDrawInfoForLanguage(int32_t configuredLanguage)
{
    // Defaults go in first, so both early returns below leave them in place instead of the numbers
    // of a language loaded before.
    g_fontDrawInfo = kDefaultFontDrawInfo;
    CCsvTable table;
    if (!table.Open(kFontDrawInfoPath)) return false;
    if (table.SeekLanguage(CsvLanguageFromConfigured(configuredLanguage)) != 1) return false;
    // The language row itself holds the first number, the fifteen rows after it the others; a
    // row or cell the section lacks reads 0.
    for (int32_t i = 0; i < TalkFontDrawInfo::kCount; ++i) {
        const char* cell = table.GetCell(1, size_t(table.rowCursor + i));
        g_fontDrawInfo.values[i] = cell != nullptr ? int32_t(std::strtol(cell, nullptr, 10)) : 0;
    }
    return true;
}

// Defined here because the header only forward-declares CPaniData, and a unique_ptr needs the
// complete type to destroy it.
CTalkPaniData::CTalkPaniData() = default;
CTalkPaniData::~CTalkPaniData() = default;

void CTalkPaniData::Reset()
{
    data_ = std::make_unique<CPaniData>();
    data_->ResetMembers();
    data_->Load("");
}

bool CTalkPaniData::LoadWindowPattern()
{
    if (data_ == nullptr) Reset();
    if (!data_->Load(kWindowPatternPath)) return false;
    // Recorded after a successful load only. A failed load still leaves the data object held, so
    // Get() is not null then.
    RecordTalkPattern(kWindowPatternPath);
    data_->SetPosition(640, 360);
    return true;
}

void CTalkPaniData::Release() { data_.reset(); }
