/*
 * Keeps the pages a talk has shown as a list of entries and draws it as a scrolling screen with a
 * selected entry whose voice can be replayed. AddPage logs what is new on a page and selects it.
 * Open starts the screen, then Update runs the fade-in, the input and the fade-out frame by frame
 * and renders rows again when the range in view changes, while Draw places the rendered textures
 * at the current scroll. Positions are row numbers times the line height plus the scroll, so Setup
 * has to come before the first page.
 */
#include "code/talk/talkbacklog.h"

#include <algorithm>

#include "code/sysgrpfont/sysgrpfont.h"
#include "code/talk/talkconfig.h"
#include "code/talk/talkscriptfile.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// The speaker plates stand at this x; the text sits left of them by the language's narration
// text x (the font metrics), so that its lines line up with the talk's own.
constexpr int32_t kBackLogPlateX = CTalkCharaName::kLeftX;
int32_t BackLogTextX() { return kBackLogPlateX - GetTalkFontDrawInfo().values[9]; }
constexpr int32_t kBackLogDimLayer = 796, kBackLogSelectionLayer = 797, kBackLogTextLayer = 799, kBackLogGuideLayer = 800;
constexpr int32_t kBackLogGuideY = 688;
constexpr int32_t kBackLogBarX = 1251, kBackLogBarWidth = 8;
constexpr int32_t kBackLogMoveSound = 150, kBackLogCloseSound = 143;
// The fades move alpha 10 and the dim 20 a frame: ten frames each way.
constexpr int32_t kBackLogAlphaStep = 10, kBackLogDimStep = 20;

// The clamp keeps alpha within one byte, and rgb must leave its top byte clear: alpha 128 with
// 0x40A0FF gives 0x8040A0FF.
uint32_t BackLogColour(uint32_t rgb, int32_t alpha) { return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | rgb; }

constexpr const char* kBackLogSheetPath = "BattleRes/talk/st_grp/talk00";
// The text texture holds the rows in view with a row to spare at each end.
constexpr int32_t kBackLogTextWidth = 1280, kBackLogTextHeight = 1024;
constexpr int32_t kBackLogPlateLift = 49;
// The sheet's header (its right part stretched to the screen edge) and voice mark.
constexpr int32_t kHeaderWidth = 896, kHeaderHeight = 80, kHeaderTailWidth = 128, kHeaderTailDrawn = 384;
constexpr int32_t kVoiceMarkX = 577, kVoiceMarkY = 97, kVoiceMarkWidth = 64, kVoiceMarkHeight = 32;

// The back-log's font heights: section BACKLOG, its normal height falling back to the page's.
struct BackLogFonts {
    int32_t normal, ruby, emphasis;
};
BackLogFonts ReadBackLogFonts()
{
    CTalkMessageConfig& config = TalkMessageConfig();
    int32_t normal = config.GetInt("BACKLOG", "NORMAL_FONT_H");
    if (normal <= 0) normal = GetTalkConfigInt(TalkConfig_Message, TalkKey_MessageNormalFontH);
    // The normal height is at least 1; the ruby and emphasis heights are passed on as read.
    return {std::max(normal, 1), config.GetInt("BACKLOG", "RUBY_FONT_H"), config.GetInt("BACKLOG", "EMPHASIS_FONT_H")};
}

// While the back-log renders its rows, a first bitmap font of kinds 2-4 draws its glyphs 4
// pixels higher, so that they sit in the back-log's rows; its own offset comes back afterwards.
class RaisedGlyphs {
public:
    RaisedGlyphs()
    {
        CBMFont* font = GetBMFont(0);
        // Leaving here keeps font_ null, which tells the destructor that there is nothing to put
        // back.
        if (font == nullptr || font->codePageType < 2 || font->codePageType > 4) return;
        font_ = font;
        saved_ = font->GetVerticalOffset();
        font->SetVerticalOffset(-4);
    }
    ~RaisedGlyphs()
    {
        if (font_ != nullptr) font_->SetVerticalOffset(saved_);
    }
    // A copy would put the saved offset back a second time, possibly after someone else had
    // changed it.
    RaisedGlyphs(const RaisedGlyphs&) = delete;
    RaisedGlyphs& operator=(const RaisedGlyphs&) = delete;

private:
    CBMFont* font_ = nullptr;
    int saved_ = 0;
};

}  // namespace

