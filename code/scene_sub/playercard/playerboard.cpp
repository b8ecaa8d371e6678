/*
 * Resolves a player card's four pictures, formats its info lines and queues everything for
 * drawing. LoadPartTextures fills the texture pointers from the shared tables or from files, and
 * Draw then picks the pictures and texts that the layout calls for. The own flag beside each
 * texture decides whether the card releases it. Record, point and rank icon output goes through
 * hooks installed once for all cards. Fonts and the literal text switches are shared state too, so
 * drawing code sets them, draws, and puts them back.
 */
#include "code/scene_sub/playercard/playerboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "code/playerresult/playerresult.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/netwidgets/netmenutext.h"
#include "code/scene_sub/playercard/boardresources.h"
#include "code/scene_sub/playercard/infoitems.h"
#include "code/scene_sub/scenehelpers.h"
#include "code/scene_sub/syswindow.h"
#include "code/sysgrpfont/languagetables.h"
#include "librariesandsdks/dxtools/files/eventlog.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {

constexpr int32_t kBoardCardWidth = 512;
constexpr int32_t kBoardCardHeight = 176;
// Colours without alpha; the drawing code adds the card's alpha as the top byte.
constexpr uint32_t kBoardGold = 0xFFE800u, kBoardRed = 0xFF4040u, kBoardGuildBlue = 0x50D2FFu;

// Shared by all cards. Each hook may be null, so every use tests it first.
PlayerBoardTextHooks g_boardTextHooks;

CBMFont* BoardCurrentFont() { return GetBMFont(GetBMFontCurrentSlot()); }

// The fallback may itself be null, so callers pass the result to helpers that accept null or test
// it themselves.
CBMFont* BoardFontOrCurrent(int32_t slot)
{
    CBMFont* font = GetBMFont(slot);
    return font != nullptr && font->loaded() ? font : BoardCurrentFont();
}

// The scale stays on the shared font after the call; whoever sets another value than 100 has to
// set 100 again after drawing.
void SetBoardFontScale(CBMFont* font, int32_t percent)
{
    if (font == nullptr) return;
    font->scaleA = font->scaleC = percent;
    font->sizeB = font->sizeD = 100;
}

int32_t BoardFontHeight(const CBMFont* font) { return font != nullptr ? font->lineHeight : 0; }

// With align 1 the text is centred on x; any other value draws it from x.
void DrawBoardText(CBMFont* font, int32_t x, int32_t y, int32_t align, const char* text, uint32_t colour, int32_t layer)
{
    if (font == nullptr || text == nullptr || text[0] == '\0') return;
    IBMGlyphSink& sink = GetWindowSink();
    if (align == 1) font->DrawTextCentered(sink, x, y, text, colour, layer);
    else font->DrawText(sink, x, y, text, colour, layer);
}

bool BoardLayoutHasPictures(PlayerCardLayout layout)
{
    return layout != PlayerCardLayout::kNameAndRecord && layout != PlayerCardLayout::kEmpty &&
           layout != PlayerCardLayout::kListRow;
}

// One printf conversion class a kind passes: an int, a double or a text.
enum class CardLineArg : char { Int = 'i', Real = 'f', Text = 's' };

// True when every conversion of the format takes, in order, one of the values given (fewer
// conversions than values is fine); '*' widths, "%n" and length modifiers other than 'l' on a real
// are refused, since they would read or write past what the kind passes.
bool CardLineFormatFits(const char* format, std::initializer_list<CardLineArg> values)
{
    // Points at the value the next conversion must take; it moves on only after a match.
    const CardLineArg* next = values.begin();
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" prints a percent sign and takes no value.
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // printf reads "%lf" as a double just like "%f", but "%ld" would read a long where an int
        // is passed, so the modifier passes on reals alone.
        bool longModifier = false;
        if (*p == 'l') {
            longModifier = true;
            ++p;
        }
        CardLineArg wanted;
        // strchr also finds the terminating zero, hence the test for it. A format ending in a lone
        // "%" therefore reaches the last branch and is refused.
        if (*p != '\0' && std::strchr("diouxXc", *p) != nullptr && !longModifier) wanted = CardLineArg::Int;
        else if (*p != '\0' && std::strchr("fFeEgGaA", *p) != nullptr) wanted = CardLineArg::Real;
        else if (*p == 's' && !longModifier) wanted = CardLineArg::Text;
        else return false;
        // "%d/%d" against a single int fails at the second conversion, where no value is left.
        if (next == values.end() || *next != wanted) return false;
        ++next;
    }
    return true;
}

