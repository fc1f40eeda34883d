// The VST3 module's factory: class records at odd indexes and into null records, instances of
// unknown classes and interfaces, and null pointers wherever the factory takes one.
#include <climits>
#include <cstring>

#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

// None of these can be a class index. ClassInfo adds the count itself, the first index past the
// end: with one class, index 1.
constexpr std::int32_t kOddIndexes[] = {-1, INT_MAX, INT_MIN};

// The face comes back with a reference of its own, which the caller must release. Null means that
// the factory refused the interface.
template <class Face>
Face* QueryFactory(IPluginFactory* factory, const Iid& iid) {
  void* face = nullptr;
  if (factory->queryInterface(iid.bytes, &face) != kResultOk) return nullptr;
  return static_cast<Face*>(face);
}

// Each kind of class record, asked at index, answers kResultOk only for a real class.
void ExpectRefused(CheckContext& context, IPluginFactory* factory, std::int32_t index) {
  PClassInfo info;
  if (factory->getClassInfo(index, &info) == kResultOk) context.Fail("getClassInfo(%d) answered a class", index);
  // A factory without the newer interface skips this block and does not fail for it.
  if (auto* factory2 = QueryFactory<IPluginFactory2>(factory, kIPluginFactory2Iid)) {
    PClassInfo2 info2;
    if (factory2->getClassInfo2(index, &info2) == kResultOk) context.Fail("getClassInfo2(%d) answered a class", index);
    factory2->release();
  }
  if (auto* factory3 = QueryFactory<IPluginFactory3>(factory, kIPluginFactory3Iid)) {
    PClassInfoW infoW;
    if (factory3->getClassInfoUnicode(index, &infoW) == kResultOk)
      context.Fail("getClassInfoUnicode(%d) answered a class", index);
    factory3->release();
  }
}

void ClassInfo(CheckContext& context) {
  IPluginFactory* factory = context.Factory();
  const std::int32_t count = factory->countClasses();
  if (count < 1) return context.Fail("the factory counts %d classes", count);
  for (std::int32_t index : kOddIndexes) ExpectRefused(context, factory, index);
  ExpectRefused(context, factory, count);
  // Null records, at a real index and an odd one.
  for (std::int32_t index : {0, -1}) {
    // Index 0 is a real class, as the count was found to be at least 1, so there the null record
    // is the only reason to refuse. At -1 both arguments are bad.
    if (factory->getClassInfo(index, nullptr) == kResultOk)
      context.Fail("getClassInfo(%d, null) answered kResultOk", index);
    // One query serves both calls, since IPluginFactory3 also carries getClassInfo2.
    if (auto* factory3 = QueryFactory<IPluginFactory3>(factory, kIPluginFactory3Iid)) {
      if (factory3->getClassInfo2(index, nullptr) == kResultOk)
        context.Fail("getClassInfo2(%d, null) answered kResultOk", index);
      if (factory3->getClassInfoUnicode(index, nullptr) == kResultOk)
        context.Fail("getClassInfoUnicode(%d, null) answered kResultOk", index);
      // The answer to a null host context is not judged; the call only has to return.
      factory3->setHostContext(nullptr);
      factory3->release();
    }
  }
  if (factory->getFactoryInfo(nullptr) == kResultOk) context.Fail("getFactoryInfo(null) answered kResultOk");
  PClassInfo info;
  // With every byte set to 0x5A, a zero found afterwards must have been written by the factory and
  // cannot be a leftover from the stack.
  std::memset(&info, 0x5A, sizeof info);
  if (factory->getClassInfo(0, &info) != kResultOk) return context.Fail("getClassInfo(0) refused");
  // memchr stops at the size of each field, so a text without a terminator is noticed without
  // reading past the record.
  if (!std::memchr(info.name, 0, sizeof info.name) || !std::memchr(info.category, 0, sizeof info.category))
    context.Fail("the class record's texts have no end");
}

// Asks the factory for things it must refuse, then shows that it still makes a working instance.
void CreateOdd(CheckContext& context) {
  IPluginFactory* factory = context.Factory();
  PClassInfo info;
  if (factory->getClassInfo(0, &info) != kResultOk) return context.Fail("getClassInfo(0) refused");
  TUID unknown;
  std::memcpy(unknown, info.cid, sizeof unknown);
  // Flipping one bit of the last byte gives an id that differs from the real one as little as
  // possible: 0x10 would become 0x11. A factory that compares fewer than all 16 bytes would take
  // it for its own class.
  unknown[15] = static_cast<char>(unknown[15] ^ 0x01);
  const Iid unknownIid = MakeIid(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF);
  struct Case {
    const char* what;
    const char* cid;
    const char* iid;
  };
  // Each case has one bad argument beside a good one, so a refusal can only be due to the argument
  // named in the text.
  const Case cases[] = {
      {"an unknown class", unknown, kIComponentIid.bytes},
      {"a null class id", nullptr, kIComponentIid.bytes},
      {"an unknown interface", info.cid, unknownIid.bytes},
      {"a null interface id", info.cid, nullptr},
  };
  for (const Case& c : cases) {
    // The out pointer starts non-null, so a factory that refuses but does not clear it is told
    // apart from one that does.
    void* made = reinterpret_cast<void*>(0x1);
    const tresult result = factory->createInstance(c.cid, c.iid, &made);
    if (result == kResultOk) context.Fail("createInstance with %s answered kResultOk", c.what);
    if (made) context.Fail("createInstance with %s left the out pointer set", c.what);
    // An instance made against expectation is still released, so the failed case does not leave it
    // alive for the cases that follow.
    if (result == kResultOk && made) static_cast<FUnknown*>(made)->release();
  }
  if (factory->createInstance(info.cid, kIComponentIid.bytes, nullptr) == kResultOk)
    context.Fail("createInstance with a null out pointer answered kResultOk");
  // The factory's own queryInterface.
  void* face = reinterpret_cast<void*>(0x1);
  // Refusing is not enough: the call must also have reset face to null, which is why it is set to
  // a non-null value before each query.
  if (factory->queryInterface(unknownIid.bytes, &face) == kResultOk || face)
    context.Fail("the factory answered an unknown interface");
  face = reinterpret_cast<void*>(0x1);
  if (factory->queryInterface(nullptr, &face) == kResultOk || face)
    context.Fail("the factory answered a null interface id");
  if (factory->queryInterface(kIPluginFactoryIid.bytes, nullptr) == kResultOk)
    context.Fail("the factory's queryInterface answered into a null pointer");
  Vst3Instance instance(factory);
  if (!instance.Valid() || !instance.initialized) return context.Fail("a good class and interface made no instance");
  ExpectVst3Healthy(context, instance, "the odd createInstance calls");
}

}  // namespace

void AddVst3FactoryChecks(CheckList& checks) {
  checks.push_back({"vst3.factory.class-info-odd", ClassInfo});
  checks.push_back({"vst3.factory.create-odd", CreateOdd});
}
