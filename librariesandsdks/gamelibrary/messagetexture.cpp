/*
 * Keeps rendered text lines in equal-height slots of a texture and draws them back at their place
 * on screen. A line id leads to its slot through the slot table, and to its width and row height
 * by direct index, so slots can be reused without moving lines on screen. Rendering takes a slot,
 * draws the text there and records the width; drawing then walks the slots and spends a budget of
 * pixels across them. In double-buffer mode the lines pass through the second texture first. The
 * fade at the end is independent of all this and only turns a timer's value into a full-screen
 * rectangle.
 */
#include "librariesandsdks/gamelibrary/messagetexture.h"

#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/fontmanageex.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs `draw` with `texture` (the back buffer when null) as render target 0 and no depth-stencil
// surface, then puts the saved targets back.
template <typename F>
void WithRenderTarget(D3DTEX_ST* texture, F&& draw)
{
    // Without a device `draw` is not run at all, so callers cannot count on its side effects.
    if (!GetD3DDevice()) return;
    CDxTargetArray saved;
    saved.SaveTargets(3, true);
    IDirect3DSurface9* surface = texture ? GetTextureSurface(texture) : GetBackBufferSurface();
    if (surface) SetDeviceRenderTarget(0, surface);
    SetDeviceDepthStencil(nullptr);
    draw();
    saved.RestoreTargets(true);
    saved.ReleaseAll();
}

}  // namespace

void ClearRenderTexture(D3DTEX_ST* texture)
{
    WithRenderTarget(texture, [] { ClearTarget(D3DCLEAR_TARGET, 0); });
}

// ---- CMessageTexture ----

void CMessageTexture::Release()
{
    // Can be called repeatedly, since the pointers are nulled and the list flag is cleared. The
    // line height, area and widths survive, which lets Create release first and still build the
    // slot table from an earlier layout.
    if (main_) ReleaseTexture(main_);
    if (second_) ReleaseTexture(second_);
    main_ = second_ = nullptr;
    slots_.clear();
    slotAlphas_.clear();
    if (ownListSetUp_) ReleaseDrawList(&ownList_);
    ownListSetUp_ = false;
}

void CMessageTexture::Reset()
{
    Release();
    screenX_ = screenY_ = 0;
    lineHeight_ = 0;
    areaX_ = areaY_ = 0;
    drawColor_ = 0xFFFFFFFF;
    textColor_ = 0xFF000000;
    layer_ = 0;
    cellWidth_ = 24;
    lineWidths_.clear();
    lineWidths_.reserve(16);
    widthsFrozen_ = false;
    slots_.reserve(16);
    nextLineId_ = 0;
    surfaceDesc_ = {};
    doubleBuffer_ = 0;
    reveal_ = 0;
    revealStep_ = 2;
    textureWidth_ = textureHeight_ = 0;
}

int CMessageTexture::Create(int doubleBufferMode, int width, int height)
{
    Release();
    main_ = CreateRenderTargetTexture(width, height, D3DFMT_A8R8G8B8);
    // Without a texture nothing is held and nothing is read from it.
    if (!main_ || !main_->tex) {
        Release();
        return 0;
    }
    surfaceDesc_ = main_->tex->desc;
    doubleBuffer_ = static_cast<uint8_t>(doubleBufferMode);
    textureWidth_ = width;
    textureHeight_ = height;
    if (doubleBufferMode == 1) {
        second_ = CreateRenderTargetTexture(width, height, D3DFMT_A8R8G8B8);
        if (!second_) {
            Release();
            return 0;
        }
    }
    // Does nothing while the line height is still 0; SetLineArea calls it again, so the layout may
    // be set before or after creation.
    GrowLineTable(nullptr);
    if (!ownListSetUp_) {
        InitDrawList(&ownList_, 2, 16);
        ownListSetUp_ = true;
    }
    return 1;
}

// Builds a texture of the same size and format from the description saved by Create. The slot
// table is kept but the pixels are not carried over, so the lines have to be rendered again.
bool CMessageTexture::RecreateTexture()
{
    if (!main_) return false;
    ReleaseTexture(main_);
    main_ = CreateRenderTargetTexture(static_cast<int>(surfaceDesc_.Width), static_cast<int>(surfaceDesc_.Height),
                                      surfaceDesc_.Format);
    return main_ != nullptr;
}

