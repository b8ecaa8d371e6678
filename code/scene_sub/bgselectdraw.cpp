// Resources and drawing of the stage and BGM select panel.
#include <cmath>
#include <string_view>
#include <utility>
#include <numbers>

#include "code/scene_sub/bgselect.h"
#include "code/scene_sub/keyguidetext.h"
#include "code/scene_sub/syswindow.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools.h"
#include "librariesandsdks/dxtools/graphics/d3d_tools_util.h"
#include "librariesandsdks/dxtools/graphics/dxtex.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/dxtools/formats/strformat.h"

namespace {

// The first four values index kTextureNames and textures_ alike, so both must keep this order.
// kListTarget has no file: DrawBgmList creates it when it first draws the scrolling list.
enum Texture { kThumbs, kRandomStage, kStageMark, kTrackMark, kListTarget };
constexpr std::array<const char*, 4> kTextureNames = {"grpdat/CSel/stage_thumb00", "grpdat/CSel/stage_thumb10",
                                                      "grpdat/CSel/stage_ignore00", "grpdat/CSel/stage_ignore01"};
constexpr const char* kPatPath = "./grpdat/CSel/stage_select00.pat";
constexpr int32_t kThumbWidth = 128;
constexpr int32_t kThumbHeight = 336;
constexpr int32_t kListRows = 15;
constexpr int32_t kRowHeight = 32;
constexpr int32_t kTargetSize = 512;

// Clamping keeps an alpha outside 0 to 255 from wrapping round: 300 gives 0xFF, not 0x2C. The top
// byte of rgb is ignored.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha)
{
    return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0xFFFFFFu);
}

// The fixed entries have numbers of zero or below and get their own tints; 0 is the random choice
// and -1 the automatic one.
uint32_t BgmNameRgb(int32_t number)
{
    switch (number) {
    case -2: return 0xB4FFB4;
    case 0: return 0xFFB4B4;
    case -1: return 0xFFFFB4;
    default: return 0xFFFFFF;
    }
}

CBMFont* CurrentFont()
{
    return GetBMFont(GetBMFontCurrentSlot());
}

}  // namespace

// Loads once; later calls do nothing until ReleaseResources clears the flag. bgmOnly must be set
// before the first call, because BGM-only mode loads neither textures nor the animation file. A
// failed file does not change the result, which is 1 either way.
int32_t CBgSelect::LoadResources()
{
    if (resourcesLoaded != 0) {
        return 1;
    }
    if (bgmOnly != 0) {
        cursor.SetStyle(2);
    } else {
        for (size_t i = 0; i < kTextureNames.size(); ++i) {
            textures_[i] = LoadTextureFile(kTextureNames[i]);
        }
        if (!pat_) {
            auto pat = std::make_unique<CPaniData>();
            // pat_ is set only after a successful load, so BuildAnimes can take a null pat_ as a
            // panel without animations.
            if (pat->Load(kPatPath)) {
                pat_ = std::move(pat);
            }
        }
    }
    BuildAnimes();
    LoadBgSelectHelpText();
    helpTexts = GetBgSelectHelpTexts();
    resourcesLoaded = 1;
    return 1;
}

void CBgSelect::ReleaseResources()
{
    for (D3DTEX_ST*& texture : textures_) {
        if (texture != nullptr) {
            ReleaseTexture(texture);
            texture = nullptr;
        }
    }
    if (ownList_) {
        ReleaseDrawList(ownList_.get());
        ownList_.reset();
    }
    // The animations were built from pat_, so they are finalised before it is freed.
    animes_.Finalize();
    pat_.reset();
    stageEntries.clear();
    bgmEntries.clear();
    alpha = state = stateFrames = bgmOnly = resourcesLoaded = 0;
}

