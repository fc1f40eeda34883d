// Shared state and text helpers of the shell group, and its reset hook.
#include "shell_state.h"

#include <cstdlib>

ShellState& Shell() {
  // Built at the first call, which C++ makes thread-safe, so it also works for callers that run
  // during static initialisation.
  static ShellState state;
  return state;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input yields U+FFFD.
char32_t DecodeUtf8(const std::string& text, std::size_t& i) {
  // Needs i < text.size(). At least this byte is consumed in each case, so the caller's loop comes
  // to an end on malformed text too.
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  // 0xC0 and 0xC1 are left out because they could only begin an overlong form of an ASCII
  // character.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
  } else {
    return kReplacement;
  }
  // The lead's payload shrinks as the sequence grows: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
  // further bytes.
  char32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so it is decoded afresh: 0xC3 followed by 'A' gives
    // U+FFFD and then 'A'.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kReplacement;
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  // Indexed by the number of further bytes. E0 80 80 decodes to 0, below 0x800, and is refused as
  // overlong.
  const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  return code;
}

}  // namespace

std::u16string ShellWiden(const std::string& utf8) {
  std::u16string wide;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = DecodeUtf8(utf8, i);
    if (code >= 0x10000) {
      // U+1F600 becomes 0xF600, whose upper and lower ten bits give the pair D83D DE00.
      code -= 0x10000;
      wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      wide.push_back(static_cast<char16_t>(code));
    }
  }
  return wide;
}

std::string ShellNarrow(const std::u16string& utf16) {
  std::string text;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t code = utf16[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // Reverses that split and consumes the second unit through ++i.
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // Half a pair has no UTF-8 form, so it becomes U+FFFD.
      code = kReplacement;
    }
    if (code < 0x80) {
      text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (code >> 6)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      // For example, U+20AC becomes E2 82 AC.
      text.push_back(static_cast<char>(0xE0 | (code >> 12)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (code >> 18)));
      text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return text;
}

std::u16string ShellWideFrom(const WCHAR* text) {
  // Building a string from null is undefined, hence the test.
  return text ? std::u16string(text) : std::u16string();
}

extern "C" void QmcLayerShellReset(void) {
  ShellState& shell = Shell();
  std::lock_guard<std::mutex> lock(shell.mutex);
  // Must run before the set is cleared, or the addresses are lost. Lists a caller still holds are
  // invalid afterwards and must not be freed again.
  for (void* list : shell.liveItemLists) std::free(list);
  shell.messageBoxAnswers.clear();
  shell.messageBoxCount = 0;
  shell.lastMessageBox = QmcMessageBoxRecord{};
  shell.fileAnswers.clear();
  shell.fileDialogCount = 0;
  shell.lastFileDialog = QmcFileDialogRecord{};
  shell.folderAnswers.clear();
  shell.folderDialogCount = 0;
  shell.lastFolderDialog = QmcFolderDialogRecord{};
  shell.liveItemLists.clear();
  shell.colourAnswers.clear();
  shell.colourDialogCount = 0;
  shell.lastColourDialog = QmcColourDialogRecord{};
  shell.clipboardHasText = false;
  shell.clipboardText.clear();
  shell.clipboardBusy = false;
  shell.clipboardOpen = false;
  shell.internetConnected = true;
  shell.shellExecuteResult = 42;
  shell.shellExecuteCount = 0;
  shell.lastShellExecute = QmcShellExecuteRecord{};
  shell.exceptionFilter = nullptr;
}