void CTalkBackLog::Setup(int32_t lineHeight, int32_t bottomOffset)
{
    // RefreshVisible divides by the line height, so it must not be 0.
    lineHeight_ = std::max(lineHeight, 1);
    bottomOffset_ = bottomOffset;
}

void CTalkBackLog::Reset()
{
    StopVoices();
    text_.Reset();
    for (CTalkCharaName& plate : plates_) plate.Reset();
    RestoreTextures();
    ReleaseSheet();
    entries_.clear();
    pendingName_.clear();
    pendingSpeaker_ = {};
    // Without this the first page of the next talk could be taken for a continuation of the last
    // one.
    loggedPage_.clear();
    state_ = Idle;
    scroll_ = selected_ = previous_ = glide_ = 0;
    selectionY_ = selectionHeight_ = 0;
    dim_ = alpha_ = upCount_ = downCount_ = 0;
}

// An entry takes a name row, its lines and a blank row. The name row is reserved even when there
// is no name, so a nameless entry's visible part starts one row lower.
int32_t CTalkBackLog::TextRow(int32_t index) const
{
    const Entry& entry = entries_[size_t(index)];
    return entry.name.empty() ? entry.firstRow + 1 : entry.firstRow;
}

int32_t CTalkBackLog::EntryHeight(int32_t index) const
{
    const Entry& entry = entries_[size_t(index)];
    // A named entry of two lines at line height 40 is 120 pixels high; the blank row after it is
    // not counted.
    return (int32_t(entry.lines.size()) + (entry.name.empty() ? 0 : 1)) * lineHeight_;
}

int32_t CTalkBackLog::TotalHeight() const
{
    if (entries_.empty()) return 0;
    const int32_t last = int32_t(entries_.size()) - 1;
    return TextRow(last) * lineHeight_ + EntryHeight(last);
}

int32_t CTalkBackLog::ListTop() const
{
    // A nameless first entry may scroll one row higher, so that its empty name row hides above the
    // list and its text starts at kListTop.
    return !entries_.empty() && entries_.front().name.empty() ? kListTop - lineHeight_ : kListTop;
}

// At this scroll the end of the last line sits at the screen's bottom edge plus bottomOffset_.
int32_t CTalkBackLog::LowestScroll() const { return bottomOffset_ + kScreenHeight - TotalHeight(); }

bool CTalkBackLog::Overflows() const { return LowestScroll() < ListTop(); }

// A list that fits has equal limits, which pins the scroll to one value.
int32_t CTalkBackLog::HighestScroll() const { return Overflows() ? ListTop() : LowestScroll(); }

void CTalkBackLog::AddEntry(const std::vector<std::string>& lines, const TalkVoiceRecord& voice)
{
    // Nothing new means no entry, and the pending name stays for the next one.
    if (lines.empty()) return;
    if (int32_t(entries_.size()) >= kMaxEntries) {
        // The rows of the dropped entry are taken back, so that the list starts at row 0 again.
        const int32_t freed = entries_[1].firstRow;
        // The second entry's first row is the number of rows freed: if it was 4, the remaining
        // entries move up by 4 and keep their spacing.
        entries_.erase(entries_.begin());
        for (Entry& entry : entries_) entry.firstRow -= freed;
    }
    Entry entry;
    entry.name = pendingName_;
    entry.lines = lines;
    entry.voice = voice;
    if (entry.voice.file.size() > TalkVoiceRecord::kMaxFileName) entry.voice.file.resize(TalkVoiceRecord::kMaxFileName);
    if (!entries_.empty()) {
        const Entry& before = entries_.back();
        // The 2 stands for the name row and the blank row: an entry at row 4 with three lines
        // fills rows 4 to 7, leaves 8 blank, and the next one starts at 9.
        entry.firstRow = before.firstRow + int32_t(before.lines.size()) + 2;
    }
    entries_.push_back(std::move(entry));
    pendingName_.clear();
    pendingSpeaker_ = {};

    // The newest entry becomes the selection with no glide running and the list at its end, so
    // this is where the screen opens.
    selected_ = previous_ = int32_t(entries_.size()) - 1;
    glide_ = 0;
    selectionY_ = TextRow(selected_) * lineHeight_;
    selectionHeight_ = EntryHeight(selected_);
    scroll_ = LowestScroll();
}

