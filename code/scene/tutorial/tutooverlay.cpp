/*
 * Draws what a course shows on top of the scene: the explanation header during a talk, the title
 * box, the step list, the speed, the status line and the key guide. CTutorialManager::Draw drives
 * it and picks the parts from the manager's state, while the free functions keep no state and work
 * from a course, an item index and a position. Their pieces are cut from two system sheets, one
 * for boxes, icons and marks, one for portraits. The title, label and icon helpers return the
 * width they take up, and colour 0 makes them measure without drawing their pieces, so a caller
 * can lay out first and draw afterwards.
 */
#include "code/scene/tutorial/tutooverlay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "code/btlfunc/world/btlglobals.h"
#include "code/scene/tutorial/guidetext.h"
#include "code/scene/tutorial/tutodefine.h"
#include "code/scene/tutorial/tutomanager.h"
#include "code/savedata/systemsavedata.h"
#include "code/sysgrpfont/sysstring.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

D3DTEX_ST* BoxSheet() { return GetSystemSheet(kSheetTutorial0); }
D3DTEX_ST* PortraitSheet() { return GetSystemSheet(kSheetTutorial1); }

// Source and target sizes are separate, so a box's middle is stretched to any width. An empty
// target is dropped here, which lets callers pass a computed width unchecked.
void Piece(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t layer,
           uint32_t colour = 0xffffffffu)
{
    if (w <= 0 || h <= 0) return;
    DrawTextureRect(nullptr, BoxSheet(), x, y, w, h, sx, sy, sw, sh, colour, 0, layer, true);
}

// Gives null for no course, no definition or an index out of range, so callers need only this one
// test before they use course->definition.
const CTutorialInfo_Item* ItemOf(const CTutorialChara* course, int32_t item)
{
    if (course == nullptr || !course->definition) return nullptr;
    const auto& items = course->definition->items;
    return item >= 0 && size_t(item) < items.size() ? items[size_t(item)].get() : nullptr;
}

}  // namespace

// Takes colour before layer, the reverse of Piece. Both are 32-bit integers, so swapped arguments
// would still compile.
void DrawTutorialSheetPiece(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t colour,
                            int32_t layer)
{
    Piece(x, y, w, h, sx, sy, sw, sh, layer, colour);
}

// titlechara counts from 1 and picks a 128-pixel cell on a sheet two cells wide: 4 gives n = 3,
// column 1, row 1, so the source is (128, 128). Zero or less draws neither the portrait nor the
// bar.
void DrawTutorialPortrait(int32_t titlechara, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (titlechara <= 0) return;
    const int32_t n = titlechara - 1;
    DrawTextureRect(nullptr, PortraitSheet(), x, y, 128, 128, (n % 2) * 128, (n / 2) * 128, 128, 128, colour, 0, layer, true);
    // The name bar runs along the portrait's foot from the screen's edge.
    Piece(0, y + 120, 368, 16, 0, 336, 368, 16, layer, colour);
}

// Code 8 and any value not listed give an empty string, which KeyGuideLine takes as no key to
// show.
const char* GetTutorialKeyTag(int32_t code)
{
    switch (code) {
    case 0: return "%SQUARE%";
    case 1: return "%TRIANGLE%";
    case 2: return "%CIRCLE%";
    case 3: return "%CROSS%";
    case 4: return "%R1%";
    case 5: return "%L1%";
    case 6: return "%R2%";
    case 7: return "%L2%";
    case 9: return "%SELECT%";
    case 10: return "%R3%";
    case 11: return "%L3%";
    default: return "";
    }
}

// category becomes the 1-based position of the item's category in the menus, not its id, and stays
// 0 if no menu has it. ordinal counts the items of that category up to and including this one:
// with item categories 5, 7, 5, item 2 gets ordinal 2.
void TutorialItemNumbers(const CTutorialChara* course, int32_t item, int32_t& category, int32_t& ordinal)
{
    category = ordinal = 0;
    const CTutorialInfo_Item* it = ItemOf(course, item);
    if (it == nullptr) return;
    const auto& menus = course->definition->menus;
    for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]->category == it->category) {
            category = int32_t(i) + 1;
            break;
        }
    }
    const auto& items = course->definition->items;
    for (int32_t i = 0; i <= item; ++i) {
        if (items[size_t(i)]->category == it->category) ++ordinal;
    }
}

// Each of the low four bits of itemtype adds one 144-pixel label, packed without gaps. Type 5 has
// bits 0 and 2, so it takes source rows 80 and 144 and returns 288.
int32_t DrawTutorialItemTypeLabels(int32_t itemtype, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (itemtype <= 0) return 0;
    int32_t width = 0;
    for (int32_t bit = 0; bit < 4; ++bit) {
        if (!(itemtype & (1 << bit))) continue;
        if (colour != 0) Piece(x + width, y, 144, 32, 112, 80 + 32 * bit, 144, 32, layer, colour);
        width += 144;
    }
    return width;
}