void CBgSelect::BuildAnimes()
{
    animes_.Finalize();
    if (!pat_) {
        return;
    }
    // Frame times are in frames of 1/60 s.
    auto add = [&](const char* name) {
        CPaniData_Anime* anime = animes_.Add(pat_.get(), name);
        anime->SetPosition(640, 0);
        // Keeps the tint but clears the alpha byte, so the animation starts transparent.
        anime->colour &= 0x00FFFFFFu;
        return anime;
    };
    add("stsel_bg00")->AddFrame("stsel_bg000", 500.0f / 60.0f);
    GetAnime("stsel_bg00")->AddEnd(true);
    for (const char* base : {"stsel_bg1%02d", "stsel_bg2%02d"}) {
        // Character 8 of the base is the digit after stsel_bg, so 1 picks stsel_bg01 and 2 picks
        // stsel_bg02. Four frames of 15 make a loop of 60, one second.
        CPaniData_Anime* anime = add(base[8] == '1' ? "stsel_bg01" : "stsel_bg02");
        for (int32_t i = 0; i < 4; ++i) {
            anime->AddFrame(StrFormat(base, i).c_str(), 15.0f / 60.0f);
        }
        anime->AddJump(0);
    }
    const std::array<std::pair<const char*, const char*>, 4> cursors = {{{"cursor_mvL", "stsel_cursor0%02d"},
                                                                         {"cursor_mvR", "stsel_cursor1%02d"},
                                                                         {"bgm_cursor_mvU", "bgmsel_cursor0%02d"},
                                                                         {"bgm_cursor_mvD", "bgmsel_cursor1%02d"}}};
    for (const auto& [name, base] : cursors) {
        // The arrow stays hidden until PlayCursorAnime shows it for a move; its three pictures
        // last 15 frames, a quarter of a second.
        CPaniData_Anime* anime = add(name);
        for (int32_t i = 0; i < 3; ++i) {
            anime->AddFrame(StrFormat(base, i).c_str(), 5.0f / 60.0f);
        }
        anime->AddEnd(false);
        anime->SetView(0);
    }
    SetAnimeLayers();
}

// Spreads the animations over layerBase + 0 to + 3. The thumbnails use + 1 and the BGM names + 3,
// so a changed offset here can alter what covers what. Missing animations are skipped, which lets
// it run without pat_.
void CBgSelect::SetAnimeLayers()
{
    const std::array<std::pair<const char*, int32_t>, 7> layers = {{{"stsel_bg00", 0},
                                                                    {"stsel_bg01", 2},
                                                                    {"cursor_mvL", 2},
                                                                    {"cursor_mvR", 2},
                                                                    {"stsel_bg02", 3},
                                                                    {"bgm_cursor_mvU", 3},
                                                                    {"bgm_cursor_mvD", 3}}};
    for (const auto& [name, offset] : layers) {
        if (CPaniData_Anime* anime = GetAnime(name)) {
            anime->SetPrio(layerBase + offset);
            if (std::string_view(name).starts_with("stsel_bg")) {
                anime->SetView(bgmOnly == 0 ? 1 : 0);
            }
        }
    }
}

void CBgSelect::PlayCursorAnime(bool bgmList, int32_t step)
{
    if (bgmOnly != 0) {
        return;
    }
    const char* name = bgmList ? (step < 0 ? "bgm_cursor_mvU" : "bgm_cursor_mvD") : (step < 0 ? "cursor_mvL" : "cursor_mvR");
    if (CPaniData_Anime* anime = GetAnime(name)) {
        // Restarts an arrow that is still playing, so quick repeated moves each show it from the
        // beginning.
        anime->Reset();
        anime->SetView(1);
    }
}

// percent scales the size with integer division: 80 gives 102 by 268. A stage taken out of the
// random pool is drawn at half brightness with a mark on it; the random stage, id 0, is never
// shown that way.
void CBgSelect::DrawStageThumbnail(int32_t x, int32_t y, int32_t percent, const BgSelectStageEntry& entry,
                                   uint32_t colour, int32_t layer)
{
    const int32_t width = percent == 100 ? kThumbWidth : kThumbWidth * percent / 100;
    const int32_t height = kThumbHeight * percent / 100;
    const bool excluded = IsStageExcluded(entry.stageId) && entry.stageId != 0;
    const uint32_t shade = excluded ? ScaleColorRgb(colour, 0.5f) : colour;
    if (entry.thumbnail < 0) {
        DrawTextureRect(GetDefaultDrawList(), textures_[kRandomStage], x, y, width, height, 0, 0, kThumbWidth,
                        kThumbHeight, shade, 0, layer, false);
    } else {
        // The sheet holds eight thumbnails to a row: number 14 is column 6, row 1, so its source
        // starts at 768, 336.
        DrawTextureRect(GetDefaultDrawList(), textures_[kThumbs], x, y, width, height,
                        entry.thumbnail % 8 * kThumbWidth, entry.thumbnail / 8 * kThumbHeight, kThumbWidth,
                        kThumbHeight, shade, 0, layer, false);
    }
    if (excluded) {
        // The 64 pixel mark is centred and starts 96 pixels above the lower edge: at 80 percent
        // that is 19 right and 172 down. It uses colour, not shade, so it is not dimmed with the
        // picture.
        DrawTextureRect(GetDefaultDrawList(), textures_[kStageMark], x + (width - 64) / 2, y + height - 96, 64, 64, 0,
                        0, 64, 64, colour, 0, layer, false);
    }
}

