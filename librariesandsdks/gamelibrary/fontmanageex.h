// Text markup on top of the layout engine: ruby (reading text over a base text), emphasis marks
// over every glyph of a passage, inline images from a grid texture or the image glyph sets, a
// skipped warning block, a literal-character escape and a callback for tags the caller knows.
// Markup is written as backslash tags ("\@RUBY_S@<...>") or as inline markers of the language.
#pragma once

#include "librariesandsdks/gamelibrary/fontmanage.h"

#include <cstddef>
#include <cstdint>

// Reader of tag parameters: "<", values separated by ",", ">".
class CMarkupTagCursor {
public:
    void Set(int languageType, const char* position)
    {
        language_ = languageType;
        position_ = position;
    }
    void Reset()
    {
        language_ = -1;
        position_ = nullptr;
    }
    const char* position() const { return position_; }

    // 1 after stepping over a ",", 0 at ">", -1 at the end of the text.
    int NextParam();
    // The bytes up to the next "," or ">" (blanks dropped, at most 255) as an integer; with the
    // step flag the result is whether NextParam gave 1, else 1.
    int ReadInt(int& value, bool step);
    // The text between double quotes, cut to the buffer (NUL-terminated); returns like ReadInt.
    int ReadQuotedArg(char* buffer, std::size_t capacity, bool step, int& length);
    int SkipPastChar(char byte);
    int SkipPastGt() { return SkipPastChar('>'); }
    int SkipPastText(const char* text);
    int SkipLt();
    bool MatchText(const char* text) const;
    bool IsAtSpace() const { return position_ && *position_ == ' '; }
    bool IsAtMinus() const { return position_ && *position_ == '-'; }
    bool IsAtParamEnd() const { return position_ && (*position_ == ',' || *position_ == '>'); }
    void SkipToEnd();

    // Character-level helpers (markupcursor.cpp).
    // The position minus `base`, a place in the same text.
    [[nodiscard]] int32_t OffsetFrom(const char* base) const;
    // The byte `offset` places from the position; the cursor stays.
    [[nodiscard]] char PeekAt(int32_t offset) const;
    // Moves the position forward by `n` bytes; returns `n`.
    int32_t Advance(int32_t n);
    // 2 at CR LF, 1 at a lone CR or at LF, else 0 (also at the end of the text).
    [[nodiscard]] int NewlineLength() const;
    // 1 for LF or CR, 3 for the first byte of a double-byte character of the cursor's code-page
    // type (0 to 8), else 2.
    [[nodiscard]] int CharClass(uint8_t ch) const;
    // Reads the current parameter up to a dash (which stays unread), dropping blanks, into
    // `buffer` of `capacity` bytes (cut to fit, NUL-terminated). Returns 1.
    int ReadUntilDash(char* buffer, std::size_t capacity);

private:
    void StepChar();
    int language_ = -1;
    const char* position_ = nullptr;
};

// The grid texture of "@CG_IMAGE@".
class CD3DXFontManageCgImageFontData {
public:
    virtual ~CD3DXFontManageCgImageFontData() { Unload(); }
    bool Load(int cellWidth, int cellHeight);
    void Unload();
    D3DTEX_ST* texture = nullptr;
    int cellWidth = 0;
    int cellHeight = 0;
};

class CD3DXFontManageEx;
using FontTagCallback = int (*)(void* user, CD3DXFontManageEx* manager, int* penX, int* penY,
                                int lineStartX, int lineStartY, const char** textPosition);

class CD3DXFontManageEx : public CD3DXFontManage {
public:
    static constexpr int kMaxRuby = 64;
    static constexpr int kMaxBase = 64;

    CD3DXFontManageEx();
    explicit CD3DXFontManageEx(const FONT_CREATE_DESC& desc);

