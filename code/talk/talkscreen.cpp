// The talk player's screen objects: binding the overlay parts to the talk's animations, stepping
// and drawing the pictures, characters, parts and window in the player's order, and the
// operations the commands use on them.
#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkargs.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkplayer.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxeffect.h"

namespace {

constexpr int32_t kKeyWaitPriority = 771, kTitlePriority = 480, kBoardPriority = 255;
// Where the page's key-wait mark goes after the last character: the system font's cell width.
constexpr int32_t kTextCellWidth = 8;
// The page texture, and the character cell its reveal steps by.
constexpr int32_t kPageTextureWidth = 1280, kPageTextureHeight = 512, kPageCellWidth = 12;
constexpr int32_t kFallbackLineHeight = 28;
// The font "@FONT_SIZE_CHANGE@" switches the page to, and its row height below the ruby line.
constexpr int32_t kLargeFontHeight = 36, kLargeFontRowHeight = 41;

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

CTalkChara* CTalkManager::GetCharaAtPosition(int32_t position)
{
    static constexpr std::array<int32_t, 4> kCharaOfPosition{2, 3, 0, 1};
    if (position < 0 || position > 3) return nullptr;
    CTalkChara& chara = charas[size_t(kCharaOfPosition[size_t(position)])];
    return chara.HasTexture() ? &chara : nullptr;
}

void CTalkManager::SlideCharaToEntry(int32_t direction, int32_t position)
{
    if (direction == 0 || position < 0 || position >= kCharaSlots) return;
    // The partner of the side closes up; the one leaving is the one moving, so only a partner
    // already on its way stays as it is.
    CTalkChara* moved = GetCharaAtPosition(position);
    if (moved == nullptr || moved->picture.position.IsRunning()) return;
    // Only a leaver from its side's front or back place leaves room; the partner goes to the
    // side's standing place.
    const CTalkPointTween& own = charas[size_t(position)].picture.position;
    int32_t to = 0;
    if (!GetTalkStandardPosition(own.x, to)) return;
    // The partner slides from where it stands, so it never jumps to the leaver's place first.
    const int32_t from = moved->picture.position.x;
    const int32_t y = moved->picture.position.y;
    const int32_t frames = own.count * 3 / 2;
    if (direction == 1) moved->picture.position.StartEaseOut(from, y, to, y, frames);
    else moved->picture.position.StartLinear(from, y, to, y, frames);
}

void CTalkManager::SwapCharaFocus(int32_t position)
{
    if (position < 0 || position >= kCharaSlots) return;
    CTalkPointTween& own = charas[size_t(position)].picture.position;
    int32_t x = own.x;
    bool otherMoves = false;
    int32_t otherX = 0;
    if (!ResolveTalkFocusSwap(x, own.endX, otherMoves, otherX)) return;
    own.x = x;
    if (!own.IsRunning()) own.endX = x;
    if (!otherMoves) return;
    CTalkChara* other = GetCharaAtPosition(position);
    if (other == nullptr) return;
    const int32_t y = other->picture.position.y;
    other->picture.position.StartEaseOut(other->picture.position.x, y, otherX, y, own.count * 2 / 3);
}

void CTalkManager::OpenMessageWindow(int32_t withTitle)
{
    window.Open();
    if (withTitle == 1) title.Show();
}

void CTalkManager::FadeOutMessageWindow()
{
    window.FadeOut();
    title.FadeOut(false);
    cinemaScope.FadeOut(false);
}

void CTalkManager::FadeInMessageWindow()
{
    window.FadeIn();
    title.FadeIn(false);
    cinemaScope.FadeIn(false);
}

void CTalkManager::CloseTalkParts()
{
    window.Close();
    title.Hide();
    cinemaScope.Hide();
}

void CTalkManager::CloseCinemaScope()
{
    if (windowMode != CTalkMessageWindow::kEndingMode) cinemaScope.Close();
}

void CTalkManager::SetMonochrome(bool on)
{
    ClearCurrentEffectTag();
    monochrome = on;
}

void CTalkManager::SetAlternateLayout(bool on)
{
    alternateLayout = on;
    ApplyMessagePosition();
}

void CTalkManager::ApplyMessagePosition()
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

void CTalkManager::SetSpeakerName(const char* name)
{
    speakerName = name;
    backLog.SetPendingName(speakerName);
    if (alternateLayout) return;
    namePlate.Setup();
    namePlate.Print(speakerName, 0);
}

void CTalkManager::BindScreenParts()
{
    UnbindScreenParts();
    CPaniData* data = animationSet.Get();
    if (data == nullptr) return;
    keyWaitMark.Attach(animes.Add(data, "KeyWaitAnime"), kKeyWaitPriority);
    keyWaitMarkAuto.Attach(animes.Add(data, "KeyWaitAnimeAuto"), kKeyWaitPriority);
    title.Attach(animes.Add(data, "TalkTitle"), kTitlePriority);
    cinemaScope.Attach(animes.Add(data, "TalkCinemaScape"), windowMode);
    stageBoard.Attach(animes.Add(data, "TalkBgBoard"), kBoardPriority);
    CPaniData_Anime* windowAnime = animes.Add(data, "MessageWindow");
    CPaniData_Anime* sub = animes.Add(data, "MessageWindowSub");
    CPaniData_Anime* side = animes.Add(data, "MessageWindowSide");
    window.Attach(windowAnime, sub, side, windowMode);
    window.Clear();
}

void CTalkManager::UnbindScreenParts()
{
    for (CTalkPAniObjectBase* part : std::initializer_list<CTalkPAniObjectBase*>{
             &keyWaitMark, &keyWaitMarkAuto, &title, &cinemaScope, &stageBoard}) {
        part->Detach();
    }
    stageBoard.Reset();
    window.Reset();
    animes.Finalize();
}

void CTalkManager::UpdateScreenObjects()
{
    for (CTalkChara& chara : charas) chara.Update();
    speakerCg.Update();
    for (CTalkEventCG& picture : eventCgs) picture.Update();
    background.Update();
    shake.Update();
    window.Update();
    for (CTalkPAniObjectBase* part : std::initializer_list<CTalkPAniObjectBase*>{
             &keyWaitMark, &keyWaitMarkAuto, &title, &cinemaScope, &stageBoard}) {
        if (part->Anime() != nullptr) part->UpdateFade();
    }
    // The window animation is advanced by the window itself.
    for (size_t i = 0; i < animes.animes.size(); ++i) {
        if (animes.names[i] != "MessageWindow") animes.animes[i]->Update();
    }
}

void CTalkManager::DrawScreenObjects()
{
    shake.Reverse();
    shakeX = -shake.offsetX;
    shakeY = -shake.offsetY;
    // A battle stage behind the talk shakes with it.
    if (const auto stageShake = GetTalkHostHooks().stageShake) stageShake(shakeX, shakeY);
    if (monochrome) CDxEffTag::CreateByName("TecTalkMono");
    for (CTalkChara& chara : charas) chara.Draw(shakeX, shakeY);
    for (CTalkEventCG& picture : eventCgs) picture.Draw(shakeX, shakeY);
    background.Draw(shakeX, shakeY);
    if (monochrome) ClearCurrentEffectTag();
}

void CTalkManager::SetupMessageTexture()
{
    if (messageTexture.HasTexture()) return;
    messageTexture.CreateTexture(kPageTextureWidth, kPageTextureHeight);
}

void CTalkManager::RenderPage()
{
    const int32_t rubyHeight = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageRubyFontH);
    const int32_t normalHeight = std::max(GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageNormalFontH), 1);
    const CTalkPageMessage::PageFont normal{normalHeight, PageLineHeight()};
    // The large font's rows are 41 pixels below the ruby line.
    const CTalkPageMessage::PageFont large{kLargeFontHeight, rubyHeight + kLargeFontRowHeight};
    messageTexture.SetFonts(normal.height, rubyHeight, rubyHeight);
    messageTexture.SetPageFonts(normal, large);
    // The texture's rows hold a line of either font.
    messageTexture.SetLayout(messageX, messageY, 0, 0, std::max(normal.rowHeight, large.rowHeight), 0xFFFFFFFFu,
                             0xFFFFFFFFu);
    messageTexture.texture().SetCellWidth(kPageCellWidth);
    messageTexture.texture().SetLayer(kKeyWaitPriority);
    messageTexture.RenderRuns(message.GetLines(), message.GetFontRuns(), message.GetCharCount());
}

