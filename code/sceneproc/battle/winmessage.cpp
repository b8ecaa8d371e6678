/*
 * Chooses which quote a winner says and turns that quote into text lines, layout and picture
 * words. The table class reads weights per winner and opponent, lets a lot script change them, and
 * answers with a quote number. That number is then passed to one of two readers, one for a marked
 * text file with an optional CSV beside it and one for a Squirrel script; unlock messages share
 * the text reader. The readers copy their layout from one static record, so LoadWinDemoLayout has
 * to run before them or the font height and position are 0. The tag parser stands apart and fills
 * picture records from tags inside a text.
 */
#include "code/sceneproc/battle/winmessage.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <string_view>
#include <cstdlib>
#include <cstring>

#include "code/btlfunc/world/btlglobals.h"
#include "code/btlfunc/info/btlpcinfo.h"
#include "code/loadcharaset/btlcharatbl.h"
#include "code/sqfunccpp/scenestatus.h"
#include "code/squirrelfunc/sqslotread.h"
#include "code/talk/talkconfig.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/inifile.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "librariesandsdks/dxtools/files/eventlog.h"

namespace {

constexpr const char* kTag = "@LINE_CG@";

// One integer at p (optional sign, digits); false when none is there.
bool ReadInt(const char*& p, int32_t& out)
{
    // The digit test comes before strtol because strtol skips blanks and answers 0 when it finds
    // no number. On false neither p nor out changes, so the caller's default stays.
    const char* q = p;
    if (*q == '-' || *q == '+') ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    out = int32_t(v);
    p = end;
    return true;
}

}  // namespace

int ParseLineCgTag(LineCgRecords& records, const char*& cursor)
{
    if (!cursor || std::strncmp(cursor, kTag, std::strlen(kTag)) != 0) return 0;
    const char* p = cursor + std::strlen(kTag);
    int32_t values[10] = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    if (*p == '<') {
        ++p;
        for (int i = 0; i < 10; ++i) {
            while (*p == ' ') ++p;
            // The comma after a value is optional, but an empty value ends the reading: in
            // "<1,,5>" the second value is not a number, so everything after index 1 keeps its
            // default.
            if (!ReadInt(p, values[i])) break;
            while (*p == ' ') ++p;
            if (*p == ',') ++p;
        }
    }
    const int32_t index = values[0];
    // Indexes outside the ten records (negative ones too) store nothing.
    if (index >= 0 && index <= 9) {
        LINE_CG_RECORD& r = records[size_t(index)];
        r = LINE_CG_RECORD{values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8], values[9]};
    }
    // The search starts where reading stopped, so surplus values and unreadable text before the
    // ">" are skipped with the tag.
    const char* close = std::strchr(p, '>');
    cursor = close ? close + 1 : p + std::strlen(p);
    return 1;
}


namespace {

constexpr const char* kLotScript = "BattleRes/win_mes/win_mes_table.txt";
constexpr const char* kLotTable = "WinMesTableLotCallback";

// The data's lines (LF, CR or CR LF; NUL or byte 26 ends the data).
std::vector<std::string_view> SplitLines(std::string_view data)
{
    // The length 2 is passed because the literal begins with a NUL, which would otherwise end it
    // at once and leave an empty search set.
    const size_t end = data.find_first_of(std::string_view("\0\x1a", 2));
    if (end != std::string_view::npos) data = data.substr(0, end);
    // The lines are views into the caller's data, which must outlive them. Empty lines between
    // breaks are kept, since callers count lines, but a break at the very end adds none:
    // "a\r\n\r\nb\r\n" gives "a", "" and "b".
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < data.size()) {
        size_t stop = data.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) stop = data.size();
        lines.push_back(data.substr(start, stop - start));
        // CR LF has to count as one break; without this step the LF would add an empty line after
        // each line of such a file.
        if (stop < data.size() && data[stop] == '\r' && stop + 1 < data.size() && data[stop + 1] == '\n') ++stop;
        start = stop + 1;
    }
    return lines;
}

