#pragma once
// Reference counting shared by the device's resources. A resource has two counts:
// - public references (AddRef/Release of the interface): while there is at least one, the
//   resource keeps its device alive;
// - bindings (the device holding it as a texture, stream, index buffer or target): they keep
//   the resource alive but not the device, so that a device whose last public reference goes
//   away can unbind and free what it still holds.
// The resource is deleted when both counts are zero. Platform-internal.
#include "platform/D3D9Defs.h"

class GLDevice;

class GLResource {
 public:
  GLResource(GLDevice* device, D3DPOOL pool, bool ownedByDevice);
  GLResource(const GLResource&) = delete;
  GLResource& operator=(const GLResource&) = delete;

  ULONG AddRefPublic();
  ULONG ReleasePublic();
  void AddBinding() { ++bindings_; }
  void ReleaseBinding() {
    if (bindings_ > 1) {
      --bindings_;
      return;
    }
    ReleaseLastBinding();
  }

  GLDevice* Device() const { return device_; }
  D3DPOOL Pool() const { return pool_; }
  ULONG PublicRefs() const { return publicRefs_; }

 protected:
  virtual ~GLResource();
  // Deletes the object (the concrete class's destructor frees its GL objects, with the
  // device's context made current first).
  void Destroy();

 private:
  // The binding count reaching 0 (or being 0 already): the resource may go.
  void ReleaseLastBinding();

  GLDevice* device_;
  D3DPOOL pool_;
  // The device's own back buffer and depth buffer never hold their device.
  bool ownedByDevice_;
  ULONG publicRefs_ = 0;
  ULONG bindings_ = 0;
};
