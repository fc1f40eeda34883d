// Writes the bundle's manifest.ttl and plug-in Turtle into the folder named on the command line,
// from the seam's parameter table. Run by the build; exit 1 when a file could not be written.
#include <cstdio>
#include <fstream>
#include <string>

#include "lv2/Lv2Identity.h"
#include "lv2/Lv2PortLayout.h"
#include "lv2/Lv2Turtle.h"
#include "seam/ControllerSeam.h"

namespace {
struct SilentHost : ISeamHost {
  void PerformEdit(int, double) override {}
  void RescanValues() override {}
  void RequestProcess() override {}
  bool ResizeView(int, int) override { return false; }
};

// Written beside the target and moved over it, so a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BUNDLE_FOLDER\n", argv[0]);
    return 2;
  }
  SilentHost host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  if (!seam) {
    std::fprintf(stderr, "%s: no controller could be built\n", argv[0]);
    return 1;
  }
  const Lv2PortLayout layout(*seam);
  const std::string folder = argv[1];
  if (!WriteFile(folder + "/" + Lv2Identity::kManifestName, Lv2Turtle::Manifest()) ||
      !WriteFile(folder + "/" + Lv2Identity::kTurtleName, Lv2Turtle::Plugin(*seam, layout))) {
    std::fprintf(stderr, "%s: cannot write the Turtle files into %s\n", argv[0], folder.c_str());
    return 1;
  }
  return 0;
}
