/*
 * Picks one output port by name and sends it a list of short MIDI messages in order, wording a
 * failure as one line. The port list is read once, so the lookup, the name opened and the names
 * quoted in an error all agree. The opened port belongs to a local pointer and is released on each
 * return after that.
 */
#include "tools/qmctl/PortSend.h"

#include <chrono>

#include "controller/PortReasons.h"
#include "core/MidiPortSender.h"
#include "core/SleepUntil.h"
#include "tools/qmctl/TextMatch.h"

namespace PortSend {
namespace {

std::string Quoted(const std::string& name) { return "'" + TextMatch::Escaped(name) + "'"; }

// A near miss gets only the hint; the full list of ports is given just when no name comes close.
std::string MissingPort(const std::vector<std::string>& names, bool serviceAvailable, const std::string& requested) {
  std::string error = "no MIDI output port " + Quoted(requested);
  if (names.empty()) return error + " (" + PortReasons::Why(serviceAvailable, "there are no MIDI output ports") + ")";
  const std::string hint = TextMatch::DidYouMean(requested, names);
  if (!hint.empty()) return error + hint;
  error += " (the ports are";
  for (std::size_t i = 0; i < names.size(); ++i) error += (i ? ", " : " ") + Quoted(names[i]);
  return error + ")";
}

}  // namespace

int FindPort(const std::vector<std::string>& names, const std::string& requested) {
  return TextMatch::FindIgnoringCase(requested, names);
}

bool Send(IMidiPortList& ports, const std::string& requested, const std::vector<IMidiMessage>& messages,
          std::string* error) {
  const std::vector<std::string> names = ports.Names();
  const int found = FindPort(names, requested);
  if (found < 0) {
    *error = MissingPort(names, ports.ServiceAvailable(), requested);
    return false;
  }
  const std::string& name = names[static_cast<std::size_t>(found)];
  std::unique_ptr<IMidiPort> port = ports.Open(name);
  if (!port) {
    *error = "MIDI output port " + Quoted(name) + " cannot be opened (it may be in use by another program)";
    return false;
  }
  // Paced from the moment each send returned, so no two messages are ever closer than the
  // spacing whatever a send or a sleep takes.
  using Clock = std::chrono::steady_clock;
  // Holds no send time until the first message has gone, so the loop must not wait on it while i
  // is 0.
  Clock::time_point lastSend;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) SleepUntil(lastSend + MidiPortSender::kSpacing);
    // On a failure i counts the messages sent before: if the third of ten fails, the error says
    // "after 2 of 10".
    const bool sent = port->Send(messages[i].status, messages[i].data1, messages[i].data2);
    lastSend = Clock::now();
    if (!sent) {
      *error = "MIDI output port " + Quoted(name) + " failed after " + std::to_string(i) + " of " +
               std::to_string(messages.size()) + " messages";
      return false;
    }
  }
  return true;
}

}  // namespace PortSend
