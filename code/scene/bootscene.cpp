// The boot screen in its least form. Until the logo, caution and title screens exist it shows what
// the data folder offers of the drawing paths: the round announcement animation, one line of
// Japanese and English text in the first loaded bitmap font, and the sample character playing its
// stand pattern. Anything missing from the data is simply not shown.
#include "code/scene/bootscene.h"

#include <memory>

#include "code/panimanager/pani_frame.h"
#include "code/scene/bootlogo.h"
#include "code/sceneproc/padstate.h"
#include "code/sceneproc/nowloading.h"
#include "code/sceneproc/sceneproc.h"
#include "librariesandsdks/dxtools/drawlist.h"
#include "librariesandsdks/dxtools/dxtex.h"
#include "librariesandsdks/dxtools/jud6draw.h"
#include "librariesandsdks/dxtools/jud6files.h"
#include "librariesandsdks/dxtools/jud6files_player.h"
#include "librariesandsdks/dxtools/jud6files_project.h"
#include "librariesandsdks/dxtools/panimath.h"
#include "librariesandsdks/dxtools/picslcfiles.h"
#include "librariesandsdks/gamelibrary/bmpfontgen.h"
#include "librariesandsdks/gamelibrary/soundeffectlist.h"

namespace {

// "日本語の文字表示" in the game's text encoding (Shift-JIS), then the English half.
constexpr const char* kSampleLine = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8E\x9A\x95\x5C\x8E\xA6 / Japanese and English text";
constexpr int32_t kTextLayer = 100;
constexpr int32_t kFadeInFrames = 30;
// Where the sample character stands: its origin (between the feet) on the screen.
constexpr float kCharacterOriginX = 640.0f;
constexpr float kCharacterOriginY = 560.0f;

// Logos cover the whole screen; the black overlay that fades them lies on top of them.
constexpr int32_t kLogoLayer = 9;
constexpr int32_t kLogoOverlayLayer = 10;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

struct BootScreen {
    BootLogoSequence logos;
    D3DTEX_ST* logoPicture = nullptr;
    bool logosDone = false;
    bool showcaseLoaded = false;
    CPaniData announce;
    std::unique_ptr<CPaniData_Anime> anime;
    std::unique_ptr<CJudraProject> project;
    CJudraCharaGraphics chara;
    CJudraAnimPlayer player;
    bool charaReady = false;
};

std::unique_ptr<BootScreen> g_boot;

void LoadAnnouncement(BootScreen& s)
{
    if (!s.announce.Load("grpdat/Announce/round_d00.pat")) return;
    s.anime = std::make_unique<CPaniData_Anime>(&s.announce);
    s.anime->AddFrame("round00", 0.25f);
    s.anime->AddFrameEx("round01", 0.25f, 2);
    s.anime->AddFrame("round02", 0.25f);
    s.anime->AddFrame("round03", 0.25f);
    s.anime->AddJump(0);
    s.anime->SetPosition(640, 300);
}

void LoadSampleCharacter(BootScreen& s)
{
    s.project = CJudraProject::Load("data/sample/sample.txt");
    if (!s.project || !LoadJudraCharaGraphics(s.chara, *s.project) || !s.chara.data || !s.chara.spriteSet) return;
    CSpritePalette* palettes[2] = {&s.chara.spriteSet->palettes[0], &s.chara.spriteSet->palettes[1]};
    if (BuildSpritePages(s.chara.spriteSet.get(), palettes, 2) != 1) return;
    s.player.data = s.chara.data.get();
    s.charaReady = s.player.GetFrame() != nullptr;
}

CBMFont* FirstLoadedFont()
{
    for (int slot = 0; slot < 128; ++slot) {
        CBMFont* font = GetBMFont(slot);
        if (font != nullptr && font->GetTextWidth("A") > 0) return font;
    }
    return nullptr;
}

void ReleaseLogoPicture(BootScreen& s)
{
    ReleaseTexture(s.logoPicture);
    s.logoPicture = nullptr;
}

// One frame of the logo sequence: the picture of the current logo under its fading overlay, its
// sound, and the picture freed when the logo ends. True while logos are still showing.
bool StepLogos(BootScreen& s)
{
    const BootLogoTable& table = GetBootLogoTable();
    // No boot-completed record is kept yet, so every boot plays as the first one.
    const int32_t shown = s.logos.logoIndex;
    const BootLogoStep step = s.logos.Step(table, IsAnyPlayerButtonPressed(), false);
    if (step.loadPicture) {
        ReleaseLogoPicture(s);
        s.logoPicture = LoadTextureFile(table[size_t(shown)].name);
    }
    if (step.playSound >= 0) CSoundEffect_Manager::PlaySystemSe(step.playSound);
    if (step.releasePicture) ReleaseLogoPicture(s);
    if (step.finished) {
        ReleaseLogoPicture(s);
        return false;
    }
    if (s.logoPicture != nullptr) {
        // The whole picture is stretched over the screen, whatever its own size.
        const CDxTex* tex = s.logoPicture->tex;
        const int32_t srcWidth = tex != nullptr && tex->usedWidth > 0 ? tex->usedWidth : kScreenWidth;
        const int32_t srcHeight = tex != nullptr && tex->usedHeight > 0 ? tex->usedHeight : kScreenHeight;
        DrawTextureRect(nullptr, s.logoPicture, 0, 0, kScreenWidth, kScreenHeight, 0, 0, srcWidth, srcHeight,
                        0xFFFFFFFF, 0, kLogoLayer, true);
    }
    const uint32_t alpha = uint32_t(step.overlayAlpha) & 0xFF;
    if (alpha != 0)
        DrawColorRectSolid(nullptr, 0, 0, kScreenWidth, kScreenHeight, alpha << 24, kLogoOverlayLayer, true);
    ++s.logos.frameCount;
    return true;
}

void DrawSampleCharacter(BootScreen& s)
{
    CJudraAnimStep step;
    s.player.Step(step);
    // The drawer already lays the sprites out around the character's origin: the matrix only
    // moves that origin to its place on the screen.
    const D3DXMATRIX place = pani::Translation(kCharacterOriginX, kCharacterOriginY, 0.0f);
    CJudraDrawRequest request;
    request.data = s.player.data;
    request.spriteSet = s.chara.spriteSet.get();
    request.position.pattern = s.player.pattern;
    request.position.frame = s.player.frame;
    request.extraMatrix = &place;
    request.Draw();
}

} // namespace

