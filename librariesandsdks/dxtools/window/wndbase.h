// A window object of the program bound to one dialog window: the window's messages go through the
// shared procedure to the object's WindowProc, which a class overrides for the messages it handles.
#pragma once

#include <cstdint>

#include "librariesandsdks/dxtools/window/dlgwindow.h"

// Creation parameter of WM_NCCREATE and WM_CREATE (lParam points to it).
struct CreateStruct {
    void* createParams = nullptr;
};

class CWndBase {
public:
    virtual ~CWndBase() = default;
    // The previous procedure when there is one; else 0 for a dialog and the default for a window.
    virtual intptr_t WindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Binds the object to the window (property "CPP_CLASS") and routes the window's procedure slot
    // (the dialog procedure for a dialog) through the shared procedure. Null window: 0.
    int32_t Attach(CDlgWindow* window);
    // Puts the previous procedure back and removes the property. No window: 0.
    int32_t Detach();

    void MoveTo(int32_t x, int32_t y);
    // To the other window's left edge and its top plus the offset, keeping this window's size.
    void MoveBelow(const CDlgWindow* other, int32_t ignored, int32_t offset);
    void SetStyle(uint32_t style);
    void Move(int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);

    [[nodiscard]] CDlgWindow* GetWindow() const { return window_; }
    [[nodiscard]] WndProc GetPreviousProc() const { return previousProc_; }
    [[nodiscard]] bool IsDialog() const { return dialog_; }

private:
    friend intptr_t CWndBaseSharedProc(CDlgWindow*, uint32_t, uintptr_t, intptr_t);
    // Restores the slot and removes the property, leaving the fields as they are.
    void Unhook();

    CDlgWindow* window_ = nullptr;
    WndProc previousProc_ = nullptr;
    bool dialog_ = false;
};

// The procedure every bound window runs: finds the object (binding it on the creation messages)
// and calls its WindowProc; on WM_DESTROY the window is unbound after the call.
intptr_t CWndBaseSharedProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// What a window does with a message nobody handles: nothing (0).
intptr_t DefDlgWindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
