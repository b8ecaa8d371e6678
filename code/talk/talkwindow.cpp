/*
 * Runs the talk's message window and renders the texts that go with it. The window is a state
 * machine: its methods fill borrowed animations with frames and set a state, and Update moves on
 * to the next state when an animation has stopped or a fade has ended. The text classes split or
 * take lines, render them into a texture and remember how many cells that filled, which is what
 * drawing and gradual reveal work with. A texture must be created before rendering, and a text is
 * placed only after rendering, because its position depends on the measured line widths.
 */
#include "code/talk/talkwindow.h"

#include <algorithm>
#include <cstdio>

#include "code/panimanager/pani_frame.h"
#include "code/talk/talkconfig.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/fontmanageex.h"

namespace {

// The speaker's tail takes the window's priority plus one, 769, which leaves it between the window
// and the texts at 771.
constexpr int32_t kWindowPriority = 768;
constexpr int32_t kTextPriority = 771;
constexpr int32_t kNamePlateWidth = 512;
constexpr const char* kTalkFontFace = "MS Gothic";
// A first bitmap font of this language kind draws glyphs that reach below the line: the name
// plate's texture is made taller by the extra height so that they are not cut.
constexpr int kTallGlyphLanguageKind = 3;
constexpr int32_t kTallGlyphExtraHeight = 12;

// Frames "<format of a, i>" for i = 0 .. count - 1.
void AddNamedFrames(CPaniData_Anime& anime, const char* format, int32_t a, int32_t count, float seconds)
{
    // The format must take two integers, a first and then i. "mes_win%d_%03d" with a = 1 and count
    // = 6 gives mes_win1_000 to mes_win1_005.
    for (int32_t i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, a, i);
        anime.AddFrame(name, seconds);
    }
}

}  // namespace

// ---- message window ----------------------------------------------------------------------------------

void CTalkMessageWindow::Attach(CPaniData_Anime* window, CPaniData_Anime* sub, CPaniData_Anime* side,
                                int32_t windowMode)
{
    // Only the pointers are stored, so the animations must outlive their use here. The side
    // animation may be null and is checked wherever it is used, but Close and CloseRest use sub
    // without a check of its own.
    window_ = window;
    sub_ = sub;
    sideAnime_ = side;
    priority_ = kWindowPriority;
    mode_ = windowMode;
}

// Ends a sequence that plays once, the kind whose `stopped` Update waits for; Loop closes its
// frames with a tag jump instead.
void CTalkMessageWindow::AddEnd(CPaniData_Anime& anime, int32_t priority)
{
    anime.AddEnd(true);
    anime.SetPrio(priority);
}

void CTalkMessageWindow::Open()
{
    if (!IsBound()) return;
    state_ = Opening;
    window_->ClearFrame();
    fade_.Reset();
    window_->AddNumberedFrames("tk_win", 0, 4, 1, 0, 0.125f);
    AddEnd(*window_, priority_);
    // With no type and no side remembered, the next SetWindow sees a type of 0 or more as a change
    // and plays that type's opening frames.
    type_ = side_ = -1;
}

// Reached from Update once the opening has stopped, or directly from an immediate SetWindow. The
// tag has to go in before the frames, since the jump at the end returns to it.
void CTalkMessageWindow::Loop()
{
    if (!IsBound()) return;
    state_ = Settled;
    window_->ClearFrame();
    window_->AddTag("loop");
    window_->AddNumberedFrames("tk_win", 100, 4, 1, 0, 20.0f);
    window_->AddTagJump("loop");
    window_->SetPrio(priority_);
}