int32_t BootSceneFrame()
{
    SceneState& scene = GetSceneState();
    if (scene.entryParameter != 0) {
        scene.entryParameter = 0;
        ReleaseBootScene();
        g_boot = std::make_unique<BootScreen>();
        g_boot->logos.Restart();
    }
    if (!g_boot) return 1;
    if (!g_boot->logosDone) {
        if (StepLogos(*g_boot)) return 1;
        g_boot->logosDone = true;
    }
    // After the logos: until the title screen exists the boot screen stays on its showcase.
    if (!g_boot->showcaseLoaded) {
        g_boot->showcaseLoaded = true;
        LoadAnnouncement(*g_boot);
        LoadSampleCharacter(*g_boot);
        // The showcase comes out of black.
        StartScreenFadeIn(kFadeInFrames);
    }
    StepScreenFade();
    if ((GetScreenFade().colour >> 24) != 0) DrawScreenFade();
    if (g_boot->anime) {
        g_boot->anime->Update();
        g_boot->anime->Render();
    }
    if (CBMFont* font = FirstLoadedFont()) font->DrawText(nullptr, 80, 620, kSampleLine, 0xFFFFFFFF, kTextLayer);
    if (g_boot->charaReady) DrawSampleCharacter(*g_boot);
    return 1;
}

void ReleaseBootScene()
{
    if (g_boot) ReleaseLogoPicture(*g_boot);
    g_boot.reset();
}
