/*
 * Edits a zero-terminated byte buffer with a cursor that stays on character boundaries. Open loads
 * the initial text and may bring up the storefront keyboard; after that UpdateKeyboardInput,
 * called once a frame, decides on accept or cancel, applies deletion, movement or typing, and
 * closes the dialog. The storefront's answer arrives by callback, which only stores the text and
 * raises flags for the next suitable frame to act on. The accepted text is kept in a separate
 * result string, so later changes to the buffer do not alter it.
 */
#include "platform/devices/ime.h"

#include <cctype>
#include <cstring>

#include "platform/devices/input.h"
#include "host/storefront_client.h"
#include "platform/storefront/onlinecontext.h"

namespace {

constexpr uint32_t kVkBack = 8, kVkEnter = 13, kVkShift = 16, kVkEscape = 27, kVkLeft = 37, kVkRight = 39,
                   kVkDelete = 46;
// One less than the buffer size, which leaves room for the terminator.
constexpr std::size_t kMaxTextBytes = 255;

// The punctuation keys in the order they are tested.
constexpr uint8_t kPunctuationKeys[28] = {0x20, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC,
                                          0xDD, 0xDE, 0xE2, 0x6A, 0x6B, 0x6D, 0x6E, 0x6F, '1',  '2',
                                          '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0'};
// The character of each key: [Japanese layout][Shift]; 0 is no character.
constexpr char kPunctuation[2][2][29] = {
    {{' ', ';', '=', ',', '-', '.', '/', '`', '[', '\\', ']', '\'', 0, '*', '+', '-', '.', '/',
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {' ', ':', '+', '<', '_', '>', '?', '~', '{', '|', '}', '"', 0, 0, 0, 0, 0, 0,
      '!', '@', '#', '$', '%', '^', '&', '*', '(', ')'}},
    {{' ', ':', ';', ',', '-', '.', '/', '@', '[', '\\', ']', '^', '\\', '*', '+', '-', '.', '/',
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {' ', '*', '+', '<', '=', '>', '?', '`', '{', '|', '}', '~', '_', 0, 0, 0, 0, 0,
      '!', '"', '#', '$', '%', '&', '\'', '(', ')', 0}},
};

// The cast matters where char is signed: there a byte such as 0x82 is negative and would never
// compare as 0x80 or above.
bool IsLead(char c) { return static_cast<uint8_t>(c) >= 0x80; }

}  // namespace

CImeInput DefaultImeInput()
{
    // The button callbacks stay empty, and UpdateKeyboardInput reads an empty one as not pressed.
    CImeInput input;
    input.pressed = [](uint32_t vk) { return plx::IsKeyboardKeyPressed(vk); };
    input.held = [](uint32_t vk) { return plx::IsKeyboardKeyHeld(vk); };
    return input;
}

bool IsGamepadKeyboardController(int32_t inputType)
{
    switch (inputType) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 10: case 12: case 13: case 14: return true;
    default: return false;
    }
}

CIme::CIme() : input_(DefaultImeInput())
{
    if (host::store::Client* client = GetStorefrontClient()) {
        // The callback captures this object, so it must not outlive it; the destructor unregisters
        // it through the kept token.
        dismissedToken_ = client->RegisterCallback(host::store::kGamepadTextInputDismissed, [this](const host::store::Event& e) {
            OnGamepadTextDismissed(e.value[0] != 0, e.text.c_str());
        });
    }
}

CIme::~CIme()
{
    if (dismissedToken_ < 0) return;
    if (host::store::Client* client = GetStorefrontClient()) client->UnregisterCallback(dismissedToken_);
}

void CIme::ShowGamepadInput()
{
    host::store::Client* client = GetStorefrontClient();
    if (client == nullptr) return;
    gamepadActive_ = client->ShowGamepadTextInput(0, 0, "", uint32_t(maxLength_ > 0 ? maxLength_ : 0), text_);
}

bool CIme::Open()
{
    if (open_) return false;
    state_ = kEditing;
    result_.assign(std::size_t(maxLength_ > 0 ? maxLength_ : 0) + 1, '\0');
    result_ = initialText_;
    std::memset(text_, 0, sizeof text_);
    // strncpy adds no terminator when the text fills all 255 bytes; the memset before it supplies
    // one.
    std::strncpy(text_, initialText_.c_str(), kMaxTextBytes);
    // Never end the buffer on the first byte of a two-byte character.
    std::size_t length = std::strlen(text_);
    std::size_t i = 0;
    while (i < length) {
        if (IsLead(text_[i])) {
            // A cut at 255 bytes can split a pair: a lead byte at index 254 has no partner, so it
            // is erased and the length becomes 254.
            if (i + 1 >= length) {
                text_[i] = '\0';
                length = i;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    cursor_ = int32_t(length);
    deleteCounter_ = leftCounter_ = rightCounter_ = 0;
    gamepadActive_ = gamepadDone_ = gamepadCancelled_ = false;
    open_ = true;
    if (host::store::Client* client = GetStorefrontClient()) {
        const uint64_t controller = client->GetControllerForGamepadIndex(0);
        if (controller != 0 && IsGamepadKeyboardController(client->GetInputTypeForHandle(controller))) {
            ShowGamepadInput();
        }
    }
    return true;
}

std::size_t CIme::Length() const { return std::strlen(text_); }

// Tells whether the character that ends at byte `end` is two bytes long. Looking back one byte is
// not enough, as a second byte can itself be 0x80 or above. For bytes 41 82 A0 and end 3 the walk
// visits 0, 1 and 3; the last start is 1, and 3 - 1 = 2 gives true.
bool CIme::EndsTwoByteCharacter(int32_t end) const
{
    // Walk from the start: the character boundaries are only known from there.
    int32_t i = 0;
    int32_t last = 0;
    while (i < end) {
        last = i;
        i += IsLead(text_[i]) && text_[i + 1] != '\0' ? 2 : 1;
    }
    return end - last == 2;
}

// Key repeat, counted in frames held. The first frame acts, then nothing happens until the counter
// reaches 24, and from there every fourth frame acts: 24, 28, 32. The caller sets the counter to
// zero on release, which makes the next press act at once.
bool CIme::Repeats(int32_t& counter)
{
    const int32_t already = counter++;
    return already == 0 || (already > 20 && already % 4 == 0);
}

void CIme::DeleteAtCursor()
{
    const std::size_t length = Length();
    if (std::size_t(cursor_) >= length) return;
    const std::size_t size = IsLead(text_[cursor_]) && std::size_t(cursor_) + 1 < length ? 2 : 1;
    // The extra byte moves the terminator along with the tail.
    std::memmove(text_ + cursor_, text_ + cursor_ + size, length - cursor_ - size + 1);
}

void CIme::DeleteBeforeCursor()
{
    if (cursor_ <= 0) return;
    const int32_t size = EndsTwoByteCharacter(cursor_) ? 2 : 1;
    const std::size_t length = Length();
    std::memmove(text_ + cursor_ - size, text_ + cursor_, length - cursor_ + 1);
    cursor_ -= size;
}

void CIme::MoveLeft()
{
    if (cursor_ <= 0) return;
    cursor_ -= EndsTwoByteCharacter(cursor_) ? 2 : 1;
}

void CIme::MoveRight()
{
    const std::size_t length = Length();
    if (std::size_t(cursor_) >= length) return;
    cursor_ += IsLead(text_[cursor_]) && std::size_t(cursor_) + 1 < length ? 2 : 1;
}

void CIme::Insert(char c)
{
    int32_t characters = 0;
    // The limit is in characters, not bytes, so a two-byte character uses one place. Counting
    // stops at the limit, and a limit of zero or less refuses every insert.
    for (std::size_t i = 0; text_[i] != '\0' && characters < maxLength_; ++characters) {
        i += IsLead(text_[i]) && text_[i + 1] != '\0' ? 2 : 1;
    }
    if (characters >= maxLength_) return;
    const std::size_t length = Length();
    if (length + 1 > kMaxTextBytes) return;
    std::memmove(text_ + cursor_ + 1, text_ + cursor_, length - cursor_ + 1);
    text_[cursor_] = c;
    ++cursor_;
}

// Inserts at most one character a frame. When several keys go down together, letters win over
// punctuation, then come the digit row and the keypad.
bool CIme::TypeCharacter()
{
    const bool shift = Held(kVkShift);
    for (uint32_t vk = 'A'; vk <= 'Z'; ++vk) {
        if (!Pressed(vk)) continue;
        Insert(shift ? char(vk) : char(std::tolower(int(vk))));
        return true;
    }
    for (int i = 0; i < 28; ++i) {
        if (!Pressed(kPunctuationKeys[i])) continue;
        const char c = kPunctuation[input_.japaneseLayout ? 1 : 0][shift ? 1 : 0][i];
        if (c != 0) {
            Insert(c);
            return true;
        }
        // A key without a character here leaves the search but may still match below: '1' without
        // Shift has 0 in the table and is typed by the digit loop.
        break;
    }
    for (uint32_t vk = '0'; vk <= '9'; ++vk) {
        if (!Pressed(vk)) continue;
        Insert(char(vk));
        return true;
    }
    for (uint32_t vk = 96; vk <= 105; ++vk) {
        if (!Pressed(vk)) continue;
        Insert(char('0' + (vk - 96)));
        return true;
    }
    return false;
}

bool CIme::UpdateKeyboardInput()
{
    if (!open_) return false;
    int32_t decided = kEditing;
    const bool confirmPad = input_.confirmButton && input_.confirmButton();
    const bool cancelPad = input_.cancelButton && input_.cancelButton();
    // A pad button that is mapped to a keyboard key is ignored in the frame that key goes down, so
    // typing that letter does not close the dialog.
    if (Pressed(kVkEnter) || (confirmPad && !Pressed(input_.confirmKey))) {
        // Taken before this frame's edits, so a key typed together with Enter changes the buffer
        // but not the result.
        result_ = text_;
        decided = kAccepted;
    } else if (Pressed(kVkEscape) || (cancelPad && !Pressed(input_.cancelKey))) {
        decided = kCancelled;
    }

    if (Held(kVkBack) || Held(kVkDelete)) {
        // The direction is fixed on the first frame and holds until both keys are up; Delete wins
        // if both start together. Arrows and typing are ignored meanwhile.
        if (deleteCounter_ == 0) deleteMode_ = Held(kVkDelete);
        if (Repeats(deleteCounter_)) {
            if (deleteMode_) DeleteAtCursor();
            else DeleteBeforeCursor();
        }
    } else {
        deleteCounter_ = 0;
        if (Held(kVkLeft)) {
            if (Repeats(leftCounter_)) MoveLeft();
        } else {
            leftCounter_ = 0;
        }
        if (Held(kVkRight)) {
            if (Repeats(rightCounter_)) MoveRight();
        } else {
            rightCounter_ = 0;
        }
        // A dismissed storefront keyboard is handled only in a frame without deletion or typing;
        // otherwise the flags wait. A decision already made from the keys or pad takes precedence
        // over it.
        if (!TypeCharacter() && gamepadDone_) {
            if (decided == kEditing) decided = gamepadCancelled_ ? kCancelled : kAccepted;
            if (decided == kAccepted) result_ = text_;
            gamepadDone_ = gamepadCancelled_ = false;
        }
    }

    if (decided != kEditing && state_ == kEditing) {
        state_ = decided;
        open_ = false;
        return false;
    }
    return true;
}

void CIme::OnGamepadTextDismissed(bool submitted, const char* text)
{
    // Ignores dismissals when this object has no storefront keyboard showing, as the event may
    // belong to another user of it.
    if (!gamepadActive_) return;
    gamepadActive_ = false;
    gamepadDone_ = true;
    if (!submitted) {
        gamepadCancelled_ = true;
        return;
    }
    char entered[kBufferBytes] = {};
    std::strncpy(entered, text != nullptr ? text : "", kMaxTextBytes);
    // Unchanged text leaves the cursor where it was; new text puts it at the end.
    if (std::strcmp(entered, text_) != 0) {
        std::memcpy(text_, entered, sizeof text_);
        cursor_ = int32_t(std::strlen(text_));
    }
}

bool CIme::CopyText(char* destination) const
{
    const std::size_t length = Length();
    if (length >= kBufferBytes) return false;
    // The caller's buffer must hold the text and its terminator, up to 256 bytes, as no size is
    // passed.
    std::memcpy(destination, text_, length + 1);
    return true;
}

bool CIme::CopyResult(char* destination, std::size_t size) const
{
    // The size must include the terminator: a result of 5 bytes needs at least 6.
    if (state_ != kAccepted || result_.size() + 1 > size) return false;
    std::memcpy(destination, result_.c_str(), result_.size() + 1);
    return true;
}