    void OnControlChar(FONT_LAYOUT_CURSOR& cursor) override;
    const char* RunCommandTag(int& penX, int& penY, int lineStartX, int lineStartY, const char* text,
                              FONT_LAYOUT_CURSOR& cursor) override;
    const char* RunEscape(int& penX, int& penY, int lineStartX, int lineStartY, const char* text,
                          FONT_LAYOUT_CURSOR& cursor) override;
    int DrawText(int x, int y, const char* text, uint32_t color, uint32_t flags) override;
    void BeginText(FONT_LAYOUT_CURSOR& cursor) override { cursor_ = &cursor; }
    void AfterGlyph() override;
    int CollectGlyph() override;
    int RunSpecialChar(int& penX, int& penY, int lineStartX, int lineStartY, const char* text, int code,
                       FONT_LAYOUT_CURSOR& cursor) override;
    virtual void BeginMessage();
    virtual void OnRubyStart() {}
    virtual void OnRubyEnd() {}
    virtual void OnRubyChar(FONT_LAYOUT_CURSOR& cursor) {}
    virtual void OnRubyDraw() {}

    void SetRubyFont(const FONT_CREATE_DESC& desc, int fontSlot);
    void SetEmphasisFont(const FONT_CREATE_DESC& desc, int fontSlot, int positionParameter);
    void SetCgImageFontData(CD3DXFontManageCgImageFontData* data) { cgImage_ = data; }
    CD3DXFontManageCgImageFontData* GetCgImageFontData() const { return cgImage_; }
    void SetTagCallback(void* user, FontTagCallback callback)
    {
        callbackUser_ = user;
        callback_ = callback;
    }
    int GetWidestWidth() const { return widestWidth_; }
    int GetWidestRightEdge() const { return widestRight_; }
    FONT_STYLE& rubyStyle() { return rubyStyle_; }
    FONT_STYLE& emphasisStyle() { return emphasisStyle_; }
    bool emphasisOn() const { return emphasisOn_; }

    // The steps of the markup, also used by the story-mode renderers.
    void RunRubyStartTag(bool automatic);
    void RunRubyEndTag();
    void RunRubyDrawTag(int mode, int n);
    void BeginRubyText();
    void EndAutoRuby();
    void SetRubyBaseToPen();
    void StartBaseRecording();
    void StopBaseRecording() { recording_ = false; }
    void UpdateTextExtents(int penX, int advance);
    // From "@TXE_S@" parameters (cursor after the "<"), or from a marker's mark.
    bool StartEmphasis(CMarkupTagCursor* params, const char* markerMark);
    void StopEmphasis();
    void ResetMarkupState();

private:
    struct RubyChar {
        int code;
        uint32_t color;
        int width;
    };
    struct BaseGlyph {
        int x;
        int advance;
    };
    int MarkupType() const { return StyleCodePageType(mainStyle_); }
    void DrawRubyWide(int mode, int n);
    void DrawRubyOverBase();
    // Queues one image cell at the pen (size x size) through the glyph path.
    void DrawImageCell(D3DTEX_ST* texture, int srcX, int srcY, int srcWidth, int srcHeight, int x,
                       int y, int size);

    FONT_LAYOUT_CURSOR* cursor_ = nullptr;
    int rubyBaseX_ = 0, rubyBaseY_ = 0;
    int rubyDx_ = 0, rubyDy_ = 0;
    bool savedCollecting_ = false;
    bool recording_ = false;
    int baseCount_ = 0;
    BaseGlyph base_[kMaxBase] = {};
    int widestWidth_ = 0;
    int widestRight_ = 0;
    FONT_STYLE rubyStyle_;
    FONT_CREATE_DESC emphasisDesc_;
    int emphasisFontHeight_ = 0;
    int emphasisPosition_ = 0;
    FONT_STYLE emphasisStyle_;
    RubyChar ruby_[kMaxRuby] = {};
    int rubyCount_ = 0;
    int rubyWidth_ = 0;
    bool emphasisOn_ = false;
    int emphasisCode_ = 0;
    int emphasisOffset_ = 0;
    bool autoRuby_ = false;
    bool autoEmphasis_ = false;
    CD3DXFontManageCgImageFontData* cgImage_ = nullptr;
    FontTagCallback callback_ = nullptr;
    void* callbackUser_ = nullptr;
};
