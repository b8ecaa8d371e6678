/*
 * Tests the binding of objects to windows and the dialog window's control functions on one small
 * template. The fake procedures return distinct numbers, so a result tells who answered a message:
 * 5 is the recording object, 7 the procedure that was there before, 0 nobody. Binding is tried
 * both by an explicit Attach and by the creation messages that carry the object's pointer.
 */
#include "librariesandsdks/dxtools/window/wndbase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 300 by 200 window with radio buttons 10 to 12 in one group and a combo box 20; the tests rely
// on these numbers and on the size.
DlgTemplate WndTestTemplate()
{
    DlgTemplate t{"wnd-test", "caption", 300, 200, {}};
    for (const int32_t id : {10, 11, 12}) {
        DlgControl radio;
        radio.id = id;
        radio.kind = DlgControlKind::kRadio;
        radio.group = 1;
        t.controls.push_back(radio);
    }
    DlgControl list;
    list.id = 20;
    list.kind = DlgControlKind::kComboBox;
    t.controls.push_back(list);
    return t;
}

std::vector<uint32_t> g_previousMessages;
// Stands for the procedure a window had before Attach. Its 7 differs from the object's 5 and from
// the default 0.
intptr_t RecordingPreviousProc(CDlgWindow*, uint32_t message, uintptr_t, intptr_t)
{
    g_previousMessages.push_back(message);
    return 7;
}

// Notes each message before deciding on it, so the list also holds those it passes on to the base
// class.
class CRecordingWnd : public CWndBase {
public:
    intptr_t WindowProc(CDlgWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        messages.push_back(message);
        return message == host::WM_COMMAND ? 5 : CWndBase::WindowProc(window, message, wParam, lParam);
    }
    std::vector<uint32_t> messages;
};

TEST(WndBase, AttachRoutesThroughTheSharedProcAndDetachRestores)
{
    g_previousMessages.clear();
    // Windows and dialogs keep their procedure in different slots, so the same steps run once for
    // each with a fresh window.
    for (const bool dialog : {false, true}) {
        CDlgWindow window(WndTestTemplate(), nullptr);
        if (dialog) {
            window.SetDialogProc(RecordingPreviousProc);
        } else {
            window.SetWindowProc(RecordingPreviousProc);
        }
        CRecordingWnd object;
        // Detaching an object that was never attached must report 0 and touch no window.
        EXPECT_EQ(object.Detach(), 0) << dialog;
        EXPECT_EQ(object.Attach(nullptr), 0) << dialog;
        ASSERT_EQ(object.Attach(&window), 1) << dialog;
        EXPECT_EQ(object.IsDialog(), dialog);
        EXPECT_EQ(object.GetPreviousProc(), RecordingPreviousProc);
        EXPECT_EQ(window.GetProp("CPP_CLASS"), &object);
        // Handled by the object; anything else falls through to the previous procedure.
        EXPECT_EQ(window.Send(host::WM_COMMAND, 0, 0), 5);
        EXPECT_EQ(window.Send(host::WM_TIMER, 0, 0), 7);
        // A second attach keeps the first previous procedure, not the shared one.
        ASSERT_EQ(object.Attach(&window), 1);
        EXPECT_EQ(object.GetPreviousProc(), RecordingPreviousProc);
        ASSERT_EQ(object.Detach(), 1);
        EXPECT_EQ(dialog ? window.GetDialogProc() : window.GetWindowProc(), RecordingPreviousProc);
        EXPECT_EQ(window.GetProp("CPP_CLASS"), nullptr);
        // WM_COMMAND gave 5 while bound; 7 shows that the message no longer passes through the
        // object.
        EXPECT_EQ(window.Send(host::WM_COMMAND, 0, 0), 7);
    }
}

