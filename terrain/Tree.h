#pragma once
// One tree drawn on its own: the trunk (the model's root node) and the foliage (the root's
// first child, following the current frame of its key frames) from the tree's model, and
// the stump from the model name + "Stump", each part with its own technique of the tree's
// effect ("Trunk", "Foliage", "Stump"). The world editor creates one per placed tree.
//
// For the foliage the tree keeps the centre of every foliage triangle (from the first key
// frame of an animated node, else from its vertices) and work storage for sorting the
// triangles by distance. A model without a foliage node or without kept geometry, or whose
// indices point past its vertices, is refused with a CGameException naming it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RefPtr.h"
#include "core/SimpleStack.h"
#include "mesh/BaseMeshObject3D.h"

struct ST_GDL_NODE;

class CTree : public CBaseMeshObject3D {
 public:
  CTree(const std::string& name, const std::string& effectName);
  ~CTree() noexcept(false) override;

  // Takes the foliage node's index data and count again.
  void OnResetDevice() override;
  // The base step, then one frame on.
  void FixedUpdate() override;

  virtual void DrawTrunk(const D3DXMATRIX* world);
  virtual void DrawTrunkHere();
  virtual void DrawFoliage(const D3DXMATRIX* world);
  virtual void DrawFoliageHere();
  virtual void DrawStump(const D3DXMATRIX* world);
  virtual void DrawStumpHere();

  // Alpha (0..255) of a point by its horizontal distance from the camera's eye within the
  // near or the far band: 0 up to the band's start, 255 from its end, linear between.
  int GetNearAlpha(const D3DXVECTOR3& point) const;
  int GetFarAlpha(const D3DXVECTOR3& point) const;
  void SetNearBand(float start, float end);
  void SetFarBand(float start, float end);
  static int DistanceAlpha(float distanceSq, float start, float end);

  const std::vector<D3DXVECTOR3>& GetTriangleCentres() const { return m_TriCentres; }
  std::uint32_t GetFoliageTriangleCount() const { return m_nFoliageTriangles; }
  const ST_GDL_NODE* GetFoliageNode() const { return m_pFoliage; }
  CBaseMeshObject3D* GetStump() const { return m_pStump.Get(); }

 private:
  void TakeFoliageIndices();
  void ComputeCentres();
  void DrawNode(ST_GDL_NODE* node, const D3DXMATRIX* world, const char* technique, int frame);

  ST_GDL_NODE* m_pFoliage = nullptr;
  const std::uint16_t* m_pFoliageIndices = nullptr;
  std::uint32_t m_nFoliageIndexCount = 0;
  std::uint32_t m_nFoliageTriangles = 0;
  std::vector<D3DXVECTOR3> m_TriCentres;
  std::unique_ptr<CSimpleStack<ST_INFO_SORT<unsigned int, float>>> m_pSort;  // T entries, empty
  std::vector<std::uint16_t> m_SortedIndices;  // room for the sorted triangles
  float m_fNearStart = 0.0f, m_fNearEnd = 20.0f, m_fFarStart = 150.0f, m_fFarEnd = 200.0f;
  float m_fNearWidth = 20.0f, m_fFarWidth = 50.0f;
  CRefPtr<CBaseMeshObject3D> m_pStump;
};
