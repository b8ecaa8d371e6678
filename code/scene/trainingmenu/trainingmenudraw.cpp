// The training menu's drawing: the page window with its title, page hints and dots, the visible
// rows with their values (lists, gauges, numbers, recovery moves and dummy slots), the scroll bar,
// the key-guide and help lines, the choice window (the shared window frame, cursor and scroll
// bar) and the dim behind everything.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "code/btlfunc/pausemenu/choicewindow.h"
#include "code/scene/trainingmenu/trainingmenu.h"
#include "code/replay/dummyrecorder.h"
#include "code/savedata/trainingsetting.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/scenedlgbase.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {

// Row i of the shown part starts at 150 + 36 * i, before any shift.
constexpr int32_t kRowTop = 150;
constexpr int32_t kRowHeight = 36;
// Holds no alpha; WithAlpha adds it when drawing.
constexpr uint32_t kGrey = 0x646464u;

// Replaces whatever alpha the colour had. The clamp keeps a fade value outside 0 to 255 from
// wrapping: 0x646464 with 128 gives 0x80646464.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha) { return (rgb & 0xFFFFFFu) | (uint32_t(std::clamp(alpha, 0, 255)) << 24); }

// White modulated by the row's colour (a row without one stays white).
uint32_t RowColour(const CSceneDlgItem& row, int32_t alpha)
{
    const uint32_t rgb = row.colour < 0 ? 0xFFFFFFu : uint32_t(row.colour) & 0xFFFFFFu;
    return WithAlpha(rgb, alpha);
}

// Looked up for each text, so a change of the current slot takes effect at once. The text helpers
// draw nothing when there is no font.
CBMFont* Font() { return GetBMFont(GetBMFontCurrentSlot()); }

void TrainingDrawText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t layer)
{
    if (CBMFont* f = Font()) f->DrawText(nullptr, x, y, text.c_str(), colour, layer);
}
void TextCentred(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t layer)
{
    if (CBMFont* f = Font()) f->DrawTextCentered(nullptr, x, y, text.c_str(), colour, layer);
}

std::string ChildText(const CSceneDlgItem& row)
{
    // Rows of kind 3 have no children and use selection as a plain number, so the index has to be
    // checked before use.
    if (row.selection < 0 || row.selection >= int32_t(row.children.size())) return {};
    const CSceneDlgItem& c = *row.children[size_t(row.selection)];
    return c.text ? c.text.get() : "";
}

// Nested squares of 20, 16 and 10 pixels: a 2 pixel border, then a 3 pixel margin around the mark.
// Uses the given layer and the one above.
void TickBox(int32_t x, int32_t y, bool on, int32_t alpha, int32_t layer)
{
    DrawColorRectSolid(nullptr, x, y + 6, 20, 20, WithAlpha(0xFFFFFF, alpha), layer, false);
    DrawColorRectSolid(nullptr, x + 2, y + 8, 16, 16, WithAlpha(0x202020, alpha), layer + 1, false);
    if (on) DrawColorRectSolid(nullptr, x + 5, y + 11, 10, 10, WithAlpha(0xE1E17D, alpha), layer + 1, false);
}

// The grey plate reaches 2 pixels beyond the bar and also shows as its empty part. It takes the
// given layer and the next, so a text over the bar must go at least two layers up.
void Bar(int32_t x, int32_t y, int32_t width, int32_t height, int32_t filled, uint32_t fill, int32_t alpha, int32_t layer)
{
    DrawColorRectSolid(nullptr, x - 2, y - 2, width + 4, height + 4, WithAlpha(kGrey, alpha), layer, false);
    if (filled > 0) DrawColorRectSolid(nullptr, x, y, std::min(filled, width), height, WithAlpha(fill, alpha), layer + 1, false);
}

// The choice window's cursor animation, in the style the window asks for.
CSceneDlgCursor g_choiceCursor;
// The style last set on the choice cursor; -1 means none since the last release.
int32_t g_choiceCursorStyle = -1;
// The menu's row cursor (the 960-wide menu cursor) and the confirmation window's choice cursor.
CSceneDlgCursor g_rowCursor;
CSceneDlgCursor g_confirmCursor;
// False until the first step after start or release, which then sets both styles.
bool g_menuCursorsStyled = false;

