/*
 * Runs a pause menu of items with a cursor, optional value lists and optional questions. The owner
 * adds the items, calls Open, passes in key presses and calls Update to move on; the result counts
 * once the menu has finished. The states go from closed through opening, open and closing to
 * finished, though a choice without a fade jumps from open to finished. One openness value drives
 * both the fade and the height in Draw, which uses the host's drawers where they are set and plain
 * text and rectangles where not. A finished menu needs Reset before Open works again.
 */
#include "code/talk/talkpausemenu.h"

#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr const char* kPauseHelpTextPath = "System/str_jp/TalkModePauseMenuHelpText.csv";
constexpr float kPauseOpenStep = 0.25f;
constexpr int32_t kPauseMoveSound = 150, kPauseCancelSound = 143, kPauseDecideSound = 156;
constexpr int32_t kPauseDimLayer = 785, kPauseWindowLayer = 785, kPauseCursorLayer = 786, kPauseTextLayer = 787;
constexpr int32_t kPauseLabelX = 200, kPauseValueX = 680, kPauseHelpX = 190;
constexpr int32_t kPauseArrowLayer = 788, kPauseTitleX = 512, kPauseTitleY = 376;

void PlayPauseSound(int32_t number) { CSoundEffect_Manager::Play("normal_se", number); }

