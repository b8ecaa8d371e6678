// The dialog windows on GTK 3: a top-level window holds a fixed-position container, every control
// is a widget placed at its template position, and a child dialog (a page) is a container placed
// inside its parent's. Changes made by the program are copied to the widgets with their signals
// held back; changes made by the player are copied to the window's state and sent as messages.
//
// The toolkit's libraries are opened when the first dialog opens, not when the program starts:
// GTK brings some thirty libraries of its own, and loading them took a large part of the game's
// start-up although the game opens a dialog only on a fatal error. The casts between widget types
// are therefore plain casts (the toolkit's checked casts would need its type functions linked in);
// every widget cast here is one this file made.
#define G_DISABLE_CAST_CHECKS
#include <gtk/gtk.h>

#include <dlfcn.h>

#include <cstdio>
#include <map>

#include "librariesandsdks/dxtools/window/dlgtoolkit.h"
#include "librariesandsdks/dxtools/window/dlgwindow.h"

namespace {

// The toolkit functions this file calls, by their library names.
#define ZV_GTK_FUNCTIONS(X)                                                                          \
    X(g_signal_connect_data) X(g_source_remove) X(g_timeout_add_full) X(g_type_check_instance_is_a)  \
    X(gtk_bin_get_child) X(gtk_box_new) X(gtk_button_clicked) X(gtk_button_get_type)                 \
    X(gtk_button_new_with_label) X(gtk_button_set_label) X(gtk_check_button_new_with_label)          \
    X(gtk_combo_box_get_active) X(gtk_combo_box_get_model) X(gtk_combo_box_set_active)               \
    X(gtk_combo_box_text_append_text) X(gtk_combo_box_text_new) X(gtk_combo_box_text_remove_all)     \
    X(gtk_container_add) X(gtk_dialog_run) X(gtk_entry_get_text) X(gtk_entry_new)                    \
    X(gtk_entry_set_text) X(gtk_events_pending) X(gtk_fixed_move) X(gtk_fixed_new) X(gtk_fixed_put)  \
    X(gtk_init_check) X(gtk_label_new) X(gtk_label_set_text) X(gtk_label_set_xalign)                 \
    X(gtk_main_iteration_do) X(gtk_message_dialog_new) X(gtk_notebook_append_page)                   \
    X(gtk_notebook_get_n_pages) X(gtk_notebook_new) X(gtk_notebook_set_current_page)                 \
    X(gtk_radio_button_get_group) X(gtk_radio_button_new_with_label) X(gtk_scrolled_window_new)      \
    X(gtk_text_buffer_set_text) X(gtk_text_view_get_buffer) X(gtk_text_view_new)                     \
    X(gtk_text_view_set_editable) X(gtk_text_view_set_monospace) X(gtk_toggle_button_get_active)     \
    X(gtk_toggle_button_set_active) X(gtk_tree_model_iter_n_children) X(gtk_widget_destroy)          \
    X(gtk_widget_grab_focus) X(gtk_widget_set_sensitive) X(gtk_widget_set_size_request)              \
    X(gtk_widget_set_visible) X(gtk_widget_show) X(gtk_widget_show_all) X(gtk_window_new)            \
    X(gtk_window_set_position) X(gtk_window_set_resizable) X(gtk_window_set_title)

// One typed pointer for each listed function. decltype takes the signature from the GTK headers
// without using the function, so nothing has to be linked.
struct GtkFunctions {
#define ZV_GTK_POINTER(name) decltype(&::name) name = nullptr;
    ZV_GTK_FUNCTIONS(ZV_GTK_POINTER)
#undef ZV_GTK_POINTER
};

// The outcome of loading: `ok` is true only when the library opened and every listed name was
// found; otherwise `error` describes the first failure.
struct LoadedGtk {
    GtkFunctions functions;
    bool ok = false;
    std::string error;
};

// The toolkit library of the major version the dialogs were built against; it brings the object
// and main-loop libraries, and a look-up through its handle searches those too. Its symbols are
// made global so that the modules the toolkit loads itself (input methods, themes) find them.
LoadedGtk LoadGtk()
{
    LoadedGtk loaded;
    // With major version 3 the name is "libgtk-3.so.0".
    const std::string name = "libgtk-" + std::to_string(GTK_MAJOR_VERSION) + ".so.0";
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
        // dlerror may return null, which must not be appended to a string; hence the test below.
        const char* reason = dlerror();
        loaded.error = "the dialog toolkit " + name + " does not load: " + (reason ? reason : "");
        return loaded;
    }
// The first missing name returns with `ok` still false, so a partly filled table is not reported
// as usable.
#define ZV_GTK_LOOKUP(function)                                                                     \
    loaded.functions.function = reinterpret_cast<decltype(&::function)>(dlsym(library, #function)); \
    if (loaded.functions.function == nullptr) {                                                     \
        loaded.error = "the dialog toolkit lacks " #function;                                       \
        return loaded;                                                                              \
    }
    ZV_GTK_FUNCTIONS(ZV_GTK_LOOKUP)
#undef ZV_GTK_LOOKUP
    loaded.ok = true;
    return loaded;
}

// Opened once, on the first call; the library stays open until the program ends.
const LoadedGtk& LoadedToolkit()
{
    // A local static is initialised once, even with several threads calling. A failed load is kept
    // as well and not tried again.
    static const LoadedGtk loaded = LoadGtk();
    return loaded;
}

// The toolkit's functions; only called once OpenToolkitDisplay has succeeded, since every view and
// message box belongs to a dialog opened after it.
const GtkFunctions& Gtk()
{
    return LoadedToolkit().functions;
}

// Does the work of the g_signal_connect macro, which would need the library linked in. The handler
// runs before the signal's default one, and as no destroy function is given, `data` stays the
// caller's to free.
void ConnectSignal(GtkWidget* widget, const char* signal, GCallback callback, gpointer data)
{
    Gtk().g_signal_connect_data(widget, signal, callback, data, nullptr, GConnectFlags(0));
}

class CGtkDlgView;

// What a control's signal handler gets as user data: the view and the control's number. GTK keeps
// the bare pointer, so a binding has to stay at its address while its widget can still send
// signals.
struct GtkControlBinding {
    CGtkDlgView* view = nullptr;
    int32_t id = 0;
};

// The widgets of one window and the traffic in both directions. The overrides copy the window's
// state to the widgets. The handlers of control signals store the player's change in the window's
// state before sending a message, so that the receiver reads the new value. GTK also signals many
// changes made by the program; those handlers drop them while syncing_ is above zero, or each
// update would come back as if the player had made it.
class CGtkDlgView : public CDlgView {
public:
    explicit CGtkDlgView(CDlgWindow& window);
    ~CGtkDlgView() override;

    void ControlChanged(const DlgControl& control) override;
    void WindowChanged() override;
    void FocusChanged(int32_t control) override;
    void TimerChanged(uint32_t timer, uint32_t milliseconds, bool running) override;
    void Click(int32_t control) override;

    // Null for a window that has a parent.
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

    // Held by reference, so the window has to outlive its view.
    CDlgWindow& window_;
    GtkWidget* topLevel_ = nullptr;  // only for a window without a parent
    GtkWidget* fixed_ = nullptr;
    std::map<int32_t, GtkWidget*> widgets_;
    // Differs from widgets_ for report text alone, where the text view inside the scrolled window
    // takes the focus.
    std::map<int32_t, GtkWidget*> focusWidgets_;
    // The main loop's source ids of the running timers, by the window's timer numbers.
    std::map<uint32_t, guint> timers_;
    // Held by pointer because GTK knows their addresses: growth of the vector must not move them.
    std::vector<std::unique_ptr<GtkControlBinding>> bindings_;
    int syncing_ = 0;  // > 0 while the program's changes are copied to the widgets
};

// Belongs to its timer source, whose destroy callback deletes it.
struct TimerBinding {
    CGtkDlgView* view;
    uint32_t timer;
};

// A page puts its container into that of its parent's view, so the parent's view has to be made
// first; without one the container is left unplaced.
CGtkDlgView::CGtkDlgView(CDlgWindow& window) : window_(window)
{
    fixed_ = Gtk().gtk_fixed_new();
    const CDlgWindow::Rect rect = window.GetRect();
    Gtk().gtk_widget_set_size_request(fixed_, rect.width, rect.height);
    if (window.GetParent() == nullptr) {
        topLevel_ = Gtk().gtk_window_new(GTK_WINDOW_TOPLEVEL);
        Gtk().gtk_window_set_resizable(GTK_WINDOW(topLevel_), FALSE);
        Gtk().gtk_window_set_position(GTK_WINDOW(topLevel_), GTK_WIN_POS_CENTER);
        Gtk().gtk_window_set_title(GTK_WINDOW(topLevel_), window.GetCaption().c_str());
        Gtk().gtk_container_add(GTK_CONTAINER(topLevel_), fixed_);
        // Returning TRUE keeps GTK from destroying the window by itself: a close request only
        // sends the cancel command, and the dialog stays open until the window reports that it has
        // ended. The plus sign turns the lambda into a plain function pointer, which G_CALLBACK
        // can cast.
        ConnectSignal(topLevel_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                             static_cast<CGtkDlgView*>(self)->OnClose();
                             return TRUE;
                         }),
                         this);
    } else if (auto* parentView = dynamic_cast<CGtkDlgView*>(window.GetParent()->GetView())) {
        Gtk().gtk_fixed_put(GTK_FIXED(parentView->Container()), fixed_, rect.x, rect.y);
    }
    // Lives through the whole loop so that radios with the same group number are joined.
    std::map<int32_t, GSList*> radioGroups;
    for (const DlgControl& control : window.GetControls()) {
        GtkWidget* widget = MakeWidget(control, radioGroups);
        Gtk().gtk_widget_set_size_request(widget, control.width, control.height);
        Gtk().gtk_fixed_put(GTK_FIXED(fixed_), widget, control.x, control.y);
        // Entered before the next call, since ControlChanged looks the widget up by number and
        // does nothing when it is absent.
        widgets_[control.id] = widget;
        ControlChanged(control);
    }
    // This shows the container too, so WindowChanged has to follow it to hide a page whose window
    // is not visible.
    Gtk().gtk_widget_show_all(fixed_);
    WindowChanged();
}

