#include "platform/StreamRingCounts.h"

#include "platform/GLDevice.h"

ST_STREAM_RING_COUNTS PlatformStreamRingCounts(IDirect3DDevice9* device) {
  if (auto* gl = dynamic_cast<GLDevice*>(device)) return gl->StreamRingCounts();
  return {};
}