// Works in two parts: first the window's own frames, then the tail on the side animation, with
// `tail` carrying the decision across. A tail is chosen only in story mode and for a side of 0 or
// more. Without `immediate`, an unchanged type leaves the window's frames and state as they are.
void CTalkMessageWindow::SetWindow(int32_t type, int32_t side, bool immediate)
{
    if (!IsBound()) return;
    previousType_ = type_;
    previousSide_ = side_;
    type_ = type;
    side_ = side;
    enum { kNoTail, kPlainTail, kTailAfterPause } tail = kNoTail;
    if (immediate) {
        Loop();
        if (sideAnime_ != nullptr) sideAnime_->ClearFrame();
        fade_.Reset();
        if (mode_ == kStoryMode && side_ >= 0) tail = kPlainTail;
    } else {
        const bool typeChanged = previousType_ != type_;
        if (typeChanged) {
            state_ = Opening;
            window_->ClearFrame();
            fade_.Reset();
            if (mode_ == kEndingMode) window_->AddNumberedFrames("ed_win", 0, 6, 1, 0, 0.125f);
            else AddNamedFrames(*window_, "mes_win%d_%03d", type_ + 1, 6, 0.125f);
            AddEnd(*window_, priority_);
        }
        if (mode_ == kStoryMode) {
            // Forgetting the previous side makes the comparison below fail unless the new side is
            // kNone itself, so the tail is built again even when the same side speaks twice.
            previousSide_ = kNone;
            if (side_ >= 0) tail = typeChanged ? kTailAfterPause : kPlainTail;
        } else if (mode_ == kEndingMode) {
            // The ending shows no tail: `tail` stays kNoTail, so a side left from before only gets
            // its animation cleared.
            side_ = -1;
        }
    }
    if (previousSide_ == side_ || sideAnime_ == nullptr) return;
    sideAnime_->ClearFrame();
    if (tail == kNoTail) return;
    // The tail waits for the window's new shape to open.
    if (tail == kTailAfterPause) sideAnime_->AddFrame("", 0.5f);
    // The name is formatted twice: the first pass fills in the type, and the doubled percent signs
    // leave the side and frame for the second. Type 0 and side 1 give "win1_sippo%dp_%03d" and
    // then win1_sippo2p_000 to win1_sippo2p_002.
    char format[32];
    std::snprintf(format, sizeof format, "win%d_sippo%%dp_%%03d", type_ + 1);
    for (int32_t i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, side_ + 1, i);
        sideAnime_->AddFrame(name, 0.125f);
    }
    AddEnd(*sideAnime_, priority_ + 1);
}

// First half of closing, played on the sub animation while the window keeps its frames. Update
// goes on to CloseRest when sub has stopped, but it steps only the window's animation itself, so
// sub must be advanced by whoever holds it.
void CTalkMessageWindow::Close()
{
    if (!IsBound()) return;
    state_ = Closing;
    sub_->ClearFrame();
    fade_.Reset();
    sub_->AddNumberedFrames("tk_win", 300, 2, 1, 0, 1.0f / 6.0f);
    AddEnd(*sub_, priority_);
}

// Second half of closing: the sub frames go and the window's animation plays the remaining ones.
// When it stops, Update sets Settled, not Idle.
void CTalkMessageWindow::CloseRest()
{
    if (!IsBound()) return;
    state_ = ClosingRest;
    sub_->ClearFrame();
    window_->ClearFrame();
    window_->AddNumberedFrames("tk_win", 301, 4, 1, 0, 0.2f);
    AddEnd(*window_, priority_);
}

// The alpha is not set here, so the fade goes on from the value the last fade or reset left.
// FadeOut works the same way, which lets one turn round in the middle of the other without a jump.
void CTalkMessageWindow::FadeIn()
{
    if (!IsBound()) return;
    state_ = FadingIn;
    fade_.mode = CTalkAlphaFade::kIn;
    fade_.step = 8;
}

void CTalkMessageWindow::FadeOut()
{
    if (!IsBound()) return;
    state_ = FadingOut;
    fade_.mode = CTalkAlphaFade::kOut;
    fade_.step = 8;
}

void CTalkMessageWindow::Hide(bool hidden)
{
    if (!IsBound()) return;
    if (hidden) {
        // The state is saved only on the first hide; a second one would otherwise save Hidden
        // itself, and showing the window could not bring back what it was doing.
        if (state_ != Hidden) savedState_ = state_;
        state_ = Hidden;
    } else if (state_ == Hidden) {
        state_ = savedState_;
        savedState_ = Idle;
    }
    for (CPaniData_Anime* anime : {window_, sub_, sideAnime_}) {
        if (anime == nullptr) continue;
        // Hiding passes over an animation with no tags, while showing switches the view on for
        // every animation attached.
        if (!hidden) anime->SetView(1);
        else if (!anime->tags.empty()) anime->SetView(0);
    }
}

// Also ends a hidden state: a later Hide(false) finds Idle instead of Hidden and so does not bring
// back the saved state.
void CTalkMessageWindow::Clear()
{
    if (!IsBound()) return;
    state_ = Idle;
    for (CPaniData_Anime* anime : {window_, sub_, sideAnime_}) {
        if (anime != nullptr) anime->ClearFrame();
    }
    fade_.Reset();
    type_ = side_ = previousType_ = previousSide_ = kNone;
}

// Unlike Clear, this drops the animation pointers without touching the animations' frames, so
// Attach is needed again before further use.
void CTalkMessageWindow::Reset() { *this = CTalkMessageWindow{}; }