CGtkDlgView::~CGtkDlgView()
{
    // Timer sources belong to the main loop, not to a widget; one left running would call into a
    // deleted view.
    for (const auto& [timer, source] : timers_) Gtk().g_source_remove(source);
    // Destroying a container destroys what it holds, so the top-level window takes fixed_ and the
    // controls with it.
    if (topLevel_ != nullptr) {
        Gtk().gtk_widget_destroy(topLevel_);
    } else {
        Gtk().gtk_widget_destroy(fixed_);
    }
}

// The vector keeps the binding until the view is gone, as the signal connection does not own it.
void CGtkDlgView::Connect(GtkWidget* widget, const char* signal, GCallback callback, int32_t id)
{
    bindings_.push_back(std::make_unique<GtkControlBinding>(GtkControlBinding{this, id}));
    ConnectSignal(widget, signal, callback, bindings_.back().get());
}

// Makes the widget and connects its signals; the caller sizes and places it and fills in its
// state. `radioGroups` carries each group's list from one radio to the next.
GtkWidget* CGtkDlgView::MakeWidget(const DlgControl& control, std::map<int32_t, GSList*>& radioGroups)
{
    GtkWidget* widget = nullptr;
    GtkWidget* focusWidget = nullptr;
    switch (control.kind) {
    case DlgControlKind::kButton:
        widget = Gtk().gtk_button_new_with_label(control.text.c_str());
        Connect(widget, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnClicked(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kCheckBox:
        widget = Gtk().gtk_check_button_new_with_label(control.text.c_str());
        break;
    case DlgControlKind::kRadio: {
        // A reference into the map: a new group number starts with a null list, which makes GTK
        // open a new group. Adding a radio changes the head of the list, so it is fetched again
        // for the next one.
        GSList*& group = radioGroups[control.group];
        widget = Gtk().gtk_radio_button_new_with_label(group, control.text.c_str());
        group = Gtk().gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        break;
    }
    case DlgControlKind::kComboBox:
        widget = Gtk().gtk_combo_box_text_new();
        Connect(widget, "changed", G_CALLBACK(+[](GtkComboBox*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnComboChanged(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kEdit:
        widget = Gtk().gtk_entry_new();
        Connect(widget, "changed", G_CALLBACK(+[](GtkEditable*, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnEntryChanged(b->id);
                }),
                control.id);
        break;
    case DlgControlKind::kReportText: {
        // The scrolled window is the widget that gets sized and placed, with the text view as its
        // child. Null adjustments let GTK make its own.
        widget = Gtk().gtk_scrolled_window_new(nullptr, nullptr);
        GtkWidget* text = Gtk().gtk_text_view_new();
        Gtk().gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
        Gtk().gtk_text_view_set_monospace(GTK_TEXT_VIEW(text), TRUE);
        Gtk().gtk_container_add(GTK_CONTAINER(widget), text);
        focusWidget = text;
        break;
    }
    case DlgControlKind::kLabel:
        widget = Gtk().gtk_label_new(control.text.c_str());
        // Labels are centred by default; 0 puts the text at the left.
        Gtk().gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
        break;
    case DlgControlKind::kTab:
        widget = Gtk().gtk_notebook_new();
        // The new page comes from the signal's argument, because the notebook still has the old
        // one as its current page when this handler runs.
        Connect(widget, "switch-page", G_CALLBACK(+[](GtkNotebook*, GtkWidget*, guint page, gpointer data) {
                    auto* b = static_cast<GtkControlBinding*>(data);
                    b->view->OnTabSwitched(b->id, int32_t(page));
                }),
                control.id);
        break;
    }
    // Radios and check boxes are both toggle buttons, so one signal and one handler serve them.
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
                // FALSE lets GTK's own focus handling go on.
                return FALSE;
            }),
            control.id);
    return widget;
}

// Copies the control's state as a whole, whatever part of it changed, which is why the constructor
// can use it for the first filling. An unknown number is ignored.
void CGtkDlgView::ControlChanged(const DlgControl& control)
{
    const auto found = widgets_.find(control.id);
    if (found == widgets_.end()) return;
    GtkWidget* widget = found->second;
    ++syncing_;
    Gtk().gtk_widget_set_sensitive(widget, control.enabled);
    switch (control.kind) {
    case DlgControlKind::kButton:
        Gtk().gtk_button_set_label(GTK_BUTTON(widget), control.text.c_str());
        break;
    case DlgControlKind::kCheckBox:
    case DlgControlKind::kRadio:
        Gtk().gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), control.checked);
        break;
    case DlgControlKind::kComboBox: {
        GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
        GtkTreeModel* model = Gtk().gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
        // The list is rebuilt when the number of items differs, so that a mere change of selection
        // does not empty and refill it.
        if (Gtk().gtk_tree_model_iter_n_children(model, nullptr) != int(control.items.size())) {
            Gtk().gtk_combo_box_text_remove_all(combo);
            for (const std::string& item : control.items) Gtk().gtk_combo_box_text_append_text(combo, item.c_str());
        }
        // A selection of -1 leaves no entry active.
        Gtk().gtk_combo_box_set_active(GTK_COMBO_BOX(combo), control.selection);
        break;
    }
    case DlgControlKind::kEdit:
        // Writing an entry's text resets its cursor and selection, so equal text is left alone.
        if (control.text != Gtk().gtk_entry_get_text(GTK_ENTRY(widget))) {
            Gtk().gtk_entry_set_text(GTK_ENTRY(widget), control.text.c_str());
        }
        break;
    case DlgControlKind::kReportText: {
        // The map holds the scrolled window; the text view is its child. The length -1 means that
        // the text ends at its NUL.
        GtkWidget* text = Gtk().gtk_bin_get_child(GTK_BIN(widget));
        Gtk().gtk_text_buffer_set_text(Gtk().gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), control.text.c_str(), -1);
        break;
    }
    case DlgControlKind::kLabel:
        Gtk().gtk_label_set_text(GTK_LABEL(widget), control.text.c_str());
        break;
    case DlgControlKind::kTab: {
        GtkNotebook* notebook = GTK_NOTEBOOK(widget);
        // The page count is also the index of the next name: with 1 page present and 3 items,
        // items 1 and 2 are appended. The boxes stay empty, since a page's controls are in a child
        // window's container. Each is shown at once because a notebook does not switch to a hidden
        // page.
        while (Gtk().gtk_notebook_get_n_pages(notebook) < int(control.items.size())) {
            const std::string& name = control.items[size_t(Gtk().gtk_notebook_get_n_pages(notebook))];
            GtkWidget* empty = Gtk().gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            Gtk().gtk_widget_show(empty);
            Gtk().gtk_notebook_append_page(notebook, empty, Gtk().gtk_label_new(name.c_str()));
        }
        // GTK takes a negative number as the last page, so "no selection" must not reach it.
        if (control.selection >= 0) Gtk().gtk_notebook_set_current_page(notebook, control.selection);
        break;
    }
    }
    --syncing_;
}

