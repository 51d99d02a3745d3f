/*
 * Defines the one shared device pointer, null until something assigns it.
 */
#include "render/RenderDevice.h"

IDirect3DDevice9* g_pD3DDevice = nullptr;
