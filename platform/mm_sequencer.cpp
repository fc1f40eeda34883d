#include "mm_sequencer.h"

#include <unistd.h>

#include <atomic>

#include <mmsystem.h>

#include "qmc_layer.h"

namespace qmc_midi {

namespace {

const char kSequencerDevice[] = "/dev/snd/seq";
std::atomic<int> gStandIn{QMC_SEQUENCER_AS_IS};

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SetSequencerStandIn(int standIn) { gStandIn.store(standIn); }
int SequencerStandIn() { return gStandIn.load(); }

snd_seq_t* OpenSequencer(int mode) {
  if (gStandIn.load() != QMC_SEQUENCER_AS_IS) return nullptr;
  if (access(kSequencerDevice, R_OK | W_OK) != 0) return nullptr;
  snd_lib_error_set_handler(SilentAlsaErrors);
  snd_seq_t* sequencer = nullptr;
  if (snd_seq_open(&sequencer, "default", mode, 0) < 0) return nullptr;
  return sequencer;
}

// needed is a mask of capability bits, and a port is listed only if it has all of them.
std::vector<SequencerPort> ListSequencerPorts(unsigned needed) {
  std::vector<SequencerPort> ports;
  snd_seq_t* sequencer = OpenSequencer(SND_SEQ_OPEN_OUTPUT);
  if (!sequencer) return ports;
  const int self = snd_seq_client_id(sequencer);
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(sequencer, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    // Leaves out the client opened just for this query and ALSA's own system client.
    if (id == self || id == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(sequencer, port) >= 0) {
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

void CopyPortName(const std::string& utf8, WCHAR* out) {
  WCHAR wide[512];
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 512);
  if (units <= 0) {
    out[0] = 0;
    return;
  }
  int length = units - 1;
  if (length > MAXPNAMELEN - 1) {
    length = MAXPNAMELEN - 1;
    // A high surrogate in the last kept place has lost its partner, so it is dropped too.
    if (wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
  }
  for (int i = 0; i < length; ++i) out[i] = wide[i];
  out[length] = 0;
}

}  // namespace qmc_midi
