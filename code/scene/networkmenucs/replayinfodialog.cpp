#include "code/scene/networkmenucs/replayinfodialog.h"

#include <algorithm>
#include <cstdio>

#include "code/loadcharaset/btlcharatbl.h"
#include "code/padinput/padinput.h"
#include "code/padinput/padstate.h"
#include "code/scene/networkmenucs/resources/cards/netplayerboardcache.h"
#include "code/scene/networkmenucs/resources/chara/netavatar.h"
#include "code/scene/networkmenucs/resources/holder/netmenuresource.h"
#include "code/scene/networkmenucs/resources/widgets/netmenudraw.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netformat.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "code/sysgrpfont/sysstring.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"
#include "platform/storefront/accountcache.h"

namespace {

struct ModeLayout {
    int32_t height;
    int32_t offset;
};
constexpr ModeLayout kModeLayouts[] = {{542, -135}, {496, -112}, {496, -112}, {390, -72}, {390, -72}};
constexpr int32_t kRowSpacing = 40;
constexpr float kFadeStep = 0.1f;
// Moves, confirms and backs play the shared dialog sounds; the marker toggle has its own.
constexpr int32_t kSeHighlight = 151;
// The uploader line's label in the system strings.
constexpr int32_t kUploaderLabel = 117;
// The player cards: each side's card slot of the card cache, the fallback card drawn while it
// loads, and its x; the cards stand below the players' top and take this much height.
constexpr int32_t kCardSlots[2] = {275, 276}, kFallbackCardSlots[2] = {277, 278}, kCardXs[2] = {103, 665};
constexpr int32_t kCardDrop = 32, kCardsHeight = 248;
// Over the cards: the highlighted player's marker at its side's x, 40 pixels above the cards, and
// the versus picture between them.
constexpr int32_t kMarkerXs[2] = {295, 857};
constexpr int32_t kVersusX = 594, kVersusDrop = 56;
// The avatars: each side's figure, its character name (the first side's ends at its x, the
// second's starts there), the marker over the highlighted side, the versus picture between them;
// they take this much height.
constexpr int32_t kAvatarXs[2] = {530, 702}, kAvatarDrop = 64;
constexpr int32_t kAvatarNameXs[2] = {522, 758}, kAvatarNameDrop = 76;
constexpr int32_t kAvatarMarkerXs[2] = {458, 694};
constexpr int32_t kAvatarVersusDrop = 48, kAvatarsHeight = 180;
// The avatars' large figure.
constexpr int32_t kAvatarPatternSet = 0;
// The words of the dialog in the replay screens' text table: the three rows (save, watch, back)
// and the two key guides (with the marker button for a record that names a highlighted player,
// and without).
constexpr int32_t kSaveTextRow = 40, kWatchTextRow = 41, kBackTextRow = 42;
constexpr int32_t kHelpTextRows[2] = {43, 44};
// The row cursor's animation: the 384-wide bar of the shared cursor data.
constexpr int32_t kRowCursorStyle = 0;
constexpr int32_t kRowCursorX = 640;

const char* DialogText(int32_t row)
{
    const char* text = GetNetworkMenuResourceData().Table(NetworkTextTableId::Ranking).Text(row);
    return text != nullptr ? text : "";
}

const ModeLayout& LayoutOf(int32_t mode)
{
    return kModeLayouts[mode >= 0 && mode <= 4 ? mode : 0];
}

void DrawCentred(const std::string& text, int32_t y, uint32_t colour, int32_t layer)
{
    const int32_t width = MeasureKeyGuideText(100, text.c_str(), 100, -1);
    DrawFontText(640 - width / 2, y, text.c_str(), nullptr, colour, layer, 0, 100, 100, -1);
}

// The uploader line: the label (system string 117) and the uploader's storefront name, centred
// together. The record's name flag marks the name as the online lists mark it; the local user's
// own name is highlighted.
void DrawUploaderLine(const CReplayMatchInfo& record, int32_t y, int32_t layer)
{
    char label[160];
    std::snprintf(label, sizeof label, "%s : ", GetSysString(kUploaderLabel));
    CNetworkPlayerNameInfo name;
    name.valid = true;
    name.userId = record.uploaderAccountId;
    name.warning = record.uploaderNameFlag != 0;
    uint64_t local = 0;
    GetLocalAccountId(&local);
    name.highlight = local != 0 && local == record.uploaderAccountId;
    const int32_t labelWidth = MeasureKeyGuideText(100, label, 100, -1);
    const int32_t x = 640 - (labelWidth + GetPlayerNameTextWidth(&name.userId)) / 2;
    DrawFontText(x, y, label, nullptr, 0xFFFFFFFFu, layer, 0, 100, 100, -1);
    DrawPlayerNameText(x + labelWidth, y, name, 0xFFFFFFFFu, layer);
}

// The card layout of a match kind: the offline replays' for any but the online kinds whose record
// names an uploader.
PlayerCardLayout CardLayoutOfKind(uint8_t kind)
{
    switch (kind) {
    case CReplayMatchInfo::kRankMatch: return PlayerCardLayout::kRankedReplay;
    case CReplayMatchInfo::kRoomMatch: return PlayerCardLayout::kRoomReplay;
    case CReplayMatchInfo::kRankMatchOther: return PlayerCardLayout::kRankedReplayOther;
    default: return PlayerCardLayout::kOfflineReplay;
    }
}

// Whether a load of the card waits for the cache's next step.
bool IsCardRequestPending(const CNetworkPlayerBoardCache& cache, const CPlayerBoard& card)
{
    return std::any_of(cache.pending.begin(), cache.pending.end(), [&card](const NETWORK_BOARD_REQUEST& r) {
        return r.kind == NETWORK_BOARD_REQUEST::kCacheSlot && r.card == &card;
    });
}

// One side's player card: the side's slot is built again when it holds another player's card
// (its stored key differs from the entry's) or none; until it has loaded, the side's fallback card
// stands in. A card the loader thread is reading, or whose load waits to be handed to it, is not
// touched.
void DrawPlayerCard(const CReplayMatchInfo& record, int32_t side, std::array<uint32_t, 4>& slotKey, int32_t y,
                    int32_t layer)
{
    const CReplayPlayerInfo& entry = record.players[size_t(side)];
    const int32_t slot = kCardSlots[side];
    CNetworkPlayerBoardCache& cache = GetNetworkPlayerBoardCache();
    const int32_t state = cache.states[size_t(slot)].load(std::memory_order_acquire);
    const bool pending = IsCardRequestPending(cache, cache.cards[size_t(slot)]);
    if ((state == kBoardNone && !pending) || (state == kBoardDone && slotKey != entry.cardKey)) {
        ReleaseNetworkPlayerBoard(slot);
        SetNetworkPlayerBoardLayout(CardLayoutOfKind(record.kind), slot);
        for (int32_t part = 0; part < kPlayerBoardParts; ++part)
            SetNetworkPlayerBoardPart(PlayerBoardPart(part), int32_t(entry.cardKey[size_t(part)]), slot);
        slotKey = entry.cardKey;
        RequestNetworkPlayerBoard(slot);
    }
    const int32_t shown = IsNetworkPlayerBoardLoaded(slot) && slotKey == entry.cardKey ? slot : kFallbackCardSlots[side];
    CPlayerBoard& card = cache.cards[size_t(shown)];
    card.x = kCardXs[side];
    card.y = y;
    card.priority = layer;
    card.alpha = 255;
    uint64_t local = 0;
    GetLocalAccountId(&local);
    card.highlight = local != 0 && local == entry.accountId ? 1 : 2;
    card.userId = entry.accountId;
    std::snprintf(card.name, sizeof card.name, "%s", entry.Name().c_str());
    for (size_t line = 0; line < 3; ++line) {
        card.lineKind[line] = entry.cardPartFlags[line];
        for (size_t v = 0; v < 3; ++v) card.lineValue[line][v] = int32_t(entry.cardPartIds[line * 3 + v]);
    }
    card.redName = entry.cardFlag != 0 ? 1 : 0;
    card.Draw();
}

}  // namespace

