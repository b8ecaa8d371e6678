// The dialog windows on GTK 3: a top-level window holds a fixed-position container, every control
// is a widget placed at its template position, and a child dialog (a page) is a container placed
// inside its parent's. Changes made by the program are copied to the widgets with their signals
// held back; changes made by the player are copied to the window's state and sent as messages.
#include <gtk/gtk.h>

#include <map>

#include "librariesandsdks/dxtools/window/dlgtoolkit.h"
#include "librariesandsdks/dxtools/window/dlgwindow.h"

namespace {

class CGtkDlgView;

struct GtkControlBinding {
    CGtkDlgView* view = nullptr;
    int32_t id = 0;
};

class CGtkDlgView : public CDlgView {
public:
    explicit CGtkDlgView(CDlgWindow& window);
    ~CGtkDlgView() override;

    void ControlChanged(const DlgControl& control) override;
    void WindowChanged() override;
    void FocusChanged(int32_t control) override;
    void TimerChanged(uint32_t timer, uint32_t milliseconds, bool running) override;
    void Click(int32_t control) override;

    GtkWidget* TopLevel() const { return topLevel_; }
    GtkWidget* Container() const { return fixed_; }

    // The player's changes.
    void OnClicked(int32_t id);
    void OnToggled(int32_t id);
    void OnComboChanged(int32_t id);
    void OnEntryChanged(int32_t id);
    void OnTabSwitched(int32_t id, int32_t page);
    void OnFocus(int32_t id);
    void OnTimer(uint32_t timer);
    void OnClose();

private:
    GtkWidget* MakeWidget(const DlgControl& control, std::map<int32_t, GSList*>& radioGroups);
    void Connect(GtkWidget* widget, const char* signal, GCallback callback, int32_t id);

    CDlgWindow& window_;
    GtkWidget* topLevel_ = nullptr;  // only for a window without a parent
    GtkWidget* fixed_ = nullptr;
    std::map<int32_t, GtkWidget*> widgets_;
    std::map<int32_t, GtkWidget*> focusWidgets_;
    std::map<uint32_t, guint> timers_;
    std::vector<std::unique_ptr<GtkControlBinding>> bindings_;
    int syncing_ = 0;  // > 0 while the program's changes are copied to the widgets
};

struct TimerBinding {
    CGtkDlgView* view;
    uint32_t timer;
};

CGtkDlgView::CGtkDlgView(CDlgWindow& window) : window_(window)
{
    fixed_ = gtk_fixed_new();
    const CDlgWindow::Rect rect = window.GetRect();
    gtk_widget_set_size_request(fixed_, rect.width, rect.height);
    if (window.GetParent() == nullptr) {
        topLevel_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_resizable(GTK_WINDOW(topLevel_), FALSE);
        gtk_window_set_position(GTK_WINDOW(topLevel_), GTK_WIN_POS_CENTER);
        gtk_window_set_title(GTK_WINDOW(topLevel_), window.GetCaption().c_str());
        gtk_container_add(GTK_CONTAINER(topLevel_), fixed_);
        g_signal_connect(topLevel_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             static_cast<CGtkDlgView*>(self)->OnClose();
                             return TRUE;
                         }),
                         this);
    } else if (auto* parentView = dynamic_cast<CGtkDlgView*>(window.GetParent()->GetView())) {
        gtk_fixed_put(GTK_FIXED(parentView->Container()), fixed_, rect.x, rect.y);
    }
    std::map<int32_t, GSList*> radioGroups;
    for (const DlgControl& control : window.GetControls()) {
        GtkWidget* widget = MakeWidget(control, radioGroups);
        gtk_widget_set_size_request(widget, control.width, control.height);
        gtk_fixed_put(GTK_FIXED(fixed_), widget, control.x, control.y);
        widgets_[control.id] = widget;
        ControlChanged(control);
    }
    gtk_widget_show_all(fixed_);
    WindowChanged();
}

CGtkDlgView::~CGtkDlgView()
{
    for (const auto& [timer, source] : timers_) g_source_remove(source);
    if (topLevel_ != nullptr) {
        gtk_widget_destroy(topLevel_);
    } else {
        gtk_widget_destroy(fixed_);
    }
}

void CGtkDlgView::Connect(GtkWidget* widget, const char* signal, GCallback callback, int32_t id)
{
    bindings_.push_back(std::make_unique<GtkControlBinding>(GtkControlBinding{this, id}));
    g_signal_connect(widget, signal, callback, bindings_.back().get());
}

