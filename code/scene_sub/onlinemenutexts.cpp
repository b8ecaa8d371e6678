/*
 * Keeps one cached set of texts and fills it on the first request, from the online menus' tables
 * when those are loaded and otherwise from the CSV files. Changing the source or refreshing only
 * marks the cache as stale, and the next request reads the rows again. The spectator texts come
 * from their file in either case.
 */
#include "code/scene_sub/onlinemenutexts.h"

#include <optional>
#include <vector>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/files/dxfile.h"
#include "network/match/matchnotice.h"

namespace {

OnlineMenuTextTable g_texts;
OnlineMenuTextSource g_source;
constexpr const char* kKeyTablePath = "grpdat/Network/csv/key.csv";

// One table file read whole and split into rows; a missing file has no rows.
class TextTable {
public:
    // The rows of the online menus' loaded table.
    explicit TextTable(OnlineMenuTextFile file) : file_(file), fromSource_(true) {}
    explicit TextTable(const char* path)
    {
        const std::optional<WholeFile> file = ReadWholeFile(path);
        if (!file) return;
        buffer_.assign(file->text(), file->text() + file->size);
        buffer_.push_back('\0');
        rows_.Parse(buffer_.data(), file->size);
    }

    // The first cell of the row, or nothing when the file, the row or the cell is missing.
    std::optional<std::string> Row(int row) const
    {
        const char* cell = fromSource_ ? g_source.row(file_, row) : rows_.GetCell(0, std::size_t(row));
        if (cell == nullptr) return std::nullopt;
        // The text is copied, so it outlives both this reader and the menus' tables.
        return std::string(cell);
    }

private:
    OnlineMenuTextFile file_ = OnlineMenuTextFile::Key;
    bool fromSource_ = false;
    std::vector<char> buffer_;
    CCsvRowList rows_;
};

bool SourceLoaded()
{
    // Both functions must be set before the source is asked, so a default source counts as not
    // loaded and the files are used.
    return g_source.loaded != nullptr && g_source.row != nullptr && g_source.loaded();
}

}  // namespace

const OnlineMenuTextTable& GetOnlineMenuTexts()
{
    if (!g_texts.loaded) {
        // Set before reading, so missing files are not tried again on every call.
        g_texts.loaded = true;
        // Asked once, so the key and player match rows come from the same kind of source within
        // one fill.
        const bool fromSource = SourceLoaded();
        const TextTable keys = fromSource ? TextTable(OnlineMenuTextFile::Key) : TextTable(kKeyTablePath);
        if (auto text = keys.Row(kQuitPromptKeyRow)) {
            g_texts.hasQuitPrompt = true;
            g_texts.quitPrompt = std::move(*text);
        }
        const TextTable players = fromSource ? TextTable(OnlineMenuTextFile::PlayerMatch)
                                             : TextTable("grpdat/Network/csv/player_match.csv");
        if (auto text = players.Row(kOpponentLeftPlayerMatchRow)) {
            g_texts.hasOpponentLeft = true;
            g_texts.opponentLeft = std::move(*text);
        }
        auto keyText = [&keys](int row) { return keys.Row(row).value_or(std::string()); };
        g_texts.noticeTitle = keyText(kMatchNoticeTitleKeyRow);
        g_texts.noticeKeyGuideA = keyText(kMatchNoticeGuideKeyRows[0]);
        g_texts.noticeKeyGuideB = keyText(kMatchNoticeGuideKeyRows[1]);
        for (int i = 0; i < 3; ++i) g_texts.searchEnded[i] = keyText(kSearchEndedKeyRows[i]);
        // The order must match kTimedChoiceKeyRows: index 1, for example, puts row 92 into the
        // countdown label.
        std::string* timedChoice[5] = {&g_texts.timedChoiceTitle, &g_texts.timedChoiceCountdownLabel,
                                       &g_texts.timedChoiceFirst, &g_texts.timedChoiceSecond,
                                       &g_texts.timedChoiceGuide};
        for (int i = 0; i < 5; ++i) *timedChoice[i] = keyText(kTimedChoiceKeyRows[i]);
        const TextTable watch(kWatchModeTablePath);
        // The position here is the row in the file: row 0 is guide A, row 3 the text for on and
        // row 4 the text for off.
        std::string* watchTexts[5] = {&g_texts.watchGuideA, &g_texts.watchGuideB, &g_texts.watchGuideC,
                                      &g_texts.watchReservedOn, &g_texts.watchReservedOff};
        for (int i = 0; i < 5; ++i) *watchTexts[i] = watch.Row(i).value_or(std::string());
    }
    return g_texts;
}

void ResetOnlineMenuTexts()
{
    // Unlike a refresh, this empties the entries at once and takes the match notice's texts away
    // too. The source stays set.
    SetMatchNoticeTexts({});
    g_texts = OnlineMenuTextTable{};
}

void SetOnlineMenuTextSource(const OnlineMenuTextSource& source)
{
    g_source = source;
    // References handed out earlier stay valid and keep the old texts until the next
    // GetOnlineMenuTexts call.
    g_texts.loaded = false;
}

void RefreshOnlineMenuTexts()
{
    g_texts.loaded = false;
}
