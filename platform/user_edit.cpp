// The "EDIT" class: a one-line text box with selection, a length limit, a font and the
// keyboard handling a user needs to type a value. Text is held as UTF-16.
#include "platform/user_state.h"

#include <algorithm>
#include <cstring>

namespace qmcuser {

namespace {

// Brings the selection back inside the text and into ascending order, so later code can use
// selStart as an index and selEnd - selStart as a length. With 4 characters, a selection of 9 to 2
// becomes 4 to 2 and then 2 to 4.
void Normalise(Window& box) {
  int length = static_cast<int>(box.text.size());
  box.selStart = std::clamp(box.selStart, 0, length);
  box.selEnd = std::clamp(box.selEnd, 0, length);
  if (box.selStart > box.selEnd) std::swap(box.selStart, box.selEnd);
}

// Typing with no selection is the case of replacing an empty range at the caret.
void ReplaceSelection(Window& box, const std::u16string& insert) {
  Normalise(box);
  // The limit is checked against the length after the selected part is gone. With 8 characters, 2
  // to 5 selected and a limit of 10, kept is 5: inserting 5 fits and leaves the caret at 7, while
  // inserting 6 leaves text and selection as they were.
  int kept = static_cast<int>(box.text.size()) - (box.selEnd - box.selStart);
  if (kept + static_cast<int>(insert.size()) > box.editLimit) return;  // over the limit: refused
  box.text.replace(box.selStart, box.selEnd - box.selStart, insert);
  box.selStart = box.selEnd = box.selStart + static_cast<int>(insert.size());
}

void Backspace(Window& box) {
  Normalise(box);
  // Without a selection the range is widened by one to the left, so the same erase serves both
  // cases. At position 0 the range stays empty and nothing is erased.
  if (box.selStart == box.selEnd && box.selStart > 0) --box.selStart;
  box.text.erase(box.selStart, box.selEnd - box.selStart);
  box.selEnd = box.selStart;
}

// Moves the caret or deletes. Shift is not looked at, so the arrow keys, Home and End collapse the
// selection instead of extending it.
void KeyDown(Window& box, WPARAM key) {
  Normalise(box);
  int length = static_cast<int>(box.text.size());
  switch (key) {
    case VK_LEFT:
      // With a selection, Left goes to its start and Right to its end, without a further step: 2
      // to 5 selected gives 2 or 5. Without one the caret moves by one and stops at the ends of
      // the text.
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
      // Mirrors Backspace: an empty selection takes in the character after the caret, unless the
      // caret is already at the end.
      if (box.selStart == box.selEnd && box.selEnd < length) ++box.selEnd;
      box.text.erase(box.selStart, box.selEnd - box.selStart);
      box.selEnd = box.selStart;
      break;
    default:
      break;
  }
}

// Turns a COLORREF, which has red in its lowest byte, into the opaque value with blue lowest that
// FillSurface is given here. RGB(0x30, 0x70, 0xD0) becomes 0xFF3070D0, the highlight colour used
// below.
DWORD Packed(COLORREF colour) {
  return 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// A box on a screen is drawn here: background and text in the colours its owner picks
// (WM_CTLCOLOREDIT), the selection highlighted, the caret while it has the focus.
void PaintOnScreen(HWND handle) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle, &paint);
  std::u16string text;
  int selStart = 0, selEnd = 0, width = 0, height = 0;
  DWORD style = 0;
  HFONT font = nullptr;
  HWND parent = nullptr;
  {
    // Copies everything the drawing needs, so the lock is free while the parent's window procedure
    // runs. The Window pointer must not be used after this block, since that procedure may destroy
    // the box.
    Lock lock(Layer().mutex);
    Window* box = Find(handle);
    if (box == nullptr || dc == nullptr) return;
    Normalise(*box);
    text = box->text, selStart = box->selStart, selEnd = box->selEnd;
    width = box->width, height = box->height, style = box->style, font = box->font, parent = box->parent;
  }
  // Defaults go in before the parent is asked, so a parent that ignores WM_CTLCOLOREDIT gets black
  // on white. Its answer is read back from the device context; the returned brush is not used.
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  SendMessageA(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle));
  const DWORD background = Packed(GetBkColor(dc)), foreground = GetTextColor(dc);
  // The font has to be selected before any extent is measured, or the selection and caret would
  // not line up with the drawn text.
  if (font != nullptr) SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  auto extent = [&](int from, int to) {
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str() + from), to - from, &size);
    return static_cast<int>(size.cx);
  };
  const int length = static_cast<int>(text.size()), total = extent(0, length);
  // In a box 100 wide, a text 40 wide starts at 30 when centred and at 58 when right-aligned. If
  // both styles are set, right wins.
  int left = 2;
  if (style & ES_CENTER) left = (width - total) / 2;
  if (style & ES_RIGHT) left = width - total - 2;
  const int selLeft = left + extent(0, selStart), selRight = left + extent(0, selEnd);
  {
    Lock lock(Layer().mutex);
    // Looked up again because the box may have gone while the lock was free.
    Window* box = Find(handle);
    if (box == nullptr) return;
    FillSurface(*box, {0, 0, width, height}, background);
    if (selEnd > selStart) FillSurface(*box, {selLeft, 2, selRight, height - 2}, 0xFF3070D0u);
    // The caret is a line one pixel wide, drawn only when nothing is selected.
    if (selEnd == selStart && Layer().focus == handle) FillSurface(*box, {selLeft, 2, selLeft + 1, height - 2}, Packed(foreground));
  }
  RECT all = {left, 0, width, height};
  SetTextColor(dc, foreground);
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), length, &all, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  // The selected part is drawn a second time in white over the highlight, starting at the same x
  // as in the full text.
  if (selEnd > selStart) {
    RECT selected = {selLeft, 0, width, height};
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str() + selStart), selEnd - selStart, &selected,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  }
  EndPaint(handle, &paint);
}

}  // namespace