void CGtkDlgView::WindowChanged()
{
    const CDlgWindow::Rect rect = window_.GetRect();
    // A top-level window takes over only its caption here; its place is left to GTK.
    if (topLevel_ != nullptr) {
        Gtk().gtk_window_set_title(GTK_WINDOW(topLevel_), window_.GetCaption().c_str());
        return;
    }
    // The parent is used without a null test: a window without one was given a topLevel_ and has
    // returned above.
    if (auto* parentView = dynamic_cast<CGtkDlgView*>(window_.GetParent()->GetView())) {
        Gtk().gtk_fixed_move(GTK_FIXED(parentView->Container()), fixed_, rect.x, rect.y);
    }
    Gtk().gtk_widget_set_size_request(fixed_, rect.width, rect.height);
    Gtk().gtk_widget_set_visible(fixed_, window_.IsVisible());
}

void CGtkDlgView::FocusChanged(int32_t control)
{
    const auto found = focusWidgets_.find(control);
    if (found != focusWidgets_.end()) Gtk().gtk_widget_grab_focus(found->second);
}

// Serves start, restart and stop. The old source is removed first in each case, so one timer
// number does not end up with two sources.
void CGtkDlgView::TimerChanged(uint32_t timer, uint32_t milliseconds, bool running)
{
    const auto found = timers_.find(timer);
    if (found != timers_.end()) {
        // Removing the source also runs its destroy callback, which deletes the old TimerBinding.
        Gtk().g_source_remove(found->second);
        timers_.erase(found);
    }
    if (!running) return;
    auto* binding = new TimerBinding{this, timer};
    timers_[timer] = Gtk().g_timeout_add_full(
        G_PRIORITY_DEFAULT, milliseconds,
        +[](gpointer data) -> gboolean {
            auto* b = static_cast<TimerBinding*>(data);
            b->view->OnTimer(b->timer);
            // Keeps the timer repeating until TimerChanged or the destructor removes its source.
            return G_SOURCE_CONTINUE;
        },
        binding, +[](gpointer data) { delete static_cast<TimerBinding*>(data); });
}