GtkWidget* CGtkDlgView::MakeWidget(const DlgControl& control, std::map<int32_t, GSList*>& radioGroups)
{
    GtkWidget* widget = nullptr;
    GtkWidget* focusWidget = nullptr;
    switch (control.kind) {
    case DlgControlKind::kButton:
        widget = gtk_button_new_with_label(control.text.c_str());
        Connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnClicked(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kCheckBox:
        widget = gtk_check_button_new_with_label(control.text.c_str());
        break;
    case DlgControlKind::kRadio: {
        GSList*& group = radioGroups[control.group];
        widget = gtk_radio_button_new_with_label(group, control.text.c_str());
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        break;
    }
    case DlgControlKind::kComboBox:
        widget = gtk_combo_box_text_new();
        Connect(widget, "changed", G_CALLBACK(+[](GtkComboBox*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnComboChanged(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kEdit:
        widget = gtk_entry_new();
        Connect(widget, "changed", G_CALLBACK(+[](GtkEditable*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnEntryChanged(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kReportText: {
        widget = gtk_scrolled_window_new(nullptr, nullptr);
        GtkWidget* text = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
        gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
        gtk_container_add(GTK_CONTAINER(widget), text);
        focusWidget = text;
        break;
    }
    case DlgControlKind::kLabel:
        widget = gtk_label_new(control.text.c_str());
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        break;
    case DlgControlKind::kTab:
        widget = gtk_notebook_new();
        Connect(widget, "switch-page", G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint page, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnTabSwitched(b->id, int32_t(page));
                }),
                control.id);
        break;
    }
    if (control.kind == DlgControlKind::kCheckBox || control.kind == DlgControlKind::kRadio) {
        Connect(widget, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnToggled(b->id);
                }),
                control.id);
    }
    if (focusWidget == nullptr) focusWidget = widget;
    focusWidgets_[control.id] = focusWidget;
    Connect(focusWidget, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                auto* b = static_cast<GtkControlBinding*>(data);
                b->view->OnFocus(b->id);
                return FALSE;
            }),
            control.id);
    return widget;
}

void CGtkDlgView::ControlChanged(const DlgControl& control)
{
    const auto found = widgets_.find(control.id);
    if (found == widgets_.end()) return;
    GtkWidget* widget = found->second;
    ++syncing_;
    gtk_widget_set_sensitive(widget, control.enabled);
    switch (control.kind) {
    case DlgControlKind::kButton:
        gtk_button_set_label(GTK_BUTTON(widget), control.text.c_str());
        break;
    case DlgControlKind::kCheckBox:
    case DlgControlKind::kRadio:
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.checked);
        break;
    case DlgControlKind::kComboBox: {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        if (gtk_tree_model_iter_n_children(model, nullptr) != int(control.items.size())) {
            gtk_combo_box_text_remove_all(combo);
            for (const std::string& item : control.items) gtk_combo_box_text_append_text(combo, item.c_str());
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), control.selection);
        break;
    }
    case DlgControlKind::kEdit:
        if (control.text != gtk_entry_get_text(GTK_ENTRY(widget))) {
            gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
        }
        break;
    case DlgControlKind::kReportText: {
        GtkWidget* text = gtk_bin_get_child(GTK_BIN(widget));
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), control.text.c_str(), -1);
        break;
    }
    case DlgControlKind::kLabel:
        gtk_label_set_text(GTK_LABEL(widget), control.text.c_str());
        break;
    case DlgControlKind::kTab: {
        GtkNotebook* notebook = GTK_NOTEBOOK(widget);
        while (gtk_notebook_get_n_pages(notebook) < int(control.items.size())) {
            const std::string& name = control.items[size_t(gtk_notebook_get_n_pages(notebook))];
            GtkWidget* empty = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_widget_show(empty);
            gtk_notebook_append_page(notebook, empty, gtk_label_new(name.c_str()));
        }
        if (control.selection >= 0) gtk_notebook_set_current_page(notebook, control.selection);
        break;
    }
    }
    --syncing_;
}

void CGtkDlgView::WindowChanged()
{
    const CDlgWindow::Rect rect = window_.GetRect();
    if (topLevel_ != nullptr) {
        gtk_window_set_title(GTK_WINDOW(topLevel_), window_.GetCaption().c_str());
        return;
    }
    if (auto* parentView = dynamic_cast<CGtkDlgView*>(window_.GetParent()->GetView())) {
        gtk_fixed_move(GTK_FIXED(parentView->Container()), fixed_, rect.x, rect.y);
    }
    gtk_widget_set_size_request(fixed_, rect.width, rect.height);
    gtk_widget_set_visible(fixed_, window_.IsVisible());
}

