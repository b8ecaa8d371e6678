#include "code/scene_sub/onlinemenutexts.h"

#include <optional>
#include <vector>

#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/dxfile.h"
#include "network/matchnotice.h"

namespace {

OnlineMenuTextTable g_texts;
constexpr const char* kKeyTablePath = "grpdat/Network/csv/key.csv";

// The first cell of the row, or nothing when the file, the row or the cell is missing.
std::optional<std::string> ReadRow(const char* path, int row)
{
    const std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    std::vector<char> buffer(file->text(), file->text() + file->size);
    buffer.push_back('\0');
    CCsvRowList rows(buffer.data(), file->size);
    const char* cell = rows.GetCell(0, std::size_t(row));
    if (cell == nullptr) return std::nullopt;
    return std::string(cell);
}

}  // namespace

const OnlineMenuTextTable& GetOnlineMenuTexts()
{
    if (!g_texts.loaded) {
        g_texts.loaded = true;
        if (auto text = ReadRow(kKeyTablePath, kQuitPromptKeyRow)) {
            g_texts.hasQuitPrompt = true;
            g_texts.quitPrompt = std::move(*text);
        }
        if (auto text = ReadRow("grpdat/Network/csv/player_match.csv", kOpponentLeftPlayerMatchRow)) {
            g_texts.hasOpponentLeft = true;
            g_texts.opponentLeft = std::move(*text);
        }
        auto keyText = [](int row) { return ReadRow(kKeyTablePath, row).value_or(std::string()); };
        g_texts.noticeTitle = keyText(kMatchNoticeTitleKeyRow);
        g_texts.noticeKeyGuideA = keyText(kMatchNoticeGuideKeyRows[0]);
        g_texts.noticeKeyGuideB = keyText(kMatchNoticeGuideKeyRows[1]);
        for (int i = 0; i < 3; ++i) g_texts.searchEnded[i] = keyText(kSearchEndedKeyRows[i]);
    }
    return g_texts;
}

void ResetOnlineMenuTexts()
{
    SetMatchNoticeTexts({});
    g_texts = OnlineMenuTextTable{};
}
