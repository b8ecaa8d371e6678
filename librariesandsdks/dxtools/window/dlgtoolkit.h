// The native toolkit behind the dialog windows: the only files that include its headers are the
// toolkit's own (dlgtoolkit_gtk.cpp). Everything here is called on the thread that opened it.
#pragma once

#include <memory>
#include <string>

class CDlgWindow;
class CDlgView;

bool OpenToolkitDisplay();
// A view of the window (and, through the window's parent, its place on the screen).
std::unique_ptr<CDlgView> CreateToolkitView(CDlgWindow& window);
// Shows the top-level window and handles the player's input until the dialog has ended; `shown`
// is called once when the window is on the screen.
void RunToolkitDialog(CDlgWindow& dialog, void (*shown)(CDlgWindow*));
void ShowToolkitMessageBox(CDlgWindow* owner, const std::string& text, const std::string& caption);
