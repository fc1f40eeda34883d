// The tests' VST3 host: the host's side of the format from tools/vst3host (module loading, the
// host application and run loop, handler, frame, parameter changes, events, memory streams),
// and where the built module lies.
#pragma once

#include <string>

#include "tools/vst3host/Vst3HostBuffers.h"
#include "tools/vst3host/Vst3HostModule.h"
#include "tools/vst3host/Vst3HostObjects.h"

namespace vst3test {

using namespace vst3host;

// The path of the built module (QuenMarzelController.vst3/Contents/<arch>/...).
std::string ModulePath();

}  // namespace vst3test
