// The talk's back-log: every page shown so far in the talk, oldest first, each with its speaker
// and, when the page had a voice, the voice to replay. The talk player adds one entry per finished
// page, opens the view on request, steps it every frame while it is open and draws it over the
// talk. The view lists the pages on a grid of rows: a name row, the page's lines, an empty row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "code/talk/talkpausemenu.h"
#include "code/talk/talksound.h"
#include "code/talk/talkwindow.h"

struct D3DTEX_ST;

// The voice a page was spoken with: flag 1 when there was one, its channel 0-2, the file name under
// "se/talk/", the volume percent it played at.
struct TalkVoiceRecord {
    static constexpr size_t kMaxFileName = 255;
    uint8_t flag = 0;
    int32_t channel = 0;
    std::string file;
    int32_t volume = 0;
    void Clear() { *this = TalkVoiceRecord{}; }
};

// What the back-log reads of the talk's input in a frame.
struct TalkBackLogInput {
    bool upHeld = false;
    bool downHeld = false;
    // Moves without the glide.
    bool fast = false;
    bool confirm = false;
    bool cancel = false;
};

class CTalkBackLog {
public:
    static constexpr int32_t kMaxEntries = 1024;
    static constexpr int32_t kVoiceChannels = 3;
    static constexpr int32_t kNamePlates = 16;
    // Top of the list area, bottom of the screen.
    static constexpr int32_t kListTop = 100, kScreenHeight = 720;
    enum State : int32_t { Idle = 0, Opening = 1, Shown = 2, Closing = 3, Closed = 4 };

    struct Entry {
        std::string name;
        std::vector<std::string> lines;
        int32_t firstRow = 0;
        TalkVoiceRecord voice;
    };

    // The row height in pixels and the offset that moves the bottom of the list area.
    void Setup(int32_t lineHeight, int32_t bottomOffset);
    // No entries, never opened, voices stopped, textures and the sheet freed.
    void Reset();
    // The textures hold nothing; the next update renders the rows in view again (after the
    // graphics device was reset, or when a talk starts).
    void RestoreTextures();
    // The speaker of the page being read; it goes with the next entry.
    void SetPendingName(const std::string& name) { pendingName_ = name; }
    // The speaker's two numbers (of the character name table); kept and cleared with the name.
    void SetPendingSpeaker(int32_t value1, int32_t value2) { pendingSpeaker_ = {value1, value2}; }
    [[nodiscard]] const std::array<int32_t, 2>& GetPendingSpeaker() const { return pendingSpeaker_; }
    [[nodiscard]] const std::string& GetPendingName() const { return pendingName_; }
    // A finished page: nothing when the page had no line. With the list full the oldest entry goes
    // and the others move up to fill its rows. The view then shows the new entry, selected.
    void AddEntry(const std::vector<std::string>& lines, const TalkVoiceRecord& voice);
    // A page the player reads, with the voice it was spoken with: a page kept over a wait ("\\p")
    // goes on from the text already logged, so only what follows it makes the new entry. A page
    // that `ends` lets the next page start afresh.
    void AddPage(const std::vector<std::string>& lines, const TalkVoiceRecord& voice, bool ends);
    // Starts the opening fade; the sheet of the header and voice marks is loaded the first time.
    // Opened by its key over the talk, or from the pause menu (which opens again when it closes).
    void Open(bool fromKey = false);
    [[nodiscard]] bool IsOpenedFromKey() const { return openedFromKey_; }
    // One frame; false once the view has closed.
    bool Update(const TalkBackLogInput& input);
    // The key guide goes on the host's key-guide bar when it gives one.
    void Draw(const std::string& keyGuide, const TalkMenuDrawers& drawers);
    void StopVoices();

    [[nodiscard]] int32_t GetState() const { return state_; }
    [[nodiscard]] const std::vector<Entry>& Entries() const { return entries_; }
    [[nodiscard]] int32_t GetSelected() const { return selected_; }
    [[nodiscard]] int32_t GetScroll() const { return scroll_; }
    [[nodiscard]] int32_t GetAlpha() const { return alpha_; }
    [[nodiscard]] int32_t GetSelectionY() const { return selectionY_; }
    [[nodiscard]] int32_t GetSelectionHeight() const { return selectionHeight_; }
    // The row the entry's selection starts on (its name row, or its first line without a name)
    // and the selection's height in pixels.
    [[nodiscard]] int32_t TextRow(int32_t index) const;
    [[nodiscard]] int32_t EntryHeight(int32_t index) const;
    // Scroll is the screen y of row 0; the lowest puts the last entry at the bottom of the area,
    // the highest puts the first at its top (both the lowest when the list fits).
    [[nodiscard]] int32_t LowestScroll() const;
    [[nodiscard]] int32_t HighestScroll() const;
    [[nodiscard]] bool Overflows() const;
    // The rows rendered into the text texture (first, last; -1 when none) and the entry of each
    // name plate (-1 unused).
    [[nodiscard]] int32_t RenderedFirstRow() const { return renderedFirst_; }
    [[nodiscard]] int32_t RenderedLastRow() const { return renderedLast_; }
    [[nodiscard]] int32_t PlateEntry(int32_t plate) const { return plateEntries_[size_t(plate)]; }
    [[nodiscard]] CTalkSimpleTextMessage& TextTexture() { return text_; }
    [[nodiscard]] CTalkCharaName& Plate(int32_t plate) { return plates_[size_t(plate)]; }

    std::array<CTalkSoundVoice, kVoiceChannels> voices;

private:
    [[nodiscard]] int32_t TotalHeight() const;
    [[nodiscard]] int32_t ListTop() const;
    void UpdateSelection(const TalkBackLogInput& input);
    // Moves on the first held frame, then on frames 21, 24, 27, ...
    static bool RepeatFires(int32_t count) { return count == 1 || (count > 20 && count % 3 == 0); }
    void ReplayVoice();
    // Renders the rows in view into the text texture and the names of their entries into the
    // plates, when the rows in view changed; places the texture and plates at the scroll.
    void RefreshVisible();
    void RenderRows(int32_t first, int32_t last);
    // The text of a row of the grid: a page line, or empty for name and spacing rows.
    [[nodiscard]] std::string RowText(int32_t row) const;
    [[nodiscard]] int32_t EntryAtRow(int32_t row) const;
    void DrawSheet(int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint32_t colour, int32_t layer) const;
    void ReleaseSheet();

    int32_t lineHeight_ = 1;
    int32_t bottomOffset_ = 0;
    int32_t state_ = Idle;
    int32_t scroll_ = 0;
    int32_t selected_ = 0;
    int32_t previous_ = 0;
    int32_t glide_ = 0;
    int32_t selectionY_ = 0;
    int32_t selectionHeight_ = 0;
    int32_t dim_ = 0;
    int32_t alpha_ = 0;
    int32_t upCount_ = 0;
    int32_t downCount_ = 0;
    std::string pendingName_;
    std::array<int32_t, 2> pendingSpeaker_{};
    // The lines of the page being read that are in the log already.
    std::vector<std::string> loggedPage_;
    bool openedFromKey_ = false;
    std::vector<Entry> entries_;
    CTalkSimpleTextMessage text_;
    std::array<CTalkCharaName, kNamePlates> plates_;
    std::array<int32_t, kNamePlates> plateEntries_{};
    int32_t renderedFirst_ = -1, renderedLast_ = -1;
    size_t renderedCount_ = 0;
    D3DTEX_ST* sheet_ = nullptr;
    bool sheetTried_ = false;
};
