// Guards the entry point and the effect record a host receives, and host identification.
#include <gtest/gtest.h>

#include <thread>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "support/EmulatedWine.h"
#include "support/FakeHost.h"
#include "vst/PluginEntry.h"

// Creates plug-in instances and checks what a host can read from them before and after opening.
// The record must be complete as soon as the entry point returns, also when several threads create
// instances at once. The host is identified only at the open, from its product string, and the
// resulting kind can limit the connected channels; a small subclass with a four-channel layout
// makes that limit visible.
TEST(EffectRecord, EntryReturnsTheFinishedRecord) {
  FakeHost host;
  AEffect* effect = host.Load();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numPrograms, 1);
  EXPECT_EQ(effect->numParams, 33);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->flags, 0x1039);  // the editor is attached; the state travels as a chunk
  EXPECT_EQ(effect->uniqueID, 0x49706566);
  EXPECT_EQ(effect->version, 10000);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_EQ(effect->resvd1, 0);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->processDoubleReplacing, nullptr);
  EXPECT_NE(effect->process, nullptr);
  EXPECT_EQ(host.Controller()->NumParams(), 58);  // the host sees 33 (numParams)
  // The block size in force until the host sets one.
  EXPECT_EQ(host.Controller()->BlockSize(), 1024);
  EXPECT_EQ(host.Controller()->GetHostKind(), 0);  // no product string
  // -1 stands in place of an output count: one input is legal when the outputs are left unstated,
  // but not together with two outputs.
  EXPECT_TRUE(host.Controller()->LegalIO(1, -1));
  EXPECT_FALSE(host.Controller()->LegalIO(1, 2));
}

TEST(EffectRecord, ParallelInstancesAreCompleteAndIndependent) {
  SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();
  AEffect* effects[4] = {};
  std::thread threads[4];
  // Each thread writes only its own slot, so the array needs no lock. The index is captured by
  // value because the loop goes on changing it.
  for (int i = 0; i < 4; ++i) threads[i] = std::thread([&effects, i] { effects[i] = CreatePluginInstance(&FakeHost::Callback); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(effects[i], nullptr);
    EXPECT_EQ(effects[i]->numPrograms, 1);
    EXPECT_EQ(effects[i]->flags, 0x1039);
    // All instances are still alive here. Closing one earlier could let its address be used again,
    // and the comparison would mean nothing.
    for (int j = 0; j < i; ++j) EXPECT_NE(effects[i]->object, effects[j]->object);
  }
  for (AEffect* effect : effects) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

// Matching ignores case and finds a name anywhere in the string; the first table entry that fits
// wins. A string with "digital" gets 23, but 3 when it also holds a name listed earlier. Without a
// match the kind is 0.
TEST(HostIdentification, ProductStringsMapInTableOrder) {
  const struct {
    const char* product;
    IHostKind kind;
  } cases[] = {{"REAPER", 1},         {"reaper", 1},          {"Cubase VST", 3},   {"logic and live", 9},
               {"Live", 9},           {"digital cubase", 3},  {"Ultra Digital Host", 23},
               {"vst3plugintesthost", 27}, {"Acme Host", 0}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(IEffectVST::HostKindFromProductString(c.product), c.kind) << c.product;
}

TEST(HostIdentification, AskedOnceAtOpenWithVersion) {
  const struct {
    const char* product;
    VstIntPtr decimal;
    IHostKind kind;
    // The host's decimal number is repacked as one byte per part: 50203 is 5, 02, 03 and becomes
    // 0x00050203.
    std::int32_t version;
  } cases[] = {{"Reaper", 50203, 1, 0x00050203}, {"Reaper", 0, 1, 0}, {"", 50203, 0, 0}};
  for (const auto& c : cases) {
    FakeHost host;
    host.productString = c.product;
    host.vendorVersion = c.decimal;
    host.Load();
    host.Open();
    // The second open must not ask again, which the call counts below check.
    host.Open();
    EXPECT_EQ(host.Controller()->GetHostKind(), c.kind) << c.product;
    EXPECT_EQ(host.Controller()->HostVersion(), c.version) << c.product;
    EXPECT_EQ(host.CountCalls(audioMasterGetProductString), 1) << c.product;
    // An empty product string ends the identification, so the version is never asked for and stays
    // 0, although this host would answer 50203.
    EXPECT_EQ(host.CountCalls(audioMasterGetVendorVersion), c.product[0] ? 1 : 0) << c.product;
  }
}

namespace {
class FourChannelPlugin : public IEffectVST {
 public:
  // Static because its result is passed to the base constructor, before the object exists.
  static IEffectSettings Settings() {
    IEffectSettings s = ProductIdentity::ProductSettings();
    s.channelIO = "1-1 4-4";
    return s;
  }
  FourChannelPlugin() : IEffectVST(&FakeHost::Callback, Settings()) {}
};
}  // namespace

TEST(HostIdentification, StereoOnlyHostsGetTwoChannelsEachWay) {
  FakeHost host;
  host.productString = "Adobe Audition";
  FourChannelPlugin* plugin = new FourChannelPlugin;
  host.Attach(plugin->Effect());
  host.Open();
  EXPECT_EQ(plugin->GetHostKind(), 17);
  EXPECT_TRUE(plugin->Input(1).connected);
  // Channels 0 and 1 stay connected and those above are cut off, while the arrangement still
  // reports all four.
  EXPECT_FALSE(plugin->Input(2).connected);
  EXPECT_FALSE(plugin->Output(3).connected);
  EXPECT_EQ(plugin->InputArrangement().numChannels, 4);
}
