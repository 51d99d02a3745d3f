#pragma once
// The Direct3D device of the process, through which every render object, texture and
// effect works. The engine creates it at start-up and stores it here; null before that.
#include "platform/D3D9Device.h"

extern IDirect3DDevice9* g_pD3DDevice;
