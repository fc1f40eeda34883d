// The name in a WinMM caps record, as UTF-8.
#pragma once

#include <string>

#include <windows.h>

// The record's name need not be terminated: at most its MAXPNAMELEN (32) units are read.
std::string WinMidiPortName(const WCHAR* units);
