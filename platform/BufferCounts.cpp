#include "platform/BufferCounts.h"

#include "platform/GLDevice.h"

ST_BUFFER_COUNTS PlatformBufferCounts(IDirect3DDevice9* device) {
  if (auto* gl = dynamic_cast<GLDevice*>(device)) return gl->BufferCounts();
  return {};
}