void CTalkBackLog::RestoreTextures()
{
    text_.ClearLines();
    for (CTalkCharaName& plate : plates_) plate.ClearLines();
    // Forgetting the plates and the rendered range makes the next RefreshVisible render again, as
    // -1 cannot equal a clamped first row. The entries themselves stay.
    plateEntries_.fill(-1);
    renderedFirst_ = renderedLast_ = -1;
    renderedCount_ = 0;
}

void CTalkBackLog::ReleaseSheet()
{
    if (sheet_ != nullptr) ReleaseTexture(sheet_);
    sheet_ = nullptr;
    // Lets the next Open try to load the sheet again.
    sheetTried_ = false;
}

void CTalkBackLog::AddPage(const std::vector<std::string>& lines, const TalkVoiceRecord& voice, bool ends)
{
    const size_t kept = loggedPage_.size();
    // A page continues the logged one when it repeats it and may have grown. With "Hello", "wor"
    // logged, the page "Hello", "world", "Bye" continues it, and the new entry gets "ld" and
    // "Bye".
    bool continues = kept > 0 && kept <= lines.size();
    for (size_t i = 0; continues && i < kept; ++i) {
        // Earlier lines must match exactly; just the last logged line may have become longer.
        const bool whole = i + 1 < kept ? lines[i] == loggedPage_[i] : lines[i].starts_with(loggedPage_[i]);
        continues = whole;
    }
    std::vector<std::string> fresh;
    if (!continues) {
        fresh = lines;
    } else {
        const std::string rest = lines[kept - 1].substr(loggedPage_[kept - 1].size());
        if (!rest.empty()) fresh.push_back(rest);
        fresh.insert(fresh.end(), lines.begin() + std::ptrdiff_t(kept), lines.end());
    }
    // The whole page is remembered, not merely the new part, because the next call compares from
    // its first line.
    loggedPage_ = lines;
    AddEntry(fresh, voice);
    // After its end, a page that begins with the same text counts as a new one.
    if (ends) loggedPage_.clear();
}

void CTalkBackLog::Open(bool fromKey)
{
    openedFromKey_ = fromKey;
    // Loaded here, on the game thread that owns the graphics device; a missing sheet draws no
    // header or voice marks.
    if (!sheetTried_) {
        // Set before the load, so a missing sheet is tried once and not at each opening, until
        // ReleaseSheet clears it.
        sheetTried_ = true;
        sheet_ = LoadTextureFile(kBackLogSheetPath);
    }
    dim_ = alpha_ = 0;
    upCount_ = downCount_ = 0;
    state_ = Opening;
}