// Returns the full text width, which the BGM-only layout uses to place its arrows, or 0 when there
// is no font. x is the left edge of the name in the list but its centre in BGM-only mode.
int32_t CBgSelect::DrawBgmName(CDrawList* list, int32_t x, int32_t y, const BgSelectBgmEntry& entry, int32_t layer,
                               bool withMark)
{
    CBMFont* font = CurrentFont();
    if (font == nullptr) {
        return 0;
    }
    uint32_t colour = WithAlpha(BgmNameRgb(entry.number), alpha);
    const bool excluded = IsTrackExcluded(entry);
    if (excluded) {
        colour = ScaleColorRgb(colour, 0.7f);
    }
    const int32_t width = static_cast<int32_t>(font->GetTextWidth(entry.name.c_str()));
    const int32_t left = bgmOnly != 0 ? x - width / 2 : x;
    SetDrawFilterMode(2);
    font->DrawText(list, left, y, entry.name.c_str(), colour, layer);
    SetDrawFilterMode(1);
    if (excluded && withMark) {
        DrawTextureRect(list, textures_[kTrackMark], left - 36, y - 6, 32, 32, 0, 0, 32, 32, WithAlpha(0xFFFFFF, alpha),
                        0, layer, false);
    }
    return width;
}

void CBgSelect::DrawBgmList()
{
    if (bgmEntries.empty()) {
        return;
    }
    const int32_t count = static_cast<int32_t>(bgmEntries.size());
    if (bgmOnly != 0) {
        const BgSelectBgmEntry& entry = bgmEntries[static_cast<size_t>(bgmCursor)];
        const int32_t w = DrawBgmName(GetDefaultDrawList(), 640, 298, entry, layerBase + 3, true);
        const int32_t g = std::max(w + 40, 300);
        // One swing lasts 20 frames. At stateFrames 0 the cosine is -1 and m is 0; at 10 it is 1
        // and m is 8, so the arrows move up to 8 pixels outwards and back.
        const double wave = std::cos(((stateFrames + 10) % 20) / 10.0 * std::numbers::pi);
        const auto m = static_cast<int32_t>((wave + 1.0) / 2.0 * 8.0);
        D3DTEX_ST* icons = GetSystemSheet(kSheetWindowIcons);
        const uint32_t white = WithAlpha(0xFFFFFF, alpha);
        DrawTextureRect(GetDefaultDrawList(), icons, 640 - g / 2 - m - 34, 292, 32, 32, 480, 448, 32, 32, white, 0,
                        layerBase, false);
        DrawTextureRect(GetDefaultDrawList(), icons, 640 - g / 2 + m + g + 2, 292, 32, 32, 512, 448, 32, 32, white, 0,
                        layerBase, false);
        cursor.x = 640;
        cursor.y = 308;
        cursor.layer = layerBase;
        cursor.alpha = alpha;
        cursor.Render();
        CBMFont* title = GetBMFont(3) != nullptr && GetBMFont(3)->loaded() ? GetBMFont(3) : GetBMFont(0);
        DrawKeyGuideText(592, 238, "<GR_NM_Gallery_StageBGM>", GetKeyGuideButtonSheet(), white, layerBase, title,
                         nullptr, 0, 100, 100, -1);
        DrawNinePatchWindow(640, 298, 540, 16, white, layerBase);
        return;
    }

    // The 15 rows are first rendered into the texture, so a long name scrolls inside 500 pixels.
    if (textures_[kListTarget] == nullptr) {
        textures_[kListTarget] = CreateRenderTargetTexture(kTargetSize, kTargetSize, D3DFMT_A8R8G8B8);
    }
    if (!ownList_) {
        ownList_ = std::make_unique<CDrawList>();
        InitDrawList(ownList_.get(), 2, 2000);
    }
    if (textures_[kListTarget] != nullptr) {
        // The current target is remembered, because the names must be flushed while the texture is
        // bound and the old target put back straight after.
        IDirect3DSurface9* saved = GetDeviceRenderTarget(0);
        SetRenderTargetTexture(textures_[kListTarget]);
        ClearTarget(D3DCLEAR_TARGET, 0x00000000u);
        ResetDrawList(ownList_.get());
        for (int32_t row = 0; row < kListRows; ++row) {
            // Row 7 is the cursor and the only row that scrolls sideways. Wrap repeats a short
            // list: with 3 entries, rows 4 and 7 show the same one.
            const BgSelectBgmEntry& entry = bgmEntries[static_cast<size_t>(Wrap(bgmCursor, row - 7, count))];
            int32_t offset = 0;
            if (row == 7 && CurrentFont() != nullptr) {
                offset = BgmNameScrollOffset(static_cast<int32_t>(CurrentFont()->GetTextWidth(entry.name.c_str())),
                                             nameScrollFrames);
            }
            // In the list the mark sits left of the row in the panel, not in the texture.
            DrawBgmName(ownList_.get(), offset, row * kRowHeight, entry, 0, false);
        }
        FlushDrawList(ownList_.get());
        SetDeviceRenderTarget(0, saved);
    }
    // Rows are 32 pixels apart in the texture but 60 on the screen. At rest row 7 lies at -70 +
    // 420 = 350, and rows 0 and 14 at -70 and 770, outside a 720 pixel screen, ready to slide in.
    const int32_t y0 = static_cast<int32_t>(60.0f * bgmScroll) - 70;
    for (int32_t row = 0; row < kListRows; ++row) {
        const int32_t y = y0 + row * 60;
        // White at full alpha, because the names already carry the panel's alpha in the texture.
        DrawTextureRect(GetDefaultDrawList(), textures_[kListTarget], 772, y, kTargetSize, kRowHeight, 0,
                        row * kRowHeight, kTargetSize, kRowHeight, 0xFFFFFFFFu, 0, layerBase + 3, false);
        if (IsTrackExcluded(bgmEntries[static_cast<size_t>(Wrap(bgmCursor, row - 7, count))])) {
            DrawTextureRect(GetDefaultDrawList(), textures_[kTrackMark], 736, y - 6, 32, 32, 0, 0, 32, 32,
                            0xFFFFFFFFu, 0, layerBase + 3, false);
        }
    }
}