TEST(WndBase, SharedProcBindsOnCreationAndUnbindsOnDestroy)
{
    CDlgWindow dialog(WndTestTemplate(), nullptr);
    // The shared procedure sits in the slot from the start, so Attach finds no other one to save
    // and the base WindowProc answers 0 for this dialog.
    dialog.SetDialogProc(CWndBaseSharedProc);
    CRecordingWnd object;
    // Before the creation message nobody is bound: a dialog answers 0.
    EXPECT_EQ(dialog.Send(host::WM_COMMAND, 0, 0), 0);
    EXPECT_TRUE(object.messages.empty());
    // A dialog gets the object's pointer directly in lParam; a plain window, further down, gets it
    // inside a CreateStruct.
    dialog.Send(host::WM_INITDIALOG, 0, reinterpret_cast<intptr_t>(&object));
    EXPECT_EQ(object.GetWindow(), &dialog);
    EXPECT_EQ(dialog.Send(host::WM_COMMAND, 0, 0), 5);
    dialog.Send(host::WM_DESTROY, 0, 0);
    // The first WM_COMMAND is absent because it came before the binding, while WM_INITDIALOG is
    // present because the object is attached before the message is dispatched.
    EXPECT_EQ(object.messages, (std::vector<uint32_t>{host::WM_INITDIALOG, host::WM_COMMAND, host::WM_DESTROY}));
    // Unbound, but the object keeps its fields.
    EXPECT_EQ(dialog.GetProp("CPP_CLASS"), nullptr);
    EXPECT_EQ(object.GetWindow(), &dialog);

    CDlgWindow window(WndTestTemplate(), nullptr);
    window.SetWindowProc(CWndBaseSharedProc);
    CRecordingWnd created;
    CreateStruct create{&created};
    window.Send(host::WM_NCCREATE, 0, reinterpret_cast<intptr_t>(&create));
    EXPECT_EQ(created.GetWindow(), &window);
}

TEST(WndBase, MovesKeepTheSize)
{
    CDlgWindow window(WndTestTemplate(), nullptr);
    CDlgWindow other(WndTestTemplate(), nullptr);
    // The other window gets a size unlike 300 by 200, so taking over its size by mistake would
    // show.
    other.Move(40, 50, 10, 10);
    CWndBase object;
    object.MoveTo(1, 1);  // unbound: nothing
    object.Attach(&window);
    object.MoveTo(5, 6);
    EXPECT_EQ(window.GetRect().x, 5);
    EXPECT_EQ(window.GetRect().width, 300);
    // The 999 is ignored. The left edge becomes 40 and the top 50 + 8 = 58.
    object.MoveBelow(&other, 999, 8);
    EXPECT_EQ(window.GetRect().x, 40);
    EXPECT_EQ(window.GetRect().y, 58);
    EXPECT_EQ(window.GetRect().height, 200);
    object.Move(1, 2, 3, 4, true);
    EXPECT_EQ(window.GetRect().width, 3);
    object.SetStyle(0x10000000u);
    EXPECT_EQ(window.GetStyle(), 0x10000000u);
}

TEST(DlgWindow, RadiosListsAndUnknownControls)
{
    CDlgWindow window(WndTestTemplate(), nullptr);
    // The first two numbers bound the group and the third is the button to check; checking 12
    // later must clear 11.
    window.CheckRadioButton(10, 12, 11);
    EXPECT_FALSE(window.IsDlgButtonChecked(10));
    EXPECT_TRUE(window.IsDlgButtonChecked(11));
    window.CheckRadioButton(10, 12, 12);
    EXPECT_FALSE(window.IsDlgButtonChecked(11));

    EXPECT_EQ(window.AddItem(20, "a"), 0);
    EXPECT_EQ(window.AddItem(20, "b"), 1);
    window.SetCurSel(20, 1);
    EXPECT_EQ(window.GetCurSel(20), 1);
    // Two entries give the valid positions 0 and 1, so 2 clears the selection instead of keeping
    // 1.
    window.SetCurSel(20, 2);  // past the entries: none
    EXPECT_EQ(window.GetCurSel(20), -1);
    EXPECT_EQ(window.GetItemText(20, 5), "");

    // A number the window lacks changes nothing and reads empty.
    window.CheckDlgButton(99, true);
    EXPECT_FALSE(window.IsDlgButtonChecked(99));
    EXPECT_EQ(window.AddItem(99, "x"), -1);
    window.SetFocus(99);
    EXPECT_EQ(window.GetFocus(), 0);
    window.SetDlgItemInt(20, 42);
    EXPECT_EQ(window.GetDlgItemInt(20), 42);
}

}  // namespace
