// Texts the plug-in writes into the host's buffers: each buffer exactly as large as the VST 2.4
// nominal size (or, for parameter names, the 32 bytes our README documents), followed by
// guard bytes that must stay untouched, and a terminator inside the buffer.
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuard = 0xA5;

struct TextOpcode {
  const char* what;
  VstInt32 opcode;
  VstInt32 subCode;      // effVendorSpecific's index; otherwise unused
  std::size_t size;      // buffer size, terminator included
  bool perParameter;     // index runs over the parameters
};

const TextOpcode kTextOpcodes[] = {
    {"parameter label", effGetParamLabel, 0, kVstMaxParamStrLen + 1, true},
    {"parameter display", effGetParamDisplay, 0, kVstMaxParamStrLen + 1, true},
    {"parameter name", effGetParamName, 0, 32, true},
    {"display for a value", effVendorSpecific, 7, 32, true},
    {"program name", effGetProgramName, 0, kVstMaxProgNameLen + 1, false},
    {"indexed program name", effGetProgramNameIndexed, 0, kVstMaxProgNameLen + 1, false},
    {"effect name", effGetEffectName, 0, kVstMaxEffectNameLen + 1, false},
    {"vendor", effGetVendorString, 0, kVstMaxVendorStrLen + 1, false},
    {"product", effGetProductString, 0, kVstMaxProductStrLen + 1, false},
};

// Calls the opcode into a guarded buffer; fails the check on a write past it or a missing end.
void Probe(CheckContext& context, CheckHost& host, const TextOpcode& text, VstInt32 index) {
  std::vector<unsigned char> buffer(text.size + kGuardBytes, kGuard);
  if (text.opcode == effVendorSpecific) {
    host.Dispatch(effVendorSpecific, text.subCode, index, buffer.data(), 0.37f);
  } else {
    host.Dispatch(text.opcode, index, 0, buffer.data());
  }
  for (std::size_t i = text.size; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) {
      context.Fail("%s %d: written past a %zu-byte buffer (byte %zu)", text.what, index, text.size, i);
      return;
    }
  }
  // Nothing written (an index the plug-in ignores) is fine; anything written must end inside.
  bool written = false;
  for (std::size_t i = 0; i < text.size; ++i) written = written || buffer[i] != kGuard;
  if (written && std::memchr(buffer.data(), '\0', text.size) == nullptr) {
    context.Fail("%s %d: no terminator inside the %zu-byte buffer", text.what, index, text.size);
  }
}

void HostBufferSizes(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  AEffect* effect = host.Effect();
  Random random(context.Seed());
  // Every parameter at several values, so every value text is written at least once.
  const int valuesPerParameter = context.Count(40);
  for (const TextOpcode& text : kTextOpcodes) {
    if (!text.perParameter) {
      for (VstInt32 index = -1; index <= effect->numPrograms; ++index) Probe(context, host, text, index);
      continue;
    }
    for (VstInt32 index = -1; index <= effect->numParams; ++index) {
      for (int v = 0; v <= valuesPerParameter; ++v) {
        if (index >= 0 && index < effect->numParams) {
          effect->setParameter(effect, index, v == valuesPerParameter ? 1.0f : static_cast<float>(v) / valuesPerParameter);
        }
        Probe(context, host, text, index);
      }
    }
  }
  // Pin labels live in the host's VstPinProperties record: they must end inside its field.
  for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
    for (VstInt32 index = -1; index <= 8; ++index) {
      VstPinProperties pin;
      std::memset(&pin, 0x55, sizeof(pin));
      if (host.Dispatch(opcode, index, 0, &pin) == 1 && !std::memchr(pin.label, '\0', sizeof(pin.label))) {
        context.Fail("pin %d: the label has no end inside its field", index);
      }
    }
  }
  ExpectHealthy(context, host, "text requests");
}

}  // namespace

void AddTextChecks(CheckList& checks) { checks.push_back({"texts.host-buffer-sizes", HostBufferSizes}); }