void CMessageTexture::SetLineArea(int areaX, int areaY, int lineHeight)
{
    areaX_ = areaX;
    areaY_ = areaY;
    lineHeight_ = lineHeight;
    GrowLineTable(nullptr);
}

// Sizes the table to the whole lines that fit: a 512-pixel texture with 30-pixel lines gives 17
// slots. It only grows; true means slots were added, and `oldCount` is then the index of the first
// new one.
bool CMessageTexture::GrowLineTable(int* oldCount)
{
    if (!main_ || lineHeight_ <= 0) return false;
    const int wanted = static_cast<int>(surfaceDesc_.Height) / lineHeight_;
    const int old = static_cast<int>(slots_.size());
    if (old >= wanted) return false;
    slots_.resize(static_cast<std::size_t>(wanted), -1);
    // Growing puts every line back to full alpha, including lines that already had a slot.
    slotAlphas_.assign(static_cast<std::size_t>(wanted), 255);
    if (oldCount) *oldCount = old;
    return true;
}

// Free slots hold -1, so a search for -1 finds a free slot, not a line.
int CMessageTexture::SlotOf(int lineId) const
{
    for (std::size_t s = 0; s < slots_.size(); ++s)
        if (slots_[s] == lineId) return static_cast<int>(s);
    return -1;
}

// Takes the first free slot and advances the next id. With slots {0, -1, 2}, a line height of 32
// and an area top of 0, the line goes to y 32. A line that already has a slot, or an empty table,
// gives the area origin and leaves the id unchanged.
void CMessageTexture::AllocLineSlot(int& x, int& y)
{
    x = areaX_;
    y = areaY_;
    if (slots_.empty() || SlotOf(nextLineId_) >= 0) return;
    auto free = std::find(slots_.begin(), slots_.end(), -1);
    int slot = -1;
    if (free != slots_.end()) {
        slot = static_cast<int>(free - slots_.begin());
    } else {
        int old = 0;
        if (GrowLineTable(&old)) slot = old;
    }
    if (slot < 0) return;  // full: rendered at the origin without a slot
    slots_[static_cast<std::size_t>(slot)] = nextLineId_++;
    y = areaY_ + slot * lineHeight_;
}

void CMessageTexture::AddLineWidth(int width, bool replaceLast)
{
    if (widthsFrozen_) return;
    if (replaceLast && !lineWidths_.empty()) lineWidths_.back() = width;
    else lineWidths_.push_back(width);
}

int CMessageTexture::SetLineAlpha(int lineId, int alpha)
{
    const int slot = SlotOf(lineId);
    if (slot >= 0) slotAlphas_[static_cast<std::size_t>(slot)] = std::clamp(alpha, 0, 255);
    return slot;
}

void CMessageTexture::ResetLineAlphas() { std::fill(slotAlphas_.begin(), slotAlphas_.end(), 255); }

// Adds up the pixel widths and rounds up once, not per line: widths 100 and 50 with 24-pixel cells
// give 7. Lines without a recorded width count as nothing.
int CMessageTexture::GetCharCellCount() const
{
    if (cellWidth_ == 0) return 0;
    int total = 0;
    for (int id : slots_) {
        if (id >= 0 && static_cast<std::size_t>(id) < lineWidths_.size() && lineWidths_[id] > 0)
            total += lineWidths_[id];
    }
    return (total + cellWidth_ - 1) / cellWidth_;
}

void CMessageTexture::SetRowHeight(int lineId, int height)
{
    if (lineId < 0) return;
    const auto id = static_cast<std::size_t>(lineId);
    if (id >= rowHeights_.size()) rowHeights_.resize(id + 1, 0);
    // The clamp keeps a row from exceeding the line height, so GetRowTop can only move later lines
    // up. The line height must be set first: while it is 0, every height is stored as 0.
    rowHeights_[id] = std::clamp(height, 0, lineHeight_);
}

