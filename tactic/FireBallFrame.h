#pragma once
// One sprite of a fire ball's trail: a square of the ball's frame size facing the camera,
// turned by a random spin, showing one tile of the ball's texture sheet through the texture
// matrix (the tile's offset in its third row). Its vertex and index buffers live in the
// default pool; without a device it has none and is not drawn.
#include <cstdint>

#include "core/GameObject.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"

namespace NFireBall {

class CFireBall;

class CFireBallFrame : public CGameObject {
 public:
  static constexpr UINT VERTEX_BYTES = 20;
  static constexpr DWORD VERTEX_FORMAT = D3DFVF_XYZ | D3DFVF_TEX1;

  // Makes the buffers (when a device exists) and draws a spin.
  explicit CFireBallFrame(CFireBall* owner);
  ~CFireBallFrame() noexcept(false) override;
  CFireBallFrame(const CFireBallFrame&) = delete;
  CFireBallFrame& operator=(const CFireBallFrame&) = delete;

  const D3DXVECTOR3& GetPosition() const { return m_vPosition; }
  // The position and the placement's translation.
  void SetPosition(const D3DXVECTOR3& position);
  // The tile matrix's offset: u = tile size x (n mod tiles per line), v = tile size x (n div it).
  void SetTile(unsigned n);
  // A new random rotation about z.
  void NewSpin();

  // Makes (or drops) the buffers: the device's reset and loss.
  void CreateBuffers();
  void ReleaseBuffers();
  bool HasBuffers() const { return m_pVertexBuffer != nullptr && m_pIndexBuffer != nullptr; }

  IDirect3DVertexBuffer9* m_pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* m_pIndexBuffer = nullptr;
  D3DXMATRIX m_mSpin;
  D3DXMATRIX m_mPlacement;
  D3DXMATRIX m_mTile;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  CFireBall* m_pOwner = nullptr;
  unsigned m_nAge = 0;
  unsigned m_nTileAge = 0;
  std::uint16_t m_nTile = 0;
};

}  // namespace NFireBall
