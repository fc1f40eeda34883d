// The "EDIT" class: a one-line text box with selection, a length limit, a font and the
// keyboard handling a user needs to type a value. Text is held as UTF-16.
#include "platform/user_state.h"

#include <algorithm>
#include <cstring>

namespace qmcuser {

namespace {

void Normalise(Window& box) {
  int length = static_cast<int>(box.text.size());
  box.selStart = std::clamp(box.selStart, 0, length);
  box.selEnd = std::clamp(box.selEnd, 0, length);
  if (box.selStart > box.selEnd) std::swap(box.selStart, box.selEnd);
}

void ReplaceSelection(Window& box, const std::u16string& insert) {
  Normalise(box);
  int kept = static_cast<int>(box.text.size()) - (box.selEnd - box.selStart);
  if (kept + static_cast<int>(insert.size()) > box.editLimit) return;  // over the limit: refused
  box.text.replace(box.selStart, box.selEnd - box.selStart, insert);
  box.selStart = box.selEnd = box.selStart + static_cast<int>(insert.size());
}

void Backspace(Window& box) {
  Normalise(box);
  if (box.selStart == box.selEnd && box.selStart > 0) --box.selStart;
  box.text.erase(box.selStart, box.selEnd - box.selStart);
  box.selEnd = box.selStart;
}

void KeyDown(Window& box, WPARAM key) {
  Normalise(box);
  int length = static_cast<int>(box.text.size());
  switch (key) {
    case VK_LEFT:
      box.selStart = box.selEnd = std::max(0, box.selStart == box.selEnd ? box.selStart - 1 : box.selStart);
      break;
    case VK_RIGHT:
      box.selStart = box.selEnd = std::min(length, box.selStart == box.selEnd ? box.selEnd + 1 : box.selEnd);
      break;
    case VK_HOME:
      box.selStart = box.selEnd = 0;
      break;
    case VK_END:
      box.selStart = box.selEnd = length;
      break;
    case VK_DELETE:
      if (box.selStart == box.selEnd && box.selEnd < length) ++box.selEnd;
      box.text.erase(box.selStart, box.selEnd - box.selStart);
      box.selEnd = box.selStart;
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock(Layer().mutex);
  Window* box = Find(handle);
  if (box == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      box->selStart = box->selEnd = 0;
      return 0;
    case WM_SETTEXT:
      box->text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      if (static_cast<int>(box->text.size()) > box->editLimit) box->text.resize(box->editLimit);
      box->selStart = box->selEnd = 0;
      return TRUE;
    case EM_LIMITTEXT:
      box->editLimit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
      return 0;
    case EM_SETSEL: {
      int start = static_cast<int>(static_cast<INT_PTR>(wParam)), end = static_cast<int>(lParam);
      int length = static_cast<int>(box->text.size());
      if (start < 0) {  // -1 removes the selection, leaving the caret
        box->selStart = box->selEnd;
        return 0;
      }
      box->selStart = start;
      box->selEnd = end < 0 ? length : end;
      Normalise(*box);
      return 0;
    }
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(box->selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(box->selEnd);
      return MAKELONG(box->selStart, box->selEnd);
    case WM_SETFONT:
      box->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(box->font);
    case WM_CHAR:
      if (wParam == VK_BACK)
        Backspace(*box);
      else if (wParam >= 0x20)
        ReplaceSelection(*box, std::u16string(1, static_cast<char16_t>(wParam)));
      return 0;
    case WM_KEYDOWN:
      KeyDown(*box, wParam);
      return 0;
    default:
      return DefWindowProcW(handle, message, wParam, lParam);
  }
}

}  // namespace qmcuser