// b x 100 / a in single precision, from both taken as unsigned; 0 when a is 0.
double CardLineRate(int32_t a, int32_t b)
{
    if (a == 0) return 0.0;
    // With a = 8 and b = 2 the result is 25.
    return double(float(uint32_t(b)) * 100.0f / float(uint32_t(a)));
}

// Reads ten 2-bit codes from a, lowest bits first, and joins their marks. For example 0x1B holds
// the codes 3, 2, 1 in that order, and the zero codes above them add nothing.
void FormatCardResultMarks(int32_t a, char* out, size_t size)
{
    out[0] = '\0';
    size_t used = 0;
    for (int32_t pair = 0; pair < 10; ++pair) {
        const int32_t code = (uint32_t(a) >> (2 * pair)) & 3;
        if (code == 0 || g_boardTextHooks.resultMark == nullptr) continue;
        const char* mark = g_boardTextHooks.resultMark(code);
        if (mark == nullptr) continue;
        const int written = std::snprintf(out + used, size - used, "%s", mark);
        if (written < 0) break;
        // snprintf returns the length it wanted to write, which can exceed the space. The clamp
        // keeps used at size - 1 at most, so size - used stays at least 1 and later marks can't
        // run past the buffer.
        used = std::min(size - 1, used + size_t(written));
    }
}

void FormatCardLineTime(int32_t frames, char* out, size_t size)
{
    // A count of 0 is shown as dashes instead of a time of zero.
    if (frames == 0) {
        std::snprintf(out, size, "--'--\"--");
        return;
    }
    int32_t minutes = 0, seconds = 0, hundredths = 0;
    SplitFramesToTime(frames, &minutes, &seconds, &hundredths);
    std::snprintf(out, size, "%02d'%02d\"%02d", int(minutes), int(seconds), int(hundredths));
}

}  // namespace

// The three switches are plain on/off values, not counters: the first EndLiteralText turns them
// all off, even inside an outer pair. Each call needs its matching end before other text is drawn.
void BeginLiteralText()
{
    SetReplaceWordSwitch(1);
    SetKeyGuideTagsDisabled(1);
    GetNetworkMenuTextState().tagsOff = true;
}

void EndLiteralText()
{
    SetReplaceWordSwitch(0);
    SetKeyGuideTagsDisabled(0);
    GetNetworkMenuTextState().tagsOff = false;
}

void SetPlayerBoardTextHooks(const PlayerBoardTextHooks& hooks)
{
    g_boardTextHooks = hooks;
}