// A hidden window counts as busy, as do both closing states and both fades; an unbound one does
// not.
bool CTalkMessageWindow::IsBusy() const { return IsBound() && state_ != Idle && state_ != Settled; }

// The state is handled before the animation is stepped, so frames put in by Loop or CloseRest are
// already stepped in the same call. A hidden window changes no state here, but its animation still
// advances.
void CTalkMessageWindow::Update()
{
    if (!IsBound()) return;
    switch (state_) {
    case Opening:
        if (window_->stopped != 0) Loop();
        break;
    case Closing:
        if (sub_->stopped != 0) CloseRest();
        break;
    case ClosingRest:
        if (window_->stopped != 0) state_ = Settled;
        break;
    case FadingIn:
    case FadingOut:
        fade_.Step();
        // Replaces only the top byte, the alpha: an alpha of 127 turns 0xFF336699 into 0x7F336699.
        window_->colour = (window_->colour & 0x00FFFFFFu) | (uint32_t(fade_.alpha) << 24);
        if (fade_.mode == CTalkAlphaFade::kNone) state_ = Settled;
        break;
    default: break;
    }
    window_->Update();
}

// ---- rendered texts ----------------------------------------------------------------------------------

void CTalkSimpleTextMessage::Reset()
{
    Release();
    texture().Reset();
    lines_.clear();
    drawnCells_ = 0;
}

int CTalkSimpleTextMessage::CreateTexture(int32_t width, int32_t height)
{
    return texture().Create(0, width, height);
}

void CTalkSimpleTextMessage::SetFonts(int32_t mainSize, int32_t rubySize, int32_t emphasisSize, const TalkFontModes& modes)
{
    modes_ = modes;
    fonts_.SetMainFont(kTalkFontFace, modes.fontIndex, mainSize, false);
    fonts_.SetRubyFont(kTalkFontFace, rubySize);
    fonts_.SetEmphasisFont(kTalkFontFace, 0, emphasisSize);
}

void CTalkSimpleTextMessage::ClearLines()
{
    texture().ClearAllLines();
    lines_.clear();
    drawnCells_ = 0;
}

// Splits at line feeds and drops a carriage return before them. Empty text still gives one empty
// line, and a closing line feed adds an empty last one: "a\r\nb\n" becomes "a", "b" and "".
bool CTalkSimpleTextMessage::Render(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return RenderLineList(lines);
}

// The list passed in must not be lines_ itself, because ClearLines empties that before the copy.
// Without a texture the lines are kept but nothing is rendered, and false tells the caller not to
// place the text.
bool CTalkSimpleTextMessage::RenderLineList(const std::vector<std::string>& lines)
{
    ClearLines();
    lines_ = lines;
    if (!HasTexture()) return false;
    RenderText(fonts_, 0);
    drawnCells_ = texture().GetCharCellCount();
    return true;
}

void CTalkSimpleTextMessage::RenderLines(CD3DXFontManageEx& renderer, int)
{
    // The texture keeps a width per line id: the ids before the first have none.
    for (int32_t id = 0; id < firstLineId_; ++id) texture().AddLineWidth(0, false);
    renderer.mainStyle().xScale = xScale_;
    renderer.mainStyle().yScale = yScale_;
    for (size_t i = 0; i < lines_.size(); ++i) RenderLine(renderer, firstLineId_ + int(i), lines_[i].c_str());
}

void CTalkSimpleTextMessage::DrawText()
{
    if (HasTexture() && drawnCells_ > 0) Draw(drawnCells_);
}

int32_t CTalkSimpleTextMessage::GetWidestLine()
{
    const std::vector<int>& widths = texture().GetLineWidths();
    return widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
}

// The runs must be stored before RenderLineList, as RenderLines reads them. They have to be
// ordered by line and, within a line, by start, because each run's text ends where the next one
// starts.
bool CTalkPageMessage::RenderRuns(const std::vector<std::string>& lines, const std::vector<TalkFontRun>& runs,
                                  int32_t charCount)
{
    runs_ = runs;
    charCount_ = charCount;
    extents_.clear();
    return RenderLineList(lines);
}