// The cells of one line; a quoted cell may hold commas, and two quotes stand for one.
std::vector<std::string> SplitCells(std::string_view line)
{
    // Starting with one cell means that even an empty line yields a cell, so callers may read
    // index 0 unchecked.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote is tested before the closing one, or "a""b" would lose its inner
            // quote mark.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cells.back() += c;
            }
        } else if (c == '"') {
            // A quote opens anywhere in a cell, not just at its start: ab"c,d"e becomes the single
            // cell abc,de. One left open runs to the end of the line.
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// Gives the ModeType value handed to the lot script. Battle modes 1 and 2 share one value, and
// mode 0 has its own only while playKind is 0.
int32_t ModeTypeOf(const BTL_STATUS& s)
{
    if (s.battleMode == 1 || s.battleMode == 2) return 4;
    if (s.battleMode == 0 && s.playKind == 0) return 1;
    return 0;
}

}  // namespace

void CWinMessageTableCSV::Clear()
{
    // Finalize is a function of the script's own table, so it must run before the unload. The test
    // lets Clear be repeated, or follow a load that failed, without a call into an absent script.
    if (script_.IsLoaded()) {
        script_.CallTableFunction(kLotTable, "Finalize");
        script_.Unload();
    }
    entries_.clear();
    codePage_ = -1;
}

int CWinMessageTableCSV::Load(int32_t codePage, const char* path)
{
    // The old table goes first, so a file that can't be read leaves an empty table and not the
    // previous one.
    Clear();
    const std::optional<WholeFile> file = path ? ReadWholeFile(path) : std::nullopt;
    if (!file) return -1;
    codePage_ = codePage;
    const std::vector<std::string_view> lines = SplitLines(std::string_view(file->text(), file->size));
    if (lines.empty()) return -1;
    const std::vector<std::string> first = SplitCells(lines[0]);
    // One number serves twice: it is the count of entries and also the count of opponent lines
    // taken after each entry's header. Those lines are taken without looking for a marker, so each
    // entry must supply that many. A missing or negative number gives 0, and the table is then
    // empty.
    const int32_t count = first.size() > 1 ? std::max(0, std::atoi(first[1].c_str())) : 0;
    size_t at = 1;
    for (int32_t n = 0; n < count; ++n) {
        while (at < lines.size() && lines[at].substr(0, 2) != "\x81\xA1") ++at;
        if (at >= lines.size()) return -2;
        const std::vector<std::string> header = SplitCells(lines[at].substr(2));
        Entry entry;
        entry.key = header[0];
        // The first empty header cell ends the count, so "key,A,B,,C" has two messages. The cells'
        // contents are not kept.
        for (size_t c = 1; c < header.size() && !header[c].empty(); ++c) ++entry.messageCount;
        ++at;
        // The entry's opponent lines; a file that ends early gives the lines there are.
        for (int32_t k = 0; k < count && at < lines.size(); ++k, ++at) entry.opponents.push_back(SplitCells(lines[at]));
        entries_.push_back(std::move(entry));
    }
    // The script is loaded last, so a return of -2 leaves it unloaded while the entries read so
    // far can still be drawn from.
    if (!script_.Load(GetBattleScriptVM(), kLotScript, "WinMesTable")) return -3;
    script_.CallTableFunction(kLotTable, "Initialize");
    return 0;
}

