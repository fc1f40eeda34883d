// The host application, found from its product name: -1 until asked, 0 unrecognised.
#pragma once

// A plain int alias with named constants, so the compiler accepts any int where a host kind is
// expected. The recognised hosts run from 1 to 31 with gaps at 6, 10, 11 and 19, so the numbers
// are neither a dense table index nor a count. Both special values lie below 1, so a test for
// greater than 0 picks out a recognised host.
typedef int IHostKind;
constexpr IHostKind kHostUnknown = -1;
constexpr IHostKind kHostUnrecognised = 0;
constexpr IHostKind kHostReaper = 1;
constexpr IHostKind kHostProTools = 2;
constexpr IHostKind kHostCubase = 3;
constexpr IHostKind kHostNuendo = 4;
constexpr IHostKind kHostCakewalk = 5;
constexpr IHostKind kHostFruity = 7;
constexpr IHostKind kHostSamplitude = 8;
constexpr IHostKind kHostLive = 9;
constexpr IHostKind kHostMelodyne = 12;
constexpr IHostKind kHostVstManLib = 13;
constexpr IHostKind kHostAulab = 14;
constexpr IHostKind kHostForte = 15;
constexpr IHostKind kHostChainer = 16;
constexpr IHostKind kHostAudition = 17;
constexpr IHostKind kHostOrion = 18;
constexpr IHostKind kHostSawStudio = 20;
constexpr IHostKind kHostLogic = 21;
constexpr IHostKind kHostGarageBand = 22;
constexpr IHostKind kHostDigital = 23;
constexpr IHostKind kHostStandalone = 24;
constexpr IHostKind kHostAudioMulch = 25;
constexpr IHostKind kHostPreSonus = 26;
constexpr IHostKind kHostVst3TestHost = 27;
constexpr IHostKind kHostArdour = 28;
constexpr IHostKind kHostRenoise = 29;
constexpr IHostKind kHostOpenMpt = 30;
constexpr IHostKind kHostWaveLab = 31;
