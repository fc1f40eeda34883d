// Host calls the VST3 checks make in bulk: every method of an instance once, with plausible
// arguments, as a host that ignores the call order would make them.
#pragma once

#include "tools/hostcheck/CheckList.h"
#include "tools/hostcheck/Vst3Instance.h"

// Every method of every face once, whatever state the instance is in; answers are not judged.
void CallEveryMethod(Vst3Instance& instance, Random& random);
