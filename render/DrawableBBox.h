#pragma once
// The selection box of an editable world object: eight corners in the owner's space, the
// same corners moved into the world by the owner's world matrix, the extents they were made
// from, the kind of object it belongs to and whether the editor has it selected. World
// objects use it in game mode too (frustum test, distance to the camera); only a selected
// box draws, as its twelve edges in the owner's transform.
//
// Corner order: index = 4 x (y at maximum) + 2 x (x at maximum) + (z at maximum), so that
// corner 0 is the minimum and corner 7 the maximum.
#include <memory>

#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"
#include "render/iObjectBox.h"

class C3DLine;

class DrawableBBox : public CRenderObject3D, public iObjectBox {
 public:
  // The kinds of editable objects.
  enum E_EDITOR_OBJECT_TYPE {
    EOT_OBJECT = 0,
    EOT_HOUSE = 1,
    EOT_TOWN = 2,
    EOT_NPC = 3,
    EOT_SAO = 4,
    EOT_SKM = 6,
    EOT_PARTICLES = 7,
  };

  // corners: eight points in the owner's space (copied).
  DrawableBBox(CRenderObject3D* owner, const D3DXVECTOR3* corners, int kind);
  ~DrawableBBox() noexcept(false) override;

  // The world corners follow the owner.
  void Update(float elapsedMs) override;
  // Draws the edges with the owner's world matrix while selected.
  void Render() override;
  // Draws the edges with the world transform on the device (the owner's, pushed by its
  // hierarchy drawing) while selected.
  void RenderForOwner();
  void EditorSelect() override { Select(); }
  void EditorDeselect() override { Deselect(); }

  // World corners = local corners by the owner's world matrix.
  void TransformCorners();
  // Whether the world corners pass the frustum's box test.
  bool IsInFrustum() const;
  // Squared x/z distance from the camera's eye to the centre of the world corners.
  float DistanceSqToCameraXZ() const;

  // Extents: empty (min above max), grown by a point, or set; setting and growing rebuild
  // the local corners.
  void ResetExtents();
  void GrowExtents(const D3DXVECTOR3& point);
  void SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max);
  D3DXVECTOR3 GetMin() const { return m_vMin; }
  D3DXVECTOR3 GetMax() const { return m_vMax; }
  // Squared distance between the first and the last world corner.
  float GetDiagonalSq() const;

  void Select() { m_bSelected = true; }
  void Deselect() { m_bSelected = false; }
  bool IsSelected() const { return m_bSelected; }

  const D3DXVECTOR3* GetLocalCorners() const override { return m_LocalCorners; }
  const D3DXVECTOR3* GetWorldCorners() const { return m_WorldCorners; }
  CRenderObject3D* GetOwner() const { return m_pOwner; }
  int GetKind() const { return m_nKind; }

  // The edge colour (ARGB).
  static constexpr DWORD EDGE_COLOUR = 0xFFFFFF00u;

 private:
  void CornersFromExtents();
  // Makes the twelve edge lines on first use, and moves them to the current corners.
  void PrepareEdges();
  void DrawEdges();

  CRenderObject3D* m_pOwner;
  int m_nKind;
  bool m_bSelected = false;
  bool m_bEdgesStale = true;
  D3DXVECTOR3 m_LocalCorners[CORNER_COUNT];
  D3DXVECTOR3 m_WorldCorners[CORNER_COUNT];
  D3DXVECTOR3 m_vMin{0, 0, 0};
  D3DXVECTOR3 m_vMax{0, 0, 0};
  std::unique_ptr<C3DLine> m_Edges[12];
};
