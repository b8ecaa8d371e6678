// The line pictures of a win quote: "@LINE_CG@<index,line,x,y,w,h,sx,sy,sw,sh>" tags in the quote's
// text place a picture beside one of its lines. Ten records, filled while the quote is rendered.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/squirrelfunc/sqsquirrel.h"

struct LINE_CG_RECORD {
    int32_t line = -1;  // -1: no picture
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};
using LineCgRecords = std::array<LINE_CG_RECORD, 10>;

// The font manager's tag hook: 0 when the text at the cursor is no "@LINE_CG@" tag (the cursor
// unchanged); otherwise the record named by the tag is filled (indexes outside 0-9 store nothing; a
// tag without "<" resets record 0), the cursor moves past the tag's ">" (or to the end of the text
// when there is none) and the answer is 1.
int ParseLineCgTag(LineCgRecords& records, const char*& cursor);

// ---- the win-message table ------------------------------------------------------------------------

// Which of the winner's quotes is said against an opponent: per winning character (its master name,
// after a 0x81 0xA1 marker) M message columns and one line of M weights per opponent; the lot script
// "WinMesTableLotCallback" may change each weight through its slot "Average".
class CWinMessageTableCSV {
public:
    struct Entry {
        std::string key;
        int32_t messageCount = 0;
        std::vector<std::vector<std::string>> opponents;  // cells: opponent name, then the weights
    };

    virtual ~CWinMessageTableCSV() { Clear(); }
    // 0; -1 the file was not read; -2 an entry marker is missing (the entries read before stay);
    // -3 the lot script did not load (the file weights are used as they are).
    int Load(int32_t codePage, const char* path);
    void Clear();
    // The quote number: a weighted draw for requested -1, the requested-th candidate otherwise; 0
    // when nothing applies.
    int32_t Lot(int32_t winner, int32_t loser, int32_t requested);

    [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }

private:
    int32_t codePage_ = -1;
    std::vector<Entry> entries_;
    CSqScriptHandle script_;
};

// ---- win quotes ---------------------------------------------------------------------------------

// One win quote as a message file gives it: layout and its text lines.
struct CWinMessageScript {
    std::string fontName = "MS Gothic";
    int32_t x = 0, y = 0;
    int32_t fontHeight = 32, rubyHeight = 32, emphasisHeight = 32, emphasisOffsetY = 0, lineHeight = 32;
    int32_t drawX = 0, spare = 0, alignType = 0;
    uint32_t colour0 = 0xFFFFFFFFu, colour1 = 0xFF000000u;
    int32_t fontWeight = 0;
    std::vector<std::string> lines;
    std::string companionPath;

    void Reset() { *this = CWinMessageScript{}; }
};

// [0] quote number, [1] chara_type, [2..4] chara_type_sub 0-2, [5] spare, [6..8] chara_switchframe 0-2.
using WinMessageResult = std::array<int32_t, 9>;

// The message kinds' key prefixes: 0 "WinMes", 1 "WinMes3WinStreak", 2 "WinMes10WinStreak",
// 3 "WinMesArcadeWin", 4 "WinMesStoryWin", 5 "UnlockMes"; "" outside.
const char* WinMessageKeyPrefix(int32_t kind);
// The layout defaults of the win demo (font height, x, y, alignment type, picture-glyph height):
// section "WINDEMO" of the current talk configuration; a missing file or key reads 0.
struct WIN_DEMO_LAYOUT {
    int32_t fontHeight = 0, x = 0, y = 0, alignType = 0, cgFontHeight = 0;
};
WIN_DEMO_LAYOUT& WinDemoLayout();
// Reads the defaults from the current talk configuration into WinDemoLayout(); false (all 0) when
// no configuration is current or its file does not read.
bool LoadWinDemoLayout();
// The text form: 99 when the file begins with "WinMesScript" (else 0); found is 1 when the quote's
// key was found and the quote ended with "\e" or reached ten text lines.
int ReadWinMessageText(CWinMessageScript& message, const char* path, int32_t kind, int32_t number,
                       WinMessageResult& result, int32_t& found);
// The script form, loaded into the VM under "WinMesSqFile": its root table "WinMessage" gives the
// font name and colours (the layout defaults give the rest) and the quote array (slot "message");
// quote `number`'s text lines and "chara_" words go to the message and the result. The answer is
// the array's length (0 when the script did not load).
int ReadWinMessageScript(CWinMessageScript& message, CSquirrel* squirrel, const char* path, int32_t number,
                         WinMessageResult& result);
// The unlock message of a character's message file ("UnlockMes00:"): as a win quote, but without a
// companion text, at most six lines, "chara_type" lines skipped and no vertical alignment; the
// result word is 0. 99 when the file begins with "WinMesScript", else 0.
constexpr int32_t kMaxUnlockLines = 6;
int ReadUnlockMessage(CWinMessageScript& message, const char* path, int32_t& result, int32_t& found);
