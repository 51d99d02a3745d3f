#pragma once
// The older records of the world configuration, read from a keyword data file through the
// scanner (CKeywordFile); CReadCfg::Load does not use them. The record's keyword has been
// read by the caller. Read takes one token: unless it is "{" nothing more is read; then
// entries follow until "}". The kinds of the entries' tokens are not tested: each takes
// the scanner's text or number. A position is x, an optional y (taken when its token is
// a number, otherwise the position has no height) and z. The end of the input inside the
// braces makes the file malformed (CGameException naming the file and line).
#include <string>
#include <unordered_map>
#include <vector>

#include "script/CfgEntries.h"
#include "script/KeyWord.h"

// Entries: name and four numbers.
class KWContinent : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_NAMED4> m_Continents;
};

// Entries: name, position, number.
class KWTrees : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_TREE> m_Trees;
};

// Entries: name, position, number, text.
class KWObjects : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_OBJECT> m_Objects;
};

// The NPCs: entries as KWObjects.
class KWNPC : public KWObjects {};

// Entries: name, position, number, text, number.
class KWHouses : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_HOUSE> m_Houses;
};

// Entries: "#castle" name "{" text position number text text position number text text
// "}"; stored by name, a later castle replacing an earlier one.
class KWCastles : public CKeyWord {
 public:
  void Read() override;
  std::unordered_map<std::string, ST_CFG_CASTLE> m_Castles;
};

// Inside the braces every token but "#enemyarmy" is skipped. An army: "#enemyarmy" name
// (lower-cased), then, when "{" follows, a position, and when "{" follows that, pairs of
// creature (lower-cased with a capital first letter) and count until "}"; then one more
// token (the army's "}") is dropped. Each army is appended with whatever was found.
class KWEnemies : public CKeyWord {
 public:
  void Read() override;
  std::vector<ST_CFG_ENEMY_ARMY> m_Armies;
};