void FormatCardLineText(bool withValues, uint8_t kind, int32_t a, int32_t b, const char* titleText, char* out)
{
    // The kind byte is also the index of its entry in the item table.
    const PlayerInfoItem* item = GetPlayerInfoItem(kind);
    if (!withValues) {
        if (item != nullptr) std::snprintf(out, kCardLineTextSize, "%s", item->label != nullptr ? item->label : "");
        return;
    }
    out[0] = '\0';
    using enum CardInfoLineKind;
    // Refusing kinds past kTitle here is what lets the switch below treat its default case as
    // kTitle.
    if (item == nullptr || kind == uint8_t(kNone) || kind > uint8_t(kTitle)) return;
    // This kind ignores the item's format and builds its text from the hook's label and the
    // grouped number; without a label the text starts with the space.
    if (CardInfoLineKind(kind) == kRankPoints) {
        const char* label = g_boardTextHooks.pointLabel != nullptr ? g_boardTextHooks.pointLabel() : nullptr;
        char points[32];
        FormatThousands(uint32_t(a), points, sizeof points);
        std::snprintf(out, kCardLineTextSize, "%s %s", label != nullptr ? label : "", points);
        return;
    }
    const char* format = item->format != nullptr ? item->format : "";
    using A = CardLineArg;
    // The formats come from a data file, and printf with arguments that don't match its format is
    // undefined behaviour. Each case therefore checks the format against exactly the values it
    // passes; a new kind needs the same pair of lists.
    bool fits = false;
    char text[kCardLineTextSize];
    switch (CardInfoLineKind(kind)) {
    case kWinRate:
        // With a = 8 and b = 2 a format "%d %d %.1f%%" gives "8 2 25.0%".
        if ((fits = CardLineFormatFits(format, {A::Int, A::Int, A::Real}))) std::snprintf(out, kCardLineTextSize, format, a, b, CardLineRate(a, b));
        break;
    case kMatches:
    case kBestStreak:
    case kLevel:
        if ((fits = CardLineFormatFits(format, {A::Int}))) std::snprintf(out, kCardLineTextSize, format, a);
        break;
    case kRate:
        if ((fits = CardLineFormatFits(format, {A::Real}))) std::snprintf(out, kCardLineTextSize, format, CardLineRate(a, b));
        break;
    case kLastResults:
        FormatCardResultMarks(a, text, sizeof text);
        if ((fits = CardLineFormatFits(format, {A::Text}))) std::snprintf(out, kCardLineTextSize, format, text);
        break;
    case kWinsOfMatches:
        // The values go in swapped order: a = 8 and b = 2 with "%d/%d" give "2/8".
        if ((fits = CardLineFormatFits(format, {A::Int, A::Int}))) std::snprintf(out, kCardLineTextSize, format, b, a);
        break;
    case kBestTime:
        FormatCardLineTime(a, text, sizeof text);
        if ((fits = CardLineFormatFits(format, {A::Text}))) std::snprintf(out, kCardLineTextSize, format, text);
        break;
    default:  // kTitle, the one kind left
        if ((fits = CardLineFormatFits(format, {A::Text}))) std::snprintf(out, kCardLineTextSize, format, titleText != nullptr ? titleText : "");
        break;
    }
    if (!fits) {
        out[0] = '\0';
        LogDataError(__func__, __LINE__, "info item %u: format \"%s\" does not fit its values, line left empty", unsigned(kind), format);
    }
}

void DrawCardTextLine(bool withValues, uint32_t lineIndex, uint8_t kind, const char* text, int32_t x, int32_t y,
                      uint32_t colour, int32_t priority)
{
    // The offset is shared drawing state; it is set back to 0, 0 below on every path, also when no
    // text is drawn.
    SetKeyGuideFixedOffset(1, 4);
    if (lineIndex <= 2 && text != nullptr && text[0] != '\0') {
        const int32_t slot = withValues && CardInfoLineKind(kind) == CardInfoLineKind::kTitle ? GetPlayerCardFontSlot() : 0;
        const CBMFont* font0 = GetBMFont(0);
        // Both factors are percentages, hence the division by 10000: a line height of 20 at 100
        // and 100 gives 20, and the text then starts (22 - 20) / 2 = 1 pixel down its row. Font 0
        // is measured even when the title uses the name font.
        const int32_t h = font0 != nullptr ? font0->lineHeight * font0->scaleC * font0->sizeD / 10000 : 0;
        DrawFontText(x + 52, y + 81 + (22 - h) / 2, text, GetKeyGuideButtonSheet(), colour, priority + 1, 0, 100, 100, slot);
    }
    SetKeyGuideFixedOffset(0, 0);
}

CPlayerBoard::CPlayerBoard()
{
    Clear();
}

CPlayerBoard::~CPlayerBoard()
{
    ReleasePartTextures(true);
}

// Textures and own flags are left alone so that ownership isn't lost. The card thus keeps its old
// pictures, although the ids are 0, until the parts are resolved again.
void CPlayerBoard::Clear()
{
    frameId = panelId = charaId = baseId = 0;
    rankPoints = matchCount = winCount = 0;
    rankGrade = 0;
    // -1 means no rank, and DrawStorefrontName then leaves the icon out.
    rankStep = -1;
    redName = 0;
    name[0] = title[0] = comment[0] = '\0';
    for (char(&text)[512] : lineText) text[0] = '\0';
    for (int32_t line = 0; line < 3; ++line) {
        lineKind[line] = 0;
        for (int32_t& value : lineValue[line]) value = 0;
    }
    textColour = 0xFFFFFFFFu;
    highlight = 0;
    dimmed = 0;
    userId = 0;
}

