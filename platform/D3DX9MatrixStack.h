#pragma once
// The D3DX matrix stack: a stack of matrices whose top is the current transform. It starts
// with one identity matrix and never becomes empty. The plain operations multiply on the
// right of the top (top = top * M, M applied after the top's transform); the "Local" ones
// on the left (top = M * top, M applied first, in the top's own frame).
#include "platform/D3DX9Math.h"
#include "platform/DxErr.h"

class ID3DXMatrixStack {
 public:
  virtual ULONG_PTR AddRef() = 0;
  virtual ULONG_PTR Release() = 0;

  // Push copies the top; Pop removes it (a stack of one keeps its matrix and fails).
  virtual HRESULT Push() = 0;
  virtual HRESULT Pop() = 0;
  virtual HRESULT LoadIdentity() = 0;
  virtual HRESULT LoadMatrix(const D3DXMATRIX* m) = 0;
  virtual HRESULT MultMatrix(const D3DXMATRIX* m) = 0;
  virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;
  virtual HRESULT RotateAxis(const D3DXVECTOR3* axis, float angle) = 0;
  virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* axis, float angle) = 0;
  virtual HRESULT RotateYawPitchRoll(float yaw, float pitch, float roll) = 0;
  virtual HRESULT RotateYawPitchRollLocal(float yaw, float pitch, float roll) = 0;
  virtual HRESULT Scale(float x, float y, float z) = 0;
  virtual HRESULT ScaleLocal(float x, float y, float z) = 0;
  virtual HRESULT Translate(float x, float y, float z) = 0;
  virtual HRESULT TranslateLocal(float x, float y, float z) = 0;
  virtual D3DXMATRIX* GetTop() = 0;

 protected:
  virtual ~ID3DXMatrixStack() = default;
};

using LPD3DXMATRIXSTACK = ID3DXMatrixStack*;

// A new stack with a count of 1 (flags unused, 0). D3DERR_INVALIDCALL for a null out.
HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);