// Holds the layer lock for the whole message, including the default procedure, so the box pointer
// stays good throughout.
static LRESULT EditMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Lock lock(Layer().mutex);
  Window* box = Find(handle);
  if (box == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      box->selStart = box->selEnd = 0;
      return 0;
    case WM_SETTEXT:
      box->text = lParam ? reinterpret_cast<const char16_t*>(lParam) : u"";
      // Text that is too long is cut here, whereas typing beyond the limit is refused whole.
      if (static_cast<int>(box->text.size()) > box->editLimit) box->text.resize(box->editLimit);
      box->selStart = box->selEnd = 0;
      return TRUE;
    case EM_LIMITTEXT:
      // Zero means practically unlimited. Text already in the box is not shortened by a lower
      // limit.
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
      // A negative end means the end of the text, so 0 and -1 select everything. Reversed or too
      // large positions are put right by Normalise.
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
      // Backspace arrives as a character and is handled here, not in KeyDown. Other codes below
      // 0x20, such as Tab and Enter, are dropped.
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

// Wraps EditMessage for boxes on a screen: it paints them itself and asks for a repaint after
// messages that can change their look. A headless box goes straight to EditMessage.
LRESULT CALLBACK EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  bool onScreen;
  {
    Lock lock(Layer().mutex);
    Window* box = Find(handle);
    onScreen = box != nullptr && box->screen;
  }
  // Painting is called without the lock, because PaintOnScreen sends a message to the parent.
  if (onScreen && message == WM_PAINT) {
    PaintOnScreen(handle);
    return 0;
  }
  LRESULT result = EditMessage(handle, message, wParam, lParam);
  // Focus changes are listed because the caret is drawn only in the focused box.
  const bool changesLook = message == WM_SETTEXT || message == EM_SETSEL || message == WM_CHAR ||
                           message == WM_KEYDOWN || message == WM_SETFOCUS || message == WM_KILLFOCUS;
  if (onScreen && changesLook) InvalidateRect(handle, nullptr, FALSE);
  return result;
}

}  // namespace qmcuser
