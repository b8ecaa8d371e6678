// The full-size fighter of the select screens: a preview record with two halves (a character and,
// for a pair, its partner), change flags, fade-in and brightness counters, and the pair placement;
// and the character select's preview pair, loaded on its own thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "code/loadcharaset/charadataset.h"
#include "code/scene/charaselect/charaspritesurface.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"

class CJudraDrawRequest;
struct D3DXMATRIX;

struct CHARA_PREVIEW {
    static constexpr int32_t kReady = 255;
    static constexpr uint32_t kColourChanged = 1, kCharaChanged = 2, kSetFromNone = 65536;

    int32_t shownFrames = 0;
    uint32_t flags = 0;
    int32_t color = 0;
    int32_t chara = 0;
    uint8_t pair = 0;
    int32_t state = 0;
    int32_t fadeInFrames = 0;
    int32_t frames = 0;
    int32_t brightnessCount = 0;
    int32_t brightnessTotal = 0;
    int32_t releaseRequest = 0;
    struct Half {
        CCharaDataSet data;
        // Plays the half's patterns over its loaded data.
        CJudraAnimPlayer player;
        int32_t chara = -1;
        int32_t pattern = 0;
        int32_t patternFrame = 0;
        [[nodiscard]] bool HasData() const { return chara >= 0; }
        // True when the half's data carry a pattern table.
        [[nodiscard]] bool HasPatterns() const { return data.data != nullptr; }
    };
    std::array<Half, 2> halves;
    int32_t steps = 0;
    int32_t countedSteps = 0;
};

// 0 when the character is not a valid entry; else loads the kind's description ("./data/_csel/
// csel_%s.txt", "./data/_coloredit/edit_%s.txt" or the battle data) into the half and returns 1.
int32_t LoadPreviewDataSet(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind);
// 0 for an invalid entry; else the kind's palettes ("./data/_csel/%s", "./data/_coloredit/%s" or
// "./data/%s/%s") into the half; returns whether any palette was read.
int32_t LoadPreviewPalettes(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind);
// Colours every half with data: the palette of `colour` when the half has one, the colour record of
// a standard colour or of the player's custom slot (colour 42 and up), then the palette textures.
// `base` is the chosen character (a tag character for a pair).
void BuildPreviewPalettes(CHARA_PREVIEW& preview, int32_t base, int32_t colour);
uint32_t SetPreviewChara(CHARA_PREVIEW& preview, int32_t chara, int32_t color);
uint32_t TakePreviewChanges(CHARA_PREVIEW& preview);
int32_t StepPreview(CHARA_PREVIEW& preview, bool counted);
int32_t SetPreviewPattern(CHARA_PREVIEW& preview, int32_t half, int32_t pattern, bool force);
// The decided pose: per half with a pattern table, one of its patterns 1-9 (chosen by `draw`, a
// value of the scene's random generator, modulo their count), else pattern 0.
void StartDecidedPose(CHARA_PREVIEW& preview, int32_t draw);
int32_t PreviewFadeAlpha(int32_t count, int32_t total, int32_t max);
void SetPreviewPairDistance(int32_t pixels);
int32_t GetPreviewPairDistance();

// What a draw of the preview places: per half its x (or no draw), the colour word and the
// brightness colour.
struct PreviewPlacement {
    std::array<int32_t, 2> x{};
    std::array<bool, 2> drawn{};
    uint32_t colour = 0;
    uint32_t brightness = 0;
};
// False (nothing drawn) unless the preview is ready and shown.
bool PlacePreviewPair(const CHARA_PREVIEW& preview, int32_t side, int32_t x, PreviewPlacement& out);

// What one half is drawn with: position, fade counter, layer value, draw type, facing, colours.
struct PreviewDrawRecord {
    int32_t x = 0;
    int32_t y = 670;
    int32_t fadeIn = 0;
    int32_t frames = 0;  // the preview's frame counter (drives the palette animation)
    int32_t layer = 200;
    int32_t drawType = 0;
    bool mirrored = false;
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t brightness = 0;
    CharaSpriteSurface surface;
    // The colours to draw in; null: the data set's own. A holder that shows shared character data
    // in a look of its own passes its palette here, so the shared data is never re-coloured.
    CCharaDrawPalette* palette = nullptr;
};
// The preview's view and projection: 65 degrees, aspect 1, the camera back by the projection's
// vertical scale so that depth 0 is the screen.
void PreviewViewProjection(D3DXMATRIX& view, D3DXMATRIX& projection);
// Pixels of the surface (the 1280 x 720 screen unless given) onto the unit square at (x, y); the x
// scale turns round for a mirrored half.
void PreviewWorldMatrix(int32_t x, int32_t y, bool mirrored, D3DXMATRIX& world,
                        const CharaSpriteSurface& surface = CharaSpriteSurface{});