// Sets the place and renders, but does not advance the animation; that happens in
// StepTrainingMenuCursors.
void PlaceCursor(CSceneDlgCursor& cursor, int32_t x, int32_t y, int32_t alpha, int32_t layer)
{
    cursor.x = x;
    cursor.y = y;
    cursor.alpha = alpha;
    cursor.layer = layer;
    cursor.visible = alpha > 0 ? 1 : 0;
    cursor.Render();
}

// The choice window at its layer + 1: the nine-part frame (x 298 to 982, y 40 to 670), the title,
// up to 13 entries by the guide-text drawer, each over a separator, the cursor on the cursor
// entry, and a scroll bar for longer lists.
void DrawChoiceWindow(int32_t menuLayer)
{
    const CHOICE_WINDOW& cw = ChoiceWindow();
    if (!cw.open || cw.alpha <= 0) return;
    // A window layer of 0 means it has no layer of its own and takes the menu's.
    const int32_t layer = (cw.layer != 0 ? cw.layer : menuLayer) + 1;
    const uint32_t white = WithAlpha(0xFFFFFF, cw.alpha);
    DrawNinePatchWindow(640, 355, 300, 470, white, layer);
    TextCentred(640, 72, cw.title, white, layer);
    for (const CHOICE_WINDOW_ROW& r : ChoiceWindowRows()) {
        // The rows and the entries are separate lists, so an index outside the entries is skipped.
        if (r.index < 0 || r.index >= int32_t(cw.entries.size())) continue;
        // The separator fades with the window at 40/255 of its alpha: 40 when fully shown, 20 at
        // alpha 128.
        DrawColorRectSolid(nullptr, 324, r.y + 27, 570, 8, WithAlpha(0xFFFFFF, cw.alpha * 40 / 255), layer, false);
        DrawGuideText(404, r.y, 0, cw.entries[size_t(r.index)].c_str(), white, 0, 255, layer);
        if (r.cursor) {
            g_choiceCursor.x = 634;
            g_choiceCursor.y = r.y + 11;
            g_choiceCursor.alpha = cw.alpha;
            g_choiceCursor.layer = layer;
            g_choiceCursor.Render();
        }
    }
    const int32_t count = int32_t(cw.entries.size());
    if (count > CHOICE_WINDOW::kVisible) {
        DrawScrollBar(940, 140, cw.firstVisible, CHOICE_WINDOW::kVisible, count, CHOICE_WINDOW::kVisible * kRowHeight - 8,
                      uint32_t(cw.alpha), cw.frame, layer);
    }
}

// Rows that act on confirm (drawn with the accept hint).
bool ActsOnConfirm(int32_t id)
{
    // The answer only decides whether the accept hint is shown. The recovery rows 30 to 34 and the
    // slots 72 to 81 are not in the list because DrawKeyGuides gives them hints of their own
    // before it asks here.
    return (id >= 0 && id <= 10) || (id >= 36 && id <= 57) || id == 61 || id == 67 || (id >= 85 && id <= 95) || id == 113 ||
           id == 115;
}

}  // namespace

// Keeps animation time apart from drawing: each call advances both cursors by one update, and Draw
// only places them. The styles are set here on first use, so this has to run before the cursors
// are first drawn.
void StepTrainingMenuCursors()
{
    if (!g_menuCursorsStyled) {
        g_rowCursor.SetStyle(3);
        g_confirmCursor.SetStyle(1);
        g_menuCursorsStyled = true;
    }
    g_rowCursor.Update();
    g_confirmCursor.Update();
}

void StepChoiceWindowCursor()
{
    const CHOICE_WINDOW& cw = ChoiceWindow();
    // The style is set only when the window asks for a different one; the remembered value makes
    // that comparison possible.
    if (cw.cursorStyle != g_choiceCursorStyle) {
        g_choiceCursor.SetStyle(cw.cursorStyle);
        g_choiceCursorStyle = cw.cursorStyle;
    }
    g_choiceCursor.Update();
}

// Besides the animations it resets the remembered style and the flag. Without that, the next step
// would believe the styles were still set and would update finalized animations.
void ReleaseChoiceWindowCursor()
{
    g_choiceCursor.animations.Finalize();
    g_choiceCursorStyle = -1;
    g_rowCursor.animations.Finalize();
    g_confirmCursor.animations.Finalize();
    g_menuCursorsStyled = false;
}

