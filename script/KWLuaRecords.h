#pragma once
// The records of the world configuration read from the Lua table WorldLevel (see
// CReadCfg::Load). Every Read appends to its container. Arrays are walked from 1 to their
// length; a missing array (or a value that is no table) gives no entries and a missing
// number gives 0; a missing text fails as nScript::Table::GetString does, naming the field.
// Names said to be lower-cased are lower-cased in A-Z.
#include <string>
#include <unordered_map>
#include <vector>

#include "script/CfgEntries.h"
#include "script/KeyWord.h"

// The continent whose entries the per-continent records read (WorldLevel.curContinent).
extern int g_nCfgContinent;

// WorldLevel.Load: the names to load, as text, lower-cased.
class KWClasses : public CKeyWord {
 public:
  void Read() override;
  std::vector<std::string> m_Names;
};

// WorldLevel.CameraSpeed.
class KWCameraSpeed : public CKeyWord {
 public:
  void Read() override;
  std::vector<float> m_Speeds;
};

// WorldLevel.HeroSpeed.
class KWHeroSpeed : public CKeyWord {
 public:
  void Read() override;
  std::vector<float> m_Speeds;
};

// WorldLevel.Water: {name, four numbers, reflection size}, one per continent in order.
class KWWater : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_WATER> m_Waters;
};

// WorldLevel.Grass[continent]: {name, texture, effect, grid count, second count, colour
// map, radius factor}; the counts are whole numbers of 0 to 65535, others are refused
// naming the script and the field.
class KWGrass : public CKeyWord {
 public:
  void Read() override;
  // A tuft layer's record keeps its fade distance as the radius factor: a whole number of
  // 0 to MAX_FADE_DISTANCE, others refused naming the script and the field.
  static int TuftFadeDistance(const ST_CFG_GRASS& record);
  static constexpr int MAX_FADE_DISTANCE = 100000;

  std::vector<ST_CFG_GRASS> m_Grasses;
};

// WorldLevel.Forest[continent]: {name, tree set (lower-cased), three numbers, items}, the
// items an array of name, value pairs (a missing last value is 0).
class KWForest : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_FOREST> m_Forests;
};

// WorldLevel.TreesProperties: tree set name (lower-cased) -> {name, five numbers} per tree
// type; a set read again replaces the earlier one, so names differing only in case end as
// one set.
class KWTreesProperties : public CKeyWord {
 public:
  void Read() override;
  std::unordered_map<std::string, std::vector<ST_CFG_TREE_TYPE>> m_Sets;
};

// WorldLevel.Icons: {name, four numbers}.
class KWIcons : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_NAMED4> m_Icons;
};

// WorldLevel.Flares[continent]: {name, two numbers}.
class KWFlares : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_FLARE> m_Flares;
};

// WorldLevel.HeroPos = {x, (unused), z, first, second}: the height comes from the ground.
class KWHeroPos : public CKeyWord {
 public:
  // A plain position releases nothing: the record keeps its keyword's promise not to throw.
  ~KWHeroPos() noexcept override = default;
  void Read() override;
  ST_CFG_POS m_Pos;
  float m_fFirst = 0.0f;
  float m_fSecond = 0.0f;
};
