// The frame of the talk text: the animated message window (opening, a slow loop, a shape per
// window type with a tail towards the speaking side, a two-phase close, fades, hiding), and the
// texts rendered once and drawn as pictures: the speaker's name plate and the easy message.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkmessagedraw.h"
#include "code/talk/talktween.h"
#include "librariesandsdks/gamelibrary/messagetexture.h"

class CPaniData_Anime;

class CTalkMessageWindow {
public:
    enum State : int32_t {
        Idle = 0,
        Opening = 1,
        Closing = 2,
        ClosingRest = 3,
        FadingIn = 4,
        FadingOut = 5,
        Hidden = 6,
        Settled = 7,
    };
    static constexpr int32_t kStoryMode = 1, kEndingMode = 2;
    static constexpr int32_t kNone = -10000;

    // Mode 1: a frame set per window type and a side tail; mode 2: one frame set, no tail.
    void Attach(CPaniData_Anime* window, CPaniData_Anime* sub, CPaniData_Anime* side, int32_t windowMode);
    void Open();
    void Loop();
    void SetWindow(int32_t type, int32_t side, bool immediate);
    void Close();
    void CloseRest();
    void FadeIn();
    void FadeOut();
    // Hiding keeps the state, showing again restores it, so that an opening or closing goes on.
    void Hide(bool hidden);
    void Clear();
    void Reset();
    [[nodiscard]] bool IsBusy() const;
    void Update();

    [[nodiscard]] State GetState() const { return state_; }
    [[nodiscard]] int32_t GetType() const { return type_; }
    [[nodiscard]] int32_t GetSide() const { return side_; }
    [[nodiscard]] const CTalkAlphaFade& Fade() const { return fade_; }

private:
    [[nodiscard]] bool IsBound() const { return window_ != nullptr && sub_ != nullptr; }
    void AddEnd(CPaniData_Anime& anime, int32_t priority);

    State state_ = Idle;
    State savedState_ = Idle;
    int32_t type_ = kNone, side_ = kNone;
    int32_t previousType_ = kNone, previousSide_ = kNone;
    int32_t mode_ = 0;
    CPaniData_Anime* window_ = nullptr;
    CPaniData_Anime* sub_ = nullptr;
    CPaniData_Anime* sideAnime_ = nullptr;
    int32_t priority_ = 0;
    CTalkAlphaFade fade_;
};

// The renderer's font index (-1: the current default bitmap font) and its three mode words, kept
// with a text's fonts: the name plates set 2 in each, the easy message 0, 0 and its style.
struct TalkFontModes {
    int32_t fontIndex = -1;
    int32_t first = 0, second = 0, style = 0;
};

// A text rendered once into a message texture, then drawn every frame until the next text. Each
// line of the text (split at line breaks) takes the next line slot.
class CTalkSimpleTextMessage : public CSimpleMessageTexture {
public:
    virtual void Reset();
    // 1 when the texture was made.
    int CreateTexture(int32_t width, int32_t height);
    // The font heights of the main text, its ruby and its emphasis marks.
    void SetFonts(int32_t mainSize, int32_t rubySize, int32_t emphasisSize, const TalkFontModes& modes = {});
    [[nodiscard]] const TalkFontModes& GetFontModes() const { return modes_; }
    // The glyphs' horizontal and vertical scale in percent (100 unless set).
    void SetGlyphScale(int32_t xScale, int32_t yScale)
    {
        xScale_ = xScale;
        yScale_ = yScale;
    }
    void ClearLines();
    // Renders the text; false without a texture.
    bool Render(const std::string& text);
    // Renders the lines as they stand, one line slot each; false without a texture.
    bool RenderLineList(const std::vector<std::string>& lines);
    // The line id of the first rendered line (the texture draws line n at n line heights below its
    // position); 0 unless set.
    void SetFirstLineId(int32_t id) { firstLineId_ = std::max(id, 0); }
    void DrawText();
    [[nodiscard]] bool HasTexture() { return texture().mainTexture() != nullptr; }
    [[nodiscard]] int32_t GetDrawnCells() const { return drawnCells_; }
    // The widest rendered line in pixels.
    [[nodiscard]] int32_t GetWidestLine();
    [[nodiscard]] const std::vector<std::string>& GetLines() const { return lines_; }

    void RenderLines(CD3DXFontManageEx& renderer, int userValue) override;

protected:
    MESSAGE_TEXT_DESC fonts_;
    TalkFontModes modes_;
    std::vector<std::string> lines_;
    int32_t drawnCells_ = 0;
    int32_t firstLineId_ = 0;
    int32_t xScale_ = 100, yScale_ = 100;
};