int CMessageTexture::GetRowHeight(int lineId) const
{
    const bool own = lineId >= 0 && static_cast<std::size_t>(lineId) < rowHeights_.size() &&
                     rowHeights_[static_cast<std::size_t>(lineId)] > 0;
    return own ? rowHeights_[static_cast<std::size_t>(lineId)] : lineHeight_;
}

int CMessageTexture::GetRowTop(int lineId) const
{
    int top = lineId * lineHeight_;
    for (int id = 0; id < lineId && static_cast<std::size_t>(id) < rowHeights_.size(); ++id)
        top -= lineHeight_ - GetRowHeight(id);
    return top;
}

void CMessageTexture::GetLineScreenPos(int n, int& x, int& y) const
{
    x = screenX_ + areaX_;
    y = screenY_ + GetRowTop(n);
}

// Follows the slot, not the id, because a reused slot can hold any line. A line without a slot
// gives the area top.
void CMessageTexture::GetLineTexturePos(int n, int& x, int& y) const
{
    const int slot = SlotOf(n);
    x = areaX_;
    y = slot >= 0 ? slot * lineHeight_ : areaY_;
}

// Copies only the line tables. The pixels, line height and area stay the other object's own, so
// its slots match only if its texture is laid out the same way.
void CMessageTexture::CopyLinesTo(CMessageTexture& other) const
{
    other.lineWidths_ = lineWidths_;
    other.rowHeights_ = rowHeights_;
    other.slots_ = slots_;
    other.slotAlphas_ = slotAlphas_;
    other.nextLineId_ = nextLineId_;
}

void CMessageTexture::DrawLineCells(CDrawList* list, int x, int y, int slot, int height, int cells, uint32_t color,
                                    int layer)
{
    for (int j = 0; j < cells; ++j) {
        DrawTextureRect(list, main_, x + j * cellWidth_, y, cellWidth_, height, areaX_ + j * cellWidth_,
                        slot * lineHeight_, cellWidth_, height, color, 0, layer, true);
    }
}

// Visits lines in slot order but places each one by its id. The budget is counted in pixels, so it
// runs across lines of different widths, and the line where it runs out is drawn in part.
int CMessageTexture::Draw(int cells)
{
    if (!main_) return 0;
    const bool everything = cells < 0;
    int budget = everything ? 0 : cells * cellWidth_;
    CDrawList temporary;
    CDrawList* list = nullptr;
    int baseX = screenX_ + areaX_;
    int baseY = screenY_;
    int layer = layer_;
    CDxTargetArray saved;
    const bool composing = doubleBuffer_ == 1;
    if (composing) {
        saved.SaveTargets(3, true);
        IDirect3DSurface9* surface = second_ ? GetTextureSurface(second_) : GetBackBufferSurface();
        if (surface) SetDeviceRenderTarget(0, surface);
        SetDeviceDepthStencil(nullptr);
        ClearTarget(D3DCLEAR_TARGET, 0);
        InitDrawList(&temporary, 2, 1024);
        list = &temporary;
        // The lines are laid out from the second texture's own origin; the screen position and
        // layer apply only when that texture is drawn at the end.
        baseX = areaX_;
        baseY = 0;
        layer = 0;
    }
    const uint8_t savedFilter = SetDrawFilterMode(1);
    int drawn = 0;
    const uint32_t drawAlpha = drawColor_ >> 24;
    for (std::size_t s = 0; s < slots_.size() && (everything || budget > 0); ++s) {
        const int id = slots_[s];
        if (id < 0) continue;
        // A line whose width was never recorded is taken as 1024 pixels wide, while one recorded
        // as 0 is skipped and not counted.
        const int width = static_cast<std::size_t>(id) < lineWidths_.size() ? lineWidths_[id] : 1024;
        if (width <= 0) continue;
        // Scales the line's alpha by the overall one: 128 and 128 give 64.
        const uint32_t alpha = drawAlpha * static_cast<uint32_t>(slotAlphas_[s]) / 255;
        const uint32_t color = (drawColor_ & 0x00FFFFFF) | (alpha << 24);
        const int x = baseX;
        const int y = baseY + GetRowTop(id);
        const int height = GetRowHeight(id);
        const int slot = static_cast<int>(s);
        if (everything) {
            DrawTextureRect(list, main_, x, y, width + areaX_, height, areaX_, slot * lineHeight_, width + areaX_,
                            height, color, 0, layer, true);
        } else if (budget >= width) {
            budget -= width;
            DrawLineCells(list, x, y, slot, height, (width + cellWidth_ - 1) / std::max(1, cellWidth_), color, layer);
        } else {
            // Spreads the remaining budget over the line's whole cells, with at least one shown. A
            // 240-pixel line with 24-pixel cells and 120 pixels left gives 1 + 0.5 * 9 = 5.5, so 5
            // cells. A line narrower than a cell shows none but still counts as drawn.
            const int n = cellWidth_ > 0 ? width / cellWidth_ : 0;
            const int count = n > 0 ? static_cast<int>(1.0 + static_cast<double>(budget) / width * (n - 1)) : 0;
            budget = 0;
            DrawLineCells(list, x, y, slot, height, count, color, layer);
        }
        ++drawn;
    }
    SetDrawFilterMode(savedFilter);
    if (composing) {
        // The queued lines must be flushed while the second texture is still the target; after the
        // restore they would land on the screen.
        FlushDrawList(&temporary);
        saved.RestoreTargets(true);
        saved.ReleaseAll();
        const int h = lineHeight_ * drawn;
        // The screen rectangle stays put while the source moves down: with 96 rows and a reveal of
        // 50 it starts at row 48, so the text appears to slide up.
        DrawTextureRect(nullptr, second_, screenX_, screenY_, textureWidth_, h, 0, reveal_ * h / 100,
                        textureWidth_, h, 0xFFFFFFFF, 0, layer_, true);
        ReleaseDrawList(&temporary);
    }
    return drawn;
}