void CReplayInfoDialog::Setup(const CReplayMatchInfo* record, int32_t newMode, bool allowSave, const char* extra,
                              const ReplayInfoAvatars& avatars)
{
    Close();
    Reset();
    mode = newMode;
    saveAllowed = allowSave;
    source = record;
    extraText = extra != nullptr ? extra : "";
    extraAvatars = avatars;
    SetReplay(record);
    Open();
}

void CReplayInfoDialog::SetReplay(const CReplayMatchInfo* record)
{
    source = record;
    if (record != nullptr) {
        for (size_t side = 0; side < 2; ++side) {
            const CReplayPlayerInfo& player = record->players[side];
            avatars_[side].Setup(int32_t(player.chara), player.AvatarLook());
        }
    }
    row = 0;
    rowCursor.animations.Finalize();
    rowCursor.SetStyle(kRowCursorStyle);
    PlaceRowCursor();
}

void CReplayInfoDialog::Open()
{
    if (!helpBar.shown) helpBar.OpenText(DialogText(kHelpTextRows[HelpTextIndex()]));
    fade = 0.0f;
    openFlag = true;
    state = kOpening;
}

void CReplayInfoDialog::Reopen()
{
    firstChoice = pendingFirst = secondChoice = pendingSecond = false;
    SetReplay(source);
    Open();
}