// The Part holds references to the card's own fields, so writing through it changes the card. It
// must not outlive the card.
CPlayerBoard::Part CPlayerBoard::PartAt(PlayerBoardLayer layer)
{
    switch (layer) {
    case PlayerBoardLayer::Frame: return {frameId, frameTexture, ownFrame, layer};
    case PlayerBoardLayer::Panel: return {panelId, panelTexture, ownPanel, layer};
    case PlayerBoardLayer::Chara: return {charaId, charaTexture, ownChara, layer};
    case PlayerBoardLayer::Base: break;
    }
    return {baseId, baseTexture, ownBase, PlayerBoardLayer::Base};
}

// Tries the shared table first, then the fallback that tablesOnly selects. The texture pointer and
// own flag are overwritten without a release, so a card that holds its own textures needs
// ReleasePartTextures before its parts are resolved again.
bool CPlayerBoard::ResolvePart(Part part, bool tablesOnly)
{
    const PlayerBoardLayer layer = part.layer;
    const PlayerBoardResourceTable& table = PlayerBoardTableOf(layer);
    while (true) {
        D3DTEX_ST* shared = FindPlayerBoardResourceTexture(table, part.id);
        if (shared != nullptr) {
            part.texture = shared;
            part.own = 0;
            return true;
        }
        if (!tablesOnly) break;
        if (part.id == 0) return false;
        // The second pass looks up id 0. If that fails too, the test above ends the loop, so it
        // runs at most twice.
        part.id = 0;
    }
    D3DTEX_ST* texture = LoadPlateTexture(layer, part.id, false);
    if (texture == nullptr) {
        // The card's id follows the picture it really shows, so the requested id is lost here.
        part.id = 0;
        texture = LoadPlateTexture(layer, 0, false);
    }
    part.texture = texture;
    // This path reports true even when id 0's file gave no texture either; DrawPictures skips a
    // null texture.
    part.own = 1;
    return true;
}

bool CPlayerBoard::ResolveFrameTexture(bool tablesOnly) { return ResolvePart(PartAt(PlayerBoardLayer::Frame), tablesOnly); }
bool CPlayerBoard::ResolvePanelTexture(bool tablesOnly) { return ResolvePart(PartAt(PlayerBoardLayer::Panel), tablesOnly); }
bool CPlayerBoard::ResolveCharaTexture(bool tablesOnly) { return ResolvePart(PartAt(PlayerBoardLayer::Chara), tablesOnly); }
bool CPlayerBoard::ResolveBaseTexture(bool tablesOnly) { return ResolvePart(PartAt(PlayerBoardLayer::Base), tablesOnly); }

bool CPlayerBoard::LoadPartTextures(bool tablesOnly)
{
    if (!BoardLayoutHasPictures(layout)) return true;
    // All four are attempted whatever the others give.
    const bool frame = ResolveFrameTexture(tablesOnly);
    const bool panel = ResolvePanelTexture(tablesOnly);
    const bool chara = ResolveCharaTexture(tablesOnly);
    const bool base = ResolveBaseTexture(tablesOnly);
    return frame && panel && chara && base;
}

// Only textures with the own flag set are freed. Pointers to shared textures stay in the card and
// are valid only as long as their table keeps its entries.
void CPlayerBoard::ReleasePartTextures(bool resetIds)
{
    if (resetIds) frameId = panelId = charaId = baseId = 0;
    using enum PlayerBoardLayer;
    for (PlayerBoardLayer layer : {Frame, Panel, Chara, Base}) {
        Part part = PartAt(layer);
        if (part.own == 0) continue;
        if (part.texture != nullptr) ReleaseTexture(part.texture);
        // Clearing pointer and flag makes a second call, such as the one from the destructor, find
        // nothing to free.
        part.texture = nullptr;
        part.own = 0;
    }
}

