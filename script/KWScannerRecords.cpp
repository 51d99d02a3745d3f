#include "script/KWScannerRecords.h"

#include <utility>

#include "core/AsciiLower.h"
#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"
#include "core/TruncateToInt.h"

namespace {

// Token reading for one record, remembering the last code in the record.
class CRecordTokens {
 public:
  CRecordTokens(CKeyWord& record, const char* where) : m_Record(record), m_szWhere(where) {}

  // The first token of the record, which may be the end of the input.
  int First() { return m_Record.m_nLastToken = yylex(); }
  int Next() { return m_Record.m_nLastToken = CKeywordFile::Inside(m_szWhere); }
  std::string Word() {
    Next();
    return g_szKeywordText;
  }
  float Number() {
    Next();
    return g_fKeywordNumber;
  }
  ST_CFG_POS Position() {
    ST_CFG_POS pos;
    pos.m_fX = Number();
    pos.m_bNoHeight = Next() != TK_NUMBER;
    if (!pos.m_bNoHeight) pos.m_fY = g_fKeywordNumber;
    pos.m_fZ = Number();
    return pos;
  }

 private:
  CKeyWord& m_Record;
  const char* m_szWhere;
};

// Calls entry() for each entry of the record's braces, the entry's first token read.
template <class F>
void ForEachEntry(CRecordTokens& tokens, F entry) {
  if (tokens.First() != TK_LBRACE) return;
  for (int token = tokens.Next(); token != TK_RBRACE; token = tokens.Next()) entry(token);
}

}  // namespace

void KWContinent::Read() {
  CRecordTokens tokens(*this, "блока #continent");
  ForEachEntry(tokens, [&](int) {
    ST_CFG_NAMED4 continent;
    continent.m_sName = g_szKeywordText;
    for (float& value : continent.m_fValues) value = tokens.Number();
    m_Continents.push_back(std::move(continent));
  });
}

void KWTrees::Read() {
  CRecordTokens tokens(*this, "блока #trees");
  ForEachEntry(tokens, [&](int) {
    ST_CFG_TREE tree;
    tree.m_sName = g_szKeywordText;
    tree.m_Pos = tokens.Position();
    tree.m_fValue = tokens.Number();
    m_Trees.push_back(std::move(tree));
  });
}

void KWObjects::Read() {
  CRecordTokens tokens(*this, "блока объектов");
  ForEachEntry(tokens, [&](int) {
    ST_CFG_OBJECT object;
    object.m_sName = g_szKeywordText;
    object.m_Pos = tokens.Position();
    object.m_fValue = tokens.Number();
    object.m_sText = tokens.Word();
    m_Objects.push_back(std::move(object));
  });
}

void KWHouses::Read() {
  CRecordTokens tokens(*this, "блока #houses");
  ForEachEntry(tokens, [&](int) {
    ST_CFG_HOUSE house;
    house.m_sName = g_szKeywordText;
    house.m_Pos = tokens.Position();
    house.m_fValue = tokens.Number();
    house.m_sText = tokens.Word();
    house.m_fSecondValue = tokens.Number();
    m_Houses.push_back(std::move(house));
  });
}

void KWCastles::Read() {
  CRecordTokens tokens(*this, "блока #castles");
  ForEachEntry(tokens, [&](int) {
    // The entry's first token is its own keyword ("#castle").
    ST_CFG_CASTLE castle;
    castle.m_sName = tokens.Word();
    tokens.Next();  // "{"
    castle.m_sFirstText = tokens.Word();
    castle.m_FirstPos = tokens.Position();
    castle.m_fFirstValue = tokens.Number();
    for (std::string& text : castle.m_sTexts) text = tokens.Word();
    castle.m_SecondPos = tokens.Position();
    castle.m_fSecondValue = tokens.Number();
    for (std::string& text : castle.m_sSecondTexts) text = tokens.Word();
    tokens.Next();  // "}"
    std::string name = castle.m_sName;
    m_Castles[std::move(name)] = std::move(castle);
  });
}

void KWEnemies::Read() {
  CRecordTokens tokens(*this, "блока #enemies");
  ForEachEntry(tokens, [&](int token) {
    if (token != TK_ENEMYARMY) return;
    ST_CFG_ENEMY_ARMY army;
    army.m_sName = AsciiLower(tokens.Word());
    if (tokens.Next() == TK_LBRACE) {
      army.m_Pos = tokens.Position();
      if (tokens.Next() == TK_LBRACE) {
        for (int troop = tokens.Next(); troop != TK_RBRACE; troop = tokens.Next()) {
          std::string creature = AsciiLower(g_szKeywordText);
          if (!creature.empty() && creature[0] >= 'a' && creature[0] <= 'z') creature[0] = static_cast<char>(creature[0] - 'a' + 'A');
          army.m_Troops.push_back({std::move(creature), TruncateToInt(tokens.Number())});
        }
      }
    }
    m_Armies.push_back(std::move(army));
    tokens.Next();  // the army's "}"
  });
}