// The step grows by 4 before each use, so from a reset the value runs 6, 16, 30, 48, 70, 96 and
// then stops at 100. False means the end is reached, or that there is no double buffer.
bool CMessageTexture::StepReveal()
{
    if (doubleBuffer_ != 1) return false;
    revealStep_ += 4;
    reveal_ += revealStep_;
    if (reveal_ <= 100) return true;
    reveal_ = 100;
    return false;
}

// Wipes the lines' pixels and frees their slots. The widths stay, because removing one would shift
// the widths of all later ids. Ids without a slot are ignored.
void CMessageTexture::ClearLines(const int* lineIds, int count)
{
    std::vector<int> slots;
    for (int i = 0; lineIds && i < count; ++i) {
        const int slot = SlotOf(lineIds[i]);
        if (slot >= 0) slots.push_back(slot);
    }
    if (slots.empty()) return;
    std::sort(slots.begin(), slots.end());
    if (main_ && ownListSetUp_) {
        WithRenderTarget(main_, [&] {
            SetDrawBlendMode(5);
            ResetDrawList(&ownList_);
            QueueAlphaTestEnable(&ownList_, 1, 1);
            // Every run of consecutive slots becomes one transparent rectangle.
            for (std::size_t i = 0; i < slots.size();) {
                // Slots 2, 3 and 5 give two rectangles, one of two lines and one of a single line.
                // Sorting beforehand is what brings neighbours together. A repeated id starts a
                // run of its own and clears the same area again.
                std::size_t j = i + 1;
                while (j < slots.size() && slots[j] == slots[j - 1] + 1) ++j;
                DrawColorRectSolid(&ownList_, 0, slots[i] * lineHeight_, textureWidth_,
                                   static_cast<int>(j - i) * lineHeight_, 0, 1, false);
                i = j;
            }
            QueueAlphaTestEnable(&ownList_, 0, 0);
            // Must happen inside the callback, while the main texture is the render target.
            FlushDrawList(&ownList_);
            SetDrawBlendMode(1);
        });
    }
    for (int slot : slots) slots_[static_cast<std::size_t>(slot)] = -1;
}

// Restarts the ids at 0 along with the widths, which keeps the two in step. Slot alphas are left
// as they are; ResetLineAlphas handles those.
void CMessageTexture::ClearAllLines()
{
    if (!main_) return;
    lineWidths_.clear();
    rowHeights_.clear();
    std::fill(slots_.begin(), slots_.end(), -1);
    nextLineId_ = 0;
    ClearRenderTexture(main_);
    if (second_) ClearRenderTexture(second_);
}

