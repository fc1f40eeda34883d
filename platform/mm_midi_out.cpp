// WinMM MIDI output on the ALSA sequencer, plus the fake ports tests add through qmc_layer.h.
// Device ids index a list taken at midiOutGetNumDevs: the sequencer's writable ports of other
// clients first, then the fake ports. A handle names one port and sends to it directly.
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>
#include <mmsystem.h>

#include "qmc_layer.h"

namespace {

// A port's id is its index in gFakePorts. Removal only clears present, so the ids of the other
// ports stay valid and the messages received so far can still be read.
struct FakePort {
  std::string name;
  bool present = true;
  bool openFails = false;
  int openHandles = 0;
  std::vector<QmcMidiPortMessage> received;
};

// client and port together form the ALSA address that a handle connects and sends to.
struct SequencerPort {
  std::string name;
  int client = 0;
  int port = 0;
};

// One entry of the device list: a sequencer port, or a fake port by id.
struct Device {
  bool fake = false;
  int fakeId = 0;
  SequencerPort sequencer;
};

}  // namespace

// A fake handle uses only fakeId and generation. A sequencer handle owns its own sequencer client
// and encoder, which midiOutClose releases.
struct HMIDIOUT__ {
  bool fake = false;
  int fakeId = 0;
  unsigned generation = 0;  // fake ports: a reset since the open ends the handle
  snd_seq_t* sequencer = nullptr;
  int ownPort = -1;
  snd_midi_event_t* encoder = nullptr;
  SequencerPort destination;
};

namespace {

// Guards gFakePorts, gFakeGeneration and gDevices. Sequencer handles send without it.
std::mutex gMutex;
std::vector<FakePort> gFakePorts;
// Tells old handles from new ports with the same id: a handle opened on port 0 in generation 0
// must not reach the port 0 added after a reset, when the generation is 1.
unsigned gFakeGeneration = 0;
// Replaced as a whole by midiOutGetNumDevs, so device ids keep their meaning between two such
// calls unless the ports are reset.
std::vector<Device> gDevices;
// Atomic because OpenSequencer reads it without holding gMutex.
std::atomic<int> gSequencerStandIn{QMC_SEQUENCER_AS_IS};

const char kSequencerDevice[] = "/dev/snd/seq";

// Installed in place of ALSA's default handler, which prints errors to stderr.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Without the device the sequencer is absent: no ALSA call is made at all. A test's stand-in
// makes it absent, or present with no ports (then it is never opened either).
snd_seq_t* OpenSequencer() {
  if (gSequencerStandIn.load() != QMC_SEQUENCER_AS_IS) return nullptr;
  if (access(kSequencerDevice, R_OK | W_OK) != 0) return nullptr;
  snd_lib_error_set_handler(SilentAlsaErrors);
  snd_seq_t* sequencer = nullptr;
  // On success the caller owns the returned client and must close it.
  if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) return nullptr;
  return sequencer;
}

std::vector<SequencerPort> ListSequencerPorts() {
  std::vector<SequencerPort> ports;
  snd_seq_t* sequencer = OpenSequencer();
  if (!sequencer) return ports;
  // The client opened for this query shows up in the enumeration too, so its own id is needed to
  // leave it out.
  const int self = snd_seq_client_id(sequencer);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  // The info records live on the stack until the function returns and need no free.
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  // The query moves on to the next id above the one stored, so -1 makes it begin with the first
  // client; the port query below starts the same way for each client.
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(sequencer, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(sequencer, port) >= 0) {
      const unsigned needed = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      // Both bits must be set: a port that can be written but not subscribed to would refuse the
      // connection made at open.
      if ((snd_seq_port_info_get_capability(port) & needed) != needed) continue;
      SequencerPort found;
      found.name = std::string(snd_seq_client_info_get_name(client)) + ":" + snd_seq_port_info_get_name(port);
      found.client = id;
      found.port = snd_seq_port_info_get_port(port);
      ports.push_back(found);
    }
  }
  snd_seq_close(sequencer);
  return ports;
}

