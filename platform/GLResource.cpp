#include "platform/GLResource.h"

#include "platform/GLDevice.h"

GLResource::GLResource(GLDevice* device, D3DPOOL pool, bool ownedByDevice)
    : device_(device), pool_(pool), ownedByDevice_(ownedByDevice) {}

GLResource::~GLResource() = default;

void GLResource::Destroy() {
  // Another context may be current (or none, once the device's window is gone).
  device_->EnsureCurrent();
  delete this;
}

ULONG GLResource::AddRefPublic() {
  if (publicRefs_++ == 0) {
    if (!ownedByDevice_) device_->AddRef();
    device_->CountResource(pool_, +1);
  }
  return publicRefs_;
}

ULONG GLResource::ReleasePublic() {
  if (publicRefs_ == 0) return 0;
  const ULONG left = --publicRefs_;
  if (left != 0) return left;
  GLDevice* device = device_;
  device->CountResource(pool_, -1);
  if (ownedByDevice_) return 0;  // the device deletes its own surfaces
  if (bindings_ == 0) {
    Destroy();
    device->Release();
  } else {
    // Still bound: the device may now go away, which unbinds (and so deletes) this object.
    device->Release();
  }
  return 0;
}

void GLResource::ReleaseLastBinding() {
  if (bindings_ == 0) return;
  if (--bindings_ == 0 && publicRefs_ == 0 && !ownedByDevice_) Destroy();
}
