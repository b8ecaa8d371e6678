/*
 * Holds the state the customise pages share (the text table, the background number and the one
 * message window) and the helpers that fill preview cards and spend points. The resource load
 * clears the text table and then fills it row by row; pages read it by row number. A page spends
 * by passing the new balance to SetWalletPoints, which books the difference as spent. Questions go
 * through OpenCustomizeDialog, after which the page steps the window and reads its result once its
 * state is back to 0.
 */
#include "code/scene/customize/customizepage.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "code/playerresult/playerresult.h"
#include "code/playerresult/pointwallet.h"
#include "code/savedata/systemsavedata.h"
#include "code/scene_sub/playercard/playerboard.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/scenehelpers.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

constexpr uint32_t kCustomizeSpentCap = 99999999;

std::array<const char*, kCustomizeTextRows> g_customizeTexts{};
int32_t g_customizeBackground = 0;

}  // namespace

const char* CustomizeText(int32_t row)
{
    return row >= 0 && row < kCustomizeTextRows ? g_customizeTexts[size_t(row)] : nullptr;
}

int32_t& CustomizeBackgroundNumber() { return g_customizeBackground; }

const char* CustomizeTextOrEmpty(int32_t row)
{
    const char* text = CustomizeText(row);
    return text != nullptr ? text : "";
}

void ClearCustomizeTexts() { g_customizeTexts.fill(nullptr); }

// Only the pointer is kept, so the caller's string must outlive its use by the pages. A row out of
// range is ignored.
void SetCustomizeText(int32_t row, const char* text)
{
    if (row >= 0 && row < kCustomizeTextRows) g_customizeTexts[size_t(row)] = text;
}

void SetupPreviewCard(CPlayerBoard& card, int32_t frameId, int32_t panelId, int32_t charaId, int32_t baseId,
                      const char* comment, const char* title, const char* name, const char* guild, int32_t number)
{
    card.frameId = frameId;
    card.panelId = panelId;
    card.charaId = charaId;
    card.baseId = baseId;
    // Each text is cut to the size of its field and stays terminated.
    if (comment != nullptr) std::snprintf(card.comment, sizeof card.comment, "%s", comment);
    if (title != nullptr) std::snprintf(card.title, sizeof card.title, "%s", title);
    if (name != nullptr) std::snprintf(card.name, sizeof card.name, "%s", name);
    if (guild != nullptr) std::snprintf(card.guild, sizeof card.guild, "%s", guild);
    card.rankPoints = -1;
    card.matchCount = -1;
    card.winCount = number;
    card.userId = 0;
}

void SetupPreviewCardFromRecord(CPlayerBoard& card)
{
    CPlayerResult& record = GetLocalPlayerResult();
    const char* name = record.GetPlayerName();
    SetupPreviewCard(card, record.GetProfileSlot(0), record.GetProfileSlot(1), record.GetProfileSlot(2),
                     record.GetProfileSlot(3), record.GetComment(), record.GetTitle(), name, record.GetGuildText(),
                     record.GetWins(CPlayerResult::kCharaCount - 1, CPlayerResult::kCharaCount - 1));
}

void SetupCustomizeCardPair(CPlayerBoard& first, CPlayerBoard& untitled)
{
    first.layout = untitled.layout = PlayerCardLayout::kFullCardLabels;
    SetupPreviewCardFromRecord(first);
    SetupPreviewCardFromRecord(untitled);
    // Cleared after the fill, which would otherwise write the record's title back.
    untitled.title[0] = '\0';
    first.LoadPartTextures(false);
    untitled.LoadPartTextures(false);
}

void DrawPointsText(int32_t right, int32_t y, uint32_t points, uint32_t colour, int32_t layer)
{
    char digits[32];
    FormatThousands(points, digits, sizeof digits);
    char text[48];
    std::snprintf(text, sizeof text, "%s IP", digits);
    CBMFont* font = GetBMFont(0);
    if (font == nullptr || !font->loaded()) return;
    font->DrawTextRightAligned(static_cast<CDrawList*>(nullptr), right, y, text, colour, layer);
}

uint32_t GetWalletPoints() { return GetPointWallet(); }

void SetWalletPoints(uint32_t value)
{
    const uint32_t wallet = GetWalletPoints();
    if (value < wallet) {
        CSystemSaveData& save = GetSystemSaveData();
        // Added in 64 bits so the sum cannot wrap before the cap is applied; a wallet of 12000 set
        // to 7000 adds 5000. This must come before the wallet is overwritten, as the difference
        // needs the old balance.
        const uint64_t spent = uint64_t(save.GetPointsSpentTotal()) + (wallet - value);
        save.SetPointsSpentTotal(uint32_t(std::min<uint64_t>(spent, kCustomizeSpentCap)));
    }
    SetPointWallet(value);
}

// Built on the first call and kept until the program ends, so its state and result carry over from
// one page to the next.
CSceneMessageDlg& CustomizeMessageDlg()
{
    static CSceneMessageDlg dialog;
    return dialog;
}

void OpenCustomizeDialog(int32_t kind, const char* first, const char* second, int32_t firstFont)
{
    CSceneMessageDlg& dialog = CustomizeMessageDlg();
    dialog.Setup(kind, 1);
    if (first != nullptr) dialog.SetMessageText(first, firstFont);
    if (second != nullptr) dialog.SetMessageText(second, 0);
    if (kind == 2) {
        const char* guide = CustomizeText(97);
        dialog.SetKeyGuideText(guide != nullptr ? guide : "");
    }
    for (int32_t pad = 0; pad < 4; ++pad) dialog.SetInputOption(0, pad);
    dialog.alphaMode = 1;  // the texts fade with the window
    dialog.Open();
}

bool CustomizeDialogRunning() { return CustomizeMessageDlg().state != 0; }
