// The online menus' text table as the battle's match overlays read it: the quit prompt of a rank
// series and the opponent-left notice. Both are rows of the online menus' CSV tables
// ("grpdat/Network/csv/key.csv" and "grpdat/Network/csv/player_match.csv", one text per row, the
// first cell of the row). The online menus load the whole tables; until they do, this reads only
// the rows the battle's overlays and the match notice show, once, on first use.
#pragma once

#include <string>

// The row of "key.csv" that holds the quit prompt, and the row of "player_match.csv" that holds
// the opponent-left notice.
constexpr int kQuitPromptKeyRow = 89;
constexpr int kOpponentLeftPlayerMatchRow = 48;
// The background match notice's rows of "key.csv": its title, its two key-guide texts and the
// three texts of a search that ended with a notice.
constexpr int kMatchNoticeTitleKeyRow = 84;
constexpr int kMatchNoticeGuideKeyRows[2] = {85, 86};
constexpr int kSearchEndedKeyRows[3] = {80, 81, 90};
// The timed question's rows of "key.csv": title, countdown label, first and second choice, the
// window's key guide.
constexpr int kTimedChoiceKeyRows[5] = {91, 92, 93, 94, 95};
// The spectator overlay's table, one text per row: guides A, B and C, then the reservation notice
// for on and for off. The online menus do not keep it; it is always read from its file.
constexpr const char* kWatchModeTablePath = "grpdat/Network/csv/watch_mode.csv";

struct OnlineMenuTextTable {
    bool loaded = false;
    bool hasQuitPrompt = false, hasOpponentLeft = false;
    std::string quitPrompt, opponentLeft;
    // Missing rows read as empty texts.
    std::string noticeTitle, noticeKeyGuideA, noticeKeyGuideB;
    std::string searchEnded[3];
    std::string timedChoiceTitle, timedChoiceCountdownLabel, timedChoiceFirst, timedChoiceSecond, timedChoiceGuide;
    // The room spectator's overlay ("watch_mode.csv"): its three key guides and the reservation
    // notice's texts for on and off.
    std::string watchGuideA, watchGuideB, watchGuideC, watchReservedOn, watchReservedOff;
};

// Where the rows come from once the online menus have loaded their tables: `loaded` tells whether
// they are there, `row` gives a row's first cell (null when absent). Until then, and after the
// tables are released, the rows are read from the files.
enum class OnlineMenuTextFile { Key, PlayerMatch };
struct OnlineMenuTextSource {
    bool (*loaded)() = nullptr;
    const char* (*row)(OnlineMenuTextFile file, int row) = nullptr;
};
void SetOnlineMenuTextSource(const OnlineMenuTextSource& source);
// The online menus loaded or released their tables: the texts are read again on the next use.
void RefreshOnlineMenuTexts();

// The table, loaded on first use; a missing file or row leaves its entry missing.
const OnlineMenuTextTable& GetOnlineMenuTexts();
// Tests: read again on the next use (the match notice loses its texts until then).
void ResetOnlineMenuTexts();
