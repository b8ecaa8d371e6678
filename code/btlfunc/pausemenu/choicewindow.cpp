/*
 * Runs one shared list window as a small state machine: fade in, take input, fade out, closed. The
 * caller sets the entries, opens the window, writes the input fields and calls UpdateChoiceWindow
 * once per frame until resultReady is set, then reads cancelled and result. Step makes every
 * cursor move, so the scroll position follows the cursor. ChoiceWindowRows turns the current state
 * into rows to draw.
 */
#include "code/btlfunc/pausemenu/choicewindow.h"

#include <algorithm>

#include "code/btlfunc/world/btlglobals.h"

namespace {

constexpr int32_t kCursorSound = 150, kDecideSound = 156, kCancelSound = 143;
constexpr int32_t kAlphaStep = 40;

CHOICE_WINDOW g_window;
std::function<void(int32_t)> g_sound;

void PlaySound(int32_t element)
{
    // A sound function that has been set replaces the battle's sound service; with neither a
    // function nor a current battle the call is silent.
    if (g_sound) {
        g_sound(element);
    } else if (CBattleWorld* w = CurrentBattle()) {
        w->Services().sound->PlayListSound("normal_se", element);
    }
}

int32_t Count() { return int32_t(g_window.entries.size()); }

void SetState(int32_t state)
{
    g_window.state = state;
    // Makes the next update restart the frame counter for the new state.
    g_window.firstFrame = 1;
}

// One step with wrap-around, keeping one entry of margin visible at both edges.
void Step(int32_t step)
{
    CHOICE_WINDOW& w = g_window;
    const int32_t n = Count();
    if (n <= 0) return;
    w.cursor += step;
    if (w.cursor >= n) w.cursor = 0;
    if (w.cursor < 0) w.cursor = n - 1;
    // The first and last entries have no neighbour to show beyond them, so the list is simply
    // pinned to its start or end there.
    if (n <= CHOICE_WINDOW::kVisible || w.cursor == 0) {
        w.firstVisible = 0;
    } else if (w.cursor == n - 1) {
        w.firstVisible = n - CHOICE_WINDOW::kVisible;
    } else if (step < 0) {
        while (w.firstVisible > 0 && w.cursor - 1 < w.firstVisible) --w.firstVisible;
    } else {
        // Scrolls until the entry after the cursor is visible too, and stops at the last full page
        // so that no empty rows appear.
        while (w.firstVisible < n - CHOICE_WINDOW::kVisible && w.cursor + 1 > w.firstVisible + CHOICE_WINDOW::kVisible - 1)
            ++w.firstVisible;
    }
}

} // namespace

CHOICE_WINDOW& ChoiceWindow() { return g_window; }
void SetChoiceWindowSound(std::function<void(int32_t)> play) { g_sound = std::move(play); }
void PlayMenuSound(int32_t element) { PlaySound(element); }

void SetChoiceWindowTitle(const std::string& text) { g_window.title = text; }
void SetChoiceWindowEntries(const std::vector<std::string>& entries) { g_window.entries = entries; }

void OpenChoiceWindow(int32_t index, int32_t kind)
{
    CHOICE_WINDOW& w = g_window;
    // Cleared even when the opening is refused below, so an earlier answer is not taken for a new
    // one.
    w.resultReady = 0;
    if (w.entries.empty() || w.open) return;
    const int32_t n = Count();
    index = std::clamp(index, 0, n - 1);
    w.open = 1;
    w.alpha = 0;
    w.direction = 0;
    w.confirm = w.cancel = w.square = 0;
    w.cursor = w.result = index;
    w.kind = kind;
    // No default entry after opening; a caller that wants one for the square input sets it after
    // this call.
    w.defaultIndex = -1;
    // The window counts as cancelled, with the opening index as its result, until an entry is
    // confirmed.
    w.cancelled = 1;
    // Puts the chosen entry on the sixth row where the list allows: index 12 starts the view at 7,
    // index 3 at 0.
    w.firstVisible = n <= CHOICE_WINDOW::kVisible ? 0 : std::clamp(index - 5, 0, n - CHOICE_WINDOW::kVisible);
    w.cursorStyle = 1;
    w.frame = 0;
    SetState(CHOICE_WINDOW::kOpening);
}

void UpdateChoiceWindow()
{
    CHOICE_WINDOW& w = g_window;
    if (w.firstFrame) {
        w.firstFrame = 0;
        w.frame = 0;
    }
    switch (w.state) {
    case CHOICE_WINDOW::kOpening:
        // From 0 in steps of 40 the seventh update reaches 255 (240 + 40, capped). Input is first
        // read on the update after that.
        w.alpha = std::min(255, w.alpha + kAlphaStep);
        if (w.alpha >= 255) SetState(CHOICE_WINDOW::kOpen);
        break;
    case CHOICE_WINDOW::kOpen:
        // One input is handled per update: a direction goes before confirm, confirm before cancel,
        // cancel before square.
        if (w.direction == 2 || w.direction == 8) {
            Step(w.direction == 2 ? 1 : -1);
            PlaySound(kCursorSound);
        } else if (w.direction == 6 || w.direction == 4) {
            const int32_t step = w.direction == 6 ? 1 : -1;
            for (int i = 0; i < CHOICE_WINDOW::kVisible; ++i) {
                Step(step);
                // A page move halts at either end instead of wrapping past it; started on the last
                // entry, a forward move wraps to the first and stops there.
                if (w.cursor == 0 || w.cursor == Count() - 1) break;
            }
            PlaySound(kCursorSound);
        } else if (w.confirm) {
            w.cancelled = 0;
            w.result = w.cursor;
            PlaySound(kDecideSound);
            SetState(CHOICE_WINDOW::kClosing);
        } else if (w.cancel) {
            w.cancelled = 1;
            PlaySound(kCancelSound);
            SetState(CHOICE_WINDOW::kClosing);
        } else if (w.square && w.defaultIndex >= 0 && w.defaultIndex < Count() && w.defaultIndex != w.cursor) {
            // Walks one entry at a time so that the view scrolls along. The range check above
            // guarantees that the walk arrives, and the sound plays once for the whole jump.
            const int32_t step = w.defaultIndex < w.cursor ? -1 : 1;
            while (w.cursor != w.defaultIndex) Step(step);
            PlaySound(kDecideSound);
        }
        break;
    case CHOICE_WINDOW::kClosing:
        w.alpha = std::max(0, w.alpha - kAlphaStep);
        if (w.alpha <= 0) {
            SetState(CHOICE_WINDOW::kClosed);
            // The result is announced only when the fade-out is complete, in the same update that
            // allows the window to be opened again.
            w.open = 0;
            w.resultReady = 1;
        }
        break;
    default: break;
    }
    ++w.frame;
}

// Title and entries go as well, so they must be set again before the next opening; the sound
// function stays.
void ClearChoiceWindow()
{
    // The window's owner is going: an open window closes with it, or it would take the next
    // menu's input and refuse to open again.
    g_window = CHOICE_WINDOW{};
}

std::vector<CHOICE_WINDOW_ROW> ChoiceWindowRows()
{
    std::vector<CHOICE_WINDOW_ROW> rows;
    // A fully transparent window gives no rows, which includes the time between opening and the
    // first update.
    if (g_window.alpha == 0) return rows;
    for (int32_t i = 0; i < CHOICE_WINDOW::kVisible && g_window.firstVisible + i < Count(); ++i) {
        const int32_t index = g_window.firstVisible + i;
        rows.push_back({index, 130 + 36 * i, index == g_window.cursor});
    }
    return rows;
}
