// WinMM MIDI input on the ALSA sequencer, plus the fake input ports tests add through
// qmc_layer.h. Device ids index a list taken at midiInGetNumDevs: the sequencer's readable
// ports of other clients first, then the fake ports.
//
// Callbacks run only under gDelivery, and midiInStop and midiInClose take it too: once either
// returns, no callback of that handle is running. A sequencer handle has a reader thread of its
// own that waits on the sequencer and on a wake pipe; a fake port's messages are delivered on
// the thread that plays them.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <mmsystem.h>

#include "mm_sequencer.h"
#include "qmc_layer.h"

using qmc_midi::SequencerPort;

namespace {

struct FakeInPort {
  std::string name;
  bool present = true;
  bool openFails = false;
};

struct InDevice {
  bool fake = false;
  int fakeId = 0;
  SequencerPort sequencer;
};

long long SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct HMIDIIN__ {
  bool fake = false;
  int fakeId = 0;
  LPDRVCALLBACK callback = nullptr;
  DWORD_PTR instance = 0;
  bool started = false;      // under gDelivery
  bool closeSent = false;    // under gDelivery: MIM_CLOSE went out (the port vanished)
  long long startMs = 0;
  // Sequencer handles only.
  snd_seq_t* sequencer = nullptr;
  int ownPort = -1;
  snd_midi_event_t* decoder = nullptr;
  int wake[2] = {-1, -1};
  SequencerPort source;
  std::thread reader;
};

namespace {

std::mutex gDelivery;  // taken before gMutex when both are needed
std::mutex gMutex;
std::vector<FakeInPort> gFakePorts;
std::vector<InDevice> gDevices;
std::vector<HMIDIIN__*> gOpenFakes;

FakeInPort* FindFake(int id) {
  return id >= 0 && id < static_cast<int>(gFakePorts.size()) ? &gFakePorts[static_cast<std::size_t>(id)] : nullptr;
}

// [gDelivery held]
void Deliver(HMIDIIN__* handle, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
  if (handle->callback) handle->callback(reinterpret_cast<HDRVR>(handle), message, handle->instance, param1, param2);
}

// [gDelivery held] The port went away under an open handle: it says so once and falls silent.
void DeliverVanished(HMIDIIN__* handle) {
  if (handle->closeSent) return;
  handle->closeSent = true;
  handle->started = false;
  Deliver(handle, MIM_CLOSE, 0, 0);
}

// [gDelivery held] The bytes of one decoded event, packed as a short message.
void DeliverBytes(HMIDIIN__* handle, const unsigned char* bytes, long length) {
  if (!handle->started || length < 1 || length > 3) return;
  DWORD message = 0;
  for (long i = 0; i < length; ++i) message |= static_cast<DWORD>(bytes[i]) << (8 * i);
  Deliver(handle, MIM_DATA, message, static_cast<DWORD_PTR>(SteadyMilliseconds() - handle->startMs));
}

bool IsExitOf(const snd_seq_event_t& event, const SequencerPort& source) {
  if (event.type == SND_SEQ_EVENT_CLIENT_EXIT) return event.data.addr.client == source.client;
  if (event.type == SND_SEQ_EVENT_PORT_EXIT)
    return event.data.addr.client == source.client && event.data.addr.port == source.port;
  return false;
}

// The reader thread of a sequencer handle: ends at the wake pipe or when its source goes.
void ReadSequencer(HMIDIIN__* handle) {
  const int count = snd_seq_poll_descriptors_count(handle->sequencer, POLLIN);
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  snd_seq_poll_descriptors(handle->sequencer, fds.data(), static_cast<unsigned>(count), POLLIN);
  fds[static_cast<std::size_t>(count)] = pollfd{handle->wake[0], POLLIN, 0};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[static_cast<std::size_t>(count)].revents) return;
    snd_seq_event_t* event = nullptr;
    while (snd_seq_event_input(handle->sequencer, &event) >= 0 && event) {
      std::lock_guard<std::mutex> delivery(gDelivery);
      if (IsExitOf(*event, handle->source)) {
        DeliverVanished(handle);
        return;
      }
      unsigned char bytes[16];
      snd_midi_event_reset_decode(handle->decoder);
      DeliverBytes(handle, bytes, snd_midi_event_decode(handle->decoder, bytes, sizeof bytes, event));
      if (snd_seq_event_input_pending(handle->sequencer, 0) <= 0) break;
    }
  }
}

