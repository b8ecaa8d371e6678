// Dialog windows in the desktop-window model the launcher was written for: a window holds its
// controls by number, a procedure receives its messages (WM_INITDIALOG, WM_COMMAND, WM_NOTIFY,
// WM_TIMER, WM_DESTROY), and the procedure reads and changes the controls through the dialog
// helpers below. The state lives here, in plain C++, so procedures run the same without a display;
// when the native toolkit is open, a view mirrors every window and control as a widget and turns
// the player's clicks back into messages.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/events.h"

class CDlgWindow;
using WndProc = intptr_t (*)(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
// Notification codes: WM_COMMAND carries (code << 16 | control number) in wParam, WM_NOTIFY a
// DlgNotify in lParam.
constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t CBN_SELCHANGE = 1;
constexpr uint32_t TCN_SELCHANGE = 0xFFFFFDD9u;  // -551
constexpr uintptr_t MakeCommandParam(int32_t control, uint32_t code)
{
    return (uintptr_t(code & 0xFFFF) << 16) | uintptr_t(control & 0xFFFF);
}
constexpr int32_t CommandControl(uintptr_t wParam) { return int32_t(wParam & 0xFFFF); }
constexpr uint32_t CommandCode(uintptr_t wParam) { return uint32_t((wParam >> 16) & 0xFFFF); }

struct DlgNotify {
    CDlgWindow* from = nullptr;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

enum class DlgControlKind { kButton, kCheckBox, kRadio, kComboBox, kEdit, kReportText, kLabel, kTab };

// One control of a template and, in a window, its current state.
struct DlgControl {
    int32_t id = 0;
    DlgControlKind kind = DlgControlKind::kLabel;
    std::string text;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t group = 0;  // radios of one group exclude each other
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> items;  // combo box entries, tab names
    int32_t selection = -1;
};

// A dialog template: its size, caption and controls, registered once under its name.
struct DlgTemplate {
    std::string name;
    std::string caption;
    int32_t width = 0, height = 0;
    std::vector<DlgControl> controls;
};
void RegisterDlgTemplate(const DlgTemplate& dialogTemplate);
const DlgTemplate* FindDlgTemplate(const std::string& name);

// What mirrors a window on the screen. Every change of the window's state is passed on.
class CDlgView {
public:
    virtual ~CDlgView() = default;
    virtual void ControlChanged(const DlgControl& control) = 0;
    virtual void WindowChanged() = 0;
    virtual void FocusChanged(int32_t control) = 0;
    virtual void TimerChanged(uint32_t timer, uint32_t milliseconds, bool running) = 0;
    // A control that shows the player's click (a button press) as the player would make it.
    virtual void Click(int32_t control) = 0;
};

class CDlgWindow {
public:
    CDlgWindow(const DlgTemplate& dialogTemplate, CDlgWindow* parent);
    ~CDlgWindow();
    CDlgWindow(const CDlgWindow&) = delete;
    CDlgWindow& operator=(const CDlgWindow&) = delete;

    // The procedure slots: the window's own and, for a dialog, the dialog procedure.
    [[nodiscard]] WndProc GetWindowProc() const { return windowProc_; }
    [[nodiscard]] WndProc GetDialogProc() const { return dialogProc_; }
    void SetWindowProc(WndProc proc) { windowProc_ = proc; }
    void SetDialogProc(WndProc proc) { dialogProc_ = proc; }
    [[nodiscard]] bool IsDialog() const { return dialogProc_ != nullptr; }

    // Named pointers stored on the window.
    void SetProp(const std::string& name, void* value) { properties_[name] = value; }
    [[nodiscard]] void* GetProp(const std::string& name) const;
    void RemoveProp(const std::string& name) { properties_.erase(name); }

    // The window's procedure, else its dialog procedure; 0 without either.
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam);

    CDlgWindow* GetParent() const { return parent_; }
    // Child windows (dialog pages) belong to their parent and end with it.
    CDlgWindow* CreateChild(const DlgTemplate& dialogTemplate, WndProc dialogProc, intptr_t param);
    [[nodiscard]] const std::vector<std::unique_ptr<CDlgWindow>>& GetChildren() const { return children_; }

    [[nodiscard]] const std::string& GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    struct Rect {
        int32_t x, y, width, height;
    };
    [[nodiscard]] Rect GetRect() const { return rect_; }
    void Move(int32_t x, int32_t y, int32_t width, int32_t height);
    [[nodiscard]] bool IsVisible() const { return visible_; }
    void Show(bool visible);
    [[nodiscard]] uint32_t GetStyle() const { return style_; }
    void SetStyle(uint32_t style) { style_ = style; }

    // Null for a number the window does not have.
    [[nodiscard]] const DlgControl* FindControl(int32_t id) const;

    // The dialog helpers; a number the window does not have changes nothing and reads 0 / empty.
    void CheckDlgButton(int32_t id, bool checked);
    [[nodiscard]] bool IsDlgButtonChecked(int32_t id) const;
    // Checks `id` and clears every other radio between first and last.
    void CheckRadioButton(int32_t first, int32_t last, int32_t id);
    void SetDlgItemInt(int32_t id, int32_t value);
    [[nodiscard]] int32_t GetDlgItemInt(int32_t id) const;
    void SetDlgItemText(int32_t id, const std::string& text);
    [[nodiscard]] std::string GetDlgItemText(int32_t id) const;
    void EnableDlgItem(int32_t id, bool enabled);
    // Combo boxes and tabs: entries and the selected entry (-1 none).
    int32_t AddItem(int32_t id, const std::string& text);
    void ResetItems(int32_t id);
    void SetCurSel(int32_t id, int32_t index);
    [[nodiscard]] int32_t GetCurSel(int32_t id) const;
    [[nodiscard]] std::string GetItemText(int32_t id, int32_t index) const;
    [[nodiscard]] int32_t GetItemCount(int32_t id) const;

    void SetFocus(int32_t id);
    // The control number that has the focus, 0 for none.
    [[nodiscard]] int32_t GetFocus() const { return focus_; }

    // The view sends WM_TIMER with the number every `milliseconds` while it runs.
    void SetTimer(uint32_t timer, uint32_t milliseconds);
    void KillTimer(uint32_t timer);
    [[nodiscard]] bool IsTimerRunning(uint32_t timer) const { return timers_.count(timer) != 0; }

    void EndDialog(int32_t result);
    [[nodiscard]] bool HasEnded() const { return ended_; }
    [[nodiscard]] int32_t GetEndResult() const { return endResult_; }

    // The view keeps what the player changes here (no message); the window sends the message.
    DlgControl* ControlForView(int32_t id);
    [[nodiscard]] const std::vector<DlgControl>& GetControls() const { return controls_; }
    void AttachView(std::unique_ptr<CDlgView> view);
    [[nodiscard]] CDlgView* GetView() const { return view_.get(); }
    // Presses a button the way the player does: through the view when there is one, else the
    // command the press sends.
    void Click(int32_t id);

private:
    DlgControl* Control(int32_t id);
    void Changed(const DlgControl& control);

    CDlgWindow* parent_;
    std::vector<std::unique_ptr<CDlgWindow>> children_;
    std::vector<DlgControl> controls_;
    std::map<std::string, void*> properties_;
    WndProc windowProc_ = nullptr;
    WndProc dialogProc_ = nullptr;
    std::string caption_;
    Rect rect_{};
    bool visible_ = true;
    uint32_t style_ = 0;
    int32_t focus_ = 0;
    std::set<uint32_t> timers_;
    bool ended_ = false;
    int32_t endResult_ = 0;
    std::unique_ptr<CDlgView> view_;
};

// Sends WM_DESTROY to the window and then to its children, depth first.
void DestroyDlgWindow(CDlgWindow& window);

// Opens the native toolkit on the display once; false without a display.
bool OpenDialogToolkit();
// Runs a modal dialog from its template: WM_INITDIALOG with the parameter, then the player's input
// until the procedure ends the dialog; WM_DESTROY follows. -1 when no toolkit display is open.
int32_t DialogBoxParam(const std::string& templateName, WndProc dialogProc, intptr_t param);
// A modeless child dialog of `parent` from its template, placed at the template's origin.
CDlgWindow* CreateDialogParam(const std::string& templateName, CDlgWindow* parent, WndProc dialogProc, intptr_t param);
// A message box with an OK button, modal over the owner's dialog when it is on the screen; its
// text also goes to stderr. Returns IDOK.
int32_t DlgMessageBox(CDlgWindow* owner, const std::string& text, const std::string& caption);
// Called with a modal dialog once it is on the screen (tests press its buttons from here).
using DialogShownHook = void (*)(CDlgWindow* dialog);
void SetDialogShownHook(DialogShownHook hook);
