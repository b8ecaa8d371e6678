/*
 * Runs an options page made of rows. A derived page fills the rows through the setters, and
 * UpdateRows then turns pad input into cursor moves, value changes and the -1 that tells the
 * caller to leave. Derived pages step into that through GetExtraValueA, GetExtraValueB and
 * OnEvent. Open and StartClose only set up an animation; UpdateRows advances it by one frame per
 * call and takes no input until it has finished. DrawRows uses the resulting scale to unfold the
 * rows and the window from the centre line.
 */
#include "code/scene/optioncs/optionpage.h"

#include <algorithm>
#include <cstring>

#include "code/scene/frontend/frontend.h"
#include "code/scene/optioncs/optionsavewords.h"
#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/padinput/padstate.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

constexpr int32_t kOptionPageMoveSe = 150, kOptionPageDecideSe = 156, kOptionPageCancelSe = 143;

// The reset, back and accept rows are known by their text, not their number, so a page may put
// them anywhere. A caption missing from the option texts matches nothing.
bool SameCaption(const char* label, int32_t textRow)
{
    const char* fixed = GetOptionText(textRow, 0);
    return fixed != nullptr && std::strcmp(label, fixed) == 0;
}

void DrawTexture(D3DTEX_ST* texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                 int32_t srcWidth, int32_t srcHeight, uint32_t colour, int32_t layer)
{
    DrawTextureRect(nullptr, texture, x, y, width, height, srcX, srcY, srcWidth, srcHeight, colour, 0, layer, true);
}

}  // namespace

