// The settings document and GuiScale.ini with any file content: reading never fails hard, the
// scale read is missing or within its bounds, and a value written is the value read back.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "fuzz/FuzzPlugin.h"
#include "gui/GuiScaleFile.h"
#include "gui/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteScratchFile(data, size, ".ini");
  IniDocument document;
  document.SetFileName(path);
  document.LoadFile();
  document.GetText("gui", "guiscale", "x");
  document.GetNumber("gui", "guiscale", 1.0);
  document.SetNumber("gui", "guiscale", 1.5);
  document.SetText("other section", "key", "value");
  if (document.SaveFile()) {
    IniDocument again;
    again.SetFileName(path);
    again.LoadFile();
    if (again.GetNumber("gui", "guiscale", -1.0) != 1.5) fuzz::Finding("a written number did not read back");
  }
  std::remove(path.c_str());

  // The same bytes as GuiScale.ini in the scratch folder, which serves as the settings folder
  // for the whole run: making and removing folders for every input cost more than the code
  // under test.
  const std::string& folder = fuzz::ScratchFolder();
  std::error_code ignored;
  GuiScaleFile scale;
  scale.SetLocation(folder, "Maker", "Effect");
  if (!scale.Path().empty()) {
    if (std::FILE* file = std::fopen(scale.Path().c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
    const double read = scale.Read();
    if (read != GuiScaleFile::kMissing && !(read >= GuiScaleFile::kMinimumScale && read <= GuiScaleFile::kMaximumScale)) {
      fuzz::Finding("a stored scale outside its bounds was read");
    }
    scale.Update(2.0);
    if (scale.Read() != 2.0 && std::filesystem::file_size(scale.Path(), ignored) <= IniDocument::kMaxFileBytes) {
      // An unreadable or oversized file is left alone by design; otherwise the update must hold.
      fuzz::Finding("an updated scale did not read back");
    }
    std::remove(scale.Path().c_str());
  }
  return 0;
}