int32_t CWinMessageTableCSV::Lot(int32_t winner, int32_t loser, int32_t requested)
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    const char* winnerName = winner >= 0 && IsCharaEntryValid(uint32_t(winner)) ? GetCharaMasterName(uint32_t(winner)) : nullptr;
    const char* loserName = loser >= 0 && IsCharaEntryValid(uint32_t(loser)) ? GetCharaMasterName(uint32_t(loser)) : nullptr;
    if (!winnerName || !loserName) return 0;
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == winnerName; });
    if (entry == entries_.end()) return 0;
    const auto line = std::find_if(entry->opponents.begin(), entry->opponents.end(),
                                   [&](const std::vector<std::string>& cells) { return !cells.empty() && cells[0] == loserName; });
    if (line == entry->opponents.end()) return 0;

    CBattleWorld& w = Battle();
    WinMesTableLotCallbackInfo& info = GetWinMesTableLotCallbackInfo();
    // This record is held by reference and shared with other users of the getter. It is reset here
    // and again after "End", so no value of one draw is left for the next.
    info = WinMesTableLotCallbackInfo{};
    info.ModeType = ModeTypeOf(w.status);
    info.Stage = GetLocalPcInfo().stageIndex;
    info.WinCharaNo = winner;
    info.LoseCharaNo = loser;
    // Values outside the expected range are passed on as 0 rather than as they are; finishKind is
    // treated the same way with the range 0 to 3.
    info.WinType = w.roundFlow.winType >= 0 && w.roundFlow.winType <= 4 ? w.roundFlow.winType : 0;
    info.Perfect = w.roundFlow.perfect;
    info.SpecialFinish = w.roundFlow.finishKind >= 0 && w.roundFlow.finishKind <= 3 ? w.roundFlow.finishKind : 0;
    info.BaseMessageNo = requested;
    info.MessageNum = entry->messageCount;
    script_.CallTableFunction(kLotTable, "Begin");
    std::vector<std::pair<int32_t, int32_t>> candidates;
    int32_t total = 0;
    for (int32_t j = 0; j < entry->messageCount; ++j) {
        // Cell 0 holds the opponent's name, so message j has its weight in cell j + 1. A line that
        // is too short gives weight 0, which the script may still raise.
        const size_t cell = size_t(j) + 1;
        int32_t weight = cell < line->size() ? std::atoi((*line)[cell].c_str()) : 0;
        info.MessageNo = j;
        info.Average = weight;
        info.ExclusiveMes = false;
        script_.CallTableFunction(kLotTable, "Callback");
        if (script_.IsLoaded()) {
            // INT_MIN stands for a missing slot, so the file's weight is kept in that case. A 0
            // from the script is a real answer and removes the message.
            const int32_t slot = SqGetIntSlot(script_.GetRootSlot(kLotTable), "Average", INT_MIN);
            if (slot != INT_MIN) weight = slot;
        }
        // A negative weight counts as none: the running total never falls.
        if (weight <= 0) continue;
        // Each candidate stores the total up to and including itself. Weights 30, 0 and 50 give
        // the candidates (0, 30) and (2, 80) and a total of 80.
        total += weight;
        candidates.emplace_back(j, total);
    }
    script_.CallTableFunction(kLotTable, "End");
    info = WinMesTableLotCallbackInfo{};
    // This return also protects the modulo below from a total of 0.
    if (total <= 0) return 0;
    if (requested == -1) {
        // With the totals 30 and 80, a remainder of 0 to 29 picks message 0 and one of 30 to 79
        // picks message 2. The number comes from the battle's own generator, so a draw advances
        // its state.
        const int32_t r = w.random.Next() % total;
        for (const auto& [message, runningTotal] : candidates)
            if (runningTotal > r) return message;
        return 0;
    }
    // The request counts candidates, not message columns: with weights 30, 0 and 50, request 1
    // gives message 2. A request past the last candidate gives 0.
    if (requested >= 0 && size_t(requested) < candidates.size()) return candidates[size_t(requested)].first;
    return 0;
}

