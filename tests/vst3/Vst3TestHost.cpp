#include "Vst3TestHost.h"

namespace vst3test {

std::string ModulePath() { return QMC_VST3_MODULE_PATH; }

}  // namespace vst3test