void CReplayInfoDialog::Close()
{
    extraText.clear();
    extraAvatars = {};
    for (CNetworkAvatar& avatar : avatars_) avatar.Release();
    row = 0;
    highlightShown = false;
    rowCursor.animations.Finalize();
}

void CReplayInfoDialog::Reset()
{
    for (CNetworkAvatar& avatar : avatars_) avatar.Release();
    state = kClosed;
    fade = 0.0f;
    firstChoice = pendingFirst = secondChoice = pendingSecond = false;
    source = nullptr;
    mode = 0;
    openFlag = saveAllowed = false;
    helpBar.Reset();
}

bool CReplayInfoDialog::DrawsAvatars() const
{
    if (source == nullptr) return true;
    const uint8_t kind = source->kind;
    return kind != CReplayMatchInfo::kRankMatch && kind != CReplayMatchInfo::kRoomMatch &&
           kind != CReplayMatchInfo::kRankMatchOther;
}

const CNetworkAvatar* CReplayInfoDialog::ShownAvatar(int32_t side) const
{
    if (side < 0 || side > 1) return nullptr;
    return extraAvatars[size_t(side)];
}

const CNetworkAvatar& CReplayInfoDialog::OwnAvatar(int32_t side) const
{
    return avatars_[side == 1 ? 1 : 0];
}

// An own avatar set up before the online menu's avatar graphics were there takes them once they
// are.
void CReplayInfoDialog::RefreshAvatars()
{
    for (CNetworkAvatar& avatar : avatars_) {
        if (!avatar.setUp || avatar.figure.set) continue;
        const int32_t chara = avatar.character;
        const CNetworkCharaRecord look = avatar.look;
        avatar.Release();
        avatar.Setup(chara, look);
    }
}

bool CReplayInfoDialog::HasHighlightSide() const
{
    return source != nullptr && source->highlightedSide <= 1;
}

bool CReplayInfoDialog::RowPresent(int32_t r) const
{
    if (r == kRowSecond) return mode == 0 && saveAllowed;
    return r == kRowFirst || r == kRowBack;
}

int32_t CReplayInfoDialog::WindowHeight() const
{
    return LayoutOf(mode).height;
}

void CReplayInfoDialog::StartClosing()
{
    helpBar.Close();
    fade = 1.0f;
    state = kClosing;
}

// Moves over the three rows, skipping a hidden one and wrapping at either end.
void CReplayInfoDialog::MoveRow(int32_t step)
{
    int32_t next = row;
    do {
        next = (next + step + 3) % 3;
    } while (!RowPresent(next));
    if (next == row) return;
    row = next;
    PlaceRowCursor();
    CSoundEffect_Manager::PlaySystemSe(kSeCursor);
}

void CReplayInfoDialog::PlaceRowCursor()
{
    const std::array<int32_t, 3> ys = RowYs();
    rowCursor.x = kRowCursorX;
    rowCursor.y = ys[size_t(row)];
    rowCursor.visible = 1;
}

bool CReplayInfoDialog::Update(const ReplayInfoDialogInput& input)
{
    rowCursor.Update();
    switch (state) {
    case kOpening:
        helpBar.Update();
        fade = std::min(fade + kFadeStep, 1.0f);
        if (fade >= 1.0f - 1e-4f && helpBar.state == NetworkPanelPhase::kShown) {
            fade = 1.0f;
            state = kShown;
        }
        return true;
    case kShown:
        helpBar.Update();
        RefreshAvatars();
        if (input.confirm) {
            if (row == kRowFirst) pendingFirst = true;
            else if (row == kRowSecond) pendingSecond = true;
            else pendingFirst = false;
            CSoundEffect_Manager::PlaySystemSe(row == kRowBack ? kSeCancel : kSeDecide);
            StartClosing();
        } else if (input.cancel) {
            CSoundEffect_Manager::PlaySystemSe(kSeCancel);
            pendingFirst = false;
            StartClosing();
        } else if (HasHighlightSide() && input.button0) {
            highlightShown = !highlightShown;
            CSoundEffect_Manager::PlaySystemSe(kSeHighlight);
        } else if (input.direction == 8 || input.direction == 2) {
            MoveRow(input.direction == 8 ? -1 : 1);
        }
        return true;
    case kClosing:
        helpBar.Update();
        fade = std::max(fade - kFadeStep, 0.0f);
        if (fade <= 1e-4f && !IsNetworkPanelOnScreen(helpBar.state)) {
            fade = 0.0f;
            firstChoice = pendingFirst;
            secondChoice = pendingSecond;
            openFlag = false;
            state = kFinished;
        }
        return true;
    default: return false;
    }
}

int32_t CReplayInfoDialog::PlayersTop() const
{
    int32_t y = 354 - WindowHeight() / 2 + 72;
    if (mode <= 2) y += 116;
    else if (mode == 3) y += 108;
    else y += 90;
    return y + 6;
}

