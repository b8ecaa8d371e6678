/*
 * Brings messages from three sources to the thread that owns the main window: sends from other
 * threads, posted messages and SDL events. PeekMessage serves them in that order; the program then
 * passes what it got to DispatchMessage, which calls the window procedure, and the procedure can
 * leave the rest to DefWindowProc. Sends differ: they are dispatched inside PeekMessage itself,
 * and the blocked sender is woken with the result. The two queues and the cancel flag are shared
 * between threads under one mutex, which is not held while a procedure runs.
 */
#include "host/events.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <chrono>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "host/input_keys.h"
#include "host/instance.h"
#include "host/window_impl.h"

namespace host {
namespace {

// One send from another thread. The sender and the queue share ownership, so a sender that gives
// up can leave while the owner is still dispatching the message.
struct SentMessage {
    Message message;
    intptr_t result = 0;
    bool done = false;
};

// Guards both queues, the cancel flag, and the result and done fields of each queued send. Both
// condition variables are used with it.
std::mutex g_queueMutex;
std::condition_variable g_sentDone;
// Signalled whenever a message is sent or posted, so the owning thread can wait for work.
std::condition_variable g_queueChanged;
std::deque<Message> g_posted;
std::deque<std::shared_ptr<SentMessage>> g_sent;
// Once set, it stays set until ResetMessageQueue, so sends from other threads keep returning 0
// without queueing.
bool g_sendCancelled = false;
// Time stamp of the last focus gain, so the click that activated the window can be told apart.
Uint32 g_focusGainedAt = 0;
bool g_focusGainedPending = false;

constexpr Uint32 kActivationClickWindowMs = 100;

// Takes one send at a time and releases the lock before dispatching, because the procedure may
// itself send or post, and PostMessage takes the same mutex. The queue is looked at afresh in each
// round, so sends that arrive meanwhile are handled too.
void HandleSentMessages()
{
    for (;;) {
        std::shared_ptr<SentMessage> item;
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            if (g_sent.empty()) {
                return;
            }
            item = g_sent.front();
            g_sent.pop_front();
        }
        const intptr_t result = DispatchMessage(item->message);
        {
            std::lock_guard<std::mutex> lock(g_queueMutex);
            item->result = result;
            item->done = true;
        }
        // Wakes all waiting senders, since they share one condition variable; each checks its own
        // item and goes back to sleep if it is not done.
        g_sentDone.notify_all();
    }
}

// Puts x in the low 16 bits and y in the next 16. The masks keep a negative x from spilling into
// y: x = -1, y = 2 gives 0x0002FFFF, so a reader must sign-extend each half.
intptr_t PackPoint(int32_t x, int32_t y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) | ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

// Turns one SDL event into a message; false when the event has no message.
bool TranslateEvent(const SDL_Event& event, Window* window, Message* out)
{
    if (window == nullptr) {
        return false;
    }
    *out = Message{window, WM_NULL, 0, 0};
    switch (event.type) {
    // SDL_QUIT names no window, so it is taken as a close request for the main one. After the
    // close it yields nothing.
    case SDL_QUIT:
        if (window->closed) {
            return false;
        }
        out->message = WM_CLOSE;
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window->sdl)) {
            return false;  // another window (a device's hidden one)
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out->message = WM_CLOSE;
            return !window->closed;
        case SDL_WINDOWEVENT_MOVED:
            out->message = WM_MOVE;
            out->lParam = PackPoint(event.window.data1, event.window.data2);
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->message = WM_SIZE;
            out->lParam = PackPoint(event.window.data1, event.window.data2);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Kept for the mouse branch below, which compares it with the time stamp of the next
            // click.
            g_focusGainedAt = event.window.timestamp;
            g_focusGainedPending = true;
            out->message = WM_SETFOCUS;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out->message = WM_KILLFOCUS;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int32_t vk = ScancodeToVirtualKey(event.key.keysym.scancode);
        if (vk == 0) {
            return false;
        }
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        const bool down = event.type == SDL_KEYDOWN;
        // F10 and Alt count as system keys by themselves, even when the modifier state carries no
        // Alt bit.
        const bool system = alt || vk == VK_F10 || vk == VK_MENU;
        out->message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        out->wParam = static_cast<uintptr_t>(vk);
        // Desktop key layout: repeat count 1 in the low bits, bit 29 for Alt, bit 30 for a key
        // that was down before, bit 31 for a release. Releasing a key with Alt held gives
        // 0xE0000001; a first plain press gives 1.
        uint32_t bits = 1;
        if (alt) bits |= 1u << 29;
        if (!down || event.key.repeat != 0) bits |= 1u << 30;
        if (!down) bits |= 1u << 31;
        out->lParam = static_cast<intptr_t>(bits);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT) {
            out->message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            out->message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        } else {
            return false;
        }
        out->lParam = PackPoint(event.button.x, event.button.y);
        // With focus gained at 1000 ms, a press at 1080 asks the procedure, while one at 1101 is
        // ordinary input. The unsigned difference stays right when the tick counter wraps. The
        // pending flag is cleared before asking because a swallowed press returns before the reset
        // below. Only the press is withheld; its release is translated as usual.
        if (down && g_focusGainedPending && event.button.timestamp - g_focusGainedAt <= kActivationClickWindowMs) {
            // The click that brought the window to the front: ask the procedure whether it is
            // to be seen as input.
            g_focusGainedPending = false;
            if (DispatchMessage(Message{window, WM_MOUSEACTIVATE, 0, HTCLIENT}) == MA_ACTIVATEANDEAT) {
                return false;
            }
        }
        g_focusGainedPending = false;
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

namespace {

// Set by the hang-up signal; the message pump turns it into a quit event, as SDL does for SIGINT
// and SIGTERM, so the program shuts down and saves its settings.
std::atomic<bool> g_hangUp{false};
// A signal handler may only touch atomics that are lock-free; a lock could be held by the very
// code it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

// Does no more than set the flag, since SDL calls are not allowed in a signal handler.
extern "C" void OnHangUp(int) { g_hangUp.store(true); }

}  // namespace

void CloseOnHangUp()
{
    struct sigaction previous {};
    // Passing no new action only reads the present one. A second call finds OnHangUp installed and
    // changes nothing.
    if (sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) {
        return;  // ignored (nohup) or handled by someone else: left as it is
    }
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool PeekMessage(Message* message)
{
    HandleSentMessages();
    Window* window = GetMainWindow();
    if (TakeActivationRequest() && window != nullptr && !window->closed) {
        RaiseWindow(window);
    }
    {
        // Posted messages go ahead of SDL events, so a queued WM_QUIT is returned before pending
        // input.
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_posted.empty()) {
            *message = g_posted.front();
            g_posted.pop_front();
            return true;
        }
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    // Reading and clearing in one step pushes one quit event per request. Until SDL events are
    // initialised the return above leaves the flag set, so an early signal is not lost.
    if (g_hangUp.exchange(false)) {
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    SDL_Event event;
    // Events without a message are consumed here, and the loop goes on to the next one.
    while (SDL_PollEvent(&event) != 0) {
        if (TranslateEvent(event, window, message)) {
            return true;
        }
    }
    return false;
}

void WaitMessage(uint32_t timeoutMs)
{
    // The flag is not part of the wait condition below, so it is tested first; PeekMessage then
    // turns it into a quit event.
    if (g_hangUp.load()) {
        return;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
            return;
        }
    }
    std::unique_lock<std::mutex> lock(g_queueMutex);
    // The condition is tested before sleeping, so a message queued before this call ends the wait
    // at once.
    g_queueChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [] { return !g_sent.empty() || !g_posted.empty(); });
}

intptr_t DispatchMessage(const Message& message)
{
    Window* window = message.window;
    if (window == nullptr || window->proc == nullptr) {
        return 0;
    }
    return window->proc(window, message.message, message.wParam, message.lParam);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        if (!window->closed) {
            // WM_DESTROY goes out while the window is still marked open, so the procedure can
            // still send messages to it during its clean-up. The closed test above keeps a later
            // WM_CLOSE from sending it again.
            if (window->proc != nullptr) {
                window->proc(window, WM_DESTROY, 0, 0);
            }
            window->closed = true;
            ShowWindow(window, false);
            // Like a destroyed window, a closed one takes no more sent messages.
            g_sentDone.notify_all();
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still matches SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0u) == SC_CLOSE) {
            return DefWindowProc(window, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_GETMINMAXINFO: {
        const auto* info = reinterpret_cast<const MinMaxInfo*>(lParam);
        if (info != nullptr) {
            SetWindowSizeLimits(window, info->minTrackWidth, info->minTrackHeight, info->maxTrackWidth,
                                info->maxTrackHeight);
        }
        return 0;
    }
    default:
        return 0;
    }
}

intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (window == nullptr || window->closed) {
        return 0;
    }
    // The owner must not queue, as it would wait for itself to pump. This path also comes before
    // the cancel test, so the owner's own sends work after CancelSentMessages.
    if (std::this_thread::get_id() == window->owner) {
        return DispatchMessage(Message{window, message, wParam, lParam});
    }
    auto item = std::make_shared<SentMessage>();
    item->message = Message{window, message, wParam, lParam};
    std::unique_lock<std::mutex> lock(g_queueMutex);
    if (g_sendCancelled) {
        return 0;
    }
    g_sent.push_back(item);
    g_queueChanged.notify_all();
    g_sentDone.wait(lock, [&] { return item->done || g_sendCancelled || window->closed; });
    // A finished item wins over a cancel that arrives at the same time. An item the owner has
    // already taken is no longer in the queue, and the search then finds nothing.
    if (!item->done) {
        // Released without being handled: take it back out of the queue.
        for (auto it = g_sent.begin(); it != g_sent.end(); ++it) {
            if (*it == item) {
                g_sent.erase(it);
                break;
            }
        }
        return 0;
    }
    return item->result;
}

void PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_posted.push_back(Message{window, message, wParam, lParam});
    }
    g_queueChanged.notify_all();
}

void PostQuitMessage(int32_t exitCode)
{
    // Carries no window, so DispatchMessage would ignore it: the message loop must recognise
    // WM_QUIT itself. The cast through 32 bits makes exit code -1 arrive as 0xFFFFFFFF, not
    // sign-extended.
    PostMessage(nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

void CancelSentMessages()
{
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        g_sendCancelled = true;
    }
    g_sentDone.notify_all();
}

void ResetMessageQueue()
{
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_posted.clear();
    g_sent.clear();
    // Lets other threads' sends queue and wait again after an earlier CancelSentMessages.
    g_sendCancelled = false;
    g_focusGainedPending = false;
}

bool IsKeyHeld(int32_t virtualKey)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    const SDL_Keymod mod = SDL_GetModState();
    // The modifier masks cover the left and right key alike.
    switch (virtualKey) {
    case VK_MENU:
        return (mod & KMOD_ALT) != 0;
    case VK_SHIFT:
        return (mod & KMOD_SHIFT) != 0;
    case VK_CONTROL:
        return (mod & KMOD_CTRL) != 0;
    default:
        break;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    // Searches from scancode to virtual key, so any held scancode that translates to the key is
    // enough.
    for (int scancode = 0; scancode < count; ++scancode) {
        if (state[scancode] != 0 &&
            ScancodeToVirtualKey(scancode) == virtualKey) {
            return true;
        }
    }
    return false;
}

}  // namespace host