// The talk page: each line rendered in the runs of the normal and the large font the page's text
// switched between, bottom-aligned in a row as tall as the line's tallest run, and revealed run by
// run in step with the page's characters.
class CTalkPageMessage : public CTalkSimpleTextMessage {
public:
    // A font of the page: glyph height, row height and the glyph scales in percent.
    struct PageFont {
        int32_t height = 0;
        int32_t rowHeight = 0;
        int32_t xScale = 100;
        int32_t yScale = 100;
    };
    void SetPageFonts(const PageFont& normal, const PageFont& large)
    {
        normal_ = normal;
        large_ = large;
    }
    // Renders the lines in their font runs (`charCount` characters in all); false without a texture.
    bool RenderRuns(const std::vector<std::string>& lines, const std::vector<TalkFontRun>& runs, int32_t charCount);
    // The texture's character cells that show the page up to `revealed` hundredths of characters.
    [[nodiscard]] int32_t CellsRevealed(int64_t revealed);

    void RenderLines(CD3DXFontManageEx& renderer, int userValue) override;

private:
    // A rendered run: the characters it holds and the pixels they take.
    struct RunExtent {
        int32_t firstChar = 0;
        int32_t chars = 0;
        int32_t width = 0;
    };
    // Renders the run's text at the pen in its font; its width.
    int32_t RenderRun(CD3DXFontManageEx& renderer, size_t run, int32_t x, int32_t rowTop, int32_t rowHeight);

    PageFont normal_, large_;
    std::vector<TalkFontRun> runs_;
    std::vector<RunExtent> extents_;
    int32_t charCount_ = 0;
};

// Where a name plate stands: anchor 0 at the plate space from the left edge, 1 against the plate's
// right x, 2 centred on the screen; its foot on the configured name line. The style goes with it.
struct CTalkNamePlateParam {
    enum Anchor : int32_t { Left = 0, Right = 1, Centre = 2 };
    int32_t anchor = Left;
    int32_t style = 1;
    // The top-left of a plate whose text is `width` wide and `height` high.
    void GetPosition(int32_t width, int32_t height, int32_t& x, int32_t& y) const;
};

// The speaker's name plate.
class CTalkCharaName : public CTalkSimpleTextMessage {
public:
    static constexpr int32_t kLeftX = 144;
    // Makes the 512-pixel plate once, with the NAME section's font heights (12 pixels taller for
    // a first bitmap font of language kind 3, whose glyphs reach lower).
    void Setup();
    // Renders the name and places the plate as the parameters say.
    void Print(const std::string& name, const CTalkNamePlateParam& param);
    // The plate's y; the plate's x at the back-log's left edge.
    void SetY(int32_t y) { MoveTo(x_, y); }
    void SetLeftX() { MoveTo(kLeftX, y_); }
    [[nodiscard]] int32_t GetX() const { return x_; }
    [[nodiscard]] int32_t GetY() const { return y_; }

private:
    void MoveTo(int32_t x, int32_t y);

    int32_t x_ = 0, y_ = 0;
};

// Free text printed at a chosen place by the easy-message commands.
class CTalkEasyMessage : public CTalkSimpleTextMessage {
public:
    void Reset() override;
    // Makes the texture once: `columns` characters of the first size across, `rows` rows down.
    void Setup(int32_t firstSize, int32_t secondSize, int32_t thirdSize, int32_t style, int32_t rowHeight,
               int32_t columns, int32_t rows);
    // Renders the text and places it by the alignment code against x, y (mirrored on side 1).
    void Print(const std::string& text, int32_t alignment, int32_t x, int32_t y, int32_t side);
    [[nodiscard]] int32_t GetX() const { return x_; }
    [[nodiscard]] int32_t GetY() const { return y_; }

private:
    int32_t firstSize_ = 0, secondSize_ = 0, rowHeight_ = 0;
    int32_t x_ = 0, y_ = 0;
};

// How a text box stands against its point (the script's alignment code). Every code moves the box
// down by its height. Two codes move it right by half its width, two keep its left edge at the
// point; the mirrored codes place it as the plain ones on side 0 and against the right screen
// edge (x counted from there) on side 1.
enum class TalkTextAnchor : int32_t {
    HalfRight = 1,
    HalfRightToo = 2,
    Left = 3,
    LeftEdge = 101,
    RightEdge = 102,
    Centre = 103,
    MirroredLeftEdge = 111,
    MirroredRightEdge = 112,
    MirroredCentre = 113,
};
// The top-left of a text box by an alignment code (integer halves truncate); a code outside the
// list gives (0, 0).
void AnchorTalkRect(int32_t side, int32_t code, int32_t& x, int32_t& y, int32_t width, int32_t height);
