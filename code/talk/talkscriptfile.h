// Talk script files: the names of a character's talk scripts, the holder of a loaded script, the
// talk font and layout metrics of the current language, and the talk screen's animation data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "librariesandsdks/dxtools/system/memallocator.h"

class CPaniData;

constexpr const char* kTalkScriptRoot = "BattleRes/talk/script";

// The script sets of the play modes: only set 0 (arcade and versus) and set 6 (the special arcade
// variant, folder "98br", prefix "br_") have numbered talk scripts.
constexpr int32_t kTalkScriptSetStory = 5;
constexpr int32_t kTalkScriptSetSpecial = 6;

// Writes a talk script's path from the script set, the character, the talk number and the
// chapter (-1 none; the special set has no chapters). False and an empty path for a set without
// scripts or a character without a short name.
bool BuildTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t chapter, std::string& out);
// The same with a second number after the talk number.
bool BuildTalkScriptPathPair(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                             std::string& out);
// A numbered talk's path with a second number, or without one when `second` is -1; false for the
// story set, whose scripts are reached through its route table.
bool BuildNumberedTalkScriptPath(int32_t set, int32_t chara, int32_t number, int32_t second, int32_t chapter,
                                 std::string& out);

// A loaded talk script (with a NUL after its last byte).
class CTalkScriptFileData : public CFileAllocMemoyData {};

// The sixteen talk font and layout numbers of the current language.
struct TalkFontDrawInfo {
    static constexpr int32_t kCount = 16;
    int32_t values[kCount];
};
const TalkFontDrawInfo& GetTalkFontDrawInfo();
// Reads "talk_font_draw_info.csv" for the configured language (0 Japanese ... 8 Spanish; any
// other value reads the Japanese section); false, with every number at its default, when the file
// or the language's section is missing.
bool LoadTalkFontDrawInfo();
bool LoadTalkFontDrawInfoForLanguage(int32_t configuredLanguage);

// The talk screen's animation data: the message window pattern file.
class CTalkPaniData {
public:
    CTalkPaniData();
    ~CTalkPaniData();
    CTalkPaniData(const CTalkPaniData&) = delete;
    CTalkPaniData& operator=(const CTalkPaniData&) = delete;

    // Holds fresh data without patterns.
    void Reset();
    // Loads "BattleRes/talk/st_pat/story_a00.pat", placed at the screen centre; false when it
    // does not load.
    bool LoadWindowPattern();
    void Release();
    [[nodiscard]] CPaniData* Get() const { return data_.get(); }

private:
    std::unique_ptr<CPaniData> data_;
};