uint32_t CPlayerBoard::White() const
{
    return (uint32_t(alpha & 0xFF) << 24) | 0x00FFFFFFu;
}

// Gold wins over red when both apply, and only a highlight of exactly 1 counts. With alpha 128 a
// gold name is 0x80FFE800.
uint32_t CPlayerBoard::NameColour(bool gold) const
{
    const uint32_t top = uint32_t(alpha & 0xFF) << 24;
    if (gold && highlight == 1) return top | kBoardGold;
    if (redName != 0) return top | kBoardRed;
    return White();
}

void CPlayerBoard::DrawPictures() const
{
    // Queued frame first: within one layer the last queued lies at the back, so the base is
    // behind and the frame in front.
    for (D3DTEX_ST* texture : {frameTexture, panelTexture, charaTexture, baseTexture}) {
        if (texture == nullptr) continue;
        QueueSheetRect(GetWindowSink(), texture, x, y, kBoardCardWidth, kBoardCardHeight, 0, 0, kBoardCardWidth, kBoardCardHeight, White(), priority);
    }
}

// The texts are formatted anew on each draw, with lineText as the buffer. Without values the two
// numbers are not used, so zeros are passed.
void CPlayerBoard::DrawInfoLines(bool withValues)
{
    for (int32_t line = 0; line < 3; ++line) {
        // The labels show the lines the player chose for the local card.
        const uint8_t kind = withValues ? lineKind[line] : GetInfoLineChoice(line);
        const int32_t a = withValues ? lineValue[line][0] : 0;
        const int32_t b = withValues ? lineValue[line][1] : 0;
        FormatCardLineText(withValues, kind, a, b, title, lineText[line]);
        // The step of 22 matches the row height in which DrawCardTextLine centres its text.
        DrawCardTextLine(withValues, uint32_t(line), kind, lineText[line], x, y + 22 * line, White(), priority);
    }
}

void CPlayerBoard::DrawListRow()
{
    FormatCardLineText(true, lineKind[0], lineValue[0][0], lineValue[0][1], title, lineText[0]);
    // The top byte of textColour is dropped; the card's alpha takes its place.
    uint32_t colour = (uint32_t(alpha & 0xFF) << 24) | (textColour & 0x00FFFFFFu);
    // Halves each colour channel. Masking with 0xFE clears each channel's lowest bit first, so the
    // shift can't carry it into the next channel: 0xFFFFFF becomes 0x7F7F7F.
    if (dimmed != 0) colour = (colour & 0xFF000000u) | ((colour & 0x00FEFEFEu) >> 1);
    CBMFont* font = BoardFontOrCurrent(GetPlayerCardFontSlot());
    if (font == nullptr) return;
    const int32_t height = BoardFontHeight(font);
    // Picks the percentage that brings the line height to about 15 pixels: a height of 30 gives
    // 50. The test avoids a division by zero.
    SetBoardFontScale(font, height > 0 ? 1500 / height : 100);
    const int32_t w = int32_t(font->GetTextWidth(lineText[0]));
    DrawBoardText(font, x + 136 - w / 2, y - 9, 0, lineText[0], colour, priority + 1);
    SetBoardFontScale(font, 100);
}

// Without rescale the name is drawn at whatever scale the shared font has at that moment.
void CPlayerBoard::DrawCentredName(int32_t nameX, int32_t nameY, bool rescale)
{
    CBMFont* font = BoardFontOrCurrent(GetPlayerCardFontSlot());
    if (rescale) SetBoardFontScale(font, 100);
    DrawBoardText(font, nameX, nameY, 1, name, White(), priority + 1);
}

