// D3DX buffers and render-to-surface.
#include "platform/D3DX9Core.h"
#include "platform/DeviceHandOut.h"

#include <cstdint>
#include <vector>

namespace {

// A fixed-size block of zeroed bytes that starts with one reference, which belongs to the creator.
class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(DWORD size) : data_(size) {}
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // An empty vector's data() may be any pointer, so size 0 gives a definite null.
  void* GetBufferPointer() override { return data_.empty() ? nullptr : data_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(data_.size()); }

 private:
  // Private, so outside code can end the object only through Release.
  ~Buffer() override = default;
  std::vector<std::uint8_t> data_;
  ULONG refs_ = 1;
};

// Redirects a device's drawing to a caller's surface between BeginScene and EndScene, then puts
// the earlier target, depth surface and viewport back. It holds a reference on the device for its
// whole life.
class RenderToSurface final : public ID3DXRenderToSurface {
 public:
  RenderToSurface(IDirect3DDevice9* device, const D3DXRTS_DESC& desc) : device_(device), desc_(desc) {
    device_->AddRef();
  }

  // Does nothing when a depth surface is already held, so a repeated OnResetDevice does not leak
  // one.
  HRESULT CreateDepth() {
    if (!desc_.DepthStencil || depth_ != nullptr) return D3D_OK;
    return device_->CreateDepthStencilSurface(desc_.Width, desc_.Height, desc_.DepthStencilFormat,
                                              D3DMULTISAMPLE_NONE, 0, TRUE, &depth_, nullptr);
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    return HandOutDevice(device_, device);
  }
  HRESULT GetDesc(D3DXRTS_DESC* desc) override {
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
  }

  HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) override {
    // A nested begin is refused because it would overwrite the saved state that Restore needs.
    if (surface == nullptr || active_) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC sd{};
    // The size must match exactly: an object made for 256x256 refuses a 256x128 surface.
    if (FAILED(surface->GetDesc(&sd)) || sd.Width != desc_.Width || sd.Height != desc_.Height)
      return D3DERR_INVALIDCALL;
    if (desc_.DepthStencil && depth_ == nullptr) return D3DERR_INVALIDCALL;  // lost and not reset
    // Saved before anything changes; the references obtained here are given back in Restore.
    device_->GetRenderTarget(0, &savedTarget_);
    device_->GetDepthStencilSurface(&savedDepth_);
    device_->GetViewport(&savedViewport_);
    HRESULT hr = device_->SetRenderTarget(0, surface);
    if (SUCCEEDED(hr)) hr = device_->SetDepthStencilSurface(depth_);
    // This must follow SetRenderTarget, which sets the viewport to the whole target; a null
    // viewport keeps that.
    if (SUCCEEDED(hr) && viewport != nullptr) hr = device_->SetViewport(viewport);
    if (SUCCEEDED(hr)) hr = device_->BeginScene();
    // A failure at any step undoes the earlier ones, and active_ stays false.
    if (FAILED(hr)) {
      Restore();
      return hr;
    }
    active_ = true;
    return D3D_OK;
  }

  HRESULT EndScene(DWORD /*mipFilter*/) override {
    if (!active_) return D3DERR_INVALIDCALL;
    active_ = false;
    const HRESULT hr = device_->EndScene();
    // Runs even if the device's EndScene failed, so the caller's target always gets put back.
    Restore();
    return hr;
  }

  // Device Reset fails while default-pool surfaces exist, so the depth surface is dropped here and
  // made again in OnResetDevice.
  HRESULT OnLostDevice() override {
    if (depth_ != nullptr) depth_->Release();
    depth_ = nullptr;
    return D3D_OK;
  }
  HRESULT OnResetDevice() override { return CreateDepth(); }

 private:
  ~RenderToSurface() override {
    if (depth_ != nullptr) depth_->Release();
    device_->Release();
  }

  void Restore() {
    if (savedTarget_ != nullptr) {
      device_->SetRenderTarget(0, savedTarget_);
      savedTarget_->Release();
    }
    // Passed on even when null, so that having had no depth surface is restored too.
    device_->SetDepthStencilSurface(savedDepth_);
    if (savedDepth_ != nullptr) savedDepth_->Release();
    // Comes last because setting the target replaced the viewport.
    device_->SetViewport(&savedViewport_);
    savedTarget_ = savedDepth_ = nullptr;
  }

  IDirect3DDevice9* device_;
  D3DXRTS_DESC desc_;
  IDirect3DSurface9* depth_ = nullptr;
  IDirect3DSurface9* savedTarget_ = nullptr;
  IDirect3DSurface9* savedDepth_ = nullptr;
  D3DVIEWPORT9 savedViewport_{};
  bool active_ = false;
  ULONG refs_ = 1;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = new Buffer(size);
  return D3D_OK;
}

HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                                  BOOL depthStencil, D3DFORMAT depthStencilFormat,
                                  ID3DXRenderToSurface** renderToSurface) {
  if (renderToSurface == nullptr) return D3DERR_INVALIDCALL;
  *renderToSurface = nullptr;
  if (device == nullptr || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  auto* object = new RenderToSurface(device, D3DXRTS_DESC{width, height, format, depthStencil, depthStencilFormat});
  const HRESULT hr = object->CreateDepth();
  if (FAILED(hr)) {
    // Drops the only reference, which deletes the object and releases its hold on the device.
    object->Release();
    return hr;
  }
  *renderToSurface = object;
  return D3D_OK;
}