long long SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Call with gMutex held and use the pointer only under that lock, since adding a port can move the
// vector's elements. Ids out of range give null.
FakePort* FindFake(int id) {
  return id >= 0 && id < static_cast<int>(gFakePorts.size()) ? &gFakePorts[static_cast<std::size_t>(id)] : nullptr;
}

// The name as the caps record holds it: UTF-16, at most MAXPNAMELEN - 1 units, never half a
// surrogate pair.
void CopyPortName(const std::string& utf8, WCHAR* out) {
  WCHAR wide[512];
  // A name that needs more than 512 units, terminator included, makes the conversion fail and is
  // reported as an empty name.
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 512);
  if (units <= 0) {
    out[0] = 0;
    return;
  }
  int length = units - 1;
  if (length > MAXPNAMELEN - 1) {
    length = MAXPNAMELEN - 1;
    // With MAXPNAMELEN at 32 the cut leaves 31 units; if the last of them is a high surrogate its
    // partner was cut off, so 30 are kept.
    if (wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
  }
  for (int i = 0; i < length; ++i) out[i] = wide[i];
  out[length] = 0;
}

// Fills the handle only after every step has succeeded, so a failed open leaves nothing in it to
// release.
MMRESULT OpenSequencerPort(HMIDIOUT__* handle, const SequencerPort& destination) {
  snd_seq_t* sequencer = OpenSequencer();
  if (!sequencer) return MMSYSERR_NODRIVER;
  snd_seq_set_client_name(sequencer, "QuenMarzelController");
  const int own = snd_seq_create_simple_port(sequencer, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  snd_midi_event_t* encoder = nullptr;
  // The encoder is created last, so whichever step fails there is no encoder to free; closing the
  // client also removes its port and connection.
  if (own < 0 || snd_seq_connect_to(sequencer, own, destination.client, destination.port) < 0 ||
      snd_midi_event_new(16, &encoder) < 0) {
    snd_seq_close(sequencer);
    return MMSYSERR_ALLOCATED;
  }
  handle->sequencer = sequencer;
  handle->ownPort = own;
  handle->encoder = encoder;
  handle->destination = destination;
  return MMSYSERR_NOERROR;
}

MMRESULT SendToSequencer(HMIDIOUT__* handle, DWORD message) {
  // The status byte is the lowest one: 0x007F3C90 becomes 90 3C 7F.
  unsigned char bytes[3] = {static_cast<unsigned char>(message), static_cast<unsigned char>(message >> 8),
                            static_cast<unsigned char>(message >> 16)};
  // Program change (0xC0 to 0xCF) and channel pressure (0xD0 to 0xDF) carry one data byte, so
  // 0x05C1 is encoded as C1 05 alone.
  const int length = bytes[0] >= 0xC0 && bytes[0] < 0xE0 ? 2 : 3;
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  // Drops any state left by the previous message, so each one is encoded on its own.
  snd_midi_event_reset_encode(handle->encoder);
  // An event type still at NONE means the bytes did not complete a message, so there is nothing to
  // send.
  if (snd_midi_event_encode(handle->encoder, bytes, length, &event) <= 0 || event.type == SND_SEQ_EVENT_NONE)
    return MMSYSERR_INVALPARAM;
  snd_seq_ev_set_source(&event, handle->ownPort);
  snd_seq_ev_set_dest(&event, handle->destination.client, handle->destination.port);
  // Direct delivery bypasses the sequencer's queues, and the direct output call below needs no
  // drain afterwards.
  snd_seq_ev_set_direct(&event);
  // A client that went away makes the send fail: the device is gone.
  return snd_seq_event_output_direct(handle->sequencer, &event) < 0 ? MIDIERR_NODEVICE : MMSYSERR_NOERROR;
}

// The caps record of MIDI_MAPPER: the sequencer itself, or MMSYSERR_NODRIVER without one.
MMRESULT DescribeSequencer(LPMIDIOUTCAPSW caps) {
  bool present = gSequencerStandIn.load() == QMC_SEQUENCER_EMPTY;
  // Opened only to see whether it can be; the client is closed at once.
  if (snd_seq_t* sequencer = OpenSequencer()) {
    snd_seq_close(sequencer);
    present = true;
  }
  if (!present) return MMSYSERR_NODRIVER;
  *caps = MIDIOUTCAPSW{};
  caps->wTechnology = MOD_MIDIPORT;
  caps->wChannelMask = 0xFFFF;
  CopyPortName("ALSA sequencer", caps->szPname);
  return MMSYSERR_NOERROR;
}

}  // namespace