// Has the button emit "clicked" itself, so the message takes the same path as after a press by the
// player. The type is tested because the map also holds labels, entries and other widgets; check
// boxes and radios derive from the button type and pass.
void CGtkDlgView::Click(int32_t control)
{
    const auto found = widgets_.find(control);
    if (found != widgets_.end() && Gtk().g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(found->second), Gtk().gtk_button_get_type())) Gtk().gtk_button_clicked(GTK_BUTTON(found->second));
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
    const bool active = Gtk().gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    // Stored before the return below, so that a radio cleared by its group loses its mark in the
    // window too. With A set and B pressed, A's signal only stores false, while B's stores true
    // and sends the one message.
    control->checked = active;
    // A radio that the group cleared sends nothing; the one pressed does.
    if (control->kind == DlgControlKind::kRadio && !active) return;
    window_.Send(host::WM_COMMAND, MakeCommandParam(id, BN_CLICKED), 0);
}

void CGtkDlgView::OnComboChanged(int32_t id)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->selection = Gtk().gtk_combo_box_get_active(GTK_COMBO_BOX(widgets_[id]));
    window_.Send(host::WM_COMMAND, MakeCommandParam(id, CBN_SELCHANGE), 0);
}

// Typing only updates the stored text; no message goes out.
void CGtkDlgView::OnEntryChanged(int32_t id)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->text = Gtk().gtk_entry_get_text(GTK_ENTRY(widgets_[id]));
}