void CTalkPageMessage::RenderLines(CD3DXFontManageEx& renderer, int)
{
    size_t run = 0;
    for (size_t line = 0; line < lines_.size(); ++line) {
        // The runs of this line; a line the runs do not reach is one run of the normal font.
        size_t end = run;
        while (end < runs_.size() && runs_[end].line == line) ++end;
        if (end == run) {
            // The added run begins at charCount_, so RenderRun counts 0 characters for it. Its
            // text is drawn, but CellsRevealed passes over its width.
            runs_.insert(runs_.begin() + std::ptrdiff_t(run), TalkFontRun{line, 0, charCount_, false});
            ++end;
        }
        int32_t rowHeight = 0;
        // The tallest font on the line sets the row height, which has to be known before the first
        // run is drawn because every run is placed against the row's bottom.
        for (size_t r = run; r < end; ++r) {
            rowHeight = std::max(rowHeight, (runs_[r].large ? large_ : normal_).rowHeight);
        }
        texture().SetNextLineId(int(line));
        int x = 0, y = 0;
        texture().AllocLineSlot(x, y);
        int32_t pen = x;
        for (; run < end; ++run) pen += RenderRun(renderer, run, pen, y, rowHeight);
        texture().AddLineWidth(pen - x, false);
        texture().SetRowHeight(int(line), rowHeight);
    }
}

int32_t CTalkPageMessage::RenderRun(CD3DXFontManageEx& renderer, size_t run, int32_t x, int32_t rowTop,
                                   int32_t rowHeight)
{
    const TalkFontRun& here = runs_[run];
    const bool lineGoesOn = run + 1 < runs_.size() && runs_[run + 1].line == here.line;
    const std::string& line = lines_[here.line];
    const size_t start = std::min(here.start, line.size());
    std::string text = line.substr(start, lineGoesOn ? runs_[run + 1].start - start : std::string::npos);
    // The colour of the line so far goes on in the run: its last colour tag leads the run's text.
    const size_t tag = start > 0 ? line.rfind("\\@COLOR@", start - 1) : std::string::npos;
    if (tag != std::string::npos) {
        // Only a tag that closes before the run starts is copied, with its closing bracket. The
        // copy does not upset the reveal, since characters are counted from firstChar and not from
        // this text.
        const size_t close = line.find('>', tag);
        if (close != std::string::npos && close < start) text.insert(0, line, tag, close + 1 - tag);
    }
    const PageFont& font = here.large ? large_ : normal_;
    renderer.mainStyle().size = std::max(font.height, 1);
    renderer.mainStyle().xScale = font.xScale;
    renderer.mainStyle().yScale = font.yScale;
    // Lines up the bottoms of different fonts: in a row 40 high, a font with a row height of 28
    // starts 12 pixels lower.
    renderer.DrawText(x, rowTop + rowHeight - font.rowHeight, text.c_str(), texture().textColor(), 0);
    // A run's characters reach to the next run's first one, or to charCount_ for the last: first
    // characters 0 and 12 of 20 give 12 and 8. The lower bound of 0 covers an added run, whose
    // firstChar can lie beyond the next run's.
    const int32_t nextChar = run + 1 < runs_.size() ? runs_[run + 1].firstChar : charCount_;
    extents_.push_back(RunExtent{here.firstChar, std::max(nextChar - here.firstChar, 0), renderer.GetWidestWidth()});
    return extents_.back().width;
}

// `revealed` counts hundredths of a character, and each run gives its width in proportion. With 10
// characters over 200 pixels and then 5 over 150, a value of 1200 gives 200 + 150 x 200 / 500 =
// 260 pixels. Cells 24 wide make that 11, rounded up so that a partly reached cell is drawn. Runs
// without characters are skipped, which also avoids dividing by 0.
int32_t CTalkPageMessage::CellsRevealed(int64_t revealed)
{
    if (revealed >= int64_t(charCount_) * 100) return GetDrawnCells();
    int64_t pixels = 0;
    for (const RunExtent& run : extents_) {
        if (run.chars == 0) continue;
        const int64_t shown = std::clamp<int64_t>(revealed - int64_t(run.firstChar) * 100, 0, int64_t(run.chars) * 100);
        pixels += int64_t(run.width) * shown / (int64_t(run.chars) * 100);
    }
    const int64_t cell = std::max(texture().GetCellWidth(), 1);
    return int32_t((pixels + cell - 1) / cell);
}

void CTalkNamePlateParam::GetPosition(int32_t width, int32_t height, int32_t& x, int32_t& y) const
{
    // The centre is 640, half the width of 1280 that AnchorTalkRect mirrors in: a name 200 wide
    // starts at 540.
    x = anchor == Right    ? GetTalkNamePlateRightX() - width
        : anchor == Centre ? 640 - width / 2
                           : GetTalkNamePlateSpace();
    y = GetTalkNamePlateY() - height;
}