namespace {

constexpr int kMaxQuoteLines = 10;

// A text line of a quote: up to a tab or the start of a comment ("//" or "/*" ... "*/", which is
// dropped).
std::string QuoteText(std::string_view line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') break;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            const size_t close = line.find("*/", i + 2);
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        out += c;
    }
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The copy supplies the terminating NUL that atoi needs and a view lacks. The number must follow
// the name directly or after blanks; any other separator makes the value 0.
int32_t ValueAfter(std::string_view line, size_t at) { return std::atoi(std::string(line.substr(at)).c_str()); }

// A "chara_" line into the result; false for any other line.
bool ReadCharaLine(std::string_view line, WinMessageResult& result)
{
    // Names are matched as prefixes in this order, so longer ones must precede the shorter ones
    // they begin with. If "chara_type_sub" came first, "chara_type_sub1 5" would match it and
    // store 1 in word 2 instead of 5 in word 3.
    struct Key { const char* name; size_t word; } keys[] = {
        {"chara_type_sub0", 2}, {"chara_type_sub1", 3}, {"chara_type_sub2", 4}, {"chara_type_sub", 2},
        {"chara_switchframe0", 6}, {"chara_switchframe1", 7}, {"chara_switchframe2", 8}, {"chara_switchframe", 6},
        {"chara_type", 1},
    };
    for (const Key& k : keys) {
        if (StartsWith(line, k.name)) {
            result[k.word] = ValueAfter(line, std::strlen(k.name));
            return true;
        }
    }
    return false;
}

constexpr size_t kCompositionBytes = 1032;
constexpr size_t kCompanionRows = 200;

// The companion's text of the quote: the row whose first cell is the key (without its colon),
// searched in the first 200 rows up to the first empty row. nullopt when no row matches.
std::optional<std::string> CompanionText(const std::string& path, const std::string& key)
{
    const std::optional<WholeFile> file = ReadWholeFile(path.c_str());
    if (!file) return std::nullopt;
    std::string buffer(file->text(), file->size);
    CCsvRowList rows;
    rows.Parse(buffer.data(), buffer.size());
    for (size_t r = 0; r < rows.GetRowCount() && r < kCompanionRows; ++r) {
        const char* first = rows.GetCell(0, r);
        if (rows.IsEmptyRow(r) || !first) break;
        if (key == first) {
            // A matching row without a second cell still counts as a match with empty text, which
            // the caller treats differently from nullopt.
            const char* text = rows.GetCell(1, r);
            return std::string(text ? text : "");
        }
    }
    return std::nullopt;
}

// The composition the quote is read from when the companion holds its text: the quote's "chara_"
// lines of the text form, then the companion's text and the end mark; cut at 1,032 bytes.
std::string ComposeQuote(const std::vector<std::string_view>& lines, size_t keyLine, const std::string& text)
{
    std::string out;
    for (size_t at = keyLine + 1; at < lines.size() && !StartsWith(lines[at], "\\e"); ++at) {
        // The text file still decides the character pictures; its own text lines are left out here
        // because the companion's text replaces them.
        if (StartsWith(lines[at], "chara_")) out.append(lines[at]).append("\n");
    }
    out += text;
    out += "\n\\e";
    if (out.size() > kCompositionBytes) {
        LogDataError("ReadWinMessageText", __LINE__, "a quote of %zu bytes is cut to %zu", out.size(), kCompositionBytes);
        out.resize(kCompositionBytes);
    }
    return out;
}

}  // namespace

const char* WinMessageKeyPrefix(int32_t kind)
{
    static constexpr const char* kPrefixes[] = {"WinMes", "WinMes3WinStreak", "WinMes10WinStreak", "WinMesArcadeWin", "WinMesStoryWin", "UnlockMes"};
    return kind >= 0 && kind < 6 ? kPrefixes[kind] : "";
}

WIN_DEMO_LAYOUT& WinDemoLayout()
{
    // The record is created with all values 0 on the first call, and every later call returns the
    // same one.
    static WIN_DEMO_LAYOUT layout;
    return layout;
}

bool LoadWinDemoLayout()
{
    WIN_DEMO_LAYOUT& layout = WinDemoLayout();
    layout = WIN_DEMO_LAYOUT{};
    const char* path = GetTalkMessageConfigPath(GetCurrentTalkMessageConfig());
    CIniFile ini;
    if (!path || !ini.Load(path)) return false;
    layout.fontHeight = ini.GetInt("WINDEMO", "DEF_WINDEMO_NORMAL_FONT_H", 0);
    layout.x = ini.GetInt("WINDEMO", "DEF_WINDEMO_DRAW_FONT_X", 0);
    layout.y = ini.GetInt("WINDEMO", "DEF_WINDEMO_DRAW_FONT_Y", 0);
    layout.alignType = ini.GetInt("WINDEMO", "DEF_WINDEMO_DRAW_FONT_Y_ALIGN_TYPE", 0);
    layout.cgFontHeight = ini.GetInt("WINDEMO", "DEF_WINDEMO_CG_FONT_H", 0);
    return true;
}