void CPlayerBoard::DrawStorefrontName(int32_t fontSlot, uint32_t colour, bool literal)
{
    CBMFont* font = BoardFontOrCurrent(fontSlot);
    SetBoardFontScale(font, 100);
    // Zeroed first, so the text counts as empty and is not drawn if nothing gets copied. The name
    // shown belongs to userId; the card's name field plays no part here.
    char shown[64] = {};
    CopyUserPersonaName(shown, sizeof shown, userId);
    // Literal mode covers only the user's name, so tags in texts drawn later still work.
    if (literal) BeginLiteralText();
    DrawBoardText(font, x + 72, y + 52, 0, shown, colour, priority + 1);
    if (literal) EndLiteralText();
    // The icon is placed half a line height below y + 36: with a font height of 30 that is y + 51.
    if (g_boardTextHooks.drawRankIcon != nullptr && rankStep != -1)
        g_boardTextHooks.drawRankIcon(x + 36, y + 36 + BoardFontHeight(font) / 2, rankGrade, rankStep, White(), priority + 1);
}

// A negative match count leaves out the record, and a negative point value or pointY leaves out
// the point line. The centred flag affects the record alone; the point line is centred either way.
void CPlayerBoard::DrawRecordLines(int32_t textX, int32_t recordY, int32_t pointY, bool centred)
{
    CBMFont* font = BoardCurrentFont();
    if (g_boardTextHooks.formatMatchRecord != nullptr && matchCount >= 0) {
        // The local string keeps the characters alive while DrawBoardText uses them.
        const std::string record = g_boardTextHooks.formatMatchRecord(matchCount, winCount);
        DrawBoardText(font, textX, recordY, centred ? 1 : 0, record.c_str(), White(), priority + 1);
    }
    if (pointY >= 0 && g_boardTextHooks.formatRankPoint != nullptr && rankPoints >= 0) {
        const std::string points = g_boardTextHooks.formatRankPoint(rankPoints, 0, 0);
        DrawBoardText(font, textX, pointY, 1, points.c_str(), White(), priority + 1);
    }
}

// Queues the pictures at the card's priority and the texts one above it, so the order of the calls
// doesn't decide which of the two lies in front. A new layout needs a case here and, if it has no
// pictures, an entry in BoardLayoutHasPictures.
void CPlayerBoard::Draw()
{
    using enum PlayerCardLayout;
    if (layout == kPartsOnly || layout == kEmpty) return;
    if (BoardLayoutHasPictures(layout)) DrawPictures();
    const int32_t nameSlot = GetPlayerCardFontSlot();
    switch (layout) {
    case kFullCard:
    case kFullCardLabels:
        DrawCentredName(x + 194, y + 50, true);
        DrawBoardText(BoardCurrentFont(), x + 256, y + 135, 1, guild, (uint32_t(alpha & 0xFF) << 24) | kBoardGuildBlue, priority + 1);
        // kFullCardLabels passes false, so its lines come from the local player's settings and not
        // from the card's own line kinds.
        DrawInfoLines(layout == kFullCard);
        SetBoardFontScale(BoardFontOrCurrent(nameSlot), 100);
        break;
    case kNameAndRecord:
        DrawCentredName(x, y + 8, false);
        DrawRecordLines(x, y + 40, y + 70, true);
        break;
    case kListRow: DrawListRow(); break;
    case kProfileBoard: case kPlainPopup: case kRankMatchPopup:
        DrawStorefrontName(nameSlot, NameColour(true), true);
        DrawInfoLines(true);
        break;
    case kPlayerMatchPopup: case kMatchingDialog: case kCasualMatchPopup:
        // These popups show the record from x + 52 without centring, and the -1 turns the point
        // line off.
        DrawStorefrontName(nameSlot, NameColour(true), true);
        DrawRecordLines(x + 52, y + 88, -1, false);
        break;
    case kOfflineReplay:
        DrawStorefrontName(20, NameColour(false), false);
        DrawRecordLines(x + 280, y + 79, y + 103, true);
        break;
    case kRankedReplay: case kRoomReplay: case kRankedReplayOther:
        DrawStorefrontName(nameSlot, NameColour(true), false);
        DrawInfoLines(true);
        break;
    case kDialog:
        DrawStorefrontName(nameSlot, NameColour(false), false);
        DrawRecordLines(x + 280, y + 79, y + 103, true);
        DrawInfoLines(true);
        break;
    case kPartsOnly:
    case kEmpty:
        break;
    }
    // Leaves the current font at normal scale for whatever is drawn after the card.
    SetBoardFontScale(BoardCurrentFont(), 100);
}
