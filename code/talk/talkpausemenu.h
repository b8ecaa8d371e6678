// The menu a talk opens over itself when the player presses start: a centred window that grows
// open, lists the talk's items with a help line for the selected one, asks a yes/no question
// before the items that need it, and closes again. The talk player fills the items for each talk,
// opens the menu, forwards the pad to it and reads the result once the menu has finished.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The yes/no window the menu asks its questions in; the host provides it (the talk has no dialog
// window of its own). Poll answers 0 while the window is open, 2 for the confirming choice and 1
// for the other.
struct TalkConfirmDialog {
    void (*open)(const std::string& question) = nullptr;
    int32_t (*poll)() = nullptr;
    void (*draw)() = nullptr;
};

// The shared screen parts the menus over a talk are drawn with; the host provides them. Without
// them plain rectangles stand in.
struct D3DTEX_ST;

struct TalkMenuDrawers {
    // A window centred on (x, y), its height scaled, with a key-guide line (null: none).
    void (*guideWindow)(int32_t x, int32_t y, int32_t width, int32_t height, float scale, uint32_t colour,
                        int32_t layer, const char* guide) = nullptr;
    // A key-guide bar across the screen at y.
    void (*keyGuideBar)(int32_t y, const char* text, uint32_t colour, int32_t layer) = nullptr;
    // The menu's title bar picture, its top-left at (x, y).
    void (*titleBar)(int32_t x, int32_t y, uint32_t colour, int32_t layer) = nullptr;
    // The arrows beside a value whose text starts at x and is `width` wide: the left arrow when
    // sides >= 0, the right arrow when sides <= 0.
    void (*valueArrows)(int32_t x, int32_t y, int32_t width, int32_t sides, uint32_t colour, int32_t layer) = nullptr;
    // The menu cursor's animation at (x, y) with its alpha (0-255); one step and one draw a call.
    void (*cursor)(int32_t x, int32_t y, int32_t alpha, int32_t layer) = nullptr;
    // A scroll bar `height` pixels high at (x, y) showing `visible` of `total` from `first`.
    void (*scrollBar)(int32_t x, int32_t y, int32_t first, int32_t visible, int32_t total, int32_t height,
                      uint32_t alpha, int32_t layer) = nullptr;
    // A frame of nine cells of the sheet (top-left .. bottom-right in row order), its left edge
    // at x 0 and its top at y, stretched to width x height.
    void (*nineCellFrame)(int32_t y, int32_t width, int32_t height, D3DTEX_ST* sheet, const int32_t (&cells)[9],
                          uint32_t colour) = nullptr;
};

// A line of the system font in white at the alpha (0-255).
void DrawTalkMenuText(int32_t x, int32_t y, const std::string& text, int32_t alpha, int32_t layer);

class CTalkModePauseMenu {
public:
    enum Result : int32_t { None = 0, Chosen = 1, Cancelled = 2 };
    enum State : int32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3, kFinished = 4 };
    static constexpr int32_t kHelpTexts = 32;
    static constexpr int32_t kRowHeight = 32;

    struct Item {
        int32_t action = 0;
        std::string label;
        bool confirmation = false;
        std::string question;
        std::string title;
        bool disabled = false;
        bool closesWithFade = true;
        std::vector<std::string> options;
        int32_t optionIndex = 0;
    };

    virtual ~CTalkModePauseMenu() = default;

    // The first cells of "TalkModePauseMenuHelpText.csv", rows 0-31, up to the first missing or
    // empty one; false (no help texts) when the file is missing.
    bool LoadHelpTexts();
    // The former item count.
    int32_t ClearItems();
    // The new item's row.
    int32_t AddItem(int32_t action, const std::string& label, bool confirmation, const std::string& question,
                    const std::string& title, bool closesWithFade);
    void SetConfirmDialog(const TalkConfirmDialog& dialog) { dialog_ = dialog; }
    void SetDrawers(const TalkMenuDrawers& drawers) { drawers_ = drawers; }
    // From closed only: reset, shown, opening with the fade.
    void Open();
    void Reset();
    // Open at once (openness as it was).
    void ShowAtOnce();
    void Update();
    void CursorUp();
    void CursorDown();
    void NextValue(bool stopAtEnd);
    void PreviousValue(bool stopAtStart);
    void Confirm();
    void Cancel();
    void Draw(bool withItems) const;

    [[nodiscard]] Result GetResult() const { return result_; }
    [[nodiscard]] State GetState() const { return state_; }
    [[nodiscard]] bool IsShown() const { return shown_; }
    [[nodiscard]] bool IsDialogOpen() const { return dialogOpen_; }
    [[nodiscard]] bool IsFinished() const { return finished_; }
    [[nodiscard]] float GetOpenness() const { return openness_; }
    [[nodiscard]] int32_t GetCursor() const { return cursor_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
    // The selected item, or null without items.
    [[nodiscard]] const Item* SelectedItem() const;
    // Help text n (empty when missing).
    [[nodiscard]] const std::string& HelpText(int32_t n) const;
    // The menu's title, drawn in its title bar.
    std::string titleText;

private:
    [[nodiscard]] Item* Selected();

    Result result_ = None;
    State state_ = kClosed;
    bool shown_ = false;
    bool dialogOpen_ = false;
    bool finished_ = false;
    float openness_ = 0.0f;
    int32_t cursor_ = 0;
    std::vector<std::unique_ptr<Item>> items_;
    std::array<std::string, kHelpTexts> helpTexts_{};
    TalkConfirmDialog dialog_{};
    TalkMenuDrawers drawers_{};
};