int32_t DrawTutorialFilterIcon(int32_t filter, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (filter <= 0) return 0;
    if (colour != 0) Piece(x, y, 80, 32, 0, 48 + 32 * filter, 80, 32, layer, colour);
    return 80;
}

// The first call uses colour 0 just to get the width; the second draws. They differ in flag 1, the
// shadow, which doesn't alter the width, so the centring holds: 600 wide starts at x 340. The
// 64-pixel end pieces lie outside that width.
int32_t DrawTutorialItemTitleBox(const CTutorialChara* course, int32_t item, int32_t y, uint32_t colour, int32_t layer)
{
    const int32_t w = DrawTutorialItemTitle(course, item, 0, 0, 0, layer + 1, 0);
    if (w <= 0) return 0;
    const int32_t x = (1280 - w) / 2;
    DrawTutorialItemTitle(course, item, x, y + 11, colour, layer, 1);
    Piece(x - 64, y, 64, 48, 0, 0, 64, 48, layer, colour);
    Piece(x, y, w, 48, 64, 0, 384, 48, layer, colour);
    Piece(x + w, y, 64, 48, 448, 0, 64, 48, layer, colour);
    return w;
}

void DrawTutorialClearMark(int32_t value, int32_t x, int32_t y, uint32_t colour, int32_t layer)
{
    if (colour == 0) return;
    if (value == 10) {
        // Result 10 is tinted green: red and blue drop to a quarter while alpha and green stay, so
        // 0xffffffff becomes 0xff3fff3f.
        const uint32_t r = (colour >> 16 & 0xffu) / 4, b = (colour & 0xffu) / 4;
        colour = (colour & 0xff00ff00u) | r << 16 | b;
    }
    Piece(x, y, 32, 32, value == 0 ? 480 : 448, 144, 32, 32, layer, colour);
}

// Flag bits: 1 adds a shadow, 2 leaves out the filter icon, 4 the number prefix, 8 the type
// labels, 16 the clear mark, and 32 drops the prefix's padding. The return value covers the parts
// shown plus margins, and is 0 only when there is no such item.
int32_t DrawTutorialItemTitle(const CTutorialChara* course, int32_t item, int32_t x, int32_t y, uint32_t colour, int32_t layer,
                              int32_t flags)
{
    const CTutorialInfo_Item* it = ItemOf(course, item);
    if (it == nullptr) return 0;
    int32_t start = 16, total = 32;
    if (!(flags & 2)) {
        const int32_t icon = DrawTutorialFilterIcon(it->filter, x + 16, y - 6, colour, layer + 1);
        start = icon + 24;
        total = icon + 40;
    }
    std::string name = it->title;
    // An untitled item is shown by its index and explanation, cut to fit the buffer.
    if (name.empty()) {
        char buffer[300];
        std::snprintf(buffer, sizeof buffer, "#%d[%s]", item, it->explanation.c_str());
        name = buffer;
    }
    if (!(flags & 4)) {
        int32_t category = 0, ordinal = 0;
        TutorialItemNumbers(course, item, category, ordinal);
        char prefix[64];
        // The extra space before one-digit ordinals makes both forms equally long: category 1
        // gives "  1-3:" and " 1-12:", six characters each.
        if (flags & 32) std::snprintf(prefix, sizeof prefix, "%d-%d:", category, ordinal);
        else if (ordinal > 9) std::snprintf(prefix, sizeof prefix, "%2d-%d:", category, ordinal);
        else std::snprintf(prefix, sizeof prefix, " %2d-%d:", category, ordinal);
        name = prefix + name;
    }
    const uint32_t shadow = (flags & 1) ? (colour & 0xff000000u) : 0;
    // The text takes only its alpha from colour and is otherwise white. Zero is passed on
    // unchanged to keep a measuring pass at colour 0.
    const int32_t w = DrawGuideText(x + start, y - 2, 0, name.c_str(), colour == 0 ? 0 : (colour | 0xffffffu), shadow, 255, layer + 1);
    total += w;
    if (!(flags & 8)) {
        const int32_t labels = DrawTutorialItemTypeLabels(it->itemtype, x + start + w + 8, y - 6, colour, layer + 1);
        if (labels > 0) total += labels + 8;
    }
    if (!(flags & 16)) {
        // Results are held for the manager's current course, so an item of another course gets the
        // mark for 0.
        DrawTutorialClearMark(GetTutorialManager().course == course ? GetTutorialManager().GetItemResult(item) : 0, x - 18, y - 8,
                              colour, layer);
        total += 32;
    }
    return total;
}

