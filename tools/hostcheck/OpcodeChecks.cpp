// Every dispatcher opcode with odd indexes and with null and non-null pointers, and capability
// questions the plug-in has never heard of.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

// effClose ends the instance and the editor opcodes want a window: both have checks of their own.
bool SweptOpcode(VstInt32 opcode) { return opcode != effClose && opcode != effEditOpen; }

void Sweep(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  const RecordShape shape(host.Effect());
  const int n = host.NumParams();
  std::vector<VstInt32> opcodes;
  for (VstInt32 op = 0; op < 128; ++op) opcodes.push_back(op);
  for (VstInt32 op : {128, 200, 255, 1000, 65536, INT_MAX, -1, INT_MIN}) opcodes.push_back(op);
  const VstInt32 indexes[] = {-1, 0, n, INT_MAX};
  // A zeroed scratch area stands in for any record an opcode may read or write.
  std::vector<char> scratch(8192);
  for (VstInt32 opcode : opcodes) {
    if (!SweptOpcode(opcode)) continue;
    for (VstInt32 index : indexes) {
      for (bool withPointer : {false, true}) {
        std::memset(scratch.data(), 0, scratch.size());
        host.Dispatch(opcode, index, 0, withPointer ? scratch.data() : nullptr, 0.0f);
      }
    }
  }
  if (!(RecordShape(host.Effect()) == shape)) context.Fail("the effect record changed during the sweep");
  // The sweep turned processing off and on, set odd block sizes and an empty speaker
  // arrangement (which disconnects every channel); a host then sets its own again.
  VstSpeakerArrangement inputs = {}, outputs = {};
  inputs.numChannels = host.Effect()->numInputs;
  outputs.numChannels = host.Effect()->numOutputs;
  host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&inputs), &outputs);
  host.Open();
  ExpectHealthy(context, host, "the opcode sweep");
}

void CanDo(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  std::vector<std::string> texts = {"", "bypass", "noRealTime", "sendVstMidiEventFlagIsRealtime", "ReceiveVstEvents",
                                    "receiveVstEvents ", "\xff\xfe\x80", std::string(1000, 'x'), std::string(1000, '\x7f')};
  std::string withNul("receiveVstEvents\0tail", 21);
  for (std::string& text : texts) {
    const VstIntPtr answer = host.Dispatch(effCanDo, 0, 0, &text[0]);
    if (answer != 0 && answer != -1) {
      context.Fail("canDo(\"%.40s\") answered %ld for a text it cannot know", text.c_str(), static_cast<long>(answer));
    }
  }
  host.Dispatch(effCanDo, 0, 0, &withNul[0]);
  host.Dispatch(effCanDo, 0, 0, nullptr);
  ExpectHealthy(context, host, "canDo questions");
}

// The editor opcodes in every order a host may send them, without and with a window.
void EditorOpcodes(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  host.Dispatch(effEditClose);  // closing what was never opened
  host.Dispatch(effEditIdle);
  ERect* rect = nullptr;
  host.Dispatch(effEditGetRect, 0, 0, &rect);
  if ((host.Effect()->flags & effFlagsHasEditor) && !rect) context.Fail("effEditGetRect gave no rectangle");
  host.Dispatch(effEditOpen, 0, 0, nullptr);  // no parent window
  host.Dispatch(effEditClose);
  host.Dispatch(effEditClose);
  ExpectHealthy(context, host, "editor opcodes without a window");
}

}  // namespace

void AddOpcodeChecks(CheckList& checks) {
  checks.push_back({"opcodes.sweep", Sweep});
  checks.push_back({"opcodes.cando", CanDo});
  checks.push_back({"opcodes.editor-without-window", EditorOpcodes});
}
