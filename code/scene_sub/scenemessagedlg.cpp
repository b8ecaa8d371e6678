/*
 * Runs a modal message window as a small state machine: closed, opening, open, closing and closed
 * again. Setup clears everything and picks the choices, so texts, cursor and input option have to
 * be set after it and before Open. Update then advances one frame per call, reads the installed
 * input source only in the open state, and remembers an answer in pendingCode_. The answer reaches
 * finishCode_ through Finish, once the closing fade is over or when Close is told to end at once.
 */
#include "code/scene_sub/scenemessagedlg.h"

#include <algorithm>
#include <atomic>

#include "librariesandsdks/gamelibrary/bmpfontgen.h"

namespace {
std::atomic<SceneDialogInputFn> g_input{nullptr};
}  // namespace

void SetSceneDialogInputSource(SceneDialogInputFn source) { g_input = source; }

void CSaveLoadMessageWindow::Setup(int kind, int)
{
    Reset();
    kind_ = kind;
    switch (kind) {
    case 0:
        items_ = {{"ACCEPT", 2}, {"CANCEL", 1}};
        cursor_ = 1;
        break;
    case 1: items_ = {{"YES", 2}, {"NO", 1}}; break;
    case 2: items_ = {{"OK", 2}}; break;
    default: break;
    }
}

void CSaveLoadMessageWindow::SetMessageText(const std::string& text)
{
    lines_.assign(1, text);
}

void CSaveLoadMessageWindow::AddLine(const std::string& text)
{
    lines_.push_back(text);
}

// An unknown id leaves the cursor where it is; if an id occurs twice, the later item gets it.
void CSaveLoadMessageWindow::SelectItemById(int32_t id)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) cursor_ = int(i);
    }
}

int32_t CSaveLoadMessageWindow::GetCursorId() const
{
    return cursor_ >= 0 && size_t(cursor_) < items_.size() ? items_[size_t(cursor_)].id : -1;
}

void CSaveLoadMessageWindow::Open()
{
    state_ = State::kOpening;
    frames_ = 0;
    finishCode_ = 0;
    pendingCode_ = 1;
}

void CSaveLoadMessageWindow::Update()
{
    switch (state_) {
    case State::kClosed: return;
    case State::kOpening:
        if (++frames_ >= kFadeFrames) state_ = State::kOpen;
        return;
    case State::kOpen: {
        // The countdown runs only for kind 5 and only while open: a timeout of 3 closes the window
        // on the third open frame, and 0 leaves it open.
        if (kind_ == 5 && timeout > 0 && --timeout == 0) {
            Close(0);
            return;
        }
        const SceneDialogInputFn source = g_input.load();
        // Leaving here on an empty list also protects the remainder by items_.size() below from
        // dividing by zero.
        if (acceptedButtons_ == 0 || items_.empty() || source == nullptr) return;
        const uint32_t input = source();
        // Moves are applied before the answer, so left and confirm in the same frame answer with
        // the newly chosen item.
        if (input & (kDialogInputLeft | kDialogInputUp)) cursor_ = cursor_ > 0 ? cursor_ - 1 : int(items_.size()) - 1;
        if (input & (kDialogInputRight | kDialogInputDown)) cursor_ = (cursor_ + 1) % int(items_.size());
        // Cancel is tested first and wins when both buttons arrive together.
        if (input & kDialogInputCancel) {
            pendingCode_ = 1;
            state_ = State::kClosing;
            frames_ = 0;
        } else if (input & kDialogInputConfirm) {
            pendingCode_ = GetCursorId() == 2 ? 2 : 1;
            state_ = State::kClosing;
            frames_ = 0;
        }
        return;
    }
    case State::kClosing:
        if (++frames_ >= kFadeFrames) Finish(pendingCode_);
        return;
    }
}

void CSaveLoadMessageWindow::Draw()
{
    if (state_ == State::kClosed) return;
    CBMFont* font = nullptr;
    for (int slot = 0; slot < 128 && font == nullptr; ++slot) {
        CBMFont* candidate = GetBMFont(slot);
        if (candidate != nullptr && candidate->GetTextWidth("A") > 0) font = candidate;
    }
    if (font == nullptr) return;
    // The fades show as the text's alpha.
    const int step = state_ == State::kOpening ? frames_ : state_ == State::kClosing ? kFadeFrames - frames_ : kFadeFrames;
    // Halfway through a fade, step 4 of 8 gives 255 * 4 / 8 = 127 as alpha.
    const uint32_t alpha = uint32_t(255 * std::max(0, std::min(step, kFadeFrames)) / kFadeFrames) << 24;
    int y = 300;
    for (const std::string& line : lines_) {
        font->DrawText(nullptr, 640 - int(font->GetTextWidth(line.c_str())) / 2, y, line.c_str(), alpha | 0xFFFFFF, layer[0]);
        y += 40;
    }
    // Choices are 120 pixels apart and start half their total width left of 640: two of them begin
    // at 520.
    int x = 640 - 120 * int(items_.size()) / 2;
    for (size_t i = 0; i < items_.size(); ++i) {
        const std::string text = (int(i) == cursor_ ? "> " : "  ") + items_[i].text;
        font->DrawText(nullptr, x, y + 20, text.c_str(), alpha | (int(i) == cursor_ ? 0xFFFF40 : 0xC0C0C0), layer[1]);
        x += 120;
    }
}

void CSaveLoadMessageWindow::Close(int mode)
{
    if (state_ == State::kClosed) return;
    if (mode == 1) {
        // An answer already fading out is kept when the window is ended at once; otherwise the
        // code is 1.
        Finish(state_ == State::kClosing ? pendingCode_ : 1);
    } else if (state_ != State::kClosing) {
        pendingCode_ = 1;
        state_ = State::kClosing;
        frames_ = 0;
    }
}

// The public layer and timeout fields are not touched here and carry over into the next use.
void CSaveLoadMessageWindow::Reset()
{
    state_ = State::kClosed;
    kind_ = -1;
    frames_ = 0;
    cursor_ = 0;
    pendingCode_ = 1;
    finishCode_ = 0;
    acceptedButtons_ = 0;
    lines_.clear();
    items_.clear();
}

void CSaveLoadMessageWindow::Finish(int32_t code)
{
    state_ = State::kClosed;
    finishCode_ = code;
}
