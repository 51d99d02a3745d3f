#pragma once
// A named range of frames of one mesh object, played once. Each fixed step writes the next
// frame of the range into the mesh's current frame; the root motion of a frame is the
// difference of the mesh's track points there, for the owner to move its character by.
//
// The range's last frame is held inside the track (a track of 15 points plays 10..20 as
// 10..14); a mesh without track points keeps the range as given. Track reads are clamped
// to the points that exist, so frames outside the track give no motion and no distance.
//
// The animation draws its mesh (optionally under its own world transform) and forwards the
// effect and texture calls to it; with the owns-mesh flag the mesh is deleted with it.
#include <string>

#include "core/SimpleStack.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"

class CBaseMeshObject3D;
struct ST_ANIM_RANGE;

class CSimpleAnimation : public CRenderObject3D {
 public:
  // Named after the text after the last ';' of the record's name; clears the mesh's animate
  // flag and shows the first frame.
  CSimpleAnimation(const ST_ANIM_RANGE& range, CBaseMeshObject3D* mesh, bool ownsMesh);
  ~CSimpleAnimation() noexcept(false) override;

  // The own update, then the mesh's.
  void Update(float elapsedMs) override;
  // When visible: the own transform if flagged, then the mesh's passes at its level.
  void Render() override;
  // One frame on; past the last frame the range holds there and is finished. Nothing while
  // finished or hidden.
  void FixedUpdate() override;
  void SetEffect(CEffect* effect) override;
  CEffect* GetEffect() override;
  void SetTexture(CTexture* texture) override;
  CTexture* LoadTexture(const std::string& name, int flags) override;
  CTexture* GetTexture() override;

  virtual void DrawMeshPasses(int lod);
  virtual void DrawMeshGeometry(int lod);
  virtual void DrawMeshGeometryCurrentLod();
  // The mesh's shared effect of the name.
  virtual void LoadMeshEffect(const std::string& name);
  virtual const D3DXVECTOR3* GetTrackPoints();
  // z travel of one loop cycle; a range without a loop has none.
  virtual float GetLoopDistance();
  // Back to the first frame, not finished.
  virtual void Reset();
  virtual void StopLooping();
  virtual int NextFrame(int frame);
  // Whether the mesh shows the last frame (one step before the finished flag is set).
  virtual bool IsFinished();
  // Plans a walk over a distance: the frames to show and the playing speed. A range
  // without a loop plans nothing.
  virtual void BuildFrameSequence(CSimpleStack<int>& frames, float distance, float& speed);
  virtual const D3DXVECTOR3* GetBoxCorners();
  virtual int GetFirstFrame();
  virtual int GetLastFrame();
  virtual bool IsAtCritKey();
  virtual int GetCritKey();

  // Root motion of the current frame (or of a given one): the track difference to the
  // frame before; 0 on the first frame of the range.
  float GetShiftX() const { return GetShiftXAt(m_nCurrentFrame); }
  float GetShiftZ() const { return GetShiftZAt(m_nCurrentFrame); }
  float GetShiftXAt(int frame) const;
  float GetShiftZAt(int frame) const;
  // (dx, dz) of the current frame turned by the yaw in degrees.
  D3DXVECTOR2 GetShift(float yawDegrees) const;

  // The mesh's whole frame axis, not the range.
  int GetMeshFrameCount() const;
  // The animation's fixed step in milliseconds.
  float GetFrameTime() const { return m_fStep; }
  // The step times the mesh's frame count.
  float GetDuration() const;

  CBaseMeshObject3D* GetMesh() const { return m_pMesh; }
  int GetCurrentFrame() const { return m_nCurrentFrame; }

  CBaseMeshObject3D* m_pMesh;
  bool m_bOwnsMesh;
  int m_nTrackLength = 0;
  const D3DXVECTOR3* m_pTrack = nullptr;
  int m_nFirst = 0;
  int m_nLast = 0;
  int m_nCurrentFrame = 0;
  bool m_bFinished = false;
  // z travel over the range: track[first].z - track[last].z.
  float m_fTotalDistance = 0.0f;
  // When set, drawing first sets this object's own world transform.
  bool m_bOwnTransform = false;
  // A text the owner gives the animation and reads back.
  std::string m_sTag;

 protected:
  // The track point of the frame clamped into the track; (0, 0, 0) without points.
  D3DXVECTOR3 TrackAt(int frame) const;
  // Shows the frame: the animation's and the mesh's current frame.
  void ShowFrame(int frame);
  };
