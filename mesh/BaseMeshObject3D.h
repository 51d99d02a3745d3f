#pragma once
// The render object that shows one cached model at a current frame and level of detail
// with the passes of its effect, and answers what other parts ask of a model object.
// Subclasses that bring their own geometry (layered models, skinned meshes) use the
// constructor without a model and override the drawing and query operations.
#include <string>

#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"

class CEffect;
class CGdlModel;
class CMO3DManager;

class CBaseMeshObject3D : public CRenderObject3D {
 public:
  CBaseMeshObject3D(const std::string& name, const std::string& effectName, int loadFlags);
  CBaseMeshObject3D(const std::string& name, CEffect* effect, int loadFlags);
  CBaseMeshObject3D();
  ~CBaseMeshObject3D() noexcept(false) override;

  // DrawWithEffect at the current level.
  void Render() override;
  // The model box's height (corner 4 y minus corner 0 y).
  float GetHeight() override;

  virtual void DrawWithEffect(int lod);
  virtual void DrawGeometry(int lod);
  virtual void DrawGeometryCurrentLod();
  virtual void DrawPasses(int lod);
  virtual void DrawPassesCurrentLod();
  virtual int GetTriangleCount();
  virtual int GetVertexCount();
  virtual const D3DXVECTOR3* GetBoxCorners();
  // Widens lo..hi (x, y) to hold every point of the level as the model's last draw posed
  // it, taken through the matrix (divided by w). False when the model cannot tell where
  // its points went: the caller must then take the whole view as drawn.
  virtual bool BoundDrawnPoints(int lod, const D3DXMATRIX& matrix, D3DXVECTOR2& lo, D3DXVECTOR2& hi);
  virtual int GetTrackLength();
  virtual const D3DXVECTOR3* GetTrackPoints();
  virtual bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                            int frame);
  virtual bool IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                    const D3DXMATRIX& matrix, int frame);
  // Whether the ray hits one of the model's 12 box triangles over the caller's corners.
  virtual bool PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3* corners);

  // frame += delta wrapped into 0 .. frame count - 1 either way; nothing without frames.
  void AdvanceFrame(int delta);
  CGdlModel* GetModel() const { return m_pModel; }

  static int GetLiveCount() { return s_nLiveCount; }

  CGdlModel* m_pModel = nullptr;  // from the model cache; null for own-geometry subclasses
  int m_nFrameCount = 0;
  int m_nLodCount = 0;
  int m_nCurrentLod = 0;
  bool m_bAnimate = true;  // cleared by an owner (or an animation) to drive the frame itself
  int m_nCurrentFrame = 0;

 protected:
  static inline CMO3DManager* s_pManager = nullptr;
  // The model manager, taken by the first object (and again after the engine replaced it).
  static void TakeManager();
  static inline int s_nLiveCount = 0;
};