std::array<int32_t, 3> CReplayInfoDialog::RowYs() const
{
    int32_t y = PlayersTop();
    // The players' part: two cards, or the place of the avatars (kept also when none is lent).
    y += DrawsAvatars() ? kAvatarsHeight : kCardDrop + kCardsHeight;
    y -= 16;
    std::array<int32_t, 3> ys{-1, -1, -1};
    for (int32_t r = 0; r < 3; ++r) {
        if (!RowPresent(r)) continue;
        ys[size_t(r)] = y;
        y += kRowSpacing;
    }
    return ys;
}

void CReplayInfoDialog::Draw(int32_t layer)
{
    if (state != kOpening && state != kShown && state != kClosing) return;
    const ModeLayout& layout = LayoutOf(mode);
    CSceneWindowFrame frame;
    frame.x = 640;
    frame.y = 360 + layout.offset + layout.height / 2;
    frame.width = 1280;
    frame.height = layout.height;
    frame.scale = 1.0f;
    frame.colour = (uint32_t(fade * 255.0f) << 24) | 0xFFFFFFu;
    frame.layer = layer;
    frame.DrawPauseWindow();
    if (state == kShown) DrawContent(layer);
}

void CReplayInfoDialog::DrawContent(int32_t layer)
{
    const int32_t y0 = 354 - WindowHeight() / 2;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    if (source != nullptr) {
        char date[40];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d", source->date[0], source->date[1],
                      source->date[3], source->date[4], source->date[5]);
        DrawCentred(date, y0 + 72, kWhite, layer);
    }
    if (mode <= 2 && source != nullptr) DrawUploaderLine(*source, y0 + 98, layer);
    if (mode == 3) DrawCentred(extraText, y0 + 90, kWhite, layer);
    if (source != nullptr && !DrawsAvatars()) {
        const int32_t cardY = PlayersTop() + kCardDrop;
        for (int32_t side = 0; side < 2; ++side) DrawPlayerCard(*source, side, cardKeys_[size_t(side)], cardY, layer);
        if (highlightShown && HasHighlightSide()) {
            const auto side = int32_t(source->highlightedSide);
            DrawReplayMarker(kMarkerXs[side], cardY - 40, side, layer);
        }
        DrawReplayVersusPicture(kVersusX, cardY + kVersusDrop, layer);
    }
    if (source != nullptr && DrawsAvatars()) DrawAvatars(PlayersTop(), layer);
    const std::array<int32_t, 3> ys = RowYs();
    const int32_t rowTexts[3] = {mode == 0 ? kSaveTextRow : kWatchTextRow, kWatchTextRow, kBackTextRow};
    for (size_t r = 0; r < 3; ++r) {
        if (ys[r] < 0) continue;
        DrawCentred(DialogText(rowTexts[r]), ys[r], kWhite, layer);
    }
    rowCursor.layer = layer;
    rowCursor.Render();
    helpBar.layer = layer + 1;
    helpBar.Draw();
}

void CReplayInfoDialog::DrawAvatars(int32_t top, int32_t layer) const
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    if (extraAvatars[0] != nullptr) DrawReplayVersusPicture(kVersusX, top + kAvatarVersusDrop, layer);
    for (int32_t side = 0; side < 2; ++side) {
        CNetworkAvatar* avatar = extraAvatars[size_t(side)];
        if (avatar == nullptr) continue;
        avatar->Draw(kAvatarXs[side], top + kAvatarDrop, kAvatarPatternSet, kWhite, layer);
        const char* name = avatar->character >= 0 ? GetCharaDisplayName(uint32_t(avatar->character)) : nullptr;
        if (name == nullptr) name = "";
        const int32_t nameY = top + kAvatarNameDrop;
        if (side == 0) DrawFontTextRight(kAvatarNameXs[0], nameY, name, nullptr, kWhite, layer, 0, 100, 100, -1);
        else DrawFontText(kAvatarNameXs[1], nameY, name, nullptr, kWhite, layer, 0, 100, 100, -1);
    }
    if (highlightShown && HasHighlightSide()) {
        const auto side = int32_t(source->highlightedSide);
        DrawReplayMarker(kAvatarMarkerXs[side], top, side, layer);
    }
}

ReplayInfoDialogInput ReplayInfoDialogInputOf(const CPadState& pad)
{
    ReplayInfoDialogInput input;
    input.confirm = pad.IsConfirm(1);
    input.cancel = pad.IsCancelPressed();
    input.button0 = pad.Test(1u << 0, 1);
    const uint8_t direction = DirectionByte(pad.Direction(), 1);
    input.direction = direction == 8 || direction == 2 ? direction : 0;
    return input;
}