void CGtkDlgView::FocusChanged(int32_t control)
{
    const auto found = focusWidgets_.find(control);
    if (found != focusWidgets_.end()) gtk_widget_grab_focus(found->second);
}

void CGtkDlgView::TimerChanged(uint32_t timer, uint32_t milliseconds, bool running)
{
    const auto found = timers_.find(timer);
    if (found != timers_.end()) {
        g_source_remove(found->second);
        timers_.erase(found);
    }
    if (!running) return;
    auto* binding = new TimerBinding{this, timer};
    timers_[timer] = g_timeout_add_full(
        G_PRIORITY_DEFAULT, milliseconds,
        +[](gpointer data) -> gboolean {
            auto* b = static_cast<TimerBinding*>(data);
            b->view->OnTimer(b->timer);
            return G_SOURCE_CONTINUE;
        },
        binding, +[](gpointer data) { delete static_cast<TimerBinding*>(data); });
}

void CGtkDlgView::Click(int32_t control)
{
    const auto found = widgets_.find(control);
    if (found != widgets_.end() && GTK_IS_BUTTON(found->second)) gtk_button_clicked(GTK_BUTTON(found->second));
}

void CGtkDlgView::OnClicked(int32_t id)
{
    if (syncing_ == 0) window_.Send(host::WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
}

void CGtkDlgView::OnToggled(int32_t id)
{
    if (syncing_ != 0) return;
    GtkWidget* widget = widgets_[id];
    DlgControl* control = window_.ControlForView(id);
    const bool active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    control->checked = active;
    // A radio that the group cleared sends nothing; the one pressed does.
    if (control->kind == DlgControlKind::kRadio && !active) return;
    window_.Send(host::WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
}

void CGtkDlgView::OnComboChanged(int32_t id)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->selection = gtk_combo_box_get_active(GTK_COMBO_BOX(widgets_[id]));
    window_.Send(host::WM_COMMAND, MakeCommandParam(id, CBN_SELCHANGE), 0);
}

void CGtkDlgView::OnEntryChanged(int32_t id)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->text = gtk_entry_get_text(GTK_ENTRY(widgets_[id]));
}

void CGtkDlgView::OnTabSwitched(int32_t id, int32_t page)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->selection = page;
    DlgNotify notify{&window_, uintptr_t(id), TCN_SELCHANGE};
    window_.Send(host::WM_NOTIFY, uintptr_t(id), reinterpret_cast<intptr_t>(&notify));
}

void CGtkDlgView::OnFocus(int32_t id)
{
    // The window keeps the number without telling the view again.
    if (syncing_ != 0) return;
    ++syncing_;
    window_.SetFocus(id);
    --syncing_;
}

void CGtkDlgView::OnTimer(uint32_t timer)
{
    window_.Send(host::WM_TIMER, timer, 0);
}

void CGtkDlgView::OnClose()
{
    window_.Send(host::WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace

bool OpenToolkitDisplay()
{
    return gtk_init_check(nullptr, nullptr) != FALSE;
}

std::unique_ptr<CDlgView> CreateToolkitView(CDlgWindow& window)
{
    return std::make_unique<CGtkDlgView>(window);
}

void RunToolkitDialog(CDlgWindow& dialog, void (*shown)(CDlgWindow*))
{
    auto* view = static_cast<CGtkDlgView*>(dialog.GetView());
    gtk_widget_show_all(view->TopLevel());
    // Pages the procedure hid stay hidden: show_all made every widget visible.
    for (const std::unique_ptr<CDlgWindow>& child : dialog.GetChildren()) child->Show(child->IsVisible());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (shown != nullptr) shown(&dialog);
    while (!dialog.HasEnded()) gtk_main_iteration_do(TRUE);
}

void ShowToolkitMessageBox(CDlgWindow* owner, const std::string& text, const std::string& caption)
{
    auto* view = owner != nullptr ? dynamic_cast<CGtkDlgView*>(owner->GetView()) : nullptr;
    GtkWindow* parent = view != nullptr && view->TopLevel() != nullptr ? GTK_WINDOW(view->TopLevel()) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                            text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}
