// The one-line text entry box: opening it over a control, filtering what is typed, and
// committing or cancelling on a later timer tick.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/IEffectParam.h"
#include "gui/IControl.h"
#include "gui/win/IGraphicsWin.h"

namespace {

// Characters a parameter of each kind accepts; backspace always passes.
bool AcceptsCharacter(const IEffectParam* param, WPARAM c) {
  // A null param means free text. Backspace arrives in WM_CHAR as character 8, which the digit
  // test would refuse.
  if (param == nullptr || c == VK_BACK) return true;
  bool digitOrSign = (c >= '0' && c <= '9') || c == '-' || c == '+';
  switch (param->Kind()) {
    case kParamBool:
    case kParamInt:
    case kParamEnum:
      return digitOrSign;
    case kParamDouble:
      return digitOrSign || c == '.';
    default:
      return true;
  }
}

DWORD EntryAlignment(int32_t alignment) {
  if (alignment == kAlignLeft) return ES_LEFT;
  if (alignment == kAlignRight) return ES_RIGHT;
  return ES_CENTER;
}

}  // namespace

void IGraphicsWin::CancelTextEntry() { entryState_ = kEntryCancel; }

void IGraphicsWin::StartTextEntry(IControl* control, const ITextStyle& style, const IBounds& area, const char* text,
                                  IEffectParam* param) {
  // One box at a time: a request made while one is open is dropped, so the members set below are
  // not overwritten under a live box.
  if (control == nullptr || entryBox_ != nullptr || window_ == nullptr) return;
  WideText wideText = Utf8ToUtf16(text);
  HWND box = CreateWindowExW(0, Utf8ToUtf16("EDIT").c_str(), wideText.c_str(),
                             WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | EntryAlignment(style.alignment),
                             area.left, area.top, area.right - area.left, area.bottom - area.top, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEntryBoxId)), instance_, nullptr);
  if (box == nullptr) return;
  entryBox_ = box;
  entryFont_ = CreateFontW(style.size, 0, 0, 0, style.style == kStyleBold ? FW_BOLD : FW_DONTCARE,
                           style.style == kStyleItalic, 0, 0, 0, 0, 0, 0, 0, Utf8ToUtf16(style.face).c_str());
  SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(control->TextEntryLength()), 0);
  // The edit control does not own the font, so entryFont_ keeps it until ForgetTextEntry deletes
  // it.
  SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(entryFont_), 0);
  SendMessageA(box, EM_SETSEL, 0, -1);
  SetFocus(box);
  // The previous procedure is kept because HandleEntryMessage passes on to it whatever it does not
  // swallow, and CloseTextEntry puts it back.
  entrySavedProc_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EntryProc)));
  entryControl_ = control;
  entryParam_ = param;
}

// A window procedure gets no object pointer, so the editor is read from the parent window's user
// data. A box other than the current entryBox_ gets default handling.
LRESULT CALLBACK IGraphicsWin::EntryProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(GetParent(box), GWLP_USERDATA));
  if (editor == nullptr || editor->entryBox_ != box) return DefWindowProcA(box, message, wParam, lParam);
  return editor->HandleEntryMessage(message, wParam, lParam);
}

// The cases only set entryState_ or swallow the message; none closes the box, so it still exists
// when the message is passed on.
LRESULT IGraphicsWin::HandleEntryMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND box = entryBox_;
  WNDPROC saved = entrySavedProc_;
  switch (message) {
    case WM_SETFOCUS:
      entryState_ = kEntryFocused;
      break;
    case WM_KILLFOCUS:
      entryState_ = kEntryCommit;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        entryState_ = kEntryCommit;
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        entryState_ = kEntryCancel;
        return 0;
      }
      break;
    case WM_CHAR:
      if (!AcceptsCharacter(entryParam_, wParam)) return 0;
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == 1) {
        entryState_ = kEntryCommit;
        return 0;
      }
      break;
    default:
      break;
  }
  return CallWindowProcA(saved, box, message, wParam, lParam);
}

void IGraphicsWin::CommitTextEntry() {
  // One more than the text limit, for the terminating zero: a limit of 7 gives 8 characters. The
  // floor of 2 covers a length of zero or less.
  int room = entryControl_->TextEntryLength() + 1;
  std::vector<WCHAR> wide(static_cast<size_t>(room > 1 ? room : 2), 0);
  SendMessageW(entryBox_, WM_GETTEXT, static_cast<WPARAM>(wide.size()), reinterpret_cast<LPARAM>(wide.data()));
  wide.back() = 0;
  std::string text = Utf16ToUtf8(wide.data());
  IControl* control = entryControl_;
  IEffectParam* param = entryParam_;
  if (param != nullptr) {
    double value = 0.0;
    const IParamKind kind = param->Kind();
    if (kind == kParamEnum || kind == kParamBool) {
      int found = 0;
      // Text that matches no display value leaves value at 0.
      if (param->FindDisplayValue(text.c_str(), &found)) value = found;
    } else {
      // Only the leading number is read: "12 dB" gives 12, and text without a number gives 0.
      value = std::strtod(text.c_str(), nullptr);
      if (!std::isfinite(value)) value = 0.0;  // "no number" rather than an infinite value
      // For a parameter shown with its sign turned, a typed 6 becomes -6 before it is normalized.
      if (param->NegateDisplay()) value = -value;
    }
    control->TakeValueFromUser(param->NormalizedValue(value));
  } else {
    control->TakeEnteredText(text.c_str());
  }
  CloseTextEntry();
}

void IGraphicsWin::CloseTextEntry() {
  if (entryBox_ != nullptr) {
    // The old procedure goes back first: DestroyWindow can send WM_KILLFOCUS at once, which
    // HandleEntryMessage would turn into kEntryCommit.
    SetWindowLongPtrW(entryBox_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entrySavedProc_));
    DestroyWindow(entryBox_);
  }
  ForgetTextEntry();
}

// Does not touch the window, so an open box has to be destroyed before this call, which also
// deletes the font it draws with.
void IGraphicsWin::ForgetTextEntry() {
  if (entryFont_ != nullptr) DeleteObject(entryFont_);
  entryFont_ = nullptr;
  entryBox_ = nullptr;
  entryControl_ = nullptr;
  entryParam_ = nullptr;
  entrySavedProc_ = nullptr;
  entryState_ = kEntryIdle;
}
