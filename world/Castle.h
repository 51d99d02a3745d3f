#pragma once
// A castle of the world map: two models (the castle and a second part of it, which wears
// the record's texture) made from one castle record of the world configuration, updated
// and drawn together; drawn again in the water's reflection.
//
// The record's fields: first text = castle model, first position and value = its
// placement and yaw, texts[0] = its effect, texts[1] = the second model; second position
// and value = the second model's placement and yaw, second texts = its effect and the
// texture. A position without a height stands on the ground.
#include <memory>

#include "mesh/MeshObject3D.h"
#include "script/CfgEntries.h"

class CCastle : public CMeshObject3D {
 public:
  explicit CCastle(const ST_CFG_CASTLE& record);
  ~CCastle() noexcept(false) override;

  // The castle's update and drawing, then the second model's.
  void Update(float elapsedMs) override;
  void Render() override;

  CMeshObject3D* GetSecondModel() const { return m_pSecond.get(); }
  // The castle's centre in the plane: the first model's x and z.
  D3DXVECTOR2 GetCentre() const { return {m_vPosition.x, m_vPosition.z}; }
  // The record's texture name (what the border's standard figures wear too).
  static const std::string& TextureOf(const ST_CFG_CASTLE& record) { return record.m_sSecondTexts[1]; }

 private:
  std::unique_ptr<CMeshObject3D> m_pSecond;
};