uint32_t WithAlpha(uint32_t rgb, float alpha)
{
    // Clamps before packing, so an alpha beyond 255 cannot spill over: 200 with 0x101830 gives
    // 0xC8101830.
    return uint32_t(std::clamp(int32_t(alpha), 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

}  // namespace

void DrawTalkMenuText(int32_t x, int32_t y, const std::string& text, int32_t alpha, int32_t layer)
{
    if (text.empty() || alpha <= 0) return;
    const SYS_FONT_ENTRY* entry = GetSysGrpFont().GetEntry(1);
    if (entry == nullptr) return;
    DrawSysFontEntryText(1, x, y, text.c_str(), entry->cellWidth, entry->cellHeight, WithAlpha(0xFFFFFFu, float(alpha)),
                         layer);
}

bool CTalkModePauseMenu::LoadHelpTexts()
{
    // Emptied first, so that a failed load or a short table leaves blanks, not old texts.
    for (std::string& text : helpTexts_) text.clear();
    CCsvTable table;
    if (!table.Open(kPauseHelpTextPath)) return false;
    for (size_t row = 0; row < helpTexts_.size() && row < table.GetRowCount(); ++row) {
        const char* cell = table.GetCell(0, row);
        // The first empty cell ends the read, and the texts after it stay blank even if their rows
        // are filled.
        if (cell == nullptr || *cell == '\0') break;
        helpTexts_[row] = cell;
    }
    return true;
}

int32_t CTalkModePauseMenu::ClearItems()
{
    const int32_t count = int32_t(items_.size());
    // The cursor stays where it was; SelectedItem checks it against the new list.
    items_.clear();
    return count;
}

int32_t CTalkModePauseMenu::AddItem(int32_t action, const std::string& label, bool confirmation,
                                    const std::string& question, const std::string& title, bool closesWithFade)
{
    auto item = std::make_unique<Item>();
    item->action = action;
    item->label = label;
    item->confirmation = confirmation;
    item->question = question;
    item->title = title;
    item->closesWithFade = closesWithFade;
    items_.push_back(std::move(item));
    return int32_t(items_.size()) - 1;
}

void CTalkModePauseMenu::Open()
{
    if (state_ != kClosed) return;
    Reset();
    shown_ = true;
    state_ = kOpening;
}

void CTalkModePauseMenu::Reset()
{
    result_ = None;
    shown_ = dialogOpen_ = finished_ = false;
    openness_ = 0.0f;
    state_ = kClosed;
}

// Brings back a menu that finished without a fade. The openness is not set here: such a menu still
// has it at 1, while one that faded out would be below 0 and draw collapsed.
void CTalkModePauseMenu::ShowAtOnce()
{
    result_ = None;
    dialogOpen_ = finished_ = false;
    shown_ = true;
    state_ = kOpen;
}

void CTalkModePauseMenu::Update()
{
    switch (state_) {
    case kOpening:
        openness_ += kPauseOpenStep;
        // The test is strict, so opening takes five updates: 0.25, 0.5, 0.75 and 1.0 pass, and
        // 1.25 is cut back to 1.
        if (openness_ > 1.0f) {
            openness_ = 1.0f;
            state_ = kOpen;
        }
        break;
    case kOpen: {
        if (!dialogOpen_) break;
        // Without a host window the question is taken as answered yes.
        const int32_t answer = dialog_.poll != nullptr ? dialog_.poll() : 2;
        // 0 means no answer yet and 2 means yes; another answer closes the question and leaves the
        // menu open.
        if (answer == 0) break;
        dialogOpen_ = false;
        if (answer == 2) {
            result_ = Chosen;
            // A confirmed item closes with the fade, whatever its closesWithFade says.
            state_ = kClosing;
        }
        break;
    }
    case kClosing:
        openness_ -= kPauseOpenStep;
        // Also five updates from full openness, the last leaving -0.25, which Draw clamps and
        // Reset clears.
        if (openness_ < 0.0f) {
            shown_ = false;
            finished_ = true;
            state_ = kFinished;
        }
        break;
    default: break;
    }
}

void CTalkModePauseMenu::CursorUp()
{
    // Adding the size before taking one off keeps the remainder from going negative: with 8 items,
    // row 0 goes to 7.
    if (!dialogOpen_ && !items_.empty()) cursor_ = (cursor_ + int32_t(items_.size()) - 1) % int32_t(items_.size());
    PlayPauseSound(kPauseMoveSound);
}

void CTalkModePauseMenu::CursorDown()
{
    if (!dialogOpen_ && !items_.empty()) cursor_ = (cursor_ + 1) % int32_t(items_.size());
    PlayPauseSound(kPauseMoveSound);
}

void CTalkModePauseMenu::NextValue(bool stopAtEnd)
{
    Item* item = Selected();
    if (dialogOpen_ || item == nullptr || item->options.empty()) return;
    const int32_t last = int32_t(item->options.size()) - 1;
    const int32_t before = item->optionIndex;
    // With three values, index 2 stays at 2 when stopAtEnd is set and goes to 0 otherwise.
    item->optionIndex = item->optionIndex + 1 > last ? (stopAtEnd ? last : 0) : item->optionIndex + 1;
    if (item->optionIndex != before) PlayPauseSound(kPauseMoveSound);
}

void CTalkModePauseMenu::PreviousValue(bool stopAtStart)
{
    Item* item = Selected();
    if (dialogOpen_ || item == nullptr || item->options.empty()) return;
    const int32_t last = int32_t(item->options.size()) - 1;
    const int32_t before = item->optionIndex;
    item->optionIndex = item->optionIndex - 1 < 0 ? (stopAtStart ? 0 : last) : item->optionIndex - 1;
    if (item->optionIndex != before) PlayPauseSound(kPauseMoveSound);
}

void CTalkModePauseMenu::Confirm()
{
    if (dialogOpen_ || state_ != kOpen) return;
    const Item* item = Selected();
    if (item == nullptr || item->disabled) return;
    if (item->confirmation) {
        // With no open hook the flag is still set, and without a poll hook the next Update takes
        // the question as answered yes.
        if (dialog_.open != nullptr) dialog_.open(item->question);
        dialogOpen_ = true;
    } else {
        result_ = Chosen;
        if (item->closesWithFade) {
            state_ = kClosing;
        } else {
            state_ = kFinished;
            // Setting dialogOpen_ keeps the cursor and the values from moving until ShowAtOnce or
            // Reset clears it; shown_ stays true, so the menu is still drawn.
            dialogOpen_ = finished_ = true;
        }
    }
    PlayPauseSound(kPauseDecideSound);
}

void CTalkModePauseMenu::Cancel()
{
    if (dialogOpen_ || state_ != kOpen) return;
    result_ = Cancelled;
    state_ = kClosing;
    PlayPauseSound(kPauseCancelSound);
}

const CTalkModePauseMenu::Item* CTalkModePauseMenu::SelectedItem() const
{
    return cursor_ >= 0 && size_t(cursor_) < items_.size() ? items_[size_t(cursor_)].get() : nullptr;
}

CTalkModePauseMenu::Item* CTalkModePauseMenu::Selected()
{
    return cursor_ >= 0 && size_t(cursor_) < items_.size() ? items_[size_t(cursor_)].get() : nullptr;
}

const std::string& CTalkModePauseMenu::HelpText(int32_t n) const
{
    // A reference is returned, so a number out of range needs a string that outlives the call.
    static const std::string none;
    return n >= 0 && n < kHelpTexts ? helpTexts_[size_t(n)] : none;
}

void CTalkModePauseMenu::Draw(bool withItems) const
{
    if (!shown_) return;
    if (dialogOpen_ && dialog_.draw != nullptr) dialog_.draw();
    const float f = std::clamp(openness_, 0.0f, 1.0f);
    const int32_t n = withItems ? int32_t(items_.size()) : 0;
    const int32_t height = n * kRowHeight + 128;
    // The list is centred on the screen's middle line and grows with the openness.
    const auto rowY = [&](int32_t row) { return 360 + int32_t(float(row * kRowHeight - (n * kRowHeight - 12) / 2) * f); };
    const int32_t top = 360 - int32_t(float(height) * f / 2.0f);
    const int32_t alpha = int32_t(f * 255.0f);
    const uint32_t white = WithAlpha(0xFFFFFFu, float(alpha));
    if (drawers_.titleBar != nullptr) {
        // 376 against the window's 360 keeps the title's position 16 below the top edge at any
        // openness.
        drawers_.titleBar(kPauseTitleX, kPauseTitleY - int32_t(float(height) * f / 2.0f), white, kPauseTextLayer);
    } else {
        DrawTalkMenuText(kPauseTitleX, top, titleText, alpha, kPauseTextLayer);
    }
    for (int32_t i = 0; i < n; ++i) {
        const Item& item = *items_[size_t(i)];
        DrawTalkMenuText(kPauseLabelX, rowY(i), item.label, alpha, kPauseTextLayer);
        if (item.options.empty()) continue;
        const std::string& value = item.options[size_t(item.optionIndex)];
        const int32_t width = GetSysFontTextWidth(value.c_str());
        DrawTalkMenuText(kPauseValueX - width / 2, rowY(i), value, alpha, kPauseTextLayer);
        if (drawers_.valueArrows != nullptr) {
            // A right arrow only on the first value, a left arrow only on the last, both between.
            const int32_t last = int32_t(item.options.size()) - 1;
            const int32_t sides = item.optionIndex == 0 && last > 0 ? -1 : item.optionIndex == last && last > 0 ? 1 : 0;
            drawers_.valueArrows(kPauseValueX - width / 2, rowY(i) - 4, width, sides, white, kPauseArrowLayer);
        }
    }
    const Item* selected = withItems ? SelectedItem() : nullptr;
    // One branch is a temporary, so the result is a string of its own that the reference keeps
    // alive until Draw ends.
    const std::string& guide = selected != nullptr && !dialogOpen_ ? selected->title : std::string();
    if (drawers_.guideWindow != nullptr) {
        drawers_.guideWindow(640, 360, 1280, height, f, WithAlpha(0xFFFFFFu, float(alpha)), kPauseWindowLayer,
                             guide.empty() ? nullptr : guide.c_str());
    } else {
        DrawColorRectSolid(nullptr, 0, top, 1280, int32_t(float(height) * f), WithAlpha(0x101830u, f * 200.0f),
                           kPauseWindowLayer, true);
        DrawTalkMenuText(kPauseLabelX, top + 8, guide, alpha, kPauseTextLayer);
    }
    if (selected != nullptr) {
        if (drawers_.cursor != nullptr) {
            // The cursor's alpha runs from 127 to 255, so it is half visible from the first frame
            // drawn.
            drawers_.cursor(640, rowY(cursor_) + 8, int32_t(f * 128.0f + 127.0f), kPauseCursorLayer);
        } else {
            DrawColorRectSolid(nullptr, kPauseLabelX - 16, rowY(cursor_) - 4, 880, kRowHeight - 8,
                               WithAlpha(0x6080C0u, f * 128.0f + 127.0f), kPauseCursorLayer, true);
        }
        // At full openness this is half the list's height plus 36 below the middle, 28 above the
        // window's lower edge at half plus 64; the row under the cursor picks the text.
        DrawTalkMenuText(kPauseHelpX, 360 + int32_t(float(n * kRowHeight + 72) * f / 2.0f), HelpText(cursor_), alpha,
                         kPauseCursorLayer);
    }
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, WithAlpha(0, f * 128.0f), kPauseDimLayer, true);
}