extern "C" {

UINT WINAPI midiOutGetNumDevs(void) {
  // Done before taking gMutex, so the ALSA queries don't hold up users of the fake ports.
  std::vector<SequencerPort> sequencerPorts = ListSequencerPorts();
  std::lock_guard<std::mutex> lock(gMutex);
  gDevices.clear();
  for (const SequencerPort& port : sequencerPorts) {
    Device device;
    device.sequencer = port;
    gDevices.push_back(device);
  }
  for (std::size_t i = 0; i < gFakePorts.size(); ++i) {
    // Removed ports get no entry, so device ids and fake ids differ: with two sequencer ports and
    // fake port 0 removed, device 2 is fake port 1.
    if (!gFakePorts[i].present) continue;
    Device device;
    device.fake = true;
    device.fakeId = static_cast<int>(i);
    gDevices.push_back(device);
  }
  return static_cast<UINT>(gDevices.size());
}

MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR deviceId, LPMIDIOUTCAPSW caps, UINT capsSize) {
  if (!caps || capsSize < sizeof(MIDIOUTCAPSW)) return MMSYSERR_INVALPARAM;
  // MIDI_MAPPER is no index into the list, so it has to be handled before the range check.
  if (deviceId == static_cast<UINT_PTR>(MIDI_MAPPER)) return DescribeSequencer(caps);
  std::lock_guard<std::mutex> lock(gMutex);
  if (deviceId >= gDevices.size()) return MMSYSERR_BADDEVICEID;
  const Device& device = gDevices[deviceId];
  *caps = MIDIOUTCAPSW{};
  caps->wTechnology = MOD_MIDIPORT;
  caps->wChannelMask = 0xFFFF;
  if (device.fake) {
    const FakePort* fake = FindFake(device.fakeId);
    // The port can have been removed after the list was taken; its entry stays until the next
    // midiOutGetNumDevs.
    if (!fake || !fake->present) return MMSYSERR_NODRIVER;
    CopyPortName(fake->name, caps->szPname);
  } else {
    CopyPortName(device.sequencer.name, caps->szPname);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  (void)callback;
  (void)instance;
  if (!handle) return MMSYSERR_INVALPARAM;
  *handle = nullptr;
  // Output handles make no callbacks, so any other callback mode is refused.
  if (flags != CALLBACK_NULL) return MMSYSERR_INVALPARAM;
  Device device;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (deviceId >= gDevices.size()) return MMSYSERR_BADDEVICEID;
    // Copied so that the sequencer can be opened below without the lock, even if the list is
    // rebuilt meanwhile.
    device = gDevices[deviceId];
    if (device.fake) {
      FakePort* fake = FindFake(device.fakeId);
      if (!fake || !fake->present) return MMSYSERR_NODRIVER;
      if (fake->openFails) return MMSYSERR_ALLOCATED;
      // Counted under the same lock as the checks, so the port cannot be removed or reset between
      // them.
      ++fake->openHandles;
      auto* opened = new HMIDIOUT__;
      opened->fake = true;
      opened->fakeId = device.fakeId;
      opened->generation = gFakeGeneration;
      *handle = opened;
      return MMSYSERR_NOERROR;
    }
  }
  auto opened = std::make_unique<HMIDIOUT__>();
  const MMRESULT result = OpenSequencerPort(opened.get(), device.sequencer);
  // On failure the unique_ptr deletes the handle object and the caller's handle stays null.
  if (result == MMSYSERR_NOERROR) *handle = opened.release();
  return result;
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!handle->fake) return SendToSequencer(handle, message);
  std::lock_guard<std::mutex> lock(gMutex);
  // A handle from before a reset finds no port and gets MIDIERR_NODEVICE, even if a new port has
  // its id.
  FakePort* fake = handle->generation == gFakeGeneration ? FindFake(handle->fakeId) : nullptr;
  if (!fake || !fake->present) return MIDIERR_NODEVICE;
  fake->received.push_back(QmcMidiPortMessage{message, SteadyMicroseconds()});
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (handle->fake) {
    std::lock_guard<std::mutex> lock(gMutex);
    // present is not checked, so closing a handle on a removed port still lowers its count; a
    // handle from before a reset leaves the new ports' counts alone.
    FakePort* fake = handle->generation == gFakeGeneration ? FindFake(handle->fakeId) : nullptr;
    if (fake && fake->openHandles > 0) --fake->openHandles;
  } else {
    if (handle->encoder) snd_midi_event_free(handle->encoder);
    if (handle->sequencer) snd_seq_close(handle->sequencer);
  }
  delete handle;
  return MMSYSERR_NOERROR;
}