void CBtlTrainingMenu::DrawGuideLine(const std::string& text, int32_t y, int32_t alpha, D3DTEX_ST* icons) const
{
    // Measured first so the line can be centred on 640: a width of 400 starts at 440.
    const int32_t width = MeasureKeyGuideText(-1, text.c_str(), -1, -1);
    DrawFontText(640 - width / 2, y, text.c_str(), icons, WithAlpha(0xFFFFFF, alpha), layer + 1, 0, -1, -1, -1);
}

// Draws one row in three stages: the label, the value in the form its valueKind asks for, then the
// extras for recovery moves and dummy slots, which are chosen by id. The extras come on top of the
// value part, so such a row goes through both.
void CBtlTrainingMenu::DrawRow(const CSceneDlgItem& row, int32_t y, bool cursor) const
{
    TRAINING_SETTING& set = GetTrainingSetting();
    const bool disabled = const_cast<CTrainingMenuCS&>(values).IsRowDisabled(row.id);
    // A disabled row is dimmed to 165/255 of the menu's alpha, so it still fades with the menu:
    // 165 at full alpha, 82 at 128. The cursor keeps the undimmed menu alpha.
    const int32_t alpha = menuAlpha * (disabled ? 165 : 255) / 255;
    if (cursor) PlaceCursor(g_rowCursor, 700, y + 10, menuAlpha, layer + 1);
    const std::string label = row.text ? row.text.get() : "";
    TrainingDrawText(row.valueKind == 3 ? 250 : 274, y, label, RowColour(row, alpha), layer + 1);
    const int32_t options = row.GetOptionCount();
    if (row.valueKind == 1) {
        const int32_t defaultValue = battle_ != nullptr ? TrainingRowDefault(row.id, *battle_) : 0;
        const bool changed = battle_ != nullptr && row.GetValue() != defaultValue;
        const uint32_t word = changed && values.rows.colours[0] >= 0 ? uint32_t(values.rows.colours[0]) : 0xFFFFFFu;
        TextCentred(904, y, ChildText(row), WithAlpha(word, alpha), layer + 1);
        // A row with a single choice shows just its text, since there is nothing to switch to.
        if (options > 1) {
            // The values wrap around: both arrows stand beside every value.
            DrawValueArrows(720, y, 368, 0, WithAlpha(0xFFFFFF, alpha), layer + 1);
            // The strip shares 320 pixels among the choices and is centred on 904: 5 choices give
            // 64 pixels each, starting at 744. The minimum of 8 keeps segments visible, so above
            // 40 choices the strip grows wider than 320.
            const int32_t segment = std::max(8, 320 / options);
            const int32_t left = 904 - segment * options / 2;
            const int32_t stored = battle_ != nullptr ? const_cast<CTrainingMenuCS&>(values).GetStoredChoiceIndex(row.id, *battle_) : -1;
            for (int32_t i = 0; i < options; ++i) {
                // The stored value's segment, then the selected one, in the definition's colours.
                uint32_t colour = kGrey;
                if (i == stored && values.rows.colours[1] >= 0) colour = uint32_t(values.rows.colours[1]);
                if (i == row.selection) colour = values.rows.colours[2] >= 0 ? uint32_t(values.rows.colours[2]) : 0xFFFFFFu;
                // One pixel less than the step leaves a gap between neighbouring segments.
                DrawColorRectSolid(nullptr, left + i * segment, y + 26, segment - 1, 3, WithAlpha(colour, alpha), layer + 1, false);
            }
        }
    } else if (row.valueKind == 2) {
        const int32_t level = std::max(0, row.GetValue());
        // A maximum missing in the definition is 0; raising it to 1 avoids a division by zero. A
        // level of 40 out of 100 fills 96 of the 240 pixels, and a level above the maximum stops
        // at 240.
        const int32_t maximum = std::max(1, row.maximum);
        Bar(784, y + 2, 240, 20, std::min(240, level * 240 / maximum), 0xE1E17D, alpha, layer + 1);
        // Bar takes layer + 1 and layer + 2, so the text goes on layer + 3.
        TextCentred(904, y, ChildText(row), WithAlpha(0xFFFFFF, alpha), layer + 3);
    } else if (row.valueKind == 3) {
        // For this kind the selection is itself the number, with no child behind it: 50 of 100
        // fills 120 pixels.
        const int32_t maximum = std::max(1, row.maximum);
        Bar(760, y, 240, 24, std::min(240, row.selection * 240 / maximum), 0xE1E17D, alpha, layer + 1);
        TextCentred(880, y, std::to_string(row.selection), WithAlpha(0xFFFFFF, alpha), layer + 3);
    } else if (row.valueKind == 0) {
        DrawColorRectSolid(nullptr, 74, y + kRowHeight - 6, 1000, 1, WithAlpha(kGrey, alpha), layer + 1, false);
    }
    char text[32];
    if (row.id >= 30 && row.id <= 34) {
        // Turns the ids 30 to 34 into the places 0 to 4 of the delay and enable words, so row 32
        // shows the delay at kRecoveryDelays + 2.
        const size_t k = size_t(row.id - 30);
        std::snprintf(text, sizeof text, "(%2dF)", set.words[TRAINING_SETTING::kRecoveryDelays + k]);
        TrainingDrawText(1104, y, text, WithAlpha(0xFFFFFF, alpha), layer + 1);
        // The box ends at x 262, left of the label, which starts at 274.
        TickBox(242, y, set.words[TRAINING_SETTING::kRecoveryEnables + k] != 0, alpha, layer + 1);
    } else if (row.id >= 72 && row.id <= 81) {
        const int32_t frames = DummyRecorderSlotFrames(row.id - 72);
        // The buffer is written only for a recorded slot, and the next line reads it under the
        // same condition; otherwise the empty-slot text is shown.
        if (frames > 0) std::snprintf(text, sizeof text, "%4dF", frames);
        TextCentred(904, y, frames > 0 ? std::string(text) : values.rows.emptySlotText, WithAlpha(0xFFFFFF, alpha), layer + 1);
        TickBox(242, y, set.words[TRAINING_SETTING::kPlaybackEnables + size_t(row.id - 72)] != 0, alpha, layer + 1);
    }
}

