/*
 * Keeps dialog windows as plain data: each window copies its controls from a registered template
 * and looks them up by number. Changes go into that state first and are then passed to the
 * attached view, if there is one, so a window without a view still works. DialogBoxParam runs a
 * modal dialog from the first message to the last, while CreateDialogParam adds a child page that
 * its parent owns. Templates must be registered before either is called. The template registry,
 * the toolkit flag and the shown hook are shared by the whole process.
 */
#include "librariesandsdks/dxtools/window/dlgwindow.h"

#include <cstdio>
#include <cstdlib>

#include "librariesandsdks/dxtools/window/dlgtoolkit.h"

namespace {

// The registry is built on first use, so a template can be registered even during static
// initialization. Map entries stay put as others are added, which keeps pointers from
// FindDlgTemplate valid.
std::map<std::string, DlgTemplate>& DlgTemplates()
{
    static std::map<std::string, DlgTemplate> templates;
    return templates;
}

DialogShownHook g_dialogShownHook = nullptr;
bool g_toolkitOpen = false;

}  // namespace

void RegisterDlgTemplate(const DlgTemplate& dialogTemplate)
{
    // Registering a name again overwrites the earlier template in place.
    DlgTemplates()[dialogTemplate.name] = dialogTemplate;
}

const DlgTemplate* FindDlgTemplate(const std::string& name)
{
    const auto found = DlgTemplates().find(name);
    return found == DlgTemplates().end() ? nullptr : &found->second;
}

// The controls are copied, so changes in one window never reach the template or another window
// made from it. No method adds or removes controls later, so pointers to them last as long as the
// window.
CDlgWindow::CDlgWindow(const DlgTemplate& dialogTemplate, CDlgWindow* parent)
    : parent_(parent),
      controls_(dialogTemplate.controls),
      caption_(dialogTemplate.caption),
      rect_{0, 0, dialogTemplate.width, dialogTemplate.height}
{
}

CDlgWindow::~CDlgWindow()
{
    // Children first: their views sit inside this window's view.
    children_.clear();
    view_.reset();
}

void* CDlgWindow::GetProp(const std::string& name) const
{
    const auto found = properties_.find(name);
    return found == properties_.end() ? nullptr : found->second;
}

// A window procedure takes the message entirely; the dialog procedure then runs only if the window
// procedure calls it itself.
intptr_t CDlgWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (windowProc_ != nullptr) return windowProc_(this, message, wParam, lParam);
    if (dialogProc_ != nullptr) return dialogProc_(this, message, wParam, lParam);
    return 0;
}

CDlgWindow* CDlgWindow::CreateChild(const DlgTemplate& dialogTemplate, WndProc dialogProc, intptr_t param)
{
    // Children are held by pointer, so the returned address survives growth of the list. The
    // caller must not delete it.
    children_.push_back(std::make_unique<CDlgWindow>(dialogTemplate, this));
    CDlgWindow* child = children_.back().get();
    child->SetDialogProc(dialogProc);
    // The view comes before WM_INITDIALOG so that what the procedure sets up there reaches the
    // screen.
    if (view_ != nullptr) child->AttachView(CreateToolkitView(*child));
    child->Send(host::WM_INITDIALOG, 0, param);
    return child;
}

void CDlgWindow::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (view_ != nullptr) view_->WindowChanged();
}

void CDlgWindow::Move(int32_t x, int32_t y, int32_t width, int32_t height)
{
    rect_ = {x, y, width, height};
    if (view_ != nullptr) view_->WindowChanged();
}

void CDlgWindow::Show(bool visible)
{
    visible_ = visible;
    if (view_ != nullptr) view_->WindowChanged();
}

const DlgControl* CDlgWindow::FindControl(int32_t id) const
{
    for (const DlgControl& control : controls_) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

DlgControl* CDlgWindow::Control(int32_t id)
{
    return const_cast<DlgControl*>(FindControl(id));
}

// Gives the view write access without a ControlChanged call, so a player's change is not echoed
// back to the view that made it.
DlgControl* CDlgWindow::ControlForView(int32_t id)
{
    return Control(id);
}

void CDlgWindow::Changed(const DlgControl& control)
{
    if (view_ != nullptr) view_->ControlChanged(control);
}

void CDlgWindow::CheckDlgButton(int32_t id, bool checked)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return;
    control->checked = checked;
    Changed(*control);
}

bool CDlgWindow::IsDlgButtonChecked(int32_t id) const
{
    const DlgControl* control = FindControl(id);
    return control != nullptr && control->checked;
}

// Goes by number alone, both ends included, and ignores kind and group. With 10 to 12, 11 checked
// and 12 requested, 11 is cleared, 12 is set and 10 is not reported because it did not change. An
// id outside the range clears the whole range.
void CDlgWindow::CheckRadioButton(int32_t first, int32_t last, int32_t id)
{
    for (DlgControl& control : controls_) {
        if (control.id < first || control.id > last) continue;
        const bool checked = control.id == id;
        if (control.checked != checked) {
            control.checked = checked;
            Changed(control);
        }
    }
}

void CDlgWindow::SetDlgItemInt(int32_t id, int32_t value)
{
    SetDlgItemText(id, std::to_string(value));
}

int32_t CDlgWindow::GetDlgItemInt(int32_t id) const
{
    // atoi stops at the first character that is not part of a number: "12px" reads as 12, empty
    // text as 0.
    return std::atoi(GetDlgItemText(id).c_str());
}

