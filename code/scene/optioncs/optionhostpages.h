// The option pages the single-player menu offers before a game: COptionArcade (arcade games: three
// game options, rows that open the pad button, keyboard, sound and message pages over it, and a
// row that asks the host for its memory-episode list) and COptionSingle (the other single-player
// modes: pad button, keyboard and sound pages). Both have an accept row: leaving through it or
// with Start tells the host to start the game. A sub-page opened from a row runs in the page's own
// slot until it closes; while it is open the list below ignores input.
#pragma once

#include <cstdint>
#include <memory>

#include "code/scene/optioncs/optionvaluepages.h"

// Set by the arcade page's episode row; the host reads and clears it.
uint8_t& MemoryEpisodeRequestFlag();

class COptionSubPageHost : public COptionValuePage {
public:
    enum Mode : int32_t { kList = 0, kSubPage = 1, kUnbuilt = 3 };

    COptionSubPageHost(const OptionPageLayout& layout, const int32_t* rowKinds, int32_t rowKindCount);
    ~COptionSubPageHost() override;

    void Build() override;
    int32_t Update() override;
    void Draw() override;

    [[nodiscard]] int32_t GetMode() const { return mode_; }
    [[nodiscard]] COptionCSComponent* GetSubPage() const { return subPage_.get(); }
    [[nodiscard]] int32_t GetSubPageRow() const { return subPageRow_; }

protected:
    // The list's own action for a confirmed row without a sub-page.
    virtual void OnRowConfirmed(int32_t row) {}
    // The key-guide bar of the list is hidden while this is true.
    [[nodiscard]] virtual bool HidesKeyGuide() const { return false; }
    void OpenSubPage(int32_t row);

    int32_t mode_ = kUnbuilt;
    std::unique_ptr<COptionCSComponent> subPage_;
    int32_t subPageRow_ = -1;
    const int32_t* rowKinds_;
    int32_t rowKindCount_;
};

class COptionArcade : public COptionSubPageHost {
public:
    static constexpr int32_t kEpisodeRow = 8;
    COptionArcade();
    uint32_t GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour) override;

protected:
    void OnRowConfirmed(int32_t row) override;
    [[nodiscard]] bool HidesKeyGuide() const override { return MemoryEpisodeRequestFlag() != 0; }
};

class COptionSingle : public COptionSubPageHost {
public:
    COptionSingle();
    uint32_t GetRowColour(int32_t, int32_t, uint32_t colour) override { return colour; }
};

// The sub-page of a kind (1 pad buttons, 2 keyboard, 3 sound with input mode 2, 4 message); null
// for any other kind.
[[nodiscard]] std::unique_ptr<COptionCSComponent> CreateSingleSubPage(int32_t kind);
// The first of pads 0..3 whose own pad state shows a confirm press, or -1.
[[nodiscard]] int32_t FindConfirmingPad(int32_t lastPad = 3);
