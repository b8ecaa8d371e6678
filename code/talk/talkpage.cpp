#include "code/talk/talkpage.h"

#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkargs.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkparts.h"
#include "code/talk/talkpicture.h"
#include "code/talk/talkscreenobjects.h"
#include "code/talk/talkscriptfile.h"

namespace {

// Where the page's key-wait mark goes after the last character: the system font's cell width.
constexpr int32_t kTextCellWidth = 8;
// The page texture, and the character cell its reveal steps by.
constexpr int32_t kPageTextureWidth = 1280, kPageTextureHeight = 512, kPageCellWidth = 12;
constexpr int32_t kFallbackLineHeight = 28;
// The font "@FONT_SIZE_CHANGE@" switches the page to, and its row height below the ruby line.
constexpr int32_t kLargeFontHeight = 36, kLargeFontRowHeight = 41;
// The layer of the page's lines drawn with the system font.
constexpr int32_t kSystemFontTextLayer = 771;

int32_t PageLineHeight()
{
    const int32_t height = GetTalkMessageLineHeight();
    return height > 0 ? height : kFallbackLineHeight;
}

int32_t CharacterCount(const std::string& line)
{
    int32_t count = 0;
    for (size_t i = 0; i < line.size(); ++count) i += IsTalkLeadByte(uint8_t(line[i])) && i + 1 < line.size() ? 2 : 1;
    return count;
}

}  // namespace

void CTalkPage::SetupTexture()
{
    if (messageTexture.HasTexture()) return;
    messageTexture.CreateTexture(kPageTextureWidth, kPageTextureHeight);
}

void CTalkPage::SetAlternateLayout(bool on)
{
    alternateLayout = on;
    ApplyPosition();
}

void CTalkPage::ApplyPosition()
{
    if (!alternateLayout) {
        messageX = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessagePosX);
        messageY = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessagePosY);
        return;
    }
    // The narration stands at the language's own place over the dimmed screen.
    const TalkFontDrawInfo& metrics = GetTalkFontDrawInfo();
    messageX = metrics.values[9];
    messageY = metrics.values[0] + metrics.values[1] + metrics.values[8];
}

void CTalkPage::SetSpeakerName(const char* name)
{
    speakerName = name;
    namePlate.Setup();
    namePlate.Print(speakerName, CTalkNamePlateParam{CTalkNamePlateParam::Left, 1});
}

void CTalkPage::ClearLines()
{
    speakerName.clear();
    namePlate.ClearLines();
    messageTexture.ClearLines();
}

void CTalkPage::Render(const CD3DXTalkMessageDraw& message)
{
    const int32_t rubyHeight = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageRubyFontH);
    const int32_t emphasisHeight = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageEmphasisFontH);
    const int32_t normalHeight = std::max(GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageNormalFontH), 1);
    // The font metrics give the glyph scales of the page's text and of the large font.
    const TalkFontDrawInfo& metrics = GetTalkFontDrawInfo();
    const CTalkPageMessage::PageFont normal{normalHeight, PageLineHeight(), metrics.values[4], metrics.values[5]};
    // The large font's rows are 41 pixels below the ruby line.
    const CTalkPageMessage::PageFont large{kLargeFontHeight, rubyHeight + kLargeFontRowHeight, metrics.values[6],
                                           metrics.values[7]};
    messageTexture.SetFonts(normal.height, rubyHeight, emphasisHeight);
    messageTexture.SetPageFonts(normal, large);
    // The texture's rows hold a line of either font.
    messageTexture.SetLayout(messageX, messageY, 0, 0, std::max(normal.rowHeight, large.rowHeight), 0xFFFFFFFFu,
                             0xFFFFFFFFu);
    messageTexture.texture().SetCellWidth(kPageCellWidth);
    messageTexture.texture().SetLayer(CTalkScreenObjects::kKeyWaitPriority);
    messageTexture.RenderRuns(message.GetLines(), message.GetFontRuns(), message.GetCharCount());
}

void CTalkPage::Draw(const CD3DXTalkMessageDraw& message, int32_t revealed, int32_t total, int32_t textFade)
{
    // Without a plate texture (no graphics device) the name is drawn with the system font.
    if (!speakerName.empty() && !namePlate.HasTexture()) {
        DrawSysFontText(messageX, messageY - PageLineHeight(), speakerName.c_str(), kSystemFontTextLayer);
    }
    if (messageTexture.HasTexture()) {
        DrawTexture(revealed, total, textFade);
        return;
    }
    DrawSystemFontText(message, revealed);
}

void CTalkPage::DrawTexture(int32_t revealed, int32_t total, int32_t textFade)
{
    // The reveal counts characters; the texture reveals the cells those characters take.
    const int32_t shown = total > 0 ? messageTexture.CellsRevealed(revealed) : 0;
    if (shown <= 0) return;
    const uint32_t alpha = uint32_t(255 * (100 - std::clamp(textFade, 0, 100)) / 100);
    CMessageTexture& page = messageTexture.texture();
    page.SetPosition(messageX, messageY);
    page.SetColors(alpha << 24 | 0xFFFFFFu, 0xFFFFFFFFu);
    messageTexture.Draw(shown);
}

void CTalkPage::DrawSystemFontText(const CD3DXTalkMessageDraw& message, int32_t revealed)
{
    // The page's characters up to the revealed count, a line of the system font each.
    const int32_t lineHeight = PageLineHeight();
    int32_t left = revealed / 100;
    int32_t y = messageY;
    static std::string shown;
    for (const std::string& line : message.GetLines()) {
        if (left <= 0) break;
        size_t bytes = 0;
        while (bytes < line.size() && left > 0) {
            bytes += IsTalkLeadByte(uint8_t(line[bytes])) && bytes + 1 < line.size() ? 2 : 1;
            --left;
        }
        shown.assign(line, 0, bytes);
        if (!shown.empty()) DrawSysFontText(messageX, y, shown.c_str(), kSystemFontTextLayer);
        y += lineHeight;
    }
}

void CTalkPage::ShowKeyWaitMark(const std::vector<std::string>& lines, CTalkMessageKeyWaitMark& mark)
{
    if (mark.Anime() == nullptr) return;
    const int32_t row = std::max(int32_t(lines.size()) - 1, 0);
    // The caret: after the last line's rendered width, mid-way down its row; without a texture
    // after the system font's cells.
    const CMessageTexture& page = messageTexture.texture();
    const std::vector<int>& widths = page.GetLineWidths();
    const bool rendered = messageTexture.HasTexture() && !widths.empty();
    int32_t lineX = messageX, lineY = messageY + row * PageLineHeight(), rowHeight = PageLineHeight();
    int32_t caretX = (lines.empty() ? 0 : CharacterCount(lines.back())) * kTextCellWidth + kTextCellWidth;
    if (rendered) {
        const int32_t last = int32_t(widths.size()) - 1;
        page.GetLineScreenPos(last, lineX, lineY);
        rowHeight = page.GetRowHeight(last);
        caretX = widths.back() + kPageCellWidth;
    }
    const int32_t x = lineX + caretX;
    const int32_t y = lineY + rowHeight / 2;
    mark.Show();
    mark.SetPosition(x - kTalkScreenCentreX, y - kTalkScreenCentreY);
}
