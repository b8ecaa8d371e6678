/*
 * Renders a win quote into a texture once and then draws it as far as it has been revealed,
 * together with the pictures its tags ask for. RenderWinMessage stores the layout and the lines
 * before it starts the base class's text rendering, and RenderLines then draws the stored lines
 * with a tag hook that fills the picture records. Draw reads those records and the same layout
 * values later, so both must stay unchanged between rendering and drawing. The picture font has to
 * be loaded before rendering, the line-picture texture only before drawing.
 */
#include "code/sceneproc/battle/winmessagetexture.h"

#include "code/savedata/systemsavedata.h"
#include "librariesandsdks/dxtools/graphics/drawlist.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"

namespace {
constexpr int32_t kSimplifiedChinese = 3;
constexpr const char* kLineCgPath = "BattleRes/win_mes/cg/message_line_cg";
}  // namespace

bool IsSimplifiedChineseText() { return GetCurrentLanguage() == kSimplifiedChinese; }

// In a destructor the virtual call reaches this class's Reset, not an override in a derived class,
// so a derived class must release its own additions itself.
CWinMessageTextureBase::~CWinMessageTextureBase() { Reset(); }

void CWinMessageTextureBase::Reset()
{
    CSimpleMessageTexture::Release();
    pictureFont_.Unload();
    if (lineCgTexture_) ReleaseTexture(lineCgTexture_);
    lineCgTexture_ = nullptr;
    lineCgs_ = LineCgRecords{};
    lines_.clear();
}

bool CWinMessageTextureBase::LoadLineCg()
{
    // The old texture goes first, so repeated loads do not pile up. After a failed load the
    // pointer is null and Draw leaves the line pictures out.
    if (lineCgTexture_) ReleaseTexture(lineCgTexture_);
    lineCgTexture_ = LoadTextureFile(kLineCgPath);
    return lineCgTexture_ != nullptr;
}

bool CWinMessageTextureBase::LoadCgImageFont(int32_t glyphHeight)
{
    return pictureFont_.Load(glyphHeight, glyphHeight);
}

void CWinMessageTextureBase::DescribeWinMessage(const CWinMessageScript& message, MESSAGE_TEXT_DESC& desc)
{
    texture().Create(0, 1280, 512);
    originX_ = message.x;
    originY_ = message.y;
    drawX_ = message.drawX;
    rubyHeight_ = message.rubyHeight;
    lineHeight_ = message.lineHeight + (widerChineseLines_ && IsSimplifiedChineseText() ? 5 : 0);
    // Lines are drawn at the origin plus draw x, and ruby height lower than the origin.
    SetLayout(originX_ + drawX_, originY_ + rubyHeight_, 0, 0, lineHeight_, message.colour0, message.colour1);
    const char* face = message.fontName.c_str();
    desc.SetMainFont(face, 0, message.fontHeight, false);
    desc.mainFont.font.Weight = uint32_t(message.fontWeight);
    desc.SetRubyFont(face, message.rubyHeight);
    desc.SetEmphasisFont(face, 0, message.emphasisHeight);
    desc.emphasisPosition = message.emphasisOffsetY;
}

void CWinMessageTextureBase::RenderWinMessage(const CWinMessageScript& message)
{
    MESSAGE_TEXT_DESC desc;
    DescribeWinMessage(message, desc);
    // RenderLines takes its text from this member, so it must be set before RenderText. Picture
    // records of an earlier quote are not cleared here; Reset does that.
    lines_ = message.lines;
    RenderText(desc, 0);
    SetLayer100();
}

// Only records the picture and draws nothing. A result of 0 means that the text at this point is
// not a line-picture tag; otherwise the parser has moved the text pointer past it.
int CWinMessageTextureBase::TagHook(void* user, CD3DXFontManageEx*, int*, int*, int, int, const char** text)
{
    if (!user || !text || !*text) return 0;
    return ParseLineCgTag(static_cast<CWinMessageTextureBase*>(user)->lineCgs_, *text);
}

void CWinMessageTextureBase::RenderLines(CD3DXFontManageEx& renderer, int)
{
    // The renderer belongs to the caller, so its picture font is put back afterwards, and the hook
    // is removed because it holds a pointer to this object.
    CD3DXFontManageCgImageFontData* savedFont = renderer.GetCgImageFontData();
    renderer.SetCgImageFontData(&pictureFont_);
    renderer.SetTagCallback(this, &TagHook);
    for (size_t i = 0; i < lines_.size(); ++i) RenderLine(renderer, int(i), lines_[i].c_str());
    renderer.SetTagCallback(nullptr, nullptr);
    renderer.SetCgImageFontData(savedFont);
}

int CWinMessageTextureBase::Draw(int cells)
{
    const int drawn = CSimpleMessageTexture::Draw(cells);
    if (drawn <= 0) return drawn;
    for (const LINE_CG_RECORD& r : lineCgs_) {
        if (r.line < 0 || r.line >= drawn || !lineCgTexture_) continue;
        const int32_t x = originX_ + drawX_ + r.x;
        const int32_t y = originY_ + rubyHeight_ + r.line * lineHeight_ + r.y;
        DrawTextureRect(nullptr, lineCgTexture_, x, y, r.width, r.height, r.sourceX, r.sourceY, r.sourceWidth,
                        r.sourceHeight, 0xFFFFFFFFu, 0, 100, true);
    }
    return drawn;
}