// f is the horizontal offset, v the vertical one and p the advance past the previous step. Steps
// without text take no space but keep their index, since pairs and shownStep are matched by it.
void DrawTutorialStepList(const CTutorialInfo_Item& item, const TutorialStepPair* pairs, int32_t shownStep, int32_t y)
{
    int32_t f = 0, v = 0, p = 0;
    bool first = true;
    const bool parallel = item.skilltype == 1;
    for (size_t i = 0; i < item.steps.size() && i < size_t(kTutorialStepPairs); ++i) {
        const CTutorialInfo_SkillItem* s = item.steps[i].get();
        if (s == nullptr) continue;
        // A step opens a group if it is parallel, first or has no reset values. Otherwise it looks
        // back: text found before a kStepSpace step makes it a continuation, and finding none
        // makes it a start after all.
        bool groupStart = parallel || i == 0 || (s->reset == 0 && s->reset_time == 0);
        if (!groupStart) {
            groupStart = true;
            for (size_t k = i; k-- > 0;) {
                const CTutorialInfo_SkillItem* e = item.steps[k].get();
                if (e == nullptr) continue;
                if (e->kind == kStepSpace) break;
                if (!e->text.empty()) {
                    groupStart = false;
                    break;
                }
            }
        }
        if (s->text.empty()) continue;
        const int32_t w = DrawGuideText(0, 0, 0, s->text.c_str(), 0, 0, 255, 0);
        if (!first) {
            // a is the drop to this step: 32 for a new line, 4 for a spacer, 0 when PosType 1
            // continues the line.
            int32_t a = 32;
            if (s->kind == kStepSpace) {
                a = 4;
            } else if (s->kind != kStepMonitoringMember) {
                if (s->PosType() == 1) {
                    f += p;
                    a = 0;
                } else if (s->PosType() == 0) {
                    f = groupStart ? 0 : 24;
                }
            }
            // Wraps a continuation that would pass 980. With f 900 and w 150 it moves down a line
            // and back to 24; at f 24 it stays, as wrapping would gain no room.
            if (!groupStart && w + f > 980 && f > 24) {
                a += 32;
                f = 24;
            }
            v += a;
        }
        // row selects the strip's source row. The shown step wins over its done value, except in
        // parallel items, which have no single current step. Without pairs, steps look as they do
        // with done 1.
        int32_t row = 80;
        if (pairs == nullptr) row = 144;
        else if (!parallel && int32_t(i) == shownStep) row = 112;
        else if (pairs[i].done == -1) row = 176;
        else if (pairs[i].done == 1) row = 144;
        DrawGuideText(f + 160, y + v, 0, s->text.c_str(), 0xffffffffu, 0, 255, 709);
        const int32_t by = y + v - 4;
        if (first || groupStart) {
            Piece(f + 128, by, 32, 32, 256, 208, 32, 32, 707);
            Piece(f + 140, by, w + 20, 32, 288, row, 64, 32, 707);
        } else {
            Piece(f + 128, by, 32, 32, 256, row, 32, 32, 707);
            Piece(f + 160, by, w, 32, 288, row, 64, 32, 707);
        }
        Piece(f + 160 + w, by, 32, 32, 352, row, 32, 32, 707);
        // The 32 makes a following step on the same line put its left piece exactly where this
        // step's right piece is, joining the two.
        p = w + 32;
        first = false;
    }
}

void DrawTutorialItemHeader()
{
    CTutorialManager& m = GetTutorialManager();
    if (!m.talkReader.IsPlaying()) return;
    const CTutorialInfo_Item* item = m.CurrentItem();
    if (item != nullptr && m.course != nullptr) {
        int32_t w = 0;
        bool listed = false;
        for (const auto& menu : m.course->definition->menus) {
            if (menu->category != item->category) continue;
            listed = true;
            w = DrawGuideText(350, 141, 0, menu->title.c_str(), 0xffffffffu, 0, 255, 709);
            if (w > 0) {
                Piece(334, 136, 16, 32, 0, 48, 16, 32, 707);
                Piece(350, 136, w, 32, 16, 48, 192, 32, 707);
                Piece(350 + w, 136, 16, 32, 208, 48, 16, 32, 707);
            }
            break;
        }
        // The filter icon and the item-type labels after the category box.
        const int32_t iconX = listed ? 350 + w + 32 : 350;
        const int32_t icon = DrawTutorialFilterIcon(item->filter, iconX, 136, 0xffffffffu, 707);
        DrawTutorialItemTypeLabels(item->itemtype, iconX + icon, 136, 0xffffffffu, 707);
        const int32_t t = DrawGuideText(0, 0, 0, item->title.c_str(), 0, 0, 255, 0);
        // Titles up to 580 wide are centred on 640, the middle of the 350 to 930 box: 300 wide
        // starts at 490. Longer ones start at 350 and the box grows to the right.
        const int32_t x = t <= 580 ? 640 - t / 2 : 350;
        DrawGuideText(x, 178, 0, item->title.c_str(), 0xffffffffu, 0, 255, 709);
        const int32_t bx = 350, bw = std::max(t, 580);
        Piece(bx - 32, 168, 64, 48, 0, 0, 64, 48, 707);
        Piece(bx + 32, 168, bw - 64, 48, 64, 0, 384, 48, 707);
        Piece(bx + bw - 32, 168, 64, 48, 448, 0, 64, 48, 707);
        DrawTutorialPortrait(item->titlechara, bx - 153, 104, 0xffffffffu, 707);
    }
    m.talkReader.Draw();
}