void CDlgWindow::SetDlgItemText(int32_t id, const std::string& text)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return;
    control->text = text;
    Changed(*control);
}

std::string CDlgWindow::GetDlgItemText(int32_t id) const
{
    const DlgControl* control = FindControl(id);
    return control != nullptr ? control->text : std::string();
}

void CDlgWindow::EnableDlgItem(int32_t id, bool enabled)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return;
    control->enabled = enabled;
    Changed(*control);
}

int32_t CDlgWindow::AddItem(int32_t id, const std::string& text)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return -1;
    control->items.push_back(text);
    Changed(*control);
    // The index of the new entry: 0 for the first one added.
    return int32_t(control->items.size()) - 1;
}

void CDlgWindow::ResetItems(int32_t id)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return;
    control->items.clear();
    control->selection = -1;
    Changed(*control);
}

void CDlgWindow::SetCurSel(int32_t id, int32_t index)
{
    DlgControl* control = Control(id);
    if (control == nullptr) return;
    // With three entries, 0 to 2 are accepted; 3 or -5 becomes -1, no selection.
    control->selection = index >= 0 && index < int32_t(control->items.size()) ? index : -1;
    Changed(*control);
}

int32_t CDlgWindow::GetCurSel(int32_t id) const
{
    const DlgControl* control = FindControl(id);
    return control != nullptr ? control->selection : -1;
}

std::string CDlgWindow::GetItemText(int32_t id, int32_t index) const
{
    const DlgControl* control = FindControl(id);
    if (control == nullptr || index < 0 || index >= int32_t(control->items.size())) return {};
    return control->items[size_t(index)];
}

int32_t CDlgWindow::GetItemCount(int32_t id) const
{
    const DlgControl* control = FindControl(id);
    return control != nullptr ? int32_t(control->items.size()) : 0;
}

void CDlgWindow::SetFocus(int32_t id)
{
    focus_ = FindControl(id) != nullptr ? id : 0;
    if (view_ != nullptr) view_->FocusChanged(focus_);
}

void CDlgWindow::SetTimer(uint32_t timer, uint32_t milliseconds)
{
    // Setting a timer that is already running keeps one entry and passes the new interval to the
    // view.
    timers_.insert(timer);
    if (view_ != nullptr) view_->TimerChanged(timer, milliseconds, true);
}

void CDlgWindow::KillTimer(uint32_t timer)
{
    timers_.erase(timer);
    if (view_ != nullptr) view_->TimerChanged(timer, 0, false);
}

// Only records the result; the window stays alive until its owner destroys it.
void CDlgWindow::EndDialog(int32_t result)
{
    ended_ = true;
    endResult_ = result;
}

void CDlgWindow::AttachView(std::unique_ptr<CDlgView> view)
{
    view_ = std::move(view);
}

void CDlgWindow::Click(int32_t id)
{
    if (view_ != nullptr) {
        // The view produces the command here, so sending it as well would deliver the press twice.
        view_->Click(id);
        return;
    }
    Send(host::WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
}

// Only sends messages and frees nothing, so a parent's procedure can still reach its children
// while it handles WM_DESTROY.
void DestroyDlgWindow(CDlgWindow& window)
{
    window.Send(host::WM_DESTROY, 0, 0);
    for (const std::unique_ptr<CDlgWindow>& child : window.GetChildren()) {
        DestroyDlgWindow(*child);
    }
}

bool OpenDialogToolkit()
{
    // A failed attempt leaves the flag false, so the next call tries again.
    if (!g_toolkitOpen) g_toolkitOpen = OpenToolkitDisplay();
    return g_toolkitOpen;
}

// An unknown template name also returns -1, before any message is sent. The window is a local
// object, so pointers to it or its children must not be kept after the return.
int32_t DialogBoxParam(const std::string& templateName, WndProc dialogProc, intptr_t param)
{
    const DlgTemplate* dialogTemplate = FindDlgTemplate(templateName);
    if (dialogTemplate == nullptr || !OpenDialogToolkit()) return -1;
    CDlgWindow dialog(*dialogTemplate, nullptr);
    dialog.SetDialogProc(dialogProc);
    dialog.AttachView(CreateToolkitView(dialog));
    dialog.Send(host::WM_INITDIALOG, 0, param);
    // The procedure may end the dialog during WM_INITDIALOG; it is then never run on the screen,
    // but WM_DESTROY still follows.
    if (!dialog.HasEnded()) RunToolkitDialog(dialog, g_dialogShownHook);
    DestroyDlgWindow(dialog);
    return dialog.GetEndResult();
}

CDlgWindow* CreateDialogParam(const std::string& templateName, CDlgWindow* parent, WndProc dialogProc, intptr_t param)
{
    const DlgTemplate* dialogTemplate = FindDlgTemplate(templateName);
    if (dialogTemplate == nullptr || parent == nullptr) return nullptr;
    return parent->CreateChild(*dialogTemplate, dialogProc, param);
}

int32_t DlgMessageBox(CDlgWindow* owner, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    std::fflush(stderr);
    CDlgWindow* top = owner;
    while (top != nullptr && top->GetParent() != nullptr) top = top->GetParent();
    if (top != nullptr && top->GetView() != nullptr) ShowToolkitMessageBox(top, text, caption);
    return IDOK;
}

void SetDialogShownHook(DialogShownHook hook)
{
    g_dialogShownHook = hook;
}
