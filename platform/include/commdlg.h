// Forwards to the Linux Win32 layer, which keeps every group behind one header.
#pragma once
#include <windows.h>
