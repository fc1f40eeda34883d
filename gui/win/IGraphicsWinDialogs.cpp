// Message boxes, folders, file, folder and colour dialogs, clipboard, web page and the
// crash-dump writer. Placeholders until the dialog services are written: every query
// answers empty, every dialog as cancelled.
#include "gui/win/IGraphicsWin.h"

int IGraphicsWin::ShowMessageBox(const char*, const char*, int) { return 0; }
void IGraphicsWin::GetHostFolder(std::string& folder) { folder.clear(); }
void IGraphicsWin::GetPluginFolder(std::string& folder) { folder.clear(); }
void IGraphicsWin::GetDesktopFolder(std::string& folder) { folder.clear(); }
void IGraphicsWin::GetDocumentsFolder(std::string& folder) { folder.clear(); }
void IGraphicsWin::GetAppDataFolder(std::string& folder, bool) { folder.clear(); }
void IGraphicsWin::GetUserAppDataFolder(std::string& folder) { GetAppDataFolder(folder, false); }
void IGraphicsWin::AskForFile(std::string& fileName, IFileAction, std::string&, const char*) { fileName.clear(); }
void IGraphicsWin::AskForFolder(std::string& folder, const char*) { folder.clear(); }
bool IGraphicsWin::AskForColour(IRgba&, const char*) { return false; }
bool IGraphicsWin::OpenWebPage(const char*, const char*, const char*, const char*) { return false; }
bool IGraphicsWin::ReadClipboardText(std::string& text) {
  text.clear();
  return false;
}
void IGraphicsWin::InstallCrashDumpWriter() {}
