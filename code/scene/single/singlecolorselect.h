// The single-player menu's colour page: the player steps through the colours of the character
// under the grid cursor (0-46, wrapping at both ends) while the colour panel names the colour and
// shows its swatches and the preview slot of the player side loads the character on the preview
// loader thread. Confirm keeps the colour, cancel restores the one shown before the page opened.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "code/scene/charaselect/colorlistpanel.h"

class CSelPreviewPair;
class CSel_PAni;

// What a side has chosen on the select screens of single play: character, colour, colour page
// (0-3), the decided flag and four state words.
struct SideSelection {
    int32_t chara = -1;
    int32_t color = 0;
    int32_t colourPage = 0;
    uint8_t decided = 0;
    std::array<int32_t, 4> words{};
};
SideSelection& GetSideSelection(int32_t side);

class CSingleColorSelect {
public:
    explicit CSingleColorSelect(int32_t side);
    ~CSingleColorSelect();
    CSingleColorSelect(const CSingleColorSelect&) = delete;
    CSingleColorSelect& operator=(const CSingleColorSelect&) = delete;

    // The side's colour becomes the character's favourite colour (0 for the random cell).
    void SetFavouriteColor(int32_t chara);
    void OpenColorPage(int32_t chara);
    // One frame of the page; sets `page` to 0 when the colour is decided or cancelled.
    int32_t ColorPageStep(int32_t& page, int32_t& requestStatus);
    void Draw() const;
    // The preview loader (started by the menu's loading step, stopped on release).
    void StartPreloader();
    void StopPreloader();
    // The preview slot has the requested character loaded and taken over.
    [[nodiscard]] bool PreviewLoaded() const;
    // The preview is placed on screen (loaded, shown and with data).
    [[nodiscard]] bool PreviewShown() const;
    // The colour the preview's palettes were last built for.
    [[nodiscard]] int32_t PreviewColour() const;
    // The select screen's view that shows the page's colour window.
    [[nodiscard]] CSel_PAni& View() const { return *view_; }

    int32_t side = 0;
    int32_t chara = -1;
    int32_t savedColor = 0;
    COLOR_LIST_PANEL panel{};
    int32_t bandState = 255;  // 0..8 opening, 255 closed
    int32_t previewChara = -1;
    int32_t previewLoads = 0;

private:
    void UpdatePreview();
    void RefreshPanel();
    // The colour window and arrows of the character select's view, told the colour as it steps.
    void TellView(int32_t colour, int32_t step);

    std::unique_ptr<CSel_PAni> view_;

    std::unique_ptr<CSelPreviewPair> slots_;
};
