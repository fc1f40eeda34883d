#include "controller/MidiSettingsFile.h"

namespace {

const char kSection[] = "midi";
const char kOutputKey[] = "output";
const char kPortKey[] = "port";
const char kFollowKey[] = "follow";
const char kRestoreSendKey[] = "restore_send";

const char* RouteText(IMidiRoute route) {
  switch (route) {
    case IMidiRoute::kPort:
      return "port";
    case IMidiRoute::kBoth:
      return "both";
    default:
      return "host";
  }
}

// Blanks after a word the file holds (the document already drops a CR before the LF).
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

void MidiSettingsFile::SetFolder(const std::string& folder) {
  path_ = folder.empty() ? std::string() : folder + "/" + kFileName;
}

MidiOutputSettings MidiSettingsFile::Read() {
  MidiOutputSettings settings;
  if (path_.empty()) return settings;
  document_.SetFileName(path_);
  document_.LoadFile(IniDocument::Headerless::kKeep);
  const std::string output = WithoutTrailingBlanks(document_.GetText(kSection, kOutputKey, ""));
  // A port name is kept as it stands: any character but a line end, blanks included.
  const std::string port = document_.GetText(kSection, kPortKey, "");
  settings.followUnit = WithoutTrailingBlanks(document_.GetText(kSection, kFollowKey, "")) == "1";
  // Only a plain "0" turns it off: anything else keeps the default, sending.
  settings.sendOnRestore = WithoutTrailingBlanks(document_.GetText(kSection, kRestoreSendKey, "")) != "0";
  // A port route without a port name is no choice at all.
  if (!port.empty() && (output == "port" || output == "both")) {
    settings.route = output == "port" ? IMidiRoute::kPort : IMidiRoute::kBoth;
    settings.portName = port;
  }
  return settings;
}

bool MidiSettingsFile::Write(const MidiOutputSettings& settings, std::string* reason) {
  if (path_.empty()) {
    if (reason) *reason = "There is no folder for the user's settings";
    return false;
  }
  document_.SetFileName(path_);
  document_.LoadFile(IniDocument::Headerless::kKeep);
  // A name with a line end cannot be one line of the file: such a port is not remembered.
  const bool storable = settings.portName.find_first_of("\r\n") == std::string::npos;
  const IMidiRoute route = storable ? settings.route : IMidiRoute::kHost;
  document_.SetText(kSection, kOutputKey, RouteText(route));
  document_.SetText(kSection, kPortKey, route == IMidiRoute::kHost ? "" : settings.portName);
  document_.SetText(kSection, kFollowKey, settings.followUnit ? "1" : "0");
  document_.SetText(kSection, kRestoreSendKey, settings.sendOnRestore ? "1" : "0");
  return document_.SaveFile(reason);
}
