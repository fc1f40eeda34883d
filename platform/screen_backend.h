// The one seam between the headless window half and a real screen. A window whose parent is
// not a layer window but a window of the screen (an X11 window id from the host) is shown
// there: it and its children get a ScreenLoop, which puts their surfaces on the screen, turns
// the screen's input into window messages and runs their timers and messages on a thread of
// its own. Every other window stays headless. Internal to platform/; the only implementation
// is x11_screen.cpp.
#pragma once

#include <windows.h>

#include "platform/file_chooser.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qmcuser {

struct Window;
class ScreenLoop;

// A loop for a new top window inside the screen window `foreignParent`, at (x, y) and
// width x height; null when no display can be opened or foreignParent is no window there.
// The window is not shown until ScreenStart. Called without the layer lock.
std::shared_ptr<ScreenLoop> ScreenOpen(HWND handle, HWND foreignParent, int x, int y, int width, int height);
// Shows the top window and starts the loop's thread. Messages of the loop's windows run on
// that thread from now on, each batch holding the critical sections the calling thread holds
// now (a window's messages never run while its creator is inside a call that holds them) and
// one section shared by every loop (the editors of a process take turns, as on one GUI thread).
void ScreenStart(ScreenLoop& loop);
// A child of a window of the loop. Called without the layer lock.
void ScreenAddChild(ScreenLoop& loop, HWND child, HWND parent, int x, int y, int width, int height);
// The window's geometry changed (layer coordinates, relative to its parent).
void ScreenPlace(ScreenLoop& loop, HWND handle, int x, int y, int width, int height);
// Puts the painted rectangle of the window's surface on the screen. Called without the layer lock.
void ScreenPresent(ScreenLoop& loop, HWND handle, const RECT& area);
// The window is going away. For the loop's top window this stops the loop and waits for its
// thread (letting go of the caller's critical sections meanwhile) unless called on it.
void ScreenForget(ScreenLoop& loop, HWND handle);

// The loop running messages on the calling thread, or null: modal screen UI is shown only there.
ScreenLoop* CurrentScreenLoop();
// Screen position of the top window's parent, for client-to-screen arithmetic (layer lock held).
POINT ScreenParentOrigin(const ScreenLoop& loop);
// Milliseconds of the loop's clock (real time), for the timers of its windows.
DWORD ScreenClockMs();
// Wakes the loop's thread (a message was posted to one of its windows).
void ScreenWake(ScreenLoop& loop);

// On the loop's thread: a stock cursor id (32512 arrow ...) for the loop's windows.
void ScreenSetCursor(ScreenLoop& loop, int stockCursorId);
// On the loop's thread, modal: a popup menu at screen (x, y); the chosen command id or -1.
int ScreenTrackPopupMenu(ScreenLoop& loop, HMENU menu, int x, int y);
// On the loop's thread, modal: a message box; the button pressed (IDOK, IDYES ...).
int ScreenMessageBox(ScreenLoop& loop, const std::string& text, const std::string& caption, UINT type);
// On the loop's thread, modal: runs a helper program and returns its standard output;
// false when it cannot be started or does not end with status 0. The helper gets /dev/null
// as input, the answer pipe as output and the host's error output, no other descriptor; one
// still running after its time limit (10 minutes), or writing more than 64 KiB, is ended
// with what it started and gives false with no output.
bool ScreenRunHelper(ScreenLoop& loop, const std::vector<std::string>& arguments, std::string* output);
// On the loop's thread, modal: the layer's own file dialog.
FileChooserAnswer ScreenChooseFile(ScreenLoop& loop, const FileChooserRequest& request);
// On the loop's thread, modal: waits while `pending` (called after each wake-up) says so,
// waking for `fd` too; false when the loop stopped first.
bool ScreenWaitWhile(ScreenLoop& loop, int fd, const std::function<bool()>& pending);
// The X11 id of the loop's top window, for a dialog of another program to sit above it.
unsigned long ScreenTopWindowId(const ScreenLoop& loop);

}  // namespace qmcuser
