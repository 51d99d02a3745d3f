#pragma once
// One tree type of the world's forests: the tree model (its root node the trunk, the root's
// first child the swaying foliage), the stump model (name + "Stump") and the plane model
// (name + "P") whose camera-facing planes stand for the tree far away. Drawn with a private
// copy of its effect (techniques "Trunk", "Foliage", "Stump", "StumpShadow"), faded through
// "dwTFactor" and "dwAlphaRef".
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/BaseMeshObject3D.h"
#include "platform/D3DX9Effect.h"

class CGdlModel;
struct ST_GDL_NODE;

namespace NForest {

// A vertex of the plane model, as the model keeps it and as the planes' buffer holds it.
struct ST_TREE_PLANE_VERTEX {
  float m_Position[3];
  float m_Normal[3];
  float m_fU;
  float m_fV;
};
static_assert(sizeof(ST_TREE_PLANE_VERTEX) == 32);

class Tree : public CBaseMeshObject3D {
 public:
  // Loads the three models; a missing or unusable model raises CGameException naming it.
  Tree(const std::string& name, const std::string& effectName, float radius);
  ~Tree() noexcept(false) override;

  std::string GetName() const { return m_sTreeName; }
  float GetRadius() const { return m_fRadius; }
  // The effect's initial "dwAlphaRef" (0-255).
  int GetAlphaRef() const { return m_nAlphaRef; }

  // Draws the tree at the matrix, faded by `fade` (1 opaque): the stump alone (as a shadow
  // caster with `shadow`, standing at height 0) or the trunk and the foliage. A shadow of
  // the whole tree is refused.
  void Render(const D3DXMATRIX* world, float fade, bool stumpMode, bool shadow);
  using CBaseMeshObject3D::Render;
  // The base step, then the foliage's next frame.
  void FixedUpdate() override;

  const std::vector<ST_TREE_PLANE_VERTEX>& GetPlaneVertices() const { return m_PlaneVertices; }
  const std::vector<std::uint16_t>& GetPlaneIndices() const { return m_PlaneIndices; }

  // 0 for v <= 0, 255 for v >= 1, else v * 255 rounded.
  static int FadeByte(float v);

 private:
  void DrawNode(ST_GDL_NODE* node, int frame, D3DXHANDLE technique, const D3DXMATRIX& world);
  void ReadPlane(const std::string& planeName);
  // Gives back the stump and plane models.
  void ReleaseModels();

  std::string m_sTreeName;
  std::string m_sSecondName;
  float m_fRadius = 0.0f;
  CGdlModel* m_pStump = nullptr;
  CGdlModel* m_pPlane = nullptr;
  std::vector<ST_TREE_PLANE_VERTEX> m_PlaneVertices;
  std::vector<std::uint16_t> m_PlaneIndices;
  D3DXHANDLE m_hTrunk = nullptr;
  D3DXHANDLE m_hFoliage = nullptr;
  D3DXHANDLE m_hStump = nullptr;
  D3DXHANDLE m_hStumpShadow = nullptr;
  D3DXHANDLE m_hTFactor = nullptr;
  D3DXHANDLE m_hAlphaRef = nullptr;
  int m_nAlphaRef = 0;
  float m_Factor[4] = {};
};

}  // namespace NForest
