/*
 * Plays a seeded random session on the real plug-in, a model of the unit and a host, then compares
 * what the three hold. Some steps change a value from one side (host, editor, chunk or knob);
 * others run blocks, let time pass or deliver the host's answers, so messages overlap in many
 * orders. All random choices come from one generator seeded by the caller, so adding or removing a
 * draw changes what the existing seeds do. The comparison makes sense only after settling, when no
 * message is still under way.
 */
#include "support/SyncProperty.h"

#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "controller/ParamCCHandler.h"
#include "controller/QuenMarzelController.h"

namespace {

// A parameter that has a CC number above 0. The handler belongs to the plug-in and is not freed
// here.
struct Knob {
  int index;
  const ParamCCHandler* handler;
};

bool IsSwitch(const ParamCCHandler& h) { return h.Items().empty() && h.Low() == 0 && h.High() == 1; }

// Draws a plain value that the parameter can take: an index for a list, otherwise a number with
// both ends included. With Low 1 and High 3 the remainder is 0 to 2, so the result is 1 to 3.
int RandomPlain(const ParamCCHandler& h, std::mt19937& rng) {
  if (!h.Items().empty()) return static_cast<int>(rng() % h.Items().size());
  return h.Low() + static_cast<int>(rng() % static_cast<unsigned>(h.High() - h.Low() + 1));
}

// The CC value the plug-in sends for a plain value, and the one a knob sends for it.
int CCFor(const ParamCCHandler& h, double plain) {
  // For a list, the plain value is an index and the CC value comes from the item it selects. A
  // switch sends 0 or 64, and any other parameter its plain value unchanged.
  if (!h.Items().empty()) return static_cast<int>(h.Items()[static_cast<std::size_t>(plain)].ccValue);
  if (IsSwitch(h)) return plain == 1.0 ? 64 : 0;
  return static_cast<int>(plain);
}

class Session {
 public:
  // With echoes on, the second argument of the unit runs from 0 to 40 by seed: seed 45 gives 4. It
  // is 0 when echoes are off.
  Session(const SyncRun& run, std::uint32_t seed, std::string* trace)
      : rng_(seed),
        unit_(run.echoes, run.echoes ? static_cast<int>(seed % 41) : 0),
        host_(unit_, run.outside),
        plugin_(host_.Controller()),
        trace_(trace) {
    for (int i = 0; i < host_.Effect()->numParams; ++i) {
      const ParamCCHandler* h = plugin_.HandlerAt(i);
      if (h && h->CCNumber() > 0) knobs_.push_back({i, h});
    }
    host_.AnswerAutomation(rng_() % 2 == 0);
    host_.Resume();
    plugin_.TransmitState(false);  // the unit starts from the plug-in's state
  }

  // One draw from 0 to 99 picks the step, and each bound is the running total of the shares. A
  // draw of 22 falls in 20 to 24, the set made under the lock, so that step has a 5 in 100 chance.
  void Step() {
    const unsigned pick = rng_() % 100;
    if (pick < 20) {
      HostSet();
    } else if (pick < 25) {
      HostSetWhileEditorHoldsLock();
    } else if (pick < 35) {
      EditorDrag();
    } else if (pick < 38) {
      Restore();
    } else if (pick < 41) {
      Note("transmit");
      plugin_.TransmitState(false);
    } else if (pick < 45) {
      suspended_ = !suspended_;
      Note(suspended_ ? "suspend" : "resume");
      suspended_ ? host_.Suspend() : host_.Resume();
    } else if (pick < 47) {
      ChangeChannel();
    } else if (pick < 67) {
      KnobMove();
    } else if (pick < 87) {
      if (!suspended_) {
        Note("process");
        host_.Advance(11);
        host_.Process();
      }
    } else if (pick < 95) {
      const int ms = static_cast<int>(rng_() % 30);
      Note("wait " + std::to_string(ms));
      host_.Advance(ms);
      host_.DeliverFromUnit();
    } else {
      Note("host answers");
      host_.RunAnswers();
    }
  }

  // Runs blocks until nothing moves for longer than the echo window; false if it never settles.
  bool Settle() {
    Note("settle");
    // Blocks are about to be processed, so a session that ended suspended has to be resumed first.
    if (suspended_) host_.Resume();
    int calm = 0;
    for (int block = 0; block < 400; ++block) {
      host_.Advance(12);
      host_.Process();
      host_.RunAnswers();
      const bool quiet = plugin_.ControlChangeQueue().Empty() && unit_.Quiet() && !host_.AnswersWaiting();
      // A single block with something pending starts the count again.
      calm = quiet ? calm + 1 : 0;
      // Each block stands for 12 ms, so the extra 50 ms ask for just over four more calm blocks
      // beyond the echo window. The loop gives up after 400 blocks, which is 4800 ms on the test's
      // clock.
      if (calm * 12 > CCEchoFilter::kWindowMs + 50) return true;
    }
    if (trace_) {
      // Notes the last 12 messages: of 30, it starts at index 18. The size test keeps the unsigned
      // subtraction from wrapping when there are fewer.
      for (std::size_t i = unit_.Received().size() > 12 ? unit_.Received().size() - 12 : 0; i < unit_.Received().size(); ++i)
        Note("unit got " + std::to_string(unit_.Received()[i][0]) + " " + std::to_string(unit_.Received()[i][1]) + " " +
             std::to_string(unit_.Received()[i][2]));
      Note(std::string("queue empty ") + (plugin_.ControlChangeQueue().Empty() ? "yes" : "no") + ", unit quiet " +
           (unit_.Quiet() ? "yes" : "no") + ", answers " + (host_.AnswersWaiting() ? "yes" : "no"));
    }
    return false;
  }