void CGtkDlgView::OnTabSwitched(int32_t id, int32_t page)
{
    if (syncing_ != 0) return;
    window_.ControlForView(id)->selection = page;
    // Lives on this stack frame, so a receiver must not keep the pointer after Send returns.
    DlgNotify notify{&window_, uintptr_t(id), TCN_SELCHANGE};
    window_.Send(host::WM_NOTIFY, uintptr_t(id), reinterpret_cast<intptr_t>(&notify));
}

void CGtkDlgView::OnFocus(int32_t id)
{
    // The window keeps the number without telling the view again.
    if (syncing_ != 0) return;
    // Should SetFocus lead back to a widget's focus signal, the raised count makes that nested
    // OnFocus return at once.
    ++syncing_;
    window_.SetFocus(id);
    --syncing_;
}

// syncing_ is not tested here, since the call comes from the main loop and not from a change to a
// widget.
void CGtkDlgView::OnTimer(uint32_t timer)
{
    window_.Send(host::WM_TIMER, timer, 0);
}

void CGtkDlgView::OnClose()
{
    // The same message that pressing a button numbered IDCANCEL sends.
    window_.Send(host::WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
}

}  // namespace

// Has to succeed before a view or message box is made, as those call through the loaded pointers
// without a test. gtk_init_check reports a display that cannot be opened, where gtk_init would end
// the program.
bool OpenToolkitDisplay()
{
    const LoadedGtk& toolkit = LoadedToolkit();
    if (!toolkit.ok) {
        std::fprintf(stderr, "%s\n", toolkit.error.c_str());
        std::fflush(stderr);
        return false;
    }
    return Gtk().gtk_init_check(nullptr, nullptr) != FALSE;
}