bool CTalkBackLog::Update(const TalkBackLogInput& input)
{
    // Voice fades move on in whatever state the screen is, Closed included.
    for (CTalkSoundVoice& voice : voices) voice.stream.UpdateFade();
    switch (state_) {
    case Opening:
        alpha_ += kBackLogAlphaStep;
        // The dim is full after five frames (20, 40, 60, 80, 100), while alpha takes ten.
        dim_ = dim_ >= 100 - kBackLogDimStep ? 100 : dim_ + kBackLogDimStep;
        if (alpha_ >= 100) {
            alpha_ = dim_ = 100;
            state_ = Shown;
        }
        break;
    case Shown:
        UpdateSelection(input);
        // Comes after the selection has moved, so a confirm in the same frame plays the newly
        // selected entry. A cancel in that frame stops the voice again below.
        if (input.confirm) ReplayVoice();
        if (input.cancel) {
            alpha_ = dim_ = 100;
            state_ = Closing;
            CSoundEffect_Manager::Play("normal_se", kBackLogCloseSound);
            StopVoices();
        }
        break;
    case Closing:
        alpha_ -= kBackLogAlphaStep;
        dim_ = std::max(dim_ - kBackLogDimStep, 0);
        // Alpha reaches 0 on the tenth frame. That call still returns true; the next one finds
        // Closed and returns false.
        if (alpha_ < kBackLogAlphaStep) {
            alpha_ = dim_ = 0;
            state_ = Closed;
        }
        break;
    case Closed:
        return false;
    default:
        break;
    }
    RefreshVisible();
    return true;
}

int32_t CTalkBackLog::EntryAtRow(int32_t row) const
{
    // The search relies on entries standing in order of firstRow, which AddEntry keeps. With first
    // rows 0, 4 and 9, row 5 finds the entry at 9 and steps back to index 1. A blank row belongs
    // to the entry above it, and an empty list gives -1.
    const auto after = std::upper_bound(entries_.begin(), entries_.end(), row,
                                        [](int32_t r, const Entry& entry) { return r < entry.firstRow; });
    return after == entries_.begin() ? -1 : int32_t(after - entries_.begin()) - 1;
}

std::string CTalkBackLog::RowText(int32_t row) const
{
    const int32_t index = EntryAtRow(row);
    if (index < 0) return {};
    const Entry& entry = entries_[size_t(index)];
    // Name rows give -1 and blank rows fall past the last line. Both yield an empty string, so the
    // rendered text keeps one line for each row of the list.
    const int32_t line = row - entry.firstRow - 1;
    return line >= 0 && line < int32_t(entry.lines.size()) ? entry.lines[size_t(line)] : std::string();
}

void CTalkBackLog::RefreshVisible()
{
    if (entries_.empty()) return;
    // Row r is drawn at scroll_ + r * lineHeight_, and the range below solves this for r. With a
    // list top of 100, line height 40 and scroll -340, the first row is (100 - 40 + 340) / 40 =
    // 10, whose top is at 60.
    const Entry& lastEntry = entries_.back();
    const int32_t lastRow = lastEntry.firstRow + int32_t(lastEntry.lines.size()) + 1;
    // The rows between the header and the bottom of the screen, one spare row above.
    const int32_t first = std::clamp((kListTop - lineHeight_ - scroll_) / lineHeight_, 0, lastRow);
    const int32_t last = std::clamp((kScreenHeight - scroll_) / lineHeight_, first, lastRow);
    // Scrolling within the same range needs no rendering, as Draw moves the finished texture.
    if (first != renderedFirst_ || last != renderedLast_ || entries_.size() != renderedCount_) RenderRows(first, last);
}

