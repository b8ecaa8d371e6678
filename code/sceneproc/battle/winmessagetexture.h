// The win quote as a texture: the quote's lines rendered once with its layout and fonts (inline
// picture glyphs from the picture font), revealed cell by cell when drawn, with up to ten line
// pictures that "@LINE_CG@" tags in the text place beside a line and that appear once the reveal
// has reached that line. Two kinds share the code: the after-battle win quote and the message of
// the secret-character unlock screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code/sceneproc/battle/winmessage.h"
#include "librariesandsdks/gamelibrary/fontmanageex.h"
#include "librariesandsdks/gamelibrary/messagetexture.h"

class CWinMessageTextureBase : public CSimpleMessageTexture {
public:
    ~CWinMessageTextureBase() override;

    // Releases the rendered texture, the picture font and the line-picture texture; clears the
    // line pictures.
    virtual void Reset();
    // Draws n cells (all when negative) and the line pictures of the drawn lines; the lines drawn.
    int Draw(int cells) override;
    void RenderLines(CD3DXFontManageEx& renderer, int userValue) override;

    bool LoadLineCg();
    // The picture glyphs are `glyphHeight` wide and high.
    bool LoadCgImageFont(int32_t glyphHeight);
    void DescribeWinMessage(const CWinMessageScript& message, MESSAGE_TEXT_DESC& desc);
    void RenderWinMessage(const CWinMessageScript& message);

    [[nodiscard]] const LineCgRecords& LineCgs() const { return lineCgs_; }
    [[nodiscard]] int32_t RenderMode() const { return renderMode_; }
    [[nodiscard]] int32_t LineHeight() const { return lineHeight_; }
    [[nodiscard]] D3DTEX_ST* LineCgTexture() const { return lineCgTexture_; }
    [[nodiscard]] const CD3DXFontManageCgImageFontData& PictureFont() const { return pictureFont_; }

protected:
    CWinMessageTextureBase(int32_t renderMode, bool widerChineseLines)
        : renderMode_(renderMode), widerChineseLines_(widerChineseLines)
    {
    }

private:
    static int TagHook(void* user, CD3DXFontManageEx* manager, int* penX, int* penY, int lineStartX, int lineStartY,
                       const char** text);

    int32_t renderMode_;
    bool widerChineseLines_;
    CD3DXFontManageCgImageFontData pictureFont_;
    D3DTEX_ST* lineCgTexture_ = nullptr;
    LineCgRecords lineCgs_{};
    std::vector<std::string> lines_;
    int32_t originX_ = 0, originY_ = 0, drawX_ = 0, rubyHeight_ = 0, lineHeight_ = 0;
};

// The after-battle win quote: main font mode 1; 5 pixels more between lines in Simplified Chinese.
class CWinMessageTexture : public CWinMessageTextureBase {
public:
    CWinMessageTexture() : CWinMessageTextureBase(1, true) {}
};

// The unlock screen's message: main font mode 2; the line height as given.
class CSecCharMessageTexture : public CWinMessageTextureBase {
public:
    CSecCharMessageTexture() : CWinMessageTextureBase(2, false) {}
};

// True while the text language is Simplified Chinese.
bool IsSimplifiedChineseText();