// The key-guide lines: while viewing the battle how to go back (blinking); while the menu takes
// input the keys of the cursor row, or of the open choice window. Button tags draw as icons.
void CBtlTrainingMenu::DrawKeyGuides(D3DTEX_ST* icons) const
{
    // Replaces each "%s" from left to right with the menu text of the next id. The search is
    // case-sensitive, so tags such as %SQUARE% or %START% are not mistaken for a placeholder. It
    // goes on behind the inserted word, so a "%s" inside that word stays as it is.
    const auto part = [this](const char* format, std::initializer_list<int32_t> ids) {
        std::string text = format;
        size_t from = 0;
        for (int32_t id : ids) {
            const size_t at = text.find("%s", from);
            // Ids beyond the last placeholder are ignored.
            if (at == std::string::npos) break;
            const std::string word = String(id);
            text.replace(at, 2, word);
            from = at + word.size();
        }
        return text;
    };
    constexpr int32_t kSelect = 9, kChange = 10, kAccept = 2, kCancel = 3, kRetBattle = 21, kEraseMenu = 22,
                      kRetMenu = 23, kSetDefault = 86, kOpenList = 87, kDelay = 88, kSwitch = 89, kStartDummy = 90,
                      kClearDummy = 91;
    if (viewing) {
        // One blink cycle takes 255 counts in four equal parts: fade out, hidden, fade in, fully
        // shown. A count of 32 gives h = 128 and alpha 127; at 64, h is 256 and the line is
        // hidden.
        const int32_t h = (blink * 4) % 1020, l = h % 255;
        const int32_t alpha = h < 255 ? 255 - l : h < 510 ? 0 : h < 765 ? l : 255;
        const std::string guide = part("%CANCEL%or%START%%s %OK%or%SELECT%%s", {kRetBattle, kRetMenu});
        // Under arcade rules no line is drawn while viewing, and the return below still keeps the
        // menu's own hints away.
        if (!facts_.arcadeRules) DrawGuideLine(guide, 630, alpha, icons);
        return;
    }
    // Hints are shown only while the menu itself takes the keys, so a running fade, a
    // confirmation, a sub-screen or the command view suppresses them. An open choice window does
    // not, because it has hints of its own.
    if (state != kOpen || menuAlpha <= 0 || confirmWindow >= 0 || subScreen || commandView) return;
    std::string guide;
    const CHOICE_WINDOW& cw = ChoiceWindow();
    if (cw.open) {
        guide = part("%DPAD_ON%%s", {kSelect});
        if (cw.defaultIndex >= 0) guide += part(" %SQUARE%%s", {kSetDefault});
        guide += part(" %OK%%s %CANCEL%%s", {kAccept, kCancel});
    } else {
        const CSceneDlgItem* row = CursorRow();
        // Without a cursor row the id is -1, which matches none of the ranges below and leaves
        // only the general hints.
        const int32_t id = row ? row->id : -1;
        guide = row && row->GetOptionCount() >= 2 ? part("%DPAD_V%%s %DPAD_H%%s", {kSelect, kChange}) : part("%DPAD_V%%s", {kSelect});
        if (id >= 30 && id <= 34) {
            guide += part(" %OK%%s %TRIANGLE%%s %SQUARE%%s", {kDelay, kOpenList, kSwitch});
        } else if (id >= 72 && id <= 81) {
            // A slot without a recording gets the confirm hint alone, since there is nothing to
            // clear or to switch on for playback.
            guide += DummyRecorderSlotFrames(id - 72) > 0 ? part(" %OK%%s %TRIANGLE%%s %SQUARE%%s", {kStartDummy, kClearDummy, kSwitch})
                                                          : part(" %OK%%s", {kStartDummy});
        } else {
            // Kinds 1 and 2 are the ones with a list of children to open.
            if (row && (row->valueKind == 1 || row->valueKind == 2)) guide += part(" %TRIANGLE%%s", {kOpenList});
            if (ActsOnConfirm(id)) guide += part(" %OK%%s", {kAccept});
        }
        guide += part(" %CANCEL%or%START%%s %SELECT%%s", {kRetBattle, kEraseMenu});
    }
    // The key-guide bar; a line too wide for the screen scrolls with the key-guide clock.
    DrawKeyGuideBar(640, 686, 2, guide.c_str(), WithAlpha(0xFFFFFF, menuAlpha), layer + 1, guideFrames);
}