// Timer resolution requests are accepted and have no effect.
MMRESULT WINAPI timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT WINAPI timeEndPeriod(UINT) { return TIMERR_NOERROR; }

// Returns the id the other test calls take. The port becomes a device only at the next
// midiOutGetNumDevs.
int QmcLayerAddMidiPort(const char* utf8Name) {
  std::lock_guard<std::mutex> lock(gMutex);
  FakePort port;
  port.name = utf8Name ? utf8Name : "";
  gFakePorts.push_back(port);
  return static_cast<int>(gFakePorts.size()) - 1;
}

void QmcLayerSetMidiPortOpenFails(int port, BOOL fails) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Affects later opens only; handles already open keep working.
  if (FakePort* fake = FindFake(port)) fake->openFails = fails != FALSE;
}

void QmcLayerRemoveMidiPort(int port) {
  std::lock_guard<std::mutex> lock(gMutex);
  // Open handles stay allocated and must still be closed; their sends return MIDIERR_NODEVICE from
  // now on.
  if (FakePort* fake = FindFake(port)) fake->present = false;
}

int QmcLayerMidiPortReceived(int port, QmcMidiPortMessage* messages, int capacity) {
  std::lock_guard<std::mutex> lock(gMutex);
  const FakePort* fake = FindFake(port);
  if (!fake) return 0;
  const int count = static_cast<int>(fake->received.size());
  // Copies the oldest messages up to capacity but returns the full count: with 5 received and room
  // for 3, it writes 3 and returns 5. A null buffer just asks for the count.
  for (int i = 0; i < count && i < capacity && messages; ++i) messages[i] = fake->received[static_cast<std::size_t>(i)];
  return count;
}

int QmcLayerMidiPortOpenHandles(int port) {
  std::lock_guard<std::mutex> lock(gMutex);
  const FakePort* fake = FindFake(port);
  return fake ? fake->openHandles : 0;
}

void QmcLayerStandInForSequencer(int standIn) { gSequencerStandIn.store(standIn); }

void QmcLayerResetMidiPorts(void) {
  gSequencerStandIn.store(QMC_SEQUENCER_AS_IS);
  std::lock_guard<std::mutex> lock(gMutex);
  gFakePorts.clear();
  gDevices.clear();
  // Raised under the same lock that clears the ports, so no handle can match a new port by its old
  // id.
  ++gFakeGeneration;
}

}  // extern "C"