void CTalkCharaName::Setup()
{
    // An existing texture ends the setup here, so changed settings take effect only after the
    // texture has been released.
    if (HasTexture()) return;
    const int32_t normal = GetTalkConfigInt(TalkConfig_Name, TalkKey_NameNormalFontH);
    const int32_t sub = GetTalkConfigInt(TalkConfig_Name, TalkKey_NameSubFontH);
    const int32_t emphasis = GetTalkConfigInt(TalkConfig_Name, TalkKey_NameEmphasisFontH);
    int32_t height = GetTalkNameFontHeight();
    if (const CBMFont* font = GetBMFont(0); font != nullptr && font->codePageType == kTallGlyphLanguageKind) {
        height += kTallGlyphExtraHeight;
    }
    height = std::max(height, 1);
    CreateTexture(kNamePlateWidth, height);
    MoveTo(0, 0);
    SetFonts(std::max(normal, 1), sub, emphasis, TalkFontModes{-1, 2, 2, 2});
    SetLayout(0, 0, 0, 0, height, 0xFFFFFFFFu, 0xFFFFFFFFu);
    texture().SetCellWidth(std::max(normal, 1));
    texture().SetLayer(kTextPriority);
}

void CTalkCharaName::Print(const std::string& name, const CTalkNamePlateParam& param)
{
    if (!Render(name)) return;
    // The plate stands by its first line.
    const std::vector<int>& widths = texture().GetLineWidths();
    int32_t x = 0, y = 0;
    // The height passed leaves out the extra for tall glyphs, so the taller texture reaches
    // further down without moving the name.
    param.GetPosition(widths.empty() ? 0 : widths.front(), GetTalkNameFontHeight(), x, y);
    MoveTo(x, y);
}

void CTalkCharaName::MoveTo(int32_t x, int32_t y)
{
    x_ = x;
    y_ = y;
    texture().SetPosition(x, y);
}

void CTalkEasyMessage::Reset()
{
    firstSize_ = secondSize_ = rowHeight_ = 0;
    CTalkSimpleTextMessage::Reset();
}

void CTalkEasyMessage::Setup(int32_t firstSize, int32_t secondSize, int32_t thirdSize, int32_t style,
                             int32_t rowHeight, int32_t columns, int32_t rows)
{
    // New sizes are ignored while a texture exists; Reset has to come first. A first size of 24
    // with 20 columns and 3 rows of 30 makes a texture of 480 by 90.
    if (HasTexture()) return;
    firstSize_ = firstSize;
    secondSize_ = secondSize;
    rowHeight_ = rowHeight;
    CreateTexture(std::max(firstSize * columns, 1), std::max(rowHeight * rows, 1));
    SetFonts(std::max(firstSize, 1), secondSize, thirdSize, TalkFontModes{0, 0, 0, style});
    SetLayout(0, 0, 0, 0, rowHeight, 0xFFFFFFFFu, 0xFFFFFFFFu);
    texture().SetCellWidth(std::max(firstSize, 1));
}

void CTalkEasyMessage::Print(const std::string& text, int32_t alignment, int32_t x, int32_t y, int32_t side)
{
    if (!Render(text)) return;
    texture().SetLayer(kTextPriority);
    x_ = x;
    y_ = y;
    // Turns the stored point into the top-left corner in place. It must follow Render, which
    // measures the widest line, and it moves the text by one row however many lines there are.
    AnchorTalkRect(side, alignment, x_, y_, GetWidestLine(), rowHeight_);
    texture().SetPosition(x_, y_);
}

// The mirrored codes depend on the side, and a side other than 0 or 1 leaves x alone. For x = 100
// and width 300 on side 1, the mirrored left edge gives 1280 - 100 - 300 = 880, so the right edge
// ends 100 short of the screen's. An unknown code returns (0, 0) without adding the height.
void AnchorTalkRect(int32_t side, int32_t code, int32_t& x, int32_t& y, int32_t width, int32_t height)
{
    switch (TalkTextAnchor(code)) {
    case TalkTextAnchor::HalfRight:
    case TalkTextAnchor::HalfRightToo: x += width / 2; break;
    case TalkTextAnchor::Left:
    case TalkTextAnchor::LeftEdge: break;
    case TalkTextAnchor::RightEdge: x -= width; break;
    case TalkTextAnchor::Centre: x -= width / 2; break;
    case TalkTextAnchor::MirroredLeftEdge:
        if (side == 1) x = 1280 - x - width;
        break;
    case TalkTextAnchor::MirroredRightEdge:
        if (side == 0) x -= width;
        else if (side == 1) x = 1280 - x;
        break;
    case TalkTextAnchor::MirroredCentre:
        if (side == 0) x -= width / 2;
        else if (side == 1) x = 1280 - width / 2 - x;
        break;
    default:
        x = y = 0;
        return;
    }
    y += height;
}