void CTalkBackLog::RenderRows(int32_t first, int32_t last)
{
    renderedFirst_ = first;
    renderedLast_ = last;
    renderedCount_ = entries_.size();
    const BackLogFonts fonts = ReadBackLogFonts();
    if (!text_.HasTexture()) {
        text_.CreateTexture(kBackLogTextWidth, kBackLogTextHeight);
        text_.texture().SetLayer(kBackLogTextLayer);
    }
    text_.SetFonts(fonts.normal, fonts.ruby, fonts.emphasis);
    // The back-log's rows are laid out at the talk text's glyph scales, as the page's are.
    const TalkFontDrawInfo& metrics = GetTalkFontDrawInfo();
    text_.SetGlyphScale(metrics.values[4], metrics.values[5]);
    text_.SetLayout(BackLogTextX(), scroll_, 0, 0, lineHeight_, 0xFFFFFFFFu, 0xFFFFFFFFu);
    std::vector<std::string> rows;
    for (int32_t row = first; row <= last; ++row) rows.push_back(RowText(row));
    text_.SetFirstLineId(first);
    {
        // The inner block ends the raised offset before the name plates are printed, so they use
        // the font's own.
        const RaisedGlyphs raised;
        text_.RenderLineList(rows);
    }

    // A plate for the name of each entry whose name row is in view, while plates last.
    plateEntries_.fill(-1);
    size_t plate = 0;
    // Starts at the entry that owns the first row; the lower bound of 0 covers a result of -1.
    // Nameless entries are passed over without using up a plate.
    for (int32_t index = std::max(EntryAtRow(first), 0); index < int32_t(entries_.size()) && plate < plates_.size();
         ++index) {
        const Entry& entry = entries_[size_t(index)];
        // Entries are in row order, so no later one can be in view.
        if (entry.firstRow > last) break;
        if (entry.name.empty()) continue;
        // The talk's own name plate, drawn on the back-log's layer.
        CTalkCharaName& nameplate = plates_[plate];
        nameplate.Setup();
        nameplate.texture().SetLayer(kBackLogTextLayer);
        nameplate.Print(entry.name, CTalkNamePlateParam{});
        // Draw works out the plate's place from this index each frame; plates left unused stay at
        // -1.
        plateEntries_[plate++] = index;
    }
}

void CTalkBackLog::DrawSheet(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x, int32_t y, int32_t w,
                             int32_t h, uint32_t colour, int32_t layer) const
{
    // The source rectangle comes first in this method's parameters, but second in the call.
    DrawTextureRect(nullptr, sheet_, x, y, w, h, sx, sy, sw, sh, colour, 0, layer, true);
}

void CTalkBackLog::UpdateSelection(const TalkBackLogInput& input)
{
    // Input is not looked at during a glide, and the hold counters stand still.
    if (glide_ > 0) {
        --glide_;
    } else {
        const int32_t old = selected_;
        // Up wins when both directions are held. Each direction counts its own held frames and
        // resets the other's count.
        if (input.upHeld) {
            downCount_ = 0;
            if (RepeatFires(++upCount_)) --selected_;
        } else if (input.downHeld) {
            upCount_ = 0;
            if (RepeatFires(++downCount_)) ++selected_;
        } else {
            // A fresh press moves at once, for either direction.
            upCount_ = downCount_ = 0;
        }
        selected_ = std::clamp(selected_, 0, std::max(int32_t(entries_.size()) - 1, 0));
        // At either end of the list the clamp brings the old index back, so there is no sound and
        // no glide.
        if (selected_ != old) {
            CSoundEffect_Manager::Play("normal_se", kBackLogMoveSound);
            glide_ = input.fast ? 0 : 3;
            previous_ = old;
        }
    }
    if (entries_.empty()) return;

    const int32_t targetY = TextRow(selected_) * lineHeight_;
    const int32_t targetHeight = EntryHeight(selected_);
    if (glide_ > 0) {
        // A glide takes four frames: three quarter steps, then the exact place.
        const int32_t previousHeight = EntryHeight(previous_);
        // A move of four rows at line height 40 adds 40 on each of three frames, and the fourth
        // sets 160 exactly, which also removes what the integer division lost. The height is
        // worked out afresh from the previous entry: from 80 to 160 it goes 100, 120, 140, 160.
        selectionY_ += (TextRow(selected_) - TextRow(previous_)) * lineHeight_ / 4;
        selectionHeight_ = previousHeight + (targetHeight - previousHeight) / 4 * (4 - glide_);
    } else {
        selectionY_ = targetY;
        selectionHeight_ = targetHeight;
    }

    const int32_t bottom = kScreenHeight + bottomOffset_;
    // Brings an entry that hangs over the bottom into view first. The top is checked afterwards,
    // so an entry taller than the list area shows its beginning.
    if (scroll_ + selectionY_ >= kListTop && scroll_ + selectionY_ + selectionHeight_ > bottom) {
        scroll_ = bottom - selectionHeight_ - selectionY_;
    }
    if (scroll_ + selectionY_ < kListTop) scroll_ = kListTop - selectionY_;
    // HighestScroll is not below LowestScroll, whether the list overflows or fits, so the clamp's
    // bounds are in order.
    scroll_ = std::clamp(scroll_, LowestScroll(), HighestScroll());
}

