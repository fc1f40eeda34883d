// Parameter values no sane host sends, through setParameter, and random texts through
// effString2Parameter: every parameter keeps a value within 0..1 and a readable text.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

// The search is bounded by the buffer size, so a text without an end is reported instead of being
// read past.
bool TerminatedWithin(const char* text, std::size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// Sets every parameter to each value in turn and reads it back at once. The plug-in may clamp or
// replace a value as it likes; only the range of the result and an ended display text are
// required.
void SpecialValues(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  AEffect* effect = host.Effect();
  const float inf = std::numeric_limits<float>::infinity();
  // Signed zeros, NaNs, infinities, denormals, the float extremes and values just either side of 1
  // and just below 0.
  std::vector<float> values = {0.0f,   1.0f,  -0.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                               inf,    -inf,  1e-40f, -1e-40f, FLT_MIN, FLT_TRUE_MIN, 1e30f, -1e30f, FLT_MAX,
                               0.5f,   0.999999f, 1.000001f, -0.000001f};
  Random random(context.Seed());
  // Adds random finite floats of any size, then values from Unit, so ordinary settings are tried
  // among the extreme ones.
  for (int i = 0; i < context.Count(50); ++i) values.push_back(random.FiniteFloat());
  for (int i = 0; i < context.Count(50); ++i) values.push_back(random.Unit());
  char text[256];
  for (int index = 0; index < effect->numParams; ++index) {
    for (float value : values) {
      effect->setParameter(effect, index, value);
      const float read = effect->getParameter(effect, index);
      if (!(read >= 0.0f && read <= 1.0f)) {
        context.Fail("setParameter(%d, %g) reads back as %g", index, static_cast<double>(value), static_cast<double>(read));
      }
      // The fill holds no zero byte, so a terminator found afterwards was written by the plug-in.
      // A call that writes nothing therefore fails.
      std::memset(text, 0x55, sizeof(text));
      host.Dispatch(effGetParamDisplay, index, 0, text);
      if (!TerminatedWithin(text, sizeof(text))) context.Fail("display of parameter %d after %g has no end", index, static_cast<double>(value));
    }
  }
  // Indexes the plug-in does not have are ignored.
  for (VstInt32 index : {-1, INT_MIN, effect->numParams, effect->numParams + 1000, INT_MAX}) {
    // No parameter answers to these indexes, so the read that follows need only give a number
    // within 0..1, not the 0.5 just sent.
    effect->setParameter(effect, index, 0.5f);
    const float read = effect->getParameter(effect, index);
    if (!(read >= 0.0f && read <= 1.0f)) context.Fail("getParameter(%d) gave %g", index, static_cast<double>(read));
  }
  ExpectHealthy(context, host, "special parameter values");
}

// Picks one of three kinds with equal weight: a fixed shape, up to 11 characters that look like
// parts of a number, or up to 1099 arbitrary bytes.
std::string RandomText(Random& random) {
  static const char* const kShapes[] = {"", "0", "1", "-1", "0.5", "127", "128", "1e308", "-1e308", "1e-320", "nan", "-nan",
                                        "inf", "-inf", "infinity", "0x7fffffff", "999999999999999999999", " 12", "12abc",
                                        "on", "off", "On", "HP", "LP", "INV", "%s%s%n", "\xff\xfe", "\t\r\n"};
  const int kind = random.Below(3);
  if (kind == 0) return kShapes[random.Below(static_cast<int>(sizeof(kShapes) / sizeof(kShapes[0])))];
  std::string text(static_cast<std::size_t>(random.Below(kind == 1 ? 12 : 1100)), ' ');
  // The numeric alphabet has 16 characters, matching Below(16). Arbitrary bytes run from 1 to 255;
  // leaving out zero keeps the text from ending early.
  for (char& c : text) c = static_cast<char>(kind == 1 ? "0123456789.-+eE "[random.Below(16)] : 1 + random.Below(255));
  return text;
}

void RandomTexts(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  AEffect* effect = host.Effect();
  Random random(context.Seed());
  const int rounds = context.Count(60);
  // Runs one index past each end: with 10 parameters, from -1 to 10.
  for (int index = -1; index <= effect->numParams; ++index) {
    for (int round = 0; round < rounds; ++round) {
      std::string text = RandomText(random);
      // The string is a local copy, so a plug-in that writes into the text harms nothing else. An
      // empty string still points at its terminator.
      const VstIntPtr answer = host.Dispatch(effString2Parameter, index, 0, &text[0]);
      // Accepting or refusing the text are both fine; any other answer is a fault.
      if (answer != 0 && answer != 1) context.Fail("effString2Parameter(%d) answered %ld", index, static_cast<long>(answer));
      // Outside the real indexes only the answer can be judged, as there is no value to read back.
      if (index < 0 || index >= effect->numParams) continue;
      const float read = effect->getParameter(effect, index);
      // Checked whether the text was taken or refused, since a refusal must not leave a bad value
      // either.
      if (!(read >= 0.0f && read <= 1.0f)) {
        context.Fail("effString2Parameter(%d, \"%.30s\") left the value at %g", index, text.c_str(), static_cast<double>(read));
      }
    }
    // A null text is tried once per index, the two outside ones included, and its answer is not
    // judged.
    host.Dispatch(effString2Parameter, index, 0, nullptr);
  }
  ExpectHealthy(context, host, "random parameter texts");
}

}  // namespace

void AddParameterChecks(CheckList& checks) {
  checks.push_back({"parameters.special-values", SpecialValues});
  checks.push_back({"parameters.random-texts", RandomTexts});
}
