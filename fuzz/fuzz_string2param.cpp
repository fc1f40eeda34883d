// effString2Parameter with any text: the first byte picks the parameter (the plug-in's range
// and one on each side), the rest is the text. The answer is 0 or 1 and values stay in range.
#include <vector>

#include "fuzz/FuzzPlugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  AEffect* e = fuzz::Instance();
  const VstInt32 index = static_cast<VstInt32>(data[0] % static_cast<unsigned>(e->numParams + 2)) - 1;
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  const VstIntPtr answer = e->dispatcher(e, effString2Parameter, index, 0, text.data(), 0.0f);
  if (answer != 0 && answer != 1) fuzz::Finding("effString2Parameter answered neither 0 nor 1");
  fuzz::ExpectParametersInRange();
  return 0;
}
