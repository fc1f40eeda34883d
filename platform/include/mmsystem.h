// Multimedia group of the Linux Win32 layer: the WinMM MIDI output and input functions, on the
// ALSA sequencer. Code includes <windows.h> and then <mmsystem.h> on both targets.
#pragma once

#include "win32_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT MMRESULT;
typedef UINT MMVERSION;
QMC_DECLARE_HANDLE(HMIDIOUT);
typedef HMIDIOUT* LPHMIDIOUT;
QMC_DECLARE_HANDLE(HMIDIIN);
typedef HMIDIIN* LPHMIDIIN;
QMC_DECLARE_HANDLE(HDRVR);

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
#define CALLBACK_FUNCTION 0x00030000L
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

// ---- MIDI input ----
// Messages to an input callback: MIM_DATA carries a short message in dw1 (packed as for
// midiOutShortMsg) and the milliseconds since midiInStart in dw2. MIM_CLOSE also comes when the
// port vanishes while open (its client went away); nothing comes after it.
#define MM_MIM_OPEN 0x3C1
#define MM_MIM_CLOSE 0x3C2
#define MM_MIM_DATA 0x3C3
#define MIM_OPEN MM_MIM_OPEN
#define MIM_CLOSE MM_MIM_CLOSE
#define MIM_DATA MM_MIM_DATA

typedef void(CALLBACK DRVCALLBACK)(HDRVR driver, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR param2);
typedef DRVCALLBACK* LPDRVCALLBACK;

typedef struct tagMIDIINCAPSW {
  WORD wMid;
  WORD wPid;
  MMVERSION vDriverVersion;
  WCHAR szPname[MAXPNAMELEN];
  DWORD dwSupport;
} MIDIINCAPSW, *LPMIDIINCAPSW;

// Ports are the sequencer's readable ports of other clients, numbered in the order the
// sequencer lists them when midiInGetNumDevs is called; then the layer's fake input ports.
UINT WINAPI midiInGetNumDevs(void);
MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR deviceId, LPMIDIINCAPSW caps, UINT capsSize);
// Only CALLBACK_FUNCTION (a DRVCALLBACK) and CALLBACK_NULL are supported. The callback runs on
// a thread of the layer's and must not call midiIn functions; it gets MIM_OPEN at once.
MMRESULT WINAPI midiInOpen(LPHMIDIIN handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Messages reach the callback only between midiInStart and midiInStop.
MMRESULT WINAPI midiInStart(HMIDIIN handle);
// Once it returns, no callback of this handle is running or will run with MIM_DATA.
MMRESULT WINAPI midiInStop(HMIDIIN handle);
// Stops the handle, sends MIM_CLOSE and frees it.
MMRESULT WINAPI midiInClose(HMIDIIN handle);

// The timer resolution requests: the layer's sleeps are as fine as the system's anyway.
#define TIMERR_NOERROR 0
MMRESULT WINAPI timeBeginPeriod(UINT period);
MMRESULT WINAPI timeEndPeriod(UINT period);

#ifdef __cplusplus
}
#endif