// The drawer choice of "CharacterQualityUp": 0 the plain frame drawer, any other value the drawer
// lit by the stage's light colours.
void SetPreviewDrawerChoice(int32_t choice);

int32_t GetPreviewDrawerChoice();
// Fills a draw request for a character data set played by `player` (false without its patterns and
// sprites). `world` must outlive the request's draw. Kind 0 draws on layer value + 256, kind 1 on the
// value, others the default.
bool BuildCharaSpriteRequest(CCharaDataSet& set, const CJudraAnimPlayer& player, const PreviewDrawRecord& record,
                             int32_t pattern, int32_t sortKey, int32_t kind, D3DXMATRIX& world, CJudraDrawRequest& out);
// Draws one character data set's sprite at its pattern as the select screens draw their fighters;
// false when nothing is drawn. `chara` picks the stage light of the lit drawer.
bool DrawCharaSelectSprite(CCharaDataSet& set, const CJudraAnimPlayer& player, int32_t chara,
                           const PreviewDrawRecord& record, int32_t pattern, int32_t sortKey, int32_t kind,
                           int32_t drawerChoice);
bool DrawPreviewHalf(CHARA_PREVIEW::Half& half, const PreviewDrawRecord& record, int32_t pattern, int32_t sortKey,
                     int32_t kind, int32_t drawerChoice);
// Draws the preview (one half, or both with the pair distance between them) at x; 0 when nothing
// is drawn.
int32_t DrawPreviewPair(CHARA_PREVIEW& preview, int32_t side, int32_t x);

// ---- the character select's preview pair --------------------------------------------------
struct CSelPreviewLoad {
    CHARA_PREVIEW preview;
    std::mutex lock;
    // 0 idle, 1 loading (the loader thread holds the record), 2 loaded (the game thread takes it).
    std::atomic<int32_t> loadState{0};
    std::atomic<int32_t> dataReady{1};
    int32_t requestChara = -1;
    // The colour the loaded character is shown in (-1 the grey silhouette).
    int32_t colour = 0;
    int32_t loadCount = 0;
    int32_t side = 0;
    // The character whose voices the last load brought in (-1 none yet).
    int32_t voiceChara = -1;
};

// One frame of a side's preview on the game thread.
struct PreviewFrameStep {
    int32_t chara = -1;
    int32_t colour = 0;
    // While the colour window is open the preview moves (`counted` as StepPreview takes it);
    // otherwise it stays loaded with its fade-in held back.
    bool open = false;
    bool counted = true;
    // Whether another colour of the shown character keeps the preview shown; unset: when it was
    // shown before the change.
    std::optional<bool> keepShown;
    // The decided flash's brightness count and total, copied in when set.
    std::optional<std::array<int32_t, 2>> brightness;
};

class CSelPreviewPair {
public:
    CSelPreviewPair();
    ~CSelPreviewPair();
    // Starts the loader thread once; it runs until Stop (or the pair's destruction).
    void StartLoader();
    void Stop();
    [[nodiscard]] bool LoaderRunning() const { return thread_.joinable(); }
    // Asks the loader for a character in a colour (-1 releases the side's data); another colour
    // of the loaded character only rebuilds its palettes.
    void Request(int32_t side, int32_t chara, int32_t colour = 0);
    // The game thread takes a finished load over; true on the frame it does.
    bool TakeLoaded(int32_t side);
    // Steps the side's preview one frame and shows the step's character in its colour; nothing
    // while the loader holds the record. Another colour of the shown character only rebuilds its
    // palettes and fades in again (staying shown as the step says), where a new character waits
    // hidden for its load.
    // True when the preview was stepped (its window open and a character shown).
    bool StepFrame(int32_t side, const PreviewFrameStep& step);
    // What the loader thread runs for each character it loads, before its data (the select
    // voices); set before StartLoader.
    void SetVoiceLoader(void (*loader)(int32_t chara)) { voiceLoader_ = loader; }
    CSelPreviewLoad& Record(int32_t side) { return records_[size_t(side == 1 ? 1 : 0)]; }
    [[nodiscard]] int32_t Heartbeat() const { return heartbeat_.load(); }

private:
    void Loop();

    std::array<CSelPreviewLoad, 2> records_;
    void (*voiceLoader_)(int32_t) = nullptr;
    std::atomic<bool> running_{false};
    std::atomic<int32_t> heartbeat_{0};
    std::thread thread_;
};