void CloseSequencerParts(HMIDIIN__* handle) {
  if (handle->decoder) snd_midi_event_free(handle->decoder);
  if (handle->sequencer) snd_seq_close(handle->sequencer);
  for (int& fd : handle->wake)
    if (fd >= 0) close(fd);
}

MMRESULT OpenSequencerInput(HMIDIIN__* handle, const SequencerPort& source) {
  snd_seq_t* sequencer = qmc_midi::OpenSequencer(SND_SEQ_OPEN_DUPLEX);
  if (!sequencer) return MMSYSERR_NODRIVER;
  handle->sequencer = sequencer;
  handle->source = source;
  snd_seq_set_client_name(sequencer, "QuenMarzelController");
  handle->ownPort = snd_seq_create_simple_port(sequencer, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (handle->ownPort < 0 || snd_seq_connect_from(sequencer, handle->ownPort, source.client, source.port) < 0 ||
      snd_midi_event_new(16, &handle->decoder) < 0 || pipe(handle->wake) != 0) {
    CloseSequencerParts(handle);
    return MMSYSERR_ALLOCATED;
  }
  snd_midi_event_no_status(handle->decoder, 1);  // every message with its own status byte
  // The system's announcements tell when the source goes away.
  snd_seq_connect_from(sequencer, handle->ownPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  handle->reader = std::thread(ReadSequencer, handle);
  return MMSYSERR_NOERROR;
}

}  // namespace

namespace qmc_midi {

void ResetFakeInputPorts() {
  std::lock_guard<std::mutex> delivery(gDelivery);
  std::lock_guard<std::mutex> lock(gMutex);
  for (HMIDIIN__* handle : gOpenFakes) handle->started = false;
  gFakePorts.clear();
  gDevices.clear();
  for (HMIDIIN__* handle : gOpenFakes) handle->fakeId = -1;  // belongs to no port any more
}

}  // namespace qmc_midi

extern "C" {

UINT WINAPI midiInGetNumDevs(void) {
  std::vector<SequencerPort> sequencerPorts =
      qmc_midi::ListSequencerPorts(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
  std::lock_guard<std::mutex> lock(gMutex);
  gDevices.clear();
  for (const SequencerPort& port : sequencerPorts) {
    InDevice device;
    device.sequencer = port;
    gDevices.push_back(device);
  }
  for (std::size_t i = 0; i < gFakePorts.size(); ++i) {
    if (!gFakePorts[i].present) continue;
    InDevice device;
    device.fake = true;
    device.fakeId = static_cast<int>(i);
    gDevices.push_back(device);
  }
  return static_cast<UINT>(gDevices.size());
}

MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR deviceId, LPMIDIINCAPSW caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(MIDIINCAPSW)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(gMutex);
  if (deviceId >= gDevices.size()) return MMSYSERR_BADDEVICEID;
  const InDevice& device = gDevices[deviceId];
  *caps = MIDIINCAPSW{};
  if (device.fake) {
    const FakeInPort* fake = FindFake(device.fakeId);
    if (!fake || !fake->present) return MMSYSERR_NODRIVER;
    qmc_midi::CopyPortName(fake->name, caps->szPname);
  } else {
    qmc_midi::CopyPortName(device.sequencer.name, caps->szPname);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!handle) return MMSYSERR_INVALPARAM;
  *handle = nullptr;
  if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) return MMSYSERR_INVALPARAM;
  auto opened = std::make_unique<HMIDIIN__>();
  if (flags == CALLBACK_FUNCTION) opened->callback = reinterpret_cast<LPDRVCALLBACK>(callback);
  opened->instance = instance;
  std::lock_guard<std::mutex> delivery(gDelivery);
  InDevice device;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (deviceId >= gDevices.size()) return MMSYSERR_BADDEVICEID;
    device = gDevices[deviceId];
    if (device.fake) {
      FakeInPort* fake = FindFake(device.fakeId);
      if (!fake || !fake->present) return MMSYSERR_NODRIVER;
      if (fake->openFails) return MMSYSERR_ALLOCATED;
      opened->fake = true;
      opened->fakeId = device.fakeId;
      gOpenFakes.push_back(opened.get());
    }
  }
  if (!device.fake) {
    const MMRESULT result = OpenSequencerInput(opened.get(), device.sequencer);
    if (result != MMSYSERR_NOERROR) return result;
  }
  *handle = opened.release();
  Deliver(*handle, MIM_OPEN, 0, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStart(HMIDIIN handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> delivery(gDelivery);
  if (handle->closeSent) return MIDIERR_NODEVICE;
  if (!handle->started) handle->startMs = SteadyMilliseconds();
  handle->started = true;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStop(HMIDIIN handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> delivery(gDelivery);
  handle->started = false;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInClose(HMIDIIN handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  midiInStop(handle);
  if (handle->reader.joinable()) {
    const char wake = 1;
    if (write(handle->wake[1], &wake, 1) != 1) {
      // The pipe is ours and empty: a failed write leaves nothing to do but wait.
    }
    handle->reader.join();  // not under gDelivery: the reader may be waiting for it
  }
  {
    std::lock_guard<std::mutex> delivery(gDelivery);
    {
      std::lock_guard<std::mutex> lock(gMutex);
      for (std::size_t i = 0; i < gOpenFakes.size(); ++i)
        if (gOpenFakes[i] == handle) gOpenFakes.erase(gOpenFakes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!handle->closeSent) Deliver(handle, MIM_CLOSE, 0, 0);
  }
  CloseSequencerParts(handle);
  delete handle;
  return MMSYSERR_NOERROR;
}

int QmcLayerAddMidiInPort(const char* utf8Name) {
  std::lock_guard<std::mutex> lock(gMutex);
  FakeInPort port;
  port.name = utf8Name ? utf8Name : "";
  gFakePorts.push_back(port);
  return static_cast<int>(gFakePorts.size()) - 1;
}

void QmcLayerSetMidiInPortOpenFails(int port, BOOL fails) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (FakeInPort* fake = FindFake(port)) fake->openFails = fails != FALSE;
}

// The handles open on a fake port. [gMutex held]
static std::vector<HMIDIIN__*> OpenOn(int port) {
  std::vector<HMIDIIN__*> handles;
  for (HMIDIIN__* handle : gOpenFakes)
    if (handle->fakeId == port) handles.push_back(handle);
  return handles;
}

void QmcLayerRemoveMidiInPort(int port) {
  std::lock_guard<std::mutex> delivery(gDelivery);
  std::vector<HMIDIIN__*> handles;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    FakeInPort* fake = FindFake(port);
    if (!fake) return;
    fake->present = false;
    handles = OpenOn(port);
  }
  for (HMIDIIN__* handle : handles) DeliverVanished(handle);
}

int QmcLayerPlayMidiIn(int port, DWORD message) {
  std::lock_guard<std::mutex> delivery(gDelivery);
  std::vector<HMIDIIN__*> handles;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    const FakeInPort* fake = FindFake(port);
    if (!fake || !fake->present) return 0;
    handles = OpenOn(port);
  }
  int delivered = 0;
  for (HMIDIIN__* handle : handles) {
    if (!handle->started) continue;
    Deliver(handle, MIM_DATA, message, static_cast<DWORD_PTR>(SteadyMilliseconds() - handle->startMs));
    ++delivered;
  }
  return delivered;
}

int QmcLayerMidiInPortOpenHandles(int port) {
  std::lock_guard<std::mutex> lock(gMutex);
  return static_cast<int>(OpenOn(port).size());
}

}  // extern "C"