void CBgSelect::Draw()
{
    const uint32_t white = WithAlpha(0xFFFFFF, alpha);
    const int32_t layer = layerBase + 1;
    if (resourcesLoaded != 0) {
        animes_.Render();
    }
    if (alpha == 0) {
        return;
    }
    if (resourcesLoaded != 0 && bgmOnly == 0 && !stageEntries.empty()) {
        SetDrawFilterMode(2);
        const int32_t count = static_cast<int32_t>(stageEntries.size());
        DrawStageThumbnail(382, 204, 100, stageEntries[static_cast<size_t>(stageCursor)], white, layer);
        // Slot 5 is the selected stage and slots 4 and 6 its neighbours; Wrap repeats a list
        // shorter than the row. Slots 0 and 8 are needed only while the row moves, so they are
        // skipped at a scroll of exactly 0.
        for (int32_t slot = 0; slot < 9; ++slot) {
            if ((slot == 0 || slot == 8) && stageScroll == 0.0f) {
                continue;
            }
            const auto x = static_cast<int32_t>(StageSlotX(slot, stageScroll));
            DrawStageThumbnail(x, 236, 80, stageEntries[static_cast<size_t>(Wrap(stageCursor, slot - 5, count))], white,
                               layer);
        }
        if (CBMFont* font = CurrentFont(); font != nullptr) {
            // A negative timeLeft means there is no time limit, so no time is shown; 1200 frames
            // read as TIME 21.
            if (timeLeft >= 0) {
                font->DrawTextCentered(GetDefaultDrawList(), 240, 184,
                                       StrFormat("TIME %02d", TimeLeftSeconds(timeLeft)).c_str(), white, layer);
            }
            font->DrawTextRightAligned(GetDefaultDrawList(), 620, 560,
                                       stageEntries[static_cast<size_t>(stageCursor)].name.c_str(), white, layer);
        }
        SetDrawFilterMode(1);
    }
    DrawBgmList();
    // The help bar appears only while input is taken and in modes other than 1. Text 1 serves a
    // cancellable panel, text 0 one that must be decided.
    if (bgmOnly == 0 && inputReady != 0 && inputMode != 1) {
        const char* help = helpTexts[cancellable != 0 ? 1 : 0];
        if (help != nullptr && help[0] != '\0') {
            DrawKeyGuideBar(1280, 690, 1, help, white, layer + 1, 0);
        }
    }
}
