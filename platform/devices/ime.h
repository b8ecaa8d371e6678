// The text-input object behind the online menus' text dialogs (room names, search words,
// comments): it edits a narrow-character buffer from the keyboard frame by frame. A byte of 0x80
// or above starts a two-byte character, which moves, deletes and counts as one. With a controller
// the storefront supports, the storefront's on-screen keyboard is opened instead; its result
// arrives through the storefront's dismissed callback (OnGamepadTextDismissed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Where CIme reads its keys and the first player's confirm and cancel buttons; tests script them.
struct CImeInput {
    std::function<bool(uint32_t vk)> pressed;  // went down this frame
    std::function<bool(uint32_t vk)> held;     // is down
    std::function<bool()> confirmButton;       // the first player's confirm button pressed
    std::function<bool()> cancelButton;
    uint32_t confirmKey = 0;                   // the keyboard keys mapped to those buttons
    uint32_t cancelKey = 0;
    bool japaneseLayout = false;               // the keyboard type is the Japanese layout
};
// The keyboard of the application core, without pad buttons and with the non-Japanese layout.
CImeInput DefaultImeInput();

class CIme {
public:
    static constexpr std::size_t kBufferBytes = 256;
    enum : int32_t { kEditing = 0, kAccepted = 1, kCancelled = 2 };

    CIme();
    virtual ~CIme();

    void SetInput(CImeInput input) { input_ = std::move(input); }
    void SetInitialText(const char* text) { initialText_ = text != nullptr ? text : ""; }
    void SetMaxLength(int32_t characters) { maxLength_ = characters; }
    // False while open. With a supported controller at gamepad index 0 the storefront keyboard
    // is shown as well.
    bool Open();
    // The storefront keyboard for the current text, without the controller check.
    void ShowGamepadInput();
    // Once a frame while shown: true while editing continues; false when not open or when editing
    // has just ended (accepted or cancelled).
    bool UpdateKeyboardInput();
    // The storefront keyboard's result: only while its dialog is active.
    void OnGamepadTextDismissed(bool submitted, const char* text);

    [[nodiscard]] bool IsOpen() const { return open_; }
    [[nodiscard]] int32_t GetCursor() const { return cursor_; }
    [[nodiscard]] int32_t GetState() const { return state_; }
    [[nodiscard]] const char* GetText() const { return text_; }
    // False when the text does not fit 256 bytes.
    bool CopyText(char* destination) const;
    // Only once accepted and when the size holds the result.
    bool CopyResult(char* destination, std::size_t size) const;

private:
    [[nodiscard]] bool Pressed(uint32_t vk) const { return input_.pressed && input_.pressed(vk); }
    [[nodiscard]] bool Held(uint32_t vk) const { return input_.held && input_.held(vk); }
    static bool Repeats(int32_t& counter);
    void DeleteAtCursor();
    void DeleteBeforeCursor();
    void MoveLeft();
    void MoveRight();
    void Insert(char c);
    [[nodiscard]] std::size_t Length() const;
    [[nodiscard]] bool EndsTwoByteCharacter(int32_t end) const;
    bool TypeCharacter();

    CImeInput input_;
    bool open_ = false;
    char text_[kBufferBytes] = {};
    int32_t deleteCounter_ = 0;
    bool deleteMode_ = false;
    int32_t leftCounter_ = 0;
    int32_t rightCounter_ = 0;
    int32_t cursor_ = 0;
    bool gamepadActive_ = false;
    bool gamepadDone_ = false;
    bool gamepadCancelled_ = false;
    uint8_t spare_ = 0xFF;
    int32_t maxLength_ = 16;
    std::string result_;
    std::string second_;
    std::string initialText_;
    int32_t state_ = kEditing;
    int dismissedToken_ = -1;
};

// Whether a controller type of the storefront's input layer takes the on-screen keyboard: the
// storefront's own controllers, the common gamepads and the handheld (0-5, 8, 10, 12-14).
[[nodiscard]] bool IsGamepadKeyboardController(int32_t inputType);
