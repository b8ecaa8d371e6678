// Messages of the main window, in the desktop-window model the window code was written for:
// the owning thread takes one message at a time (PeekMessage) and hands it to the window
// procedure (DispatchMessage); another thread can send a message and wait until the owner has
// handled it (SendMessage). SDL events become messages: close, move, size, focus, keys and mouse
// buttons. Numeric values of the messages are those the window code and its data rely on.
#pragma once

#include <cstdint>

#include "host/window.h"

namespace host {

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_NOTIFY = 0x004E;
constexpr uint32_t WM_NCCREATE = 0x0081;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MENUCHAR = 0x0120;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr intptr_t HTCLIENT = 1;
constexpr intptr_t MA_ACTIVATEANDEAT = 2;

// Virtual-key codes the window code tests.
constexpr int32_t VK_BACK = 0x08;
constexpr int32_t VK_RETURN = 0x0D;
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr int32_t VK_F4 = 0x73;
constexpr int32_t VK_F10 = 0x79;

struct Message {
    Window* window = nullptr;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// lParam of WM_GETMINMAXINFO: the procedure fills the tracking limits of the client area.
struct MinMaxInfo {
    int32_t minTrackWidth = 0;
    int32_t minTrackHeight = 0;
    int32_t maxTrackWidth = 0;
    int32_t maxTrackHeight = 0;
};

// Owning thread: first handles every message other threads sent, then takes at most one posted
// message or SDL event and turns it into a message. False when there was none. WM_QUIT is
// returned like any other message (its wParam is the exit code).
bool PeekMessage(Message* message);
// Owning thread: returns once a message was sent or posted, an SDL event is waiting, or the
// time-out passed, whichever comes first; at once when one is waiting already. Lets the message
// loop idle without polling.
void WaitMessage(uint32_t timeoutMs);
// A hang-up signal (SIGHUP) closes the window like SIGINT and SIGTERM do; installed with the video
// system, unless the signal is ignored or handled already.
void CloseOnHangUp();

// Hands a message to the procedure of its window; the procedure's result (0 without a window).
intptr_t DispatchMessage(const Message& message);

// What the desktop does with a message the procedure does not handle: WM_CLOSE destroys the
// window for the program (WM_DESTROY is sent; the SDL window lives on until DestroyMainWindow);
// WM_GETMINMAXINFO applies the limits; everything else is ignored. Returns 0.
intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// On the owning thread: calls the procedure at once. On another thread: queues the message for
// the owner and waits until the owner has handled it in PeekMessage, then returns the result.
// Once CancelSentMessages was called, waiting senders are released and later sends return 0 at
// once, so a thread that sends cannot block a shut-down that no longer pumps messages.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Queues a message for the owning thread; safe from any thread.
void PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Queues WM_QUIT with the exit code.
void PostQuitMessage(int32_t exitCode);

// Releases every thread waiting in SendMessage (result 0); later sends do not wait.
void CancelSentMessages();

// Forgets queued and cancelled state (a new program run in the same process, tests).
void ResetMessageQueue();

// Whether the key is held now (GetKeyState < 0). Alt, Shift and Control come from SDL's modifier
// state, other keys from its keyboard state.
bool IsKeyHeld(int32_t virtualKey);

}  // namespace host