void CopyOptionText(char* field, size_t fieldSize, const char* text)
{
    if (fieldSize == 0) return;
    field[0] = '\0';
    if (text == nullptr) return;
    size_t length = std::strlen(text);
    if (length >= fieldSize) {
        // With an 8-byte field and three 3-byte characters, length starts at 7, inside the third
        // character, and steps back to 6, so two whole characters are kept.
        length = fieldSize - 1;
        // Never end inside a character: step back over continuation bytes to a lead byte.
        while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Returning false leaves the direction to the normal cursor movement in UpdateRows; an override
// that returns true takes it over.
bool COptionCSComponent::GetExtraValueA(uint32_t, int32_t& out)
{
    out = 0;
    return false;
}

bool COptionCSComponent::GetExtraValueB(const CPadState&, int32_t& out)
{
    out = 0;
    return false;
}

void COptionCSComponent::OnEvent(uint32_t) {}

void COptionCSComponent::SetResources(D3DTEX_ST* window, D3DTEX_ST* icons, D3DTEX_ST* title)
{
    // Only the pointers are kept, so the textures must stay loaded while the page draws. A null
    // window or title texture just leaves its parts undrawn.
    windowTexture_ = window;
    iconTexture_ = icons;
    titleTexture_ = title;
    cursor_.SetStyle(3);
}

void COptionCSComponent::SetRowCount(int32_t count)
{
    // The old rows are replaced by blank ones, so labels, positions and values have to be set
    // after this call.
    rows_.assign(size_t(std::max(count, 0)), COptionRow{});
    cursorRow_ = 0;
}

COptionRow* COptionCSComponent::Row(int32_t row)
{
    return row >= 0 && row < GetRowCount() ? &rows_[size_t(row)] : nullptr;
}

const COptionRow* COptionCSComponent::Row(int32_t row) const
{
    return row >= 0 && row < GetRowCount() ? &rows_[size_t(row)] : nullptr;
}

void COptionCSComponent::SetRowLabel(int32_t row, const char* text)
{
    COptionRow* r = Row(row);
    if (r == nullptr) return;
    CopyOptionText(r->label, sizeof r->label, text);
    // Remembered here so that Start can accept the page from whichever row the cursor is on.
    if (text != nullptr && SameCaption(r->label, kOptionAcceptTextRow)) hasAcceptRow_ = 1;
}

void COptionCSComponent::SetRowHelp(int32_t row, const char* text)
{
    if (COptionRow* r = Row(row)) CopyOptionText(r->help, sizeof r->help, text);
}

void COptionCSComponent::SetRowPosition(int32_t row, int32_t x, int32_t y)
{
    if (COptionRow* r = Row(row)) {
        r->x = x;
        r->y = y;
    }
}

void COptionCSComponent::AddRowValue(int32_t row, const char* text, int32_t data)
{
    COptionRow* r = Row(row);
    if (r == nullptr) return;
    // A value name missing from the table still takes its place, so the indexes keep their meaning.
    r->valueTexts.push_back(text != nullptr ? text : "");
    r->valueData.push_back(data);
    // Half of the widest value text at the current font's scale.
    widestValue_ = std::max(widestValue_, MeasureKeyGuideText(-1, r->valueTexts.back(), -1, -1) / 2);
}

void COptionCSComponent::SetRowLocked(int32_t row, bool locked)
{
    if (COptionRow* r = Row(row)) r->locked = locked ? 1 : 0;
}

void COptionCSComponent::SetRowValueIndex(int32_t row, int32_t index)
{
    COptionRow* r = Row(row);
    if (r == nullptr) return;
    // The limit is the number of values added so far, so add them before choosing one: index 2
    // becomes 0 on a row that has none yet.
    r->valueIndex = std::clamp(index, 0, std::max(r->ValueCount() - 1, 0));
}

int32_t COptionCSComponent::GetRowValueIndex(int32_t row) const
{
    const COptionRow* r = Row(row);
    return r != nullptr ? r->valueIndex : 0;
}

void COptionCSComponent::SetWindow(int32_t centreX, int32_t centreY, int32_t width, int32_t height)
{
    centreX_ = centreX;
    centreY_ = centreY;
    width_ = width;
    height_ = height;
}

void COptionCSComponent::SetTitleSource(int32_t x, int32_t y)
{
    titleSourceX_ = x;
    titleSourceY_ = y;
}

void COptionCSComponent::SetCursorRow(int32_t row)
{
    if (Row(row) != nullptr) cursorRow_ = row;
}

void COptionCSComponent::Open(int32_t frames, int32_t inputSource)
{
    scaleStart_ = 0;
    scaleEnd_ = 1.0f;
    // With no frames to animate, the page is at full size at once and takes input on its first
    // update.
    scale_ = frames > 0 ? 0.0f : 1.0f;
    animCount_ = 0;
    animLength_ = frames;
    closing_ = 0;
    accepted_ = 0;
    inputSource_ = inputSource;
}

void COptionCSComponent::StartClose()
{
    // Over the four frames the scale goes from 1 through 0.75, 0.5 and 0.25 to 0.
    scaleStart_ = 1.0f;
    scaleEnd_ = 0;
    animCount_ = 0;
    animLength_ = 4;
    closing_ = 1;
    inputSource_ = 3;
}

int32_t COptionCSComponent::UpdateRows()
{
    ++frameCount_;
    CPadState pad;
    // Source 0 follows the local side's player alone; other values read the pads together.
    if (inputSource_ == 0) pad.ReadPlayer(GetBtlStatus().localSide, 0);
    else pad.ReadAll();
    if (animCount_ >= animLength_ && GetRowCount() > 0) {
        const uint32_t direction = (pad.Direction() >> 8) & 0xFF;
        int32_t moved = 0;
        if (GetExtraValueA(direction, moved)) {
            // A page that claims the direction keeps the cursor row where it is, and only an
            // answer of 1 counts as a move.
            moved = moved == 1 ? 1 : 0;
        } else if (direction == 8) {
            // Adding the row count first keeps the remainder from going negative: with 5 rows, up
            // from row 0 gives 4 % 5 = 4.
            cursorRow_ = (cursorRow_ + GetRowCount() - 1) % GetRowCount();
            moved = 1;
        } else if (direction == 2) {
            cursorRow_ = (cursorRow_ + 1) % GetRowCount();
            moved = 1;
        }
        if (moved != 0) {
            // After a cursor move the new row is already set here. A page that claimed the
            // direction can make its own move in OnEvent, as the licence page does by scrolling.
            OnEvent(direction);
            CSoundEffect_Manager::PlaySystemSe(kOptionPageMoveSe);
        }
        COptionRow* row = Row(cursorRow_);
        if (row != nullptr && row->ValueCount() > 0 && row->locked == 0) {
            // Values stop at both ends instead of wrapping, so the old index is kept to tell a
            // real change from a press at the end, which must neither sound nor mark the settings
            // as changed.
            const int32_t before = row->valueIndex;
            if (direction == 4 && row->valueIndex > 0) --row->valueIndex;
            if (direction == 6 && row->valueIndex < row->ValueCount() - 1) ++row->valueIndex;
            if (row->valueIndex != before) {
                CSoundEffect_Manager::PlaySystemSe(kOptionPageMoveSe);
                OptionSettingsChangedFlag() = 1;
            }
        }
        int32_t leave = 0;
        // Answers 1 and 2 both leave without setting accepted_ and differ only in the sound; other
        // answers fall through to the row checks.
        if (GetExtraValueB(pad, leave)) {
            if (leave == 1) {
                CSoundEffect_Manager::PlaySystemSe(kOptionPageDecideSe);
                return -1;
            }
            if (leave == 2) {
                CSoundEffect_Manager::PlaySystemSe(kOptionPageCancelSe);
                return -1;
            }
        }
        // Fetched again because the hook above may have moved the cursor or rebuilt the rows,
        // which would leave the earlier pointer stale.
        row = Row(cursorRow_);
        if (pad.IsConfirm(1) && row != nullptr && row->locked == 0) {
            if (SameCaption(row->label, kOptionResetTextRow)) {
                ResetToDefaults();
                OptionSettingsChangedFlag() = 1;
                CSoundEffect_Manager::PlaySystemSe(kOptionPageDecideSe);
            } else if (SameCaption(row->label, kOptionBackTextRow)) {
                CSoundEffect_Manager::PlaySystemSe(kOptionPageDecideSe);
                return -1;
            } else if (SameCaption(row->label, kOptionAcceptTextRow) && hasAcceptRow_ != 0) {
                CSoundEffect_Manager::PlaySystemSe(kOptionPageDecideSe);
                accepted_ = 1;
                return -1;
            }
        }
        if (pad.IsCancelPressed()) {
            CSoundEffect_Manager::PlaySystemSe(kOptionPageCancelSe);
            return -1;
        }
        // Start means accept, so it does nothing on a page without an accept row.
        if (pad.TestStart(1) && hasAcceptRow_ != 0) {
            CSoundEffect_Manager::PlaySystemSe(kOptionPageDecideSe);
            accepted_ = 1;
            return -1;
        }
    }
    StepOpenAnimation();
    cursor_.Update();
    return 0;
}

void COptionCSComponent::StepOpenAnimation()
{
    if (animCount_ < animLength_) {
        // Counting before scaling makes the last step land exactly on scaleEnd_.
        ++animCount_;
        scale_ = scaleStart_ + (scaleEnd_ - scaleStart_) * float(animCount_) / float(animLength_);
    }
}

void COptionCSComponent::DrawRowLabel(int32_t x, int32_t y, const COptionRow& row, int32_t layer)
{
    const uint32_t colour = row.locked != 0 ? kOptionRowGrey : kOptionRowWhite;
    DrawFontText(x, y, row.label, iconTexture_, colour, layer, 0, 100, 100, -1);
    if (row.sublabel[0] != '\0') {
        const int32_t width = MeasureKeyGuideText(100, row.label, 100, -1);
        DrawFontText(x + width + 8, y + 8, row.sublabel, iconTexture_, colour, layer, 0, 60, 60, -1);
    }
}

void COptionCSComponent::DrawRowValue(int32_t y, int32_t row, int32_t layer, float scale, bool locked)
{
    const COptionRow* r = Row(row);
    if (r == nullptr || r->ValueCount() == 0) return;
    const int32_t index = std::clamp(r->valueIndex, 0, r->ValueCount() - 1);
    const uint32_t colour = locked ? kOptionRowGrey : GetRowColour(row, index, kOptionRowWhite);
    DrawFontTextCentred(960, y, r->valueTexts[size_t(index)], iconTexture_, colour, layer, 0, 100, 100, -1);
    if (windowTexture_ == nullptr) return;
    // Both arrows keep 8 pixels from the widest value of the whole page, so they stay put from row
    // to row. If that half width is 100, the text spans 860 to 1060, the left arrow 820 to 852,
    // and the right one starts at 1068.
    const int32_t arrowHeight = int32_t(32 * scale);
    if (index > 0)
        DrawTexture(windowTexture_, 920 - widestValue_, y - 7, 32, arrowHeight, 480, 448, 32, 32, 0xFFFFFFFF, layer);
    if (index < r->ValueCount() - 1)
        DrawTexture(windowTexture_, widestValue_ + 968, y - 7, 32, arrowHeight, 512, 448, 32, 32, 0xFFFFFFFF, layer);
}

void COptionCSComponent::DrawWindowFrame(int32_t width, int32_t height, int32_t left, int32_t top, int32_t bottom)
{
    if (windowTexture_ == nullptr) return;
    DrawTexture(windowTexture_, left, top, width, 64, 0, 0, 1024, 64, 0xFFFFFFFF, layer_ - 1);
    // Only this middle strip stretches with the height: a 608-pixel window has 480 pixels here
    // between its 64-pixel top and bottom parts.
    DrawTexture(windowTexture_, left, top + 64, width, height - 128, 0, 64, 1024, 32, 0xFFFFFFFF, layer_ - 1);
    DrawTexture(windowTexture_, left, bottom - 64, width, 74, 0, 96, 1024, 32, 0xFFFFFFFF, layer_ - 1);
    DrawTexture(windowTexture_, 64, bottom - 59, 112, 64, 544, 448, 112, 64, 0xFFFFFFFF, layer_);
    DrawTexture(windowTexture_, left, bottom + 10, width, 8, 0, 128, 1024, 8, 0xFFFFFFFF, layer_ - 1);
}

void COptionCSComponent::DrawRows()
{
    const float s = scale_;
    const int32_t h = height_, cx = centreX_, cy = centreY_, L = layer_;
    const int32_t scaledHeight = int32_t(float(h) * s);
    if (titleTexture_ != nullptr)
        DrawTexture(titleTexture_, cx - 128, cy - scaledHeight / 2 + 16, 256, 32, titleSourceX_, titleSourceY_, 256, 32,
                    0xFFFFFFFF, L);
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        const COptionRow& row = rows_[size_t(i)];
        // Each row slides out from the centre line. With h = 608, cy = 366 and row.y = 0 the
        // offset is -216, so the row stands at 258 at half scale and at 150 when fully open.
        const int32_t y = int32_t(float(row.y - h / 2 + 88) * s) + cy;
        DrawRowLabel(row.x + 240, y, row, L);
        DrawRowValue(y, i, L, s, row.locked != 0);
    }
    if (const COptionRow* selected = Row(cursorRow_)) {
        // This works out to the row's own path with an offset of 96 for 88, so the cursor stays
        // with its row during the animation and ends 8 pixels lower.
        const int32_t y = int32_t(float(cy + selected->y - h / 2 + 96) * s + (1 - s) * float(cy));
        cursor_.x = width_ / 2 + selected->x;
        cursor_.y = y;
        cursor_.alpha = int32_t(s * 128 + 127);
        cursor_.visible = 1;
        cursor_.layer = L;
        cursor_.Render();
        DrawFontText(190, cy + int32_t(float(h) * s * 0.5f) - 52, selected->help, iconTexture_, kOptionRowWhite, L, 0,
                     100, 100, 0);
    }
    const float phase = animLength_ > 0 ? float(animCount_) / float(animLength_) * 127.5f : 127.5f;
    // On the last closing frame 127 - 127.5 is below zero, and converting a negative float to
    // unsigned is undefined, hence the floor at 0.
    const uint32_t shade = uint32_t(closing_ != 0 ? std::max(127.0f - phase, 0.0f) : phase) & 0xFF;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, shade << 24, L - 2, true);
    if (scaledHeight > 80)
        DrawWindowFrame(width_, scaledHeight, cx - width_ / 2, cy - scaledHeight / 2, cy + scaledHeight / 2);
}

void COptionCSComponent::DrawKeyGuide(int32_t textRow)
{
    const char* text = GetOptionText(textRow, 0);
    if (text != nullptr) DrawKeyGuideBar(0, 688, 0, text, kOptionRowWhite, layer_ + 1, frameCount_);
}