void CTutorialManager::Draw()
{
    if (course == nullptr) return;
    const int32_t y = courseKind == kCourseTutorial ? 120 : courseKind == kCourseMission ? 20 : 140;
    const bool stepList = courseKind != kCourseArcade;
    if (!TalkPlaying() && result == 0 && stepList && GetStepCount() > 0) inputHistory.Draw();
    DrawLessonCompletionMessage();
    DrawTutorialItemHeader();
    // The completion message and the talk header come before this test, so they can appear while
    // no lesson is running.
    if (!lessonRunning) return;
    const CTutorialInfo_Item* item = CurrentItem();
    if (item != nullptr && stepList && !item->steps.empty()) {
        DrawTutorialItemTitleBox(course, itemIndex, y, 0xffffffffu, 710);
        DrawTutorialStepList(*item, pairs.data(), shownStep, y + 50);
    }
    if (speedLevel != 0) {
        char speed[32];
        std::snprintf(speed, sizeof speed, "SPEED:%d%%", 100 - 10 * speedLevel);
        DrawGuideText(592, 696, 0, speed, 0xffffffffu, 0xff000000u, 255, 709);
    }
    if (!stepList || result != 0 || course->GetItemCount() == 0) return;
    const int32_t assistMode = GetAssistMode();
    const char* status = assistMode != 0 ? LessonSysString(114) : IsSamplePlay() ? LessonSysString(113) : nullptr;
    if (status != nullptr) {
        const int32_t w = DrawGuideText(0, 0, 0, status, 0, 0, 255, 0);
        const int32_t x = 1216 - w;
        DrawGuideText(x, 560, 0, status, assistMode == 2 ? 0xff808080u : 0xffffffffu, 0, 255, 709);
        DrawColorRectSolid(nullptr, x - 2, 558, w + 4, 28, 0x96000000u, 708, false);
        if (assistMode == 1 && assistEnd > 0) {
            const int32_t length = 1248 - x;
            // The bar shrinks as the sample plays: with length 232, position 30 of 120 leaves 174.
            // assistEnd is checked above to avoid dividing by zero, and a position past the end is
            // clamped to 0 below.
            const int32_t remaining = length - sampleCursor.position * length / assistEnd;
            DrawColorRectSolid(nullptr, x, 588, std::max(remaining, 0), 4, 0xffffff00u, 708, false);
            DrawColorRectSolid(nullptr, x, 588, length, 4, 0xffc80000u, 708, false);
        }
    }
    DrawKeyGuideBar(640, 600, 2, KeyGuideLine().c_str(), 0xffffffffu, 709, stepFrames);
}

// The %START% hint is always present. The demonstration hint needs a recording and a known key,
// and the last one needs nextItemState 1.
std::string CTutorialManager::KeyGuideLine() const
{
    std::string guide = std::string("%START%") + LessonSysString(110) + " ";
    // The demonstration's key: the button of the player's pad configuration's first entry.
    const int pad = GetPlayerPad(PlayerSide());
    // The entry is read as signed, so 0xff becomes -1 and yields no tag. A negative pad likewise
    // gives an empty tag, and the demonstration hint is left out.
    const char* tag = pad >= 0 ? GetTutorialKeyTag(int8_t(GetSystemSettingData().PadButtons(pad)[0])) : "";
    if (HasSampleRecording() != 0 && tag[0] != '\0') guide += std::string("%DPAD_V%+") + tag + LessonSysString(112) + " ";
    if (nextItemState == 1) guide += std::string("%DPAD_V%+%START%") + LessonSysString(111) + " ";
    return guide;
}
