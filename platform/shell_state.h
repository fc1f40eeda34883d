// Private state of the layer's shell group: scripted answers, records and the clipboard.
#pragma once

#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "qmc_layer.h"

struct ShellColourAnswer {
  bool confirm;
  COLORREF colour;
};

struct ShellState {
  std::mutex mutex;

  std::deque<int> messageBoxAnswers;
  int messageBoxCount = 0;
  QmcMessageBoxRecord lastMessageBox{};

  std::deque<std::pair<bool, std::string>> fileAnswers;  // {confirm, path}
  int fileDialogCount = 0;
  QmcFileDialogRecord lastFileDialog{};

  std::deque<std::pair<bool, std::string>> folderAnswers;
  int folderDialogCount = 0;
  QmcFolderDialogRecord lastFolderDialog{};
  std::set<void*> liveItemLists;

  std::deque<ShellColourAnswer> colourAnswers;
  int colourDialogCount = 0;
  QmcColourDialogRecord lastColourDialog{};

  bool clipboardHasText = false;
  std::u16string clipboardText;
  bool clipboardBusy = false;
  bool clipboardOpen = false;

  bool internetConnected = true;
  INT_PTR shellExecuteResult = 42;
  int shellExecuteCount = 0;
  QmcShellExecuteRecord lastShellExecute{};

  LPTOP_LEVEL_EXCEPTION_FILTER exceptionFilter = nullptr;
};

ShellState& Shell();

// UTF-8 <-> UTF-16 for the layer's own use; invalid sequences become U+FFFD.
std::u16string ShellWiden(const std::string& utf8);
std::string ShellNarrow(const std::u16string& utf16);
std::u16string ShellWideFrom(const WCHAR* text);  // null reads as empty

// Copies text into a fixed record field, cutting it to fit with a terminating zero.
template <std::size_t N>
void ShellCopyText(char (&field)[N], const std::string& text) {
  std::size_t count = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field, count);
  field[count] = '\0';
}
