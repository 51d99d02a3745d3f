#pragma once
// The entries of the world configuration's records (CReadCfg). What their numbers mean
// belongs to the terrain and the world level that use them.
#include <cstdint>
#include <string>
#include <vector>

namespace lua {
class CLOTable;
}

// A position; no height means that the data gave no y and the user takes the height from
// the ground. The world's town records derive from it too.
struct ST_CFG_POS {
  ST_CFG_POS() = default;
  ST_CFG_POS(const ST_CFG_POS&) = default;
  ST_CFG_POS& operator=(const ST_CFG_POS&) = default;
  // May throw: records derived from it hold Lua handles, whose release can.
  virtual ~ST_CFG_POS() noexcept(false) = default;
  // x and z from the fields "x" and "z" (each must be a number: the value layer's error
  // otherwise); y from "y" when it is a number, else y = 0 and no height.
  virtual void Read(const lua::CLOTable& t);

  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fZ = 0.0f;
  bool m_bNoHeight = false;
};

struct ST_CFG_WATER {
  std::string m_sName;
  float m_fValues[4] = {};
  int m_nReflectionSize = 0;
};

struct ST_CFG_GRASS {
  std::string m_sName;
  std::string m_sTexture;
  std::string m_sEffect;
  std::uint16_t m_nGridCount = 0;
  std::uint16_t m_nSecondCount = 0;
  std::string m_sColorMap;
  float m_fRadiusFactor = 0.0f;
  std::string m_sField;  // where the record stands in the content ("WorldLevel.Grass[c][i]"), for messages
};

// The icons and the continents of the older files.
struct ST_CFG_NAMED4 {
  std::string m_sName;
  float m_fValues[4] = {};
};

struct ST_CFG_FLARE {
  std::string m_sName;
  float m_fValues[2] = {};
};

struct ST_CFG_TREE_TYPE {
  std::string m_sName;
  float m_fValues[5] = {};
};

struct ST_CFG_FOREST_ITEM {
  std::string m_sName;
  float m_fValue = 0.0f;
};

struct ST_CFG_FOREST {
  std::string m_sName;     // the forest's file is this name + ".fst"
  std::string m_sTreeSet;  // lower-cased: a key of the tree properties
  float m_fValues[3] = {};
  std::vector<ST_CFG_FOREST_ITEM> m_Items;
};

// The entries of the older keyword-file records.
struct ST_CFG_TREE {
  std::string m_sName;
  ST_CFG_POS m_Pos;
  float m_fValue = 0.0f;
};

struct ST_CFG_OBJECT {
  std::string m_sName;
  ST_CFG_POS m_Pos;
  float m_fValue = 0.0f;
  std::string m_sText;
};

struct ST_CFG_HOUSE {
  std::string m_sName;
  ST_CFG_POS m_Pos;
  float m_fValue = 0.0f;
  std::string m_sText;
  float m_fSecondValue = 0.0f;
};

struct ST_CFG_CASTLE {
  std::string m_sName;
  std::string m_sFirstText;
  ST_CFG_POS m_FirstPos;
  float m_fFirstValue = 0.0f;
  std::string m_sTexts[2];
  ST_CFG_POS m_SecondPos;
  float m_fSecondValue = 0.0f;
  std::string m_sSecondTexts[2];
};

struct ST_CFG_TROOP {
  std::string m_sCreature;
  int m_nCount = 0;
};

struct ST_CFG_ENEMY_ARMY {
  std::string m_sName;
  ST_CFG_POS m_Pos;
  std::vector<ST_CFG_TROOP> m_Troops;
};
