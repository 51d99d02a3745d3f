// The matrix stack over a vector of matrices.
#include "platform/D3DX9MatrixStack.h"

#include <vector>

namespace {

// A stack that owns itself by reference count. It holds at least one matrix from construction on,
// because Pop refuses to remove the last one, so stack_.back() is valid in every method.
class MatrixStack final : public ID3DXMatrixStack {
 public:
  MatrixStack() : stack_(1) { D3DXMatrixIdentity(&stack_.back()); }

  ULONG_PTR AddRef() override { return ++refs_; }
  ULONG_PTR Release() override {
    const ULONG_PTR left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT Push() override {
    // The new top starts as a copy of the current one, so later changes leave the saved matrix
    // below intact for Pop to bring back.
    stack_.push_back(stack_.back());
    return D3D_OK;
  }
  HRESULT Pop() override {
    if (stack_.size() <= 1) return D3DERR_INVALIDCALL;
    stack_.pop_back();
    return D3D_OK;
  }
  HRESULT LoadIdentity() override {
    D3DXMatrixIdentity(&stack_.back());
    return D3D_OK;
  }
  HRESULT LoadMatrix(const D3DXMATRIX* m) override {
    if (m == nullptr) return D3DERR_INVALIDCALL;
    stack_.back() = *m;
    return D3D_OK;
  }
  HRESULT MultMatrix(const D3DXMATRIX* m) override {
    if (m == nullptr) return D3DERR_INVALIDCALL;
    // Points are row vectors, so m acts after the transform already on top. With a top that
    // translates x by 5, Scale(2, 2, 2) takes x = 1 to 12. The output may alias an input.
    D3DXMatrixMultiply(&stack_.back(), &stack_.back(), m);
    return D3D_OK;
  }
  HRESULT MultMatrixLocal(const D3DXMATRIX* m) override {
    if (m == nullptr) return D3DERR_INVALIDCALL;
    // Here m acts before the current top: in the same case ScaleLocal takes x = 1 to 2, then 7.
    D3DXMatrixMultiply(&stack_.back(), m, &stack_.back());
    return D3D_OK;
  }
  HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) override {
    if (axis == nullptr) return D3DERR_INVALIDCALL;
    D3DXMATRIX r;
    return MultMatrix(D3DXMatrixRotationAxis(&r, axis, angle));
  }
  HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle) override {
    if (axis == nullptr) return D3DERR_INVALIDCALL;
    D3DXMATRIX r;
    return MultMatrixLocal(D3DXMatrixRotationAxis(&r, axis, angle));
  }
  HRESULT RotateYawPitchRoll(float yaw, float pitch, float roll) override {
    D3DXMATRIX r;
    return MultMatrix(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
  }
  HRESULT RotateYawPitchRollLocal(float yaw, float pitch, float roll) override {
    D3DXMATRIX r;
    return MultMatrixLocal(D3DXMatrixRotationYawPitchRoll(&r, yaw, pitch, roll));
  }
  HRESULT Scale(float x, float y, float z) override {
    D3DXMATRIX s;
    return MultMatrix(D3DXMatrixScaling(&s, x, y, z));
  }
  HRESULT ScaleLocal(float x, float y, float z) override {
    D3DXMATRIX s;
    return MultMatrixLocal(D3DXMatrixScaling(&s, x, y, z));
  }
  HRESULT Translate(float x, float y, float z) override {
    D3DXMATRIX t;
    return MultMatrix(D3DXMatrixTranslation(&t, x, y, z));
  }
  HRESULT TranslateLocal(float x, float y, float z) override {
    D3DXMATRIX t;
    return MultMatrixLocal(D3DXMatrixTranslation(&t, x, y, z));
  }
  // Points into the vector's storage, so a Push that reallocates, or a Pop of this entry, leaves
  // it dangling.
  D3DXMATRIX* GetTop() override { return &stack_.back(); }

 private:
  // Private, so outside code must give up the object through Release.
  ~MatrixStack() override = default;

  std::vector<D3DXMATRIX> stack_;
  // Starts at 1 for the creator, who owes one Release.
  ULONG_PTR refs_ = 1;
};

}  // namespace

HRESULT D3DXCreateMatrixStack(DWORD /*flags*/, ID3DXMatrixStack** stack) {
  if (stack == nullptr) return D3DERR_INVALIDCALL;
  *stack = new MatrixStack;
  return D3D_OK;
}