  std::string Differences() {
    std::ostringstream out;
    out << problems_;
    // The unit model counts channels from 0, the plug-in from 1.
    const int channel = UnitChannelOf(plugin_) - 1;
    for (const Knob& knob : knobs_) {
      const double plain = plugin_.GetParam(knob.index)->Value();
      const int expected = CCFor(*knob.handler, plain);
      const int atUnit = unit_.Value(channel, knob.handler->CCNumber());
      if (atUnit != expected)
        out << "param " << knob.index << " (CC " << knob.handler->CCNumber() << "): plug-in " << plain << " sends "
            << expected << ", unit holds " << atUnit << "\n";
    }
    for (int i = 0; i < host_.Effect()->numParams; ++i) {
      const IEffectParam* param = plugin_.GetParam(i);
      // Compared as plain values, so two normalised numbers that stand for the same plain value do
      // not count as a difference.
      const double hostPlain = param->PlainValueFor(host_.Told(i));
      if (hostPlain != param->Value())
        out << "param " << i << ": plug-in " << param->Value() << ", host told " << hostPlain << "\n";
    }
    return out.str();
  }

 private:
  void Note(const std::string& step) {
    if (trace_) *trace_ += step + "\n";
  }
  // knobs_ must not be empty, since the remainder is taken by its size.
  const Knob& AnyKnob() { return knobs_[rng_() % knobs_.size()]; }
  float Normalized(int index, int plain) { return static_cast<float>(plugin_.GetParam(index)->NormalizedValue(plain)); }

  // A parameter and a value for it, noted as the step's words and the value normalised.
  std::pair<int, float> AnyValue(const std::string& what, const std::string& how = "") {
    const Knob& knob = AnyKnob();
    const int plain = RandomPlain(*knob.handler, rng_);
    Note(what + " " + std::to_string(knob.index) + " to " + std::to_string(plain) + how);
    return {knob.index, Normalized(knob.index, plain)};
  }

  void HostSet() {
    const auto value = AnyValue("host sets");
    host_.Set(value.first, value.second);
  }

  // The host's audio thread sets a value inside a process call while the editor's thread holds
  // the plug-in lock: the value is deferred. The unit may be heard meanwhile.
  void HostSetWhileEditorHoldsLock() {
    if (suspended_) return;
    const auto value = AnyValue("host sets", " inside process, lock held");
    // Not set here: UnitHost applies it when the plug-in makes its audioMasterWantMidi call inside
    // the next block.
    host_.SetInsideNextProcess(value.first, value.second);
    host_.Advance(11);
    if (!host_.ProcessWhileLockHeld()) problems_ += "a process call waited for the plug-in lock\n";
  }

  void EditorDrag() {
    const auto value = AnyValue("editor drags");
    plugin_.ChangeParameterFromEditor(value.first, value.second);
  }

  void Restore() {
    // The first call has nothing to restore, so it saves. Later calls save one time in three and
    // otherwise restore any earlier chunk, which stays in saved_ for further use.
    if (saved_.empty() || rng_() % 3 == 0) {
      Note("save chunk");
      saved_.push_back(host_.GetChunk());
      return;
    }
    Note("restore chunk");
    host_.SetChunk(saved_[rng_() % saved_.size()]);
  }

  void ChangeChannel() {
    const int channel = 1 + static_cast<int>(rng_() % 3);
    Note("channel " + std::to_string(channel) + ", transmit");
    host_.Set(0, Normalized(0, channel));
    // Differences looks the values up under the current channel, so the unit needs the full state
    // again on the new one.
    plugin_.TransmitState(false);
  }

  void KnobMove() {
    const Knob& knob = AnyKnob();
    const int cc = CCFor(*knob.handler, RandomPlain(*knob.handler, rng_));
    const int channel = UnitChannelOf(plugin_) - 1;
    Note("knob CC " + std::to_string(knob.handler->CCNumber()) + " to " + std::to_string(cc));
    unit_.MoveKnob(channel, knob.handler->CCNumber(), cc, UnitHost::Now());
    host_.DeliverFromUnit();
  }

  // Members are built in this order: host_ needs unit_, and plugin_ refers to the controller that
  // host_ loaded. They are destroyed in reverse, so the plug-in closes while the unit still
  // exists.
  std::mt19937 rng_;
  UnitModel unit_;
  UnitHost host_;
  QuenMarzelController& plugin_;
  std::string* trace_;
  std::vector<Knob> knobs_;
  std::vector<std::vector<char>> saved_;
  bool suspended_ = false;
  std::string problems_;
};

}  // namespace

std::string RunSyncSeed(const SyncRun& run, std::uint32_t seed, std::string* trace) {
  Session session(run, seed, trace);
  for (int step = 0; step < run.steps; ++step) session.Step();
  if (!session.Settle()) return "never settled";
  return session.Differences();
}
