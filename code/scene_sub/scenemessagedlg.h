// The modal message window: a message with optional choices (ACCEPT / CANCEL, YES / NO, OK), an
// opening fade, input, a closing fade and a finish code its owner polls. This form keeps the
// window's states, texts, choices and answers and draws its lines and choices in the first loaded
// bitmap font (the framed window with its textures comes with the scene framework). Its answers
// come from an input source the scene layer installs (the pads), or from a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the window's input source reports for one frame.
enum SceneDialogInput : uint32_t {
    kDialogInputNone = 0, kDialogInputUp = 1, kDialogInputDown = 2, kDialogInputLeft = 4, kDialogInputRight = 8,
    kDialogInputConfirm = 16, kDialogInputCancel = 32,
};
using SceneDialogInputFn = uint32_t (*)();
void SetSceneDialogInputSource(SceneDialogInputFn source);

class CSaveLoadMessageWindow {
public:
    static constexpr int kFadeFrames = 8;

    struct Item {
        std::string text;
        int32_t id = -1;
    };

    // Kind 0: ACCEPT and CANCEL, the cursor on CANCEL; 1: YES_E (id 2) and NO_E (id 1); 2: OK_E
    // (id 2); 5: a timed message; others: no choice.
    void Setup(int kind, int windowKind = 0);
    void SetMessageText(const std::string& text);
    void AddLine(const std::string& text);
    void SelectItemById(int32_t id);
    // Non-zero: the window takes input.
    void SetInputOption(uint32_t acceptedButtons) { acceptedButtons_ = acceptedButtons; }
    void Open();
    // One frame: the opening fade, input, the closing fade.
    void Update();
    void Draw();
    // 0: with the closing fade; 1: at once.
    void Close(int mode = 0);
    void Reset();

    // 0 while open; 1 after a normal close or when id 1 was taken; 2 when id 2 was taken.
    [[nodiscard]] int32_t GetFinishCode() const { return finishCode_; }
    [[nodiscard]] bool IsOpen() const { return state_ != State::kClosed; }
    [[nodiscard]] bool IsVisible() const { return IsOpen(); }
    // Past its opening fade and waiting for an answer.
    [[nodiscard]] bool IsTakingInput() const { return state_ == State::kOpen && acceptedButtons_ != 0 && !items_.empty(); }
    [[nodiscard]] const std::vector<std::string>& GetLines() const { return lines_; }
    [[nodiscard]] const std::vector<Item>& GetItems() const { return items_; }
    [[nodiscard]] int32_t GetCursorId() const;
    [[nodiscard]] int GetKind() const { return kind_; }

    int32_t layer[2] = {999, 999};
    int32_t timeout = 0;

private:
    enum class State { kClosed, kOpening, kOpen, kClosing };
    void Finish(int32_t code);

    State state_ = State::kClosed;
    int kind_ = -1;
    int frames_ = 0;
    int cursor_ = 0;
    int32_t pendingCode_ = 1;
    int32_t finishCode_ = 0;
    uint32_t acceptedButtons_ = 0;
    std::vector<std::string> lines_;
    std::vector<Item> items_;
};
