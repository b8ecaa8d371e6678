/*
 * Passes a dialog window's messages to a C++ object found through a window property. Attach stores
 * the object under that property, remembers the procedure in the window's slot and puts the shared
 * procedure there; the shared procedure then looks the object up for each message, and the base
 * WindowProc hands on what a class leaves to it. Detach undoes the binding and clears the fields,
 * while WM_DESTROY undoes it and leaves them.
 */
#include "librariesandsdks/dxtools/window/wndbase.h"

namespace {
constexpr const char* kWndBaseProperty = "CPP_CLASS";
}  // namespace

intptr_t DefDlgWindowProc(CDlgWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

intptr_t CWndBase::WindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (previousProc_ != nullptr) return previousProc_(window, message, wParam, lParam);
    return dialog_ ? 0 : DefDlgWindowProc(window, message, wParam, lParam);
}

int32_t CWndBase::Attach(CDlgWindow* window)
{
    if (window == nullptr) return 0;
    window_ = window;
    dialog_ = window->IsDialog();
    window->SetProp(kWndBaseProperty, this);
    const WndProc current = dialog_ ? window->GetDialogProc() : window->GetWindowProc();
    // A slot that already holds the shared procedure is left alone. Saving that one as previous
    // would make WindowProc call back into itself without end.
    if (current != CWndBaseSharedProc) {
        previousProc_ = current;
        if (dialog_) {
            window->SetDialogProc(CWndBaseSharedProc);
        } else {
            window->SetWindowProc(CWndBaseSharedProc);
        }
    }
    return 1;
}

void CWndBase::Unhook()
{
    // With no saved procedure the slot keeps the shared one, which finds no property from then on
    // and treats the window as unbound.
    if (previousProc_ != nullptr) {
        if (dialog_) {
            window_->SetDialogProc(previousProc_);
        } else {
            window_->SetWindowProc(previousProc_);
        }
    }
    window_->RemoveProp(kWndBaseProperty);
}

int32_t CWndBase::Detach()
{
    if (window_ == nullptr) return 0;
    Unhook();
    window_ = nullptr;
    previousProc_ = nullptr;
    return 1;
}

void CWndBase::MoveTo(int32_t x, int32_t y)
{
    if (window_ == nullptr) return;
    const CDlgWindow::Rect rect = window_->GetRect();
    window_->Move(x, y, rect.width, rect.height);
}

void CWndBase::MoveBelow(const CDlgWindow* other, int32_t, int32_t offset)
{
    if (window_ == nullptr || other == nullptr) return;
    const CDlgWindow::Rect rect = window_->GetRect();
    const CDlgWindow::Rect otherRect = other->GetRect();
    window_->Move(otherRect.x, otherRect.y + offset, rect.width, rect.height);
}

void CWndBase::SetStyle(uint32_t style)
{
    if (window_ != nullptr) window_->SetStyle(style);
}

void CWndBase::Move(int32_t x, int32_t y, int32_t width, int32_t height, bool)
{
    if (window_ != nullptr) window_->Move(x, y, width, height);
}

intptr_t CWndBaseSharedProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    auto* object = static_cast<CWndBase*>(window->GetProp(kWndBaseProperty));
    if (object == nullptr) {
        if ((message == host::WM_NCCREATE || message == host::WM_CREATE) && lParam != 0) {
            object = static_cast<CWndBase*>(reinterpret_cast<const CreateStruct*>(lParam)->createParams);
        } else if (message == host::WM_INITDIALOG) {
            object = reinterpret_cast<CWndBase*>(lParam);
        }
        if (object == nullptr) {
            return window->IsDialog() ? 0 : DefDlgWindowProc(window, message, wParam, lParam);
        }
        // Binding comes before the dispatch, so the object's own WindowProc also receives the
        // creation message.
        object->Attach(window);
    }
    const intptr_t result = object->WindowProc(window, message, wParam, lParam);
    // Unhooking waits until the handler has run with the window still bound. The handler may call
    // Detach, which empties window_, hence the test; it must not delete the object, which is read
    // again here.
    if (message == host::WM_DESTROY && object->window_ != nullptr) object->Unhook();
    return result;
}