// The calls do not follow the visual order: the windows on top are drawn first and the dim comes
// last, on layer - 1. The layer numbers decide what covers what, so a new element needs a fitting
// layer rather than a fitting place in this function.
void CBtlTrainingMenu::Draw() const
{
    if (commandView) commandView->Draw();
    if (subScreen) subScreen->Draw();
    // The rows reach up to layer + 3, so the choice and confirmation windows start above that.
    DrawChoiceWindow(layer + 4);
    // The confirmation window: the question, then accept and cancel.
    if (confirmWindow >= 0) {
        DrawNinePatchWindow(640, 346, 320, 110, WithAlpha(0xFFFFFF, 255), layer + 4);
        TextCentred(640, 292, String(confirmWindow), WithAlpha(0xFFFFFF, 255), layer + 5);
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t y = 344 + 40 * i;
            // The two answers stand at y 344 and 384. The cursor lies on layer + 5, between the
            // window frame and the answer texts.
            if (i == confirmCursor) PlaceCursor(g_confirmCursor, 640, y + 11, 255, layer + 5);
            TextCentred(640, y, String(i == 0 ? 2 : 3), WithAlpha(0xFFFFFF, 255), layer + 6);  // ACCEPT, CANCEL
        }
    }
    // The callback is optional; without it a null icon texture is handed on.
    D3DTEX_ST* const icons = buttonIcons ? buttonIcons() : nullptr;
    DrawKeyGuides(icons);
    // The check for titles also protects the clamp below, whose upper bound would be -1 with an
    // empty list.
    if (loaded_ && state != kOpening && menuAlpha > 0 && !values.rows.titles.empty()) {
        const int32_t page = Page();
        // The page window grows from the middle with the menu's alpha.
        CSceneWindowFrame frame;
        frame.x = 640;
        frame.y = 360;
        frame.width = 1280;
        frame.height = 646;
        // At alpha 128 the window is about half its full size.
        frame.scale = float(menuAlpha) / 255.0f;
        frame.colour = WithAlpha(0xFFFFFF, menuAlpha);
        frame.layer = layer;
        frame.titleKind = -1;
        frame.DrawPauseWindow();
        // values.page counts titles while page indexes the page array. The two differ as soon as
        // an earlier page has no title, so they must not be exchanged.
        const int32_t titleIndex = std::clamp(values.page, 0, int32_t(values.rows.titles.size()) - 1);
        if (const CSceneDlgItem* title = values.rows.pages[size_t(page)].At(values.rows.titles[size_t(titleIndex)])) {
            TextCentred(640, 96, title->text ? title->text.get() : "", WithAlpha(0xFFFFFF, menuAlpha), layer + 1);
        }
        // The page-switch hints: R1 and L1, and a held R2 or L2 with left and right.
        for (const auto& [x, tag] : {std::pair{802, "%R1%"}, std::pair{430, "%L1%"}, std::pair{882, "%R2%+%DPAD_H%"},
                                     std::pair{300, "%L2%+%DPAD_H%"}}) {
            DrawFontText(x, 92, tag, icons, WithAlpha(0xFFFFFF, menuAlpha), layer + 1, 0, -1, -1, -1);
        }
        // A dot per page, 24 apart and centred under the title; the current page's is the
        // second picture.
        const int32_t dots = int32_t(values.rows.titles.size());
        // The 8 is half a dot's width. Five dots start at 584 and end at 680, which puts the
        // middle of the third one on 640.
        const int32_t first = 640 - (dots - 1) * 24 / 2 - 8;
        for (int32_t i = 0; i < dots; ++i) {
            D3DTEX_ST* const dot = i == titleIndex ? currentPageDot_ : pageDot_;
            // A missing picture leaves its place empty; the other dots do not move up.
            if (dot == nullptr) continue;
            DrawTextureRect(nullptr, dot, first + 24 * i, 118, 16, 16, 0, 0, GetTextureUsedWidth(dot), GetTextureUsedHeight(dot),
                            WithAlpha(0xFFFFFF, menuAlpha), 0, layer + 1, false);
        }
        const auto& visible = values.rows.visible[size_t(page)];
        const int32_t count = int32_t(visible.size());
        // scroll and cursor count positions in the visible list, which leaves out titles. Only the
        // lookup in visible turns a position into a row index of the page.
        for (int32_t i = 0; i < kShownRows && values.scroll + i < count; ++i) {
            const int32_t index = values.scroll + i;
            if (const CSceneDlgItem* row = values.rows.pages[size_t(page)].At(visible[size_t(index)]))
                DrawRow(*row, kRowTop + kRowHeight * i + RowShift(), index == values.cursor);
        }
        if (count > kShownRows)
            DrawScrollBar(1240, kRowTop, values.scroll, kShownRows, count, kShownRows * kRowHeight, uint32_t(menuAlpha), blink, layer + 1);
        // The help line of the cursor row (or of its chosen value when that has one).
        if (const CSceneDlgItem* row = CursorRow()) {
            // A row may have no children or a selection outside them, so the child is fetched only
            // after a range check. An empty child help falls back to the row's help, and a missing
            // one there to an empty line.
            const CSceneDlgItem* child = row->selection >= 0 && row->selection < int32_t(row->children.size())
                                             ? row->children[size_t(row->selection)].get()
                                             : nullptr;
            const char* help = child && child->subText && *child->subText.get() ? child->subText.get()
                               : row->subText                                   ? row->subText.get()
                                                                                : "";
            DrawGuideTextFitted(196, 612, 1068, 1100, help, WithAlpha(0xFFFFFF, menuAlpha), layer + 1);
        }
    }
    // While fading to black, dimAlpha falling from 255 to 0 raises the result from 128 to 255. The
    // normal dim also gives 128 at dimAlpha 255, so switching over at full dim causes no jump in
    // brightness.
    const int32_t dim = fadeToBlack ? std::min(255, (255 - dimAlpha) * 127 / 255 + 128) : dimAlpha * 128 / 255;
    if (dim > 0) DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(dim) << 24, layer - 1, false);
}
