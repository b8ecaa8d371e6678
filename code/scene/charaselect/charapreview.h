// The full-size fighter of the select screens: a preview record with two halves (a character and,
// for a pair, its partner), change flags, fade-in and brightness counters, and the pair placement;
// and the character select's preview pair, loaded on its own thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "code/loadcharaset/charadataset.h"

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
        int32_t chara = -1;
        int32_t pattern = 0;
        int32_t patternFrame = 0;
        [[nodiscard]] bool HasData() const { return chara >= 0; }
    };
    std::array<Half, 2> halves;
    int32_t steps = 0;
    int32_t countedSteps = 0;
};

// 0 when the character is not a valid entry; else loads the kind's description ("./data/_csel/
// csel_%s.txt", "./data/_coloredit/edit_%s.txt" or the battle data) into the half and returns 1.
int32_t LoadPreviewDataSet(CHARA_PREVIEW::Half& half, int32_t chara, int32_t kind);
uint32_t SetPreviewChara(CHARA_PREVIEW& preview, int32_t chara, int32_t color);
uint32_t TakePreviewChanges(CHARA_PREVIEW& preview);
int32_t StepPreview(CHARA_PREVIEW& preview, bool counted);
int32_t SetPreviewPattern(CHARA_PREVIEW& preview, int32_t half, int32_t pattern, bool force);
void RequestPreviewRelease(CHARA_PREVIEW& preview);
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

// ---- the character select's preview pair --------------------------------------------------
struct CSelPreviewLoad {
    CHARA_PREVIEW preview;
    std::mutex lock;
    // 0 idle, 1 loading (the loader thread holds the record), 2 loaded (the game thread takes it).
    std::atomic<int32_t> loadState{0};
    std::atomic<int32_t> dataReady{1};
    int32_t requestChara = -1;
    int32_t loadCount = 0;
    int32_t side = 0;
};

class CSelPreviewPair {
public:
    CSelPreviewPair();
    ~CSelPreviewPair();
    // Starts the loader thread once; it runs until Stop (or the pair's destruction).
    void StartLoader();
    void Stop();
    [[nodiscard]] bool LoaderRunning() const { return thread_.joinable(); }
    // Asks the loader for a character (-1 releases the side's data).
    void Request(int32_t side, int32_t chara);
    // The game thread takes a finished load over; true on the frame it does.
    bool TakeLoaded(int32_t side);
    CSelPreviewLoad& Record(int32_t side) { return records_[size_t(side == 1 ? 1 : 0)]; }
    [[nodiscard]] int32_t Heartbeat() const { return heartbeat_.load(); }

private:
    void Loop();

    std::array<CSelPreviewLoad, 2> records_;
    std::atomic<bool> running_{false};
    std::atomic<int32_t> heartbeat_{0};
    std::thread thread_;
};
