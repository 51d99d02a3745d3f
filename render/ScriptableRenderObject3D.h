#pragma once
// A 3D render object that stays bound to the Lua table it was made from. Four handles
// reach into Lua: the position, rotation and scale arrays ({x, y, z} each) and the whole
// entry (the editor table). While a handle is bound, every change of the matching part of
// the transform is written back into its array at the next transform update, so that the
// scripts that save the world see the edited values. In game mode the derived classes
// release the handles after reading (ReleaseTables) and nothing is written.
//
// Base of every editable object of the world map and of the particle systems.
#include <string>

#include "render/RenderObject3D.h"
#include "script/Table.h"

class CBaseMeshObject3D;
class CCollector;
class DrawableBBox;

class ScriptableRenderObject3D : public CRenderObject3D {
 public:
  // The mesh is accepted for the derived classes' sake: this base keeps no model (the mesh
  // objects draw themselves). The collector, when given, receives the object.
  ScriptableRenderObject3D(const std::string& name, CBaseMeshObject3D* mesh, ScriptableRenderObject3D* parent,
                           CCollector* collector = nullptr);
  // In editor mode a bound entry goes to the script function utils.FindObjectAndClear;
  // then the editor, scale, rotation and position handles are released in that order.
  ~ScriptableRenderObject3D() noexcept(false) override;

  // The base behaviour, then the scale / angles (degrees) / position into [1], [2], [3] of
  // the bound array.
  void ApplyScale() override;
  void ApplyRotation() override;
  void ApplyPosition() override;

  // The world corners of the object's model box, in the order of CalcBoxCorners: those of
  // its editor box when it has one, else all eight at its world position. A house's and a
  // town's editor boxes are the union of their children's corners, so these must be world
  // corners whatever the parent.
  virtual void GetModelBoxCorners(D3DXVECTOR3 corners[8]);
  // The editor's selection box of the object (owned by the object), null when it has none.
  virtual DrawableBBox* GetEditorBox() const { return nullptr; }

  // Releases all four handles (game mode: no further write-back).
  void ReleaseTables();

  static bool IsBound(const nScript::Table& table) { return table.m_nRef > 0; }

  nScript::Table m_PositionTable;
  nScript::Table m_RotationTable;
  nScript::Table m_ScaleTable;
  nScript::Table m_EditorTable;

 protected:
  static void WriteVector(const nScript::Table& table, const D3DXVECTOR3& v);
};
