// The colour-edit preview: the character whose colour a player edits, loaded on a worker thread,
// kept animated and recoloured on request, and the guide lines from a part's list entry to the
// spots of that part on the character.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "code/loadcharaset/charadataset.h"
#include "code/loadcharaset/colourcompose.h"
#include "librariesandsdks/dxtools/formats/jud6files_player.h"

// What the preview takes from the character table and the character loader and drawer.
class IColorEditCharaLoader {
public:
    virtual ~IColorEditCharaLoader() = default;
    // A valid, present entry of the character table marked as a tag character.
    virtual bool IsTagChara(int32_t chara);
    virtual int32_t TagPartner(int32_t chara, int32_t i);
    // Kind 1: the colour-edit preview data; kind 2: the full character data.
    virtual bool LoadChara(int32_t chara, int32_t kind, CCharaDataSet& set);
    virtual bool LoadPalettes(int32_t chara, CCharaDataSet& set);
    // Draws a character at (x, y) with a colour and a priority.
    virtual void DrawChara(CCharaDataSet& /*set*/, const CJudraAnimPlayer& /*player*/, int32_t /*chara*/,
                           int32_t /*x*/, int32_t /*y*/, uint32_t /*colour*/, int32_t /*priority*/)
    {
    }
};
// Null restores the character table's loader.
void SetColorEditCharaLoader(IColorEditCharaLoader* loader);

class CColorEditPreview {
public:
    // The preview character stands at (986, 584); guide-line points are offsets from there.
    static constexpr int32_t kBaseY = 584;

    enum State : int32_t { kLoadRequested = 0, kLoaded = 1, kReady = 2, kIdle = 3, kConstructed = 4 };

    struct Holder {
        CCharaDataSet set;
        CJudraAnimPlayer player;
        int32_t subChara = -1;
        CCharaPalette::Row colours{};
    };

    CColorEditPreview();
    ~CColorEditPreview();
    CColorEditPreview(const CColorEditPreview&) = delete;
    CColorEditPreview& operator=(const CColorEditPreview&) = delete;

    void ColorEdit_StartLoad();
    void Stop();
    int32_t Update();
    void ReleaseCharacters();
    int32_t LoadNow(int32_t chara);
    bool RebuildLists(int32_t h);
    void ApplyPalettes(int32_t which);
    bool SetPattern(int32_t h, int32_t pattern);
    bool StepPattern(int32_t h);
    bool Draw(int32_t h, int32_t x, int32_t alpha, int32_t layer);
    bool GetPoint(int32_t k, int32_t q, int32_t i, std::array<int32_t, 2>& out) const;
    [[nodiscard]] int32_t GetPointCount(int32_t k, int32_t q) const;
    [[nodiscard]] int32_t GetPositionCount() const;

    [[nodiscard]] int32_t GetState() const { return state_.load(std::memory_order_acquire); }
    [[nodiscard]] bool IsWorkerRunning() const;
    [[nodiscard]] Holder& GetHolder(int32_t h) { return *holders_[h & 1]; }
    ColorEditPaletteBuilder& GetBuilder(int32_t h) { return builders_[h & 1]; }

    // Written by the owner (game thread only).
    int32_t request = -1;
    int32_t dataKind = 1;
    int32_t pattern = 0;
    uint8_t patternRestart = 0;

    // Read by the owner in states 1-3.
    int32_t character = -1;
    uint8_t tag = 0;
    std::array<int32_t, 2> subCharas{-1, -1};
    uint8_t started = 0;

private:
    void WorkerLoop();
    void LoadJob();
    [[nodiscard]] bool HasChara(int32_t h) const { return holders_[h & 1]->subChara >= 0; }

    // The hand-over between the game thread and the worker: the worker owns the holders in state 0
    // only, the game thread in states 1-3.
    std::atomic<int32_t> state_{kConstructed};
    std::atomic<int32_t> running_{0};
    int32_t job_ = -1;
    std::array<std::unique_ptr<Holder>, 2> holders_;
    std::array<ColorEditPaletteBuilder, 2> builders_;
};

// The preview of the customise menus and the single-player colour select, and that of the replay
// browser.
CColorEditPreview& GetColorEditPreview(int32_t n);

// The colour of one 8-pixel step of a guide line: amber, lighting up to white where the running
// step counter lies within 5 of the phase.
uint32_t GuideLineColour(int32_t phase, int32_t counter);
void DrawGuideLine(float x1, float y1, float x2, float y2, int32_t& counter, int32_t phase);
// The guide lines of point set q of part k of the preview's character; false without points.
bool DrawPartGuideLines(const CColorEditPreview& preview, int32_t k, int32_t q, int32_t y, int32_t frame);
void DrawColorBar(int32_t x, int32_t y, int32_t width, uint32_t colour);
// The same on the preview of the customise menus.
bool DrawPartGuideLines(int32_t k, int32_t q, int32_t y, int32_t frame);
