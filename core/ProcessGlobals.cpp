/*
 * Defines the process-wide values: both handles start null, the active flag true.
 */
#include "core/ProcessGlobals.h"

HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
bool g_bActive = true;