std::unique_ptr<CDlgView> CreateToolkitView(CDlgWindow& window)
{
    return std::make_unique<CGtkDlgView>(window);
}

// The dialog needs a view from CreateToolkitView and must have no parent: the cast is not checked,
// and a page's TopLevel is null.
void RunToolkitDialog(CDlgWindow& dialog, void (*shown)(CDlgWindow*))
{
    auto* view = static_cast<CGtkDlgView*>(dialog.GetView());
    Gtk().gtk_widget_show_all(view->TopLevel());
    // Pages the procedure hid stay hidden: show_all made every widget visible.
    for (const std::unique_ptr<CDlgWindow>& child : dialog.GetChildren()) child->Show(child->IsVisible());
    while (Gtk().gtk_events_pending()) Gtk().gtk_main_iteration_do(FALSE);
    // The events pending so far have been handled without waiting. The loop below sleeps until
    // there is something to do and tests for the end after each step; if `shown` has already ended
    // the dialog, it is not entered.
    if (shown != nullptr) shown(&dialog);
    while (!dialog.HasEnded()) Gtk().gtk_main_iteration_do(TRUE);
}

void ShowToolkitMessageBox(CDlgWindow* owner, const std::string& text, const std::string& caption)
{
    auto* view = owner != nullptr ? dynamic_cast<CGtkDlgView*>(owner->GetView()) : nullptr;
    // Without an owner, or with a page that has no top-level window of its own, the box opens
    // without a parent.
    GtkWindow* parent = view != nullptr && view->TopLevel() != nullptr ? GTK_WINDOW(view->TopLevel()) : nullptr;
    // The text is passed as an argument to "%s" because this parameter is a printf format: a
    // percent sign in the text would otherwise be read as a conversion.
    GtkWidget* box = Gtk().gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                            text.c_str());
    Gtk().gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    // Runs a main loop of its own until the player answers, so timers go on firing meanwhile. It
    // does not destroy the box, hence the call after it.
    Gtk().gtk_dialog_run(GTK_DIALOG(box));
    Gtk().gtk_widget_destroy(box);
}
