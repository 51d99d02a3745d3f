#pragma once
// A flying ball of fire: an emission point moves along a precomputed path (a circle, or a
// straight line wound once with a spiral) and leaves a trail of camera-facing square sprites
// (CFireBallFrame), each playing the tiles of one texture sheet and disappearing after a
// fixed life. The tuning numbers come from the effect file; a value that is missing or out
// of range takes a default (the shipped "FireBall.fx" documents them).
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/RenderObject.h"

namespace NFireBall {

class CFireBallFrame;

// The tuning numbers as read from the effect.
struct ST_FIRE_BALL_PARAMETERS {
  unsigned m_nTexWidth = 256;         // "dwTexWidth": pixels across the sheet (informative)
  unsigned m_nTexPerLine = 4;         // "dwTexPerLine": tiles per line and per column
  unsigned m_nFrameTexLifeTime = 2;   // "dwFrameTexLifeTime": sub-steps a tile is shown
  float m_fFireFrameSize = 1.0f;      // "fFireFrameSize": side of a sprite
  float m_fDistBetweenFrames = 1.0f;  // "fDistBetweenFrames"
  float m_fSpeed = 30.0f;             // "fSpeed"
  float m_fDistance = 1.0f;           // "fDistance" (read, not used by the ball)
  float m_fMoveRadius = 1.0f;         // "fMoveRadius"
  unsigned m_nPosPerGU = 4;           // "dwPosPerGU": path points per unit of length
};

class CFireBall : public CRenderObject {
 public:
  // The effect of the name (shared) with its tuning numbers.
  explicit CFireBall(const std::string& effectName);
  // The numbers given, no effect: the ball moves and ages its sprites; drawing needs an effect.
  explicit CFireBall(const ST_FIRE_BALL_PARAMETERS& parameters);
  ~CFireBall() noexcept(false) override;
  CFireBall(const CFireBall&) = delete;
  CFireBall& operator=(const CFireBall&) = delete;

  // The values the ball uses for numbers that are missing, not finite or out of range:
  // integers and sizes at least 1 (speed and radius at least 0).
  static ST_FIRE_BALL_PARAMETERS Sanitize(const ST_FIRE_BALL_PARAMETERS& parameters);

  // The emission points; an empty path leaves the ball idle.
  void SetPath(const std::vector<D3DXVECTOR3>& path);
  // A circle of the move radius about the axis through the centre.
  void MakeCirclePath(const D3DXVECTOR3& centre, const D3DXVECTOR3& axis);
  // A line from `from` to `to`, wound once by a spiral whose radius grows to the move radius
  // and back.
  void MakeLinePath(const D3DXVECTOR3& from, const D3DXVECTOR3& to);
  // The points of the two paths (empty when the path would have none).
  std::vector<D3DXVECTOR3> CirclePath(const D3DXVECTOR3& centre, const D3DXVECTOR3& axis) const;
  std::vector<D3DXVECTOR3> LinePath(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const;

  float GetMoveRadius() const { return m_Params.m_fMoveRadius; }
  unsigned GetPointsPerUnit() const { return m_Params.m_nPosPerGU; }

  // The base update, then the billboard from the camera's angles.
  void Update(float elapsedMs) override;
  // Every live sprite, from the far end of the trail to the near one.
  void Render() override;
  // speed / distance between frames / 30 sub-steps: each emits at the next path point while
  // moving, then ages every live sprite.
  void FixedUpdate() override;
  // The sprites' buffers live in the default pool: dropped on loss, made again on reset.
  void OnLostDevice() override;
  void OnResetDevice() override;

  // Sub-steps a fixed step runs.
  unsigned SubStepsPerFixedStep() const;
  // One sub-step.
  void SubStep();

  bool IsMoving() const { return m_bMoving; }
  const ST_FIRE_BALL_PARAMETERS& GetParameters() const { return m_Params; }
  const std::vector<D3DXVECTOR3>& GetPath() const { return m_Path; }
  std::size_t GetCurrentPoint() const { return m_nCurrent; }
  unsigned GetTileCount() const { return m_nTileCount; }
  unsigned GetFrameLife() const { return m_nFrameLife; }
  float GetTileSize() const { return m_fTileSize; }
  const D3DXMATRIX& GetBillboard() const { return m_mBillboard; }
  const std::list<CFireBallFrame*>& GetActiveFrames() const { return m_Active; }
  const std::list<CFireBallFrame*>& GetFreeFrames() const { return m_Free; }

 private:
  void Init(const ST_FIRE_BALL_PARAMETERS& parameters);
  void ReadParameters();
  void Emit();
  void StepFrames();
  void DrawFrame(CFireBallFrame& frame);

  ST_FIRE_BALL_PARAMETERS m_Params;
  std::vector<D3DXVECTOR3> m_Path;
  std::size_t m_nCurrent = 0;
  bool m_bMoving = false;
  float m_fTileSize = 1.0f;
  unsigned m_nTileCount = 1;
  unsigned m_nFrameLife = 1;
  D3DXMATRIX m_mBillboard;
  std::list<CFireBallFrame*> m_Active;  // oldest first
  std::list<CFireBallFrame*> m_Free;
};

}  // namespace NFireBall
