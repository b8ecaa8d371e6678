// Option pages: a framed window with a title banner, a list of rows (a caption and, for most
// rows, a choice among named values between two arrows), the help line of the selected row and a
// short open and close animation. COptionCSComponent owns the rows, the common input step and the
// common drawing; each page supplies its rows, how they map to the settings and any special
// input. A page edits the system settings record in place; its host applies and saves it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "code/scene_sub/scenedlgbase.h"

struct D3DTEX_ST;

constexpr uint32_t kOptionRowWhite = 0xFFFFFFFF;
constexpr uint32_t kOptionRowGrey = 0xFF606060;
constexpr uint32_t kOptionRowChanged = 0xFF64FFFF;

struct COptionRow {
    int32_t x = 0;
    int32_t y = 0;
    char label[64] = {};
    char sublabel[64] = {};
    char help[512] = {};
    int32_t valueIndex = 0;
    std::vector<const char*> valueTexts;  // not owned: they point into the option text table
    std::vector<int32_t> valueData;
    uint8_t locked = 0;

    [[nodiscard]] int32_t ValueCount() const { return int32_t(valueTexts.size()); }
};

// Copies a text into a fixed field, cut at the last whole UTF-8 character that fits; a null
// text leaves the field empty.
void CopyOptionText(char* field, size_t fieldSize, const char* text);

class COptionCSComponent {
public:
    COptionCSComponent() = default;
    virtual ~COptionCSComponent() = default;
    COptionCSComponent(const COptionCSComponent&) = delete;
    COptionCSComponent& operator=(const COptionCSComponent&) = delete;

    virtual void ResetToDefaults() = 0;
    virtual void StoreToSettings() = 0;
    virtual void LoadFromSettings() = 0;
    virtual void Build() = 0;
    // One frame: -1 when the page wants to be closed, -2 when the whole options scene is to be
    // left, else 0.
    virtual int32_t Update() = 0;
    virtual void Draw() = 0;
    // The page takes over the cursor keys when it returns true; out 1 when something moved.
    virtual bool GetExtraValueA(uint32_t direction, int32_t& out);
    // The page takes over the leave decision when it returns true: out 1 leaves with the decide
    // sound, 2 with the cancel sound, 0 stays.
    virtual bool GetExtraValueB(const class CPadState& pad, int32_t& out);
    virtual void OnEvent(uint32_t direction);
    virtual uint32_t GetRowColour(int32_t row, int32_t valueIndex, uint32_t colour) = 0;

    void SetResources(D3DTEX_ST* window, D3DTEX_ST* icons, D3DTEX_ST* title);
    void SetRowCount(int32_t count);
    [[nodiscard]] int32_t GetRowCount() const { return int32_t(rows_.size()); }
    // Null for a row index beyond the row count; every accessor below ignores such an index.
    [[nodiscard]] COptionRow* Row(int32_t row);
    [[nodiscard]] const COptionRow* Row(int32_t row) const;
    // Sets the caption; the accept caption marks the page as having an accept row.
    void SetRowLabel(int32_t row, const char* text);
    void SetRowHelp(int32_t row, const char* text);
    void SetRowPosition(int32_t row, int32_t x, int32_t y);
    void AddRowValue(int32_t row, const char* text, int32_t data = 0);
    void SetRowLocked(int32_t row, bool locked);
    // A stored value outside the row's values is clamped to the nearest one.
    void SetRowValueIndex(int32_t row, int32_t index);
    [[nodiscard]] int32_t GetRowValueIndex(int32_t row) const;
    void SetWindow(int32_t centreX, int32_t centreY, int32_t width, int32_t height);
    void SetTitleSource(int32_t x, int32_t y);
    void SetLayer(int32_t layer) { layer_ = layer; }
    [[nodiscard]] int32_t GetLayer() const { return layer_; }
    void SetCursorRow(int32_t row);
    [[nodiscard]] int32_t GetCursorRow() const { return cursorRow_; }

    void Open(int32_t frames, int32_t inputSource);
    void StartClose();
    [[nodiscard]] bool IsClosed() const { return closing_ != 0 && animCount_ >= animLength_; }
    [[nodiscard]] bool IsAccepted() const { return accepted_ != 0; }
    [[nodiscard]] bool HasAcceptRow() const { return hasAcceptRow_ != 0; }
    [[nodiscard]] float GetScale() const { return scale_; }
    [[nodiscard]] int32_t GetInputSource() const { return inputSource_; }
    void SetInputSource(int32_t source) { inputSource_ = source; }
    void SetAccepted(bool accepted) { accepted_ = accepted ? 1 : 0; }

protected:
    // The common input and animation step; a page's Update calls it first.
    int32_t UpdateRows();
    // One frame of the open or close animation (the scale moves towards its end value).
    void StepOpenAnimation();
    [[nodiscard]] bool IsAnimating() const { return animCount_ < animLength_; }
    [[nodiscard]] bool IsClosing() const { return closing_ != 0; }
    // The page's alpha 0..255 from the animation's scale.
    [[nodiscard]] int32_t PageAlpha() const { return int32_t(std::clamp(scale_, 0.0f, 1.0f) * 255.0f); }
    // The common drawing; a page's Draw calls it and then draws its key-guide bar.
    void DrawRows();
    void DrawRowValue(int32_t y, int32_t row, int32_t layer, float scale, bool locked);
    void DrawRowLabel(int32_t x, int32_t y, const COptionRow& row, int32_t layer);
    void DrawWindowFrame(int32_t width, int32_t height, int32_t left, int32_t top, int32_t bottom);
    // Draws the key-guide bar of option text row `textRow` one layer above the page.
    void DrawKeyGuide(int32_t textRow);

    char title_[64] = {};
    char subtitle_[64] = {};
    int32_t titleSourceX_ = 0, titleSourceY_ = 0;
    std::vector<COptionRow> rows_;
    int32_t cursorRow_ = 0;
    float scale_ = 0, scaleStart_ = 0, scaleEnd_ = 0;
    int32_t animCount_ = 0, animLength_ = 0;
    uint8_t closing_ = 0;
    int32_t centreX_ = 640, centreY_ = 360, width_ = 1280, height_ = 0;
    int32_t widestValue_ = 0;
    D3DTEX_ST* windowTexture_ = nullptr;
    D3DTEX_ST* iconTexture_ = nullptr;
    D3DTEX_ST* titleTexture_ = nullptr;
    // The animated selection cursor, 960 pixels wide, built when the page takes its textures.
    CSceneDlgCursor cursor_;
    int32_t layer_ = 0;
    uint8_t accepted_ = 0;
    uint8_t hasAcceptRow_ = 0;
    int32_t inputSource_ = 3;
    int32_t frameCount_ = 0;
};
