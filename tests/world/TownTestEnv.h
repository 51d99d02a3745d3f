#pragma once
// What the town and scenery tests share: models written into a temporary folder, a Lua
// state with GizmoRanges and ObjectCells, flat ground at height 0 and a
// camera with a 90-degree view. No device and no effects: nothing is drawn.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/CollideObject.h"
#include "core/Singleton.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/iHeightMap.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/script/ScriptTestEnv.h"
#include "world/House.h"

class CTownFlatGround : public iHeightMap {
 public:
  ~CTownFlatGround() noexcept override = default;
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -1000.0f;
    maxX = maxZ = 1000.0f;
    return true;
  }
};

// A static node whose vertices lie in the ground plane at the given (x, z) points.
inline nGdlTest::ST_GDL_NODE_DESC TownOutlineNode(const std::string& name,
                                                 const std::vector<std::pair<float, float>>& points) {
  nGdlTest::ST_GDL_NODE_DESC node;
  node.m_sName = name;
  for (const auto& [x, z] : points) {
    nGdlTest::ST_GDL_STATIC_VERTEX v;
    v.m_Position[0] = x;
    v.m_Position[2] = z;
    node.m_Vertices.push_back(v);
  }
  std::vector<std::uint16_t> fan;
  for (std::uint16_t i = 1; i + 1u < node.m_Vertices.size(); ++i)
    fan.insert(fan.end(), {0, i, static_cast<std::uint16_t>(i + 1)});
  node.m_IndexBuffers = {fan};
  node.m_Groups = {{nGdlTest::Material(static_cast<int>(fan.size() / 3))}};
  return node;
}

// A box-shaped body: a quad from (0, 0) to (size, size) standing in the plane z = size.
inline nGdlTest::ST_GDL_NODE_DESC TownBodyNode(const std::string& name, float size) {
  return nGdlTest::StaticQuad(name, 0, 0, size, size, size);
}

class CTownTestEnv {
 public:
  CTownTestEnv() {
    iHeightMap::SetInstance(&m_Ground);
    CSingleton<CCamera>::Instance()->m_fFov = 90.0f;
    m_Lua.Run("GizmoRanges = {near = 1, medium = 2, far = 4} ObjectCells = {} Editor = {}");
    House::SetWorldContext(House::ST_WORLD_CONTEXT());
  }
  ~CTownTestEnv() {
    House::SetWorldContext(House::ST_WORLD_CONTEXT());
    SetWorldEditorEnabled(false);
    KillSingleton<CCamera>();
    KillSingleton<CMO3DManager>();
    iHeightMap::SetInstance(nullptr);
  }
  CTownTestEnv(const CTownTestEnv&) = delete;
  CTownTestEnv& operator=(const CTownTestEnv&) = delete;

  // The model's name as entries give it (its path without ".gdl"); its box runs from the
  // origin to boxMax.
  std::string Model(const std::string& name, const std::vector<nGdlTest::ST_GDL_NODE_DESC>& nodes,
                    const D3DXVECTOR3& boxMax = D3DXVECTOR3(4, 4, 4)) {
    nGdlTest::ST_GDL_MODEL_DESC desc;
    desc.m_Nodes = nodes;
    desc.m_bHasBox = true;
    for (int i = 0; i < 8; ++i) {
      desc.m_BoxCorners[i][0] = (i & 2) != 0 ? boxMax.x : 0.0f;
      desc.m_BoxCorners[i][1] = (i & 4) != 0 ? boxMax.y : 0.0f;
      desc.m_BoxCorners[i][2] = (i & 1) != 0 ? boxMax.z : 0.0f;
    }
    return nGdlTest::WriteModel(m_Files.Dir(), name, desc);
  }

  CFileSystemEnv m_Files;
  CScriptEnv m_Lua;
  CTownFlatGround m_Ground;
};
