/*
 * Keeps one loaded text table at file scope and lets the page move a window of lines over it.
 * UpdateRows in the base class drives the page: GetExtraValueA says whether a direction can
 * scroll, OnEvent then moves topLine_, and GetExtraValueB ends the page. Draw reads the table from
 * topLine_ on and takes its size and fade from the base class's animation counters.
 * LoadLicenseText has to succeed before there is anything to scroll or draw.
 */
#include "code/scene/optioncs/optionlicense.h"

#include <algorithm>
#include <memory>

#include "code/scene/optioncs/optiontexts.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "code/sysgrpfont/languagetables.h"
#include "code/padinput/padstate.h"
#include "code/toolfunc/csvrowlist.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"

namespace {

std::unique_ptr<CCsvTable> g_license;
// The window's title banner: the licence caption.
constexpr int32_t kLicenseWindowTitle = 17;

}  // namespace

void LoadLicenseText()
{
    // Dropping the old table first means that a failed open leaves no text at all, not the earlier
    // one.
    FreeLicenseText();
    auto table = std::make_unique<CCsvTable>();
    if (table->Open(kLicenseTextFile)) g_license = std::move(table);
}

void FreeLicenseText()
{
    g_license.reset();
}

int32_t GetLicenseLineCount()
{
    return g_license != nullptr ? int32_t(g_license->GetRowCount()) : 0;
}

int32_t GetLicenseMaxTopLine()
{
    return std::max(0, GetLicenseLineCount() - kLicensePageLines);
}

void COptionLicense::Build()
{
    topLine_ = 0;
    // UpdateRows ignores input while a page has no rows, so one blank row is needed for scrolling
    // and leaving to work.
    SetRowCount(1);
}

bool COptionLicense::GetExtraValueA(uint32_t direction, int32_t& out)
{
    const bool canDown = topLine_ < GetLicenseMaxTopLine(), canUp = topLine_ > 0;
    // The answer is 0 at either end of the text, which keeps the move sound silent there.
    out = ((direction == 2 || direction == 6) && canDown) || ((direction == 8 || direction == 4) && canUp) ? 1 : 0;
    return true;
}

bool COptionLicense::GetExtraValueB(const CPadState& pad, int32_t& out)
{
    // Both buttons answer 2, so confirm also leaves with the cancel sound.
    out = pad.IsConfirm(1) || pad.IsCancelPressed() ? 2 : 0;
    return true;
}

void COptionLicense::OnEvent(uint32_t direction)
{
    // With 100 lines the highest top line is 71, so a page down from 60 stops at 71, not 89.
    const int32_t highest = GetLicenseMaxTopLine();
    if (direction == 2 && topLine_ < highest) ++topLine_;
    else if (direction == 8 && topLine_ > 0) --topLine_;
    else if (direction == 4) topLine_ = std::max(topLine_ - kLicensePageLines, 0);
    else if (direction == 6) topLine_ = std::min(topLine_ + kLicensePageLines, highest);
}

void COptionLicense::Draw()
{
    if (g_license == nullptr) return;
    float p = animLength_ > 0 ? float(animCount_) / float(animLength_) : 1.0f;
    if (closing_ != 0) p = 1.0f - p;
    // Squaring makes the lines spread slowly at first: at p = 0.5, h is 0.25 and the first line
    // stands at 306, on its way from 366 to 126.
    const float h = p * p;
    const uint32_t alpha = uint32_t(std::clamp(p * 255.0f, 0.0f, 255.0f));
    // The window opens from its centre line with the page.
    CSceneWindowFrame frame;
    frame.x = 640;
    frame.y = 366;
    frame.width = 1280;
    frame.height = 608;
    frame.titleKind = kLicenseWindowTitle;
    frame.scale = p;
    frame.colour = 0xFFFFFFFFu;
    frame.layer = 21;
    frame.DrawPauseWindow();
    // Each language's small font holds its own script.
    const int32_t font = GetLicenseTextFontSlot();
    const int32_t count = GetLicenseLineCount();
    for (int32_t i = 0; i < kLicensePageLines; ++i) {
        const int32_t n = topLine_ + i;
        if (n >= count) break;
        const char* line = g_license->GetCell(0, size_t(n));
        // Empty lines keep their place.
        if (line == nullptr || line[0] == '\0' || (line[0] == '\r' && line[1] == '\n')) continue;
        DrawFontText(96, int32_t(float(18 * i - 240) * h) + 366, line, nullptr, (alpha << 24) | 0x00FFFFFF, 22, 0, 100, 100,
                     font);
    }
    const int32_t barHeight = int32_t(h * 492.0f);
    DrawScrollBar(1220, 384 - barHeight / 2, topLine_, kLicensePageLines, count, barHeight, alpha, frameCount_, 22);
    DrawKeyGuide(48);
    const float shade = closing_ != 0 ? 127.0f - p * 127.5f : p * 127.5f;
    DrawColorRectSolid(nullptr, 0, 0, 1280, 720, uint32_t(std::clamp(shade, 0.0f, 255.0f)) << 24, 19, true);
}
