// Our own Win32 layer for Linux: the subset of the API this plug-in calls, headless and
// deterministic. Code includes <windows.h> on both targets; on Linux this file answers.
#pragma once

#include "win32_types.h"

// Each group of the layer has its own header.
#include "win32_kernel.h"
#include "win32_gdi.h"
#include "win32_user.h"
#include "win32_shell.h"