void CTalkBackLog::ReplayVoice()
{
    if (entries_.empty()) return;
    const TalkVoiceRecord& voice = entries_[size_t(selected_)].voice;
    // Flag 0 marks an entry without a voice, and the channel is checked because it indexes the
    // array below.
    if (voice.flag == 0 || voice.channel < 0 || voice.channel >= kVoiceChannels) return;
    StopVoices();
    // A voice that cannot be played is left silent.
    voices[size_t(voice.channel)].PlayVoice(voice.file, voice.volume);
}

void CTalkBackLog::StopVoices()
{
    for (CTalkSoundVoice& voice : voices) {
        voice.Stop();
        voice.Close();
    }
}

void CTalkBackLog::Draw(const std::string& keyGuide, const TalkMenuDrawers& drawers)
{
    if (state_ == Idle || state_ == Closed) return;
    const int32_t alpha = alpha_ * 255 / 100;
    const uint32_t white = BackLogColour(0xFFFFFF, alpha);
    // The dim counts in percent and is doubled, so the full value gives alpha 200 and the scene
    // behind stays faintly visible.
    DrawColorRectSolid(nullptr, 0, 0, 1280, kScreenHeight, BackLogColour(0, dim_ * 2), kBackLogDimLayer, true);
    if (!entries_.empty()) {
        // The selection frame from the sheet's cells 41-49, over a clear rectangle on its layer.
        static constexpr int32_t kSelectionCells[9] = {41, 42, 43, 44, 45, 46, 47, 48, 49};
        if (sheet_ != nullptr && drawers.nineCellFrame != nullptr) {
            drawers.nineCellFrame(scroll_ + selectionY_ - 29, 1248, selectionHeight_ + 63, sheet_, kSelectionCells, white);
        }
        DrawColorRectSolid(nullptr, 14, scroll_ + selectionY_ - 13, 1224, selectionHeight_ + 31, 0x00FFFFFFu,
                           kBackLogSelectionLayer, true);
    }
    if (text_.HasTexture()) {
        // Moving the texture every frame is what lets small scrolls do without a new rendering.
        text_.texture().SetPosition(BackLogTextX(), scroll_);
        text_.texture().SetColors(white, 0xFFFFFFFFu);
        text_.Draw(-1);
        for (size_t plate = 0; plate < plates_.size(); ++plate) {
            const int32_t index = plateEntries_[plate];
            // Passes over unused plates, and plates whose entry is no longer in the list.
            if (index < 0 || index >= int32_t(entries_.size())) continue;
            CTalkCharaName& nameplate = plates_[plate];
            nameplate.SetLeftX();
            // The plate is placed up from the bottom of the name row: first row 4, line height 40
            // and scroll -100 give 5 * 40 - 100 - 49 = 51.
            nameplate.SetY((entries_[size_t(index)].firstRow + 1) * lineHeight_ + scroll_ - kBackLogPlateLift);
            nameplate.texture().SetColors(white, 0xFFFFFFFFu);
            nameplate.DrawText();
        }
    } else {
        // Without a graphics device the rows in view in the system font.
        for (const Entry& entry : entries_) {
            const int32_t top = scroll_ + entry.firstRow * lineHeight_;
            // Entries wholly above the screen are passed over, and the first one below it ends the
            // loop, since the rest lie lower still.
            if (top + (int32_t(entry.lines.size()) + 1) * lineHeight_ < 0) continue;
            if (top > kScreenHeight) break;
            if (!entry.name.empty()) DrawSysFontText(kBackLogPlateX, top, entry.name.c_str(), kBackLogTextLayer);
            for (size_t line = 0; line < entry.lines.size(); ++line) {
                DrawSysFontText(BackLogTextX(), top + int32_t(line + 1) * lineHeight_, entry.lines[line].c_str(), kBackLogTextLayer);
            }
        }
    }
    const BackLogFonts fonts = ReadBackLogFonts();
    // Moves the mark's centre down to the glyphs of the first line once rows have been rendered:
    // heights 30 and 10 give 15 + 10 + 1 = 26, so the mark's top is 10 below the row's top.
    const int32_t voiceOffset = renderedFirst_ >= 0 ? fonts.normal / 2 + fonts.ruby + 1 : 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].voice.flag == 0) continue;
        const int32_t y = scroll_ + TextRow(int32_t(i)) * lineHeight_ + voiceOffset - kVoiceMarkHeight / 2;
        if (y + kVoiceMarkHeight < 0 || y > kScreenHeight) continue;
        if (sheet_ != nullptr) {
            DrawSheet(kVoiceMarkX, kVoiceMarkY, kVoiceMarkWidth, kVoiceMarkHeight, 24, y, kVoiceMarkWidth,
                      kVoiceMarkHeight, white, kBackLogTextLayer);
        } else {
            DrawColorRectSolid(nullptr, 24, y, kVoiceMarkWidth, kVoiceMarkHeight - 8, BackLogColour(0x40A0FF, alpha),
                               kBackLogTextLayer, true);
        }
    }
    if (sheet_ != nullptr) {
        DrawSheet(0, 0, kHeaderWidth, kHeaderHeight, 0, 0, kHeaderWidth, kHeaderHeight, white, kBackLogGuideLayer);
        // The 128-pixel tail is drawn 384 wide, and 896 + 384 fills the 1280 pixels of the screen.
        DrawSheet(kHeaderWidth, 0, kHeaderTailWidth, kHeaderHeight, kHeaderWidth, 0, kHeaderTailDrawn, kHeaderHeight,
                  white, kBackLogGuideLayer);
    }
    if (!keyGuide.empty()) {
        if (drawers.keyGuideBar != nullptr) {
            drawers.keyGuideBar(kBackLogGuideY, keyGuide.c_str(), white, kBackLogGuideLayer);
        } else {
            DrawSysFontText((1280 - GetSysFontTextWidth(keyGuide.c_str())) / 2, kBackLogGuideY, keyGuide.c_str(),
                            kBackLogGuideLayer);
        }
    }
    if (Overflows()) {
        // The bar spans the list area; its thumb shows the part of the list in view.
        const int32_t view = bottomOffset_ + kScreenHeight - kListTop;
        // With a nameless first entry ListTop is one row higher, which takes the hidden name row
        // out of the content height.
        const int32_t content = std::max(TotalHeight() + (ListTop() - kListTop), 1);
        if (drawers.scrollBar != nullptr) {
            drawers.scrollBar(kBackLogBarX, kListTop, HighestScroll() - scroll_, view, content, view, uint32_t(alpha),
                              kBackLogGuideLayer);
            return;
        }
        // The thumb's share of the bar is the view's share of the content, but at least 8 pixels:
        // a view of 600 on 1200 gives 300.
        const int32_t thumb = std::max(view * view / content, 8);
        const int32_t range = std::max(HighestScroll() - LowestScroll(), 1);
        // The scroll falls from the highest to the lowest value as the thumb goes down. With those
        // numbers the range is 600, and a scroll 300 below the highest puts the thumb 300 * 300 /
        // 600 = 150 below the top.
        const int32_t thumbY = kListTop + (HighestScroll() - scroll_) * (view - thumb) / range;
        DrawColorRectSolid(nullptr, kBackLogBarX, kListTop, kBackLogBarWidth, view, BackLogColour(0x404040, alpha / 2),
                           kBackLogGuideLayer, true);
        DrawColorRectSolid(nullptr, kBackLogBarX, thumbY, kBackLogBarWidth, thumb, white, kBackLogGuideLayer, true);
    }
}