void CTalkManager::DrawPageTexture()
{
    // The reveal counts characters; the texture reveals the cells those characters take.
    const int32_t shown = revealTotal > 0 ? messageTexture.CellsRevealed(revealed) : 0;
    if (shown <= 0) return;
    const uint32_t alpha = uint32_t(255 * (100 - std::clamp(textFade, 0, 100)) / 100);
    CMessageTexture& page = messageTexture.texture();
    page.SetPosition(messageX, messageY);
    page.SetColors(alpha << 24 | 0xFFFFFFu, 0xFFFFFFFFu);
    messageTexture.Draw(shown);
}

void CTalkManager::ShowKeyWaitMark()
{
    if (keyWaitMark.Anime() == nullptr) return;
    const std::vector<std::string>& lines = message.GetLines();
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
    keyWaitMark.Show();
    keyWaitMark.SetPosition(x - kTalkScreenCentreX, y - kTalkScreenCentreY);
}

namespace {

// Without the options screen the window is shown and text is revealed gradually.
int32_t MessageSetting(int32_t word)
{
    const auto setting = GetTalkHostHooks().messageSetting;
    return setting != nullptr ? setting(word) : (word == 0 ? 1 : 0);
}

// Where the hidden mark blinks, from the screen centre.
constexpr int32_t kHiddenMarkX = 580, kHiddenMarkY = 280;

}  // namespace

void CTalkManager::SetPatternWait(int32_t slot, int32_t pattern)
{
    patternWait.slot = slot >= 0 && slot <= 7 ? slot : 0;
    patternWait.pattern = pattern;
    patternWait.active = true;
}

void CTalkManager::SetWindowShown(bool shown)
{
    if (const auto setting = GetTalkHostHooks().messageSetting) setting(0) = shown ? 1 : 0;
    windowHidden = shown ? 0 : 1;
}

void CTalkManager::SyncWindowShown() { windowHidden = MessageSetting(0) == 0 ? 1 : 0; }

bool CTalkManager::IsInstantText() const { return MessageSetting(1) == 1; }

void CTalkManager::RevealHiddenWindow()
{
    SetWindowShown(true);
    keyWaitMarkAuto.Hide();
    keyWaitMark.SetSuppressed(false);
}

void CTalkManager::ShowHiddenMark()
{
    if (keyWaitMarkAuto.Anime() == nullptr || keyWaitMarkAuto.IsPlaying()) return;
    keyWaitMarkAuto.Show();
    keyWaitMarkAuto.SetPosition(kHiddenMarkX, kHiddenMarkY);
}