namespace {

// The reader of win quotes and unlock messages. An unlock message (kind 5, number 0) has no
// companion text, at most six lines, its "chara_type" lines skipped and no vertical alignment.
int ReadMessageText(CWinMessageScript& message, const char* path, int32_t kind, int32_t number,
                    WinMessageResult& result, int32_t& found, bool unlock)
{
    message.Reset();
    found = 0;
    const std::optional<WholeFile> file = path ? ReadWholeFile(path) : std::nullopt;
    if (!file) return 0;
    const std::string_view data(file->text(), file->size);
    if (data.size() < 12 || !StartsWith(data, "WinMesScript")) return 0;
    // Reset has just restored the default font name, and the text form clears it again, so a
    // message read this way has no font name of its own.
    message.fontName.clear();
    const WIN_DEMO_LAYOUT& layout = WinDemoLayout();
    message.fontHeight = layout.fontHeight;
    message.x = layout.x;
    message.y = layout.y;
    message.alignType = layout.alignType;
    // The configuration gives no ruby height, so the default of 32 from Reset applies: a font
    // height of 24 makes a line height of 56.
    message.lineHeight = message.fontHeight + message.rubyHeight;
    message.drawX = 0;
    message.fontWeight = 0;

    char key[48];
    // Number 7 of kind 0 gives "WinMes07:". The colon is part of the key because without it number
    // 10 would also match the line "WinMes10WinStreak00:".
    std::snprintf(key, sizeof key, "%s%02d:", WinMessageKeyPrefix(kind), number);
    std::vector<std::string_view> lines = SplitLines(data);
    size_t at = 1;
    while (at < lines.size() && !StartsWith(lines[at], key)) ++at;
    // Declared at this level because the lines may become views into it, and they are still read
    // after the companion block ends.
    std::string composition;
    const std::string source(path);
    const size_t dot = source.rfind('.');
    const std::string companion = (dot == std::string::npos ? source : source.substr(0, dot)) + ".csv";
    // An existing companion takes over completely. The quote then needs both a row there and its
    // key line in the text file, and if either is missing it is not found.
    if (!unlock && FileExists(companion.c_str())) {
        message.companionPath = companion;
        const std::string bareKey(key, std::strlen(key) - 1);
        const std::optional<std::string> text = CompanionText(companion, bareKey);
        if (!text) {
            at = lines.size();  // no row: the quote has no text and is not found
        } else if (at < lines.size()) {
            composition = ComposeQuote(lines, at, *text);
            lines = SplitLines(composition);
            // The key line is put back in front so that the loop below, which first steps past the
            // key, works for both sources.
            lines.insert(lines.begin(), std::string_view(key));
            at = 0;
        }
    }
    if (at < lines.size()) {
        bool ended = false;
        for (++at; at < lines.size(); ++at) {
            const std::string_view line = lines[at];
            if (StartsWith(line, "\\e")) {
                ended = true;
                break;
            }
            // For an unlock message the prefix also covers the "chara_type_sub" names. In a win
            // quote, a line whose name is not in the key list is kept as text.
            if (unlock ? StartsWith(line, "chara_type") : ReadCharaLine(line, result)) continue;
            message.lines.push_back(QuoteText(line));
            // A full message counts as ended even without "\e", and empty lines count towards the
            // limit.
            if (int(message.lines.size()) >= (unlock ? kMaxUnlockLines : kMaxQuoteLines)) {
                ended = true;
                break;
            }
        }
        // When the file stops before the end mark, found is 0 although the lines read so far stay
        // in the message.
        found = ended ? 1 : 0;
    }
    if (unlock) return 99;
    const int32_t h = message.fontHeight + message.rubyHeight + message.emphasisHeight;
    const size_t n = message.lines.size();
    if (message.alignType == 1) {
        if (n == 1) message.y += h;
        else if (n == 2) message.y = int32_t(message.y + h / 2.0);
    } else if (message.alignType == 2) {
        if (n == 1) message.y += 2 * h;
        else if (n == 2) message.y += h;
    }
    // Words that no "chara_" line sets keep what the caller passed in, so the caller must clear
    // the result if it wants zeros there.
    result[0] = number;
    return 99;
}

}  // namespace

