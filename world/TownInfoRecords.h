#pragma once
// The records of the read-only town descriptions (TownsInfo): a town with its houses, a
// house with its groups of scenery objects and handles to its other lists, and one scenery
// object as the town tables give it.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/D3DX9Math.h"
#include "script/Table.h"
#include "world/ObjPos.h"

namespace Towns {

// The far model of a scenery object: {model, effect, range}.
struct ST_GIZMO_INFO {
  std::string m_sModel;
  std::string m_sEffect;
  float m_fRange = 0.0f;  // 0 when the entry names its range instead of giving a number
  bool m_bPresent = false;
};

// One scenery entry {model, gizmo or nil, position, rotation, scale, view distance, flag}.
struct ST_OBJECT_INFO {
  std::string m_sModel;
  ST_GIZMO_INFO m_Gizmo;
  ST_OBJ_POS m_Pos;
  D3DXVECTOR3 m_vRotation{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 m_vScale{1.0f, 1.0f, 1.0f};
  float m_fViewDistanceSq = 500.0f;  // [6] squared; 500 when [6] is no number
  bool m_bFlag = false;
};

struct ST_OBJECT_GROUP {
  std::string m_sName;
  std::vector<ST_OBJECT_INFO> m_Objects;
};

struct ST_HOUSE_INFO : ST_OBJ_POS {
  float m_fRotY = 0.0f;
  std::vector<ST_OBJECT_GROUP> m_Groups;
  // The house table's lists as they are (empty handles when missing).
  nScript::Table m_Skms;
  nScript::Table m_Npcs;
  nScript::Table m_Trees;
  nScript::Table m_Psps;
  std::string m_sName;
};

struct ST_TOWN_INFO : ST_OBJ_POS {
  float m_fRotY = 0.0f;
  std::string m_sContour;  // "" when the town has no contour model
  std::unordered_map<std::string, ST_HOUSE_INFO> m_Houses;
  std::string m_sName;
};

}  // namespace Towns
