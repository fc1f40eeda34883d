// The editor picture: on Linux the window layer paints headless and hands over the pixels.
#include "tools/host/EditorPicture.h"

#include <windows.h>

#ifndef _WIN32  // the Linux layer's hooks
#include "qmc_layer.h"

namespace {

// Opens the editor in a temporary frame window, advances the layer's clock so it paints, then
// saves the editor child's pixels as a PNG. On Windows the function only reports failure. The
// reason is written on failure alone.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool SaveEditorPicture(HostSession& session, const std::string& path, std::string* reason) {
  static const char* const kFrameClass = "QmhostFrame";
  // The class stays registered after the call, so a second picture in the same process skips this.
  if (!QmcLayerIsClassRegistered(kFrameClass)) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = FrameProc;
    cls.lpszClassName = kFrameClass;
    RegisterClassA(&cls);
  }
  HWND frame = CreateWindowExA(0, kFrameClass, "qmhost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 600, nullptr,
                               nullptr, nullptr, nullptr);
  if (session.Dispatch(effEditOpen, 0, 0, frame) == 0) {
    DestroyWindow(frame);
    *reason = "the editor did not open";
    return false;
  }
  QmcLayerAdvanceClock(8);  // the first timer tick paints everything
  // A null result short-circuits the save below and counts as a failed write.
  HWND editor = FindWindowExA(frame, nullptr, "IEffectWndClass", nullptr);
  bool written = editor != nullptr && QmcLayerSaveWindowPng(editor, path.c_str());
  // Close the editor only after its pixels are saved, and while its parent frame still exists.
  session.Dispatch(effEditClose);
  DestroyWindow(frame);
  if (!written) *reason = "cannot write '" + path + "'";
  return written;
}

#else

bool SaveEditorPicture(HostSession&, const std::string&, std::string* reason) {
  *reason = "editor pictures are taken by the Linux window layer only";
  return false;
}

#endif
