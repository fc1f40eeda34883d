// Multimedia group of the Linux Win32 layer: the WinMM MIDI output functions, on the ALSA
// sequencer. Code includes <windows.h> and then <mmsystem.h> on both targets.
#pragma once

#include "win32_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT MMRESULT;
typedef UINT MMVERSION;
QMC_DECLARE_HANDLE(HMIDIOUT);
typedef HMIDIOUT* LPHMIDIOUT;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_ALLOCATED 4
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALPARAM 11
#define MIDIERR_NODEVICE 68

#define CALLBACK_NULL 0x00000000L
#define MIDI_MAPPER ((UINT)-1)
#define MAXPNAMELEN 32
#define MOD_MIDIPORT 1

typedef struct tagMIDIOUTCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[MAXPNAMELEN];
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
} MIDIOUTCAPSW, *LPMIDIOUTCAPSW;

// Ports are the sequencer's writable ports of other clients, numbered in the order the
// sequencer lists them when midiOutGetNumDevs is called. No sequencer device: no ports.
UINT WINAPI midiOutGetNumDevs(void);
// The port's name ("client:port" names as the sequencer gives them), cut to MAXPNAMELEN - 1
// characters and always terminated. MIDI_MAPPER stands for the sequencer itself: without
// one it answers MMSYSERR_NODRIVER.
MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR deviceId, LPMIDIOUTCAPSW caps, UINT capsSize);
// Only CALLBACK_NULL is supported.
MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// A short message packed as status | data1 << 8 | data2 << 16.
MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message);
MMRESULT WINAPI midiOutClose(HMIDIOUT handle);

// The timer resolution requests: the layer's sleeps are as fine as the system's anyway.
#define TIMERR_NOERROR 0
MMRESULT WINAPI timeBeginPeriod(UINT period);
MMRESULT WINAPI timeEndPeriod(UINT period);

#ifdef __cplusplus
}
#endif