// ---- MESSAGE_TEXT_DESC and CSimpleMessageTexture ----

void MESSAGE_TEXT_DESC::SetMainFont(const char* face, int slot, int height, bool bold)
{
    InitFontCreateDesc(mainFont, face, height, bold);
    mainFontSlot = slot;
}

void MESSAGE_TEXT_DESC::SetRubyFont(const char* face, int height)
{
    InitFontCreateDesc(rubyFont, face, height, false);
    rubyFontSlot = 0;
}

void MESSAGE_TEXT_DESC::SetEmphasisFont(const char* face, int slot, int height)
{
    InitFontCreateDesc(emphasisFont, face, height, false);
    emphasisFontSlot = slot;
    emphasisPosition = 0;
}

void CSimpleMessageTexture::SetLayout(int screenX, int screenY, int areaX, int areaY, int lineHeight,
                                      uint32_t drawColor, uint32_t textColor)
{
    texture_.SetPosition(screenX, screenY);
    texture_.SetLineArea(areaX, areaY, lineHeight);
    texture_.SetColors(drawColor, textColor);
}

// The texture must already be created, since its pointer goes to the renderer here. The old lines
// are cleared before RenderLines so that the new ones find free slots and a transparent
// background.
void CSimpleMessageTexture::RenderText(const MESSAGE_TEXT_DESC& desc, int userValue)
{
    CD3DXFontManageEx renderer(desc.mainFont);
    renderer.SetRubyFont(desc.rubyFont, desc.rubyFontSlot);
    renderer.SetEmphasisFont(desc.emphasisFont, desc.emphasisFontSlot, desc.emphasisPosition);
    renderer.mainStyle().fontSlot = desc.mainFontSlot;
    texture_.ClearLineWidths();
    renderer.SetRenderTexture(texture_.mainTexture());
    renderer.BeginRender();
    texture_.ClearAllLines();
    RenderLines(renderer, userValue);
    renderer.EndRender();
}

// Subclasses should call this with ids 0, 1, 2 and so on without gaps: the slot is stored under
// `lineId`, but the width is simply appended.
void CSimpleMessageTexture::RenderLine(CD3DXFontManageEx& renderer, int lineId, const char* text)
{
    texture_.SetNextLineId(lineId);
    int x = 0, y = 0;
    texture_.AllocLineSlot(x, y);
    renderer.DrawText(x, y, text, texture_.textColor(), 0);
    // Has to follow DrawText, which is what gives the renderer a width to report.
    texture_.AddLineWidth(renderer.GetWidestWidth(), false);
}

// ---- CDrawScreenFade ----

void CDrawScreenFade::Reset(int newLayer)
{
    if (newLayer != -1) layer = newLayer;
    autoReset = 0;
    fade.Reset();
}

// The colour travels in the timer's payload; Draw reads it back as X, Y and Z for red, green and
// blue.
void CDrawScreenFade::Start(int from, int to, int frames, int red, int green, int blue)
{
    fade.Start(from, to, frames);
    fade.SetPayload(red, green, blue);
}

bool CDrawScreenFade::Step()
{
    if (!fade.IsActive() || fade.elapsed >= fade.duration) return false;
    fade.Step();
    // The flag serves one fade only. The step that completes the fade still returns true, and
    // later calls return false.
    if (fade.elapsed >= fade.duration && autoReset == 1) {
        autoReset = 0;
        fade.Reset();
    }
    return true;
}

void CDrawScreenFade::Draw()
{
    if (!fade.IsActive()) return;
    // Limited to one byte before the shift, so a value outside 0 to 255 cannot wrap to a wrong
    // opacity. The colour parts are masked instead, so 256 becomes 0. Alpha 128 with pure red
    // gives 0x80FF0000.
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(fade.Value(), 0, 255));
    const uint32_t color = (alpha << 24) | (static_cast<uint32_t>(fade.PayloadX() & 0xFF) << 16) |
                           (static_cast<uint32_t>(fade.PayloadY() & 0xFF) << 8) |
                           static_cast<uint32_t>(fade.PayloadZ() & 0xFF);
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, color, layer, true);
}