int ReadWinMessageText(CWinMessageScript& message, const char* path, int32_t kind, int32_t number,
                       WinMessageResult& result, int32_t& found)
{
    return ReadMessageText(message, path, kind, number, result, found, false);
}

int ReadUnlockMessage(CWinMessageScript& message, const char* path, int32_t& result, int32_t& found)
{
    WinMessageResult ignored{};
    result = 0;
    return ReadMessageText(message, path, 5, 0, ignored, found, true);
}

namespace {

// The quote array of the script form: the table's "message" slot, or the root value itself when
// the script made "WinMessage" an array.
Sqrat::Object QuoteArrayOf(const Sqrat::Object& root)
{
    if (root.GetType() == OT_ARRAY) return root;
    return root.GetType() == OT_TABLE ? root.GetSlot("message") : Sqrat::Object();
}

}  // namespace

int ReadWinMessageScript(CWinMessageScript& message, CSquirrel* squirrel, const char* path, int32_t number,
                         WinMessageResult& result)
{
    message.Reset();
    if (!squirrel || !path) return 0;
    CSqScriptHandle handle;
    if (!handle.Load(squirrel, path, "WinMesSqFile")) return 0;
    const Sqrat::Object root = handle.GetRootSlot("WinMessage");
    if (root.GetType() == OT_TABLE) {
        // Only the font name and the two colours stay in effect; the layout defaults replace the rest.
        if (std::optional<std::string> font = SqGetStringSlot(root, "fontname")) message.fontName = *font;
        // The current colour is passed as the default, so a script without the slot leaves it
        // unchanged. The casts carry the same 32 bits through the signed integer and back.
        message.colour0 = uint32_t(SqGetIntSlot(root, "color0", int(message.colour0)));
        message.colour1 = uint32_t(SqGetIntSlot(root, "color1", int(message.colour1)));
    }
    // Unlike the text form, alignType is not copied and stays 0 from Reset, and no vertical shift
    // is applied.
    const WIN_DEMO_LAYOUT& layout = WinDemoLayout();
    message.fontHeight = layout.fontHeight;
    message.x = layout.x;
    message.y = layout.y;
    message.lineHeight = message.fontHeight + message.rubyHeight;
    message.drawX = 0;
    message.fontWeight = 0;

    SQ_ObjectArray quotes(QuoteArrayOf(root));
    const int count = quotes.GetType() == OT_ARRAY ? quotes.GetSize() : 0;
    Sqrat::Object quote;
    if (number >= 0 && quotes.GetType() == OT_ARRAY && quotes.GetAt(quote, number) && quote.GetType() == OT_TABLE) {
        const std::string text = SqGetStdStringSlot(quote, "text", "");
        size_t start = 0;
        // This split keeps what SplitLines would drop: an empty text gives one empty line, and a
        // final LF adds another. There is no line limit and no comment removal here.
        for (;;) {
            const size_t lf = text.find('\n', start);
            message.lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
        result[1] = SqGetIntSlot(quote, "chara_type", 0);
        result[2] = SqGetIntSlot(quote, "chara_type_sub", 0);
        result[6] = SqGetIntSlot(quote, "chara_switchframe", 0);
        result[3] = SqGetIntSlot(quote, "chara_type_sub1", 0);
        result[7] = SqGetIntSlot(quote, "chara_switchframe1", 0);
        // The script form has no third picture, so its words and the spare one are cleared. If the
        // quote is not found, words 1 to 8 keep the caller's values.
        result[4] = result[5] = result[8] = 0;
    }
    // The root table is removed so that a later script that defines no "WinMessage" can't be
    // answered with these quotes. Text and numbers have already been copied out.
    squirrel->DeleteRootSlot("WinMessage");
    handle.Unload();
    result[0] = number;
    // The length is returned even when the requested number has no quote, so a positive answer
    // does not mean that text was read.
    return count > 0 ? count : 0;
}
