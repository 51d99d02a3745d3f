// The world configuration: the records read from WorldLevel (continent choice, truncation
// to 16 bits, pairs, case folding of set names), what missing or hostile values give, the
// older records read through the scanner, positions and the small array records.
#include "script/ReadCfg.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KeywordScanner.h"
#include "core/RefPtr.h"
#include "script/LuaArrayRecords.h"
#include "script/LuaLayer.h"
#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

class ReadCfgTest : public testing::Test {
 protected:
  // The configuration goes first, so the stack is checked after its cleanup and while the
  // environment still exists.
  void TearDown() override {
    KillSingleton<CReadCfg>();
    EXPECT_EQ(env.Top(), 0);
  }

  // A fresh configuration loaded from the script that defines WorldLevel.
  CReadCfg& Load(const char* worldLevel) {
    // Dropping the old configuration makes each call start from new records, but it also ends
    // every reference returned by an earlier call. The environment stays, so the script only
    // replaces the global WorldLevel.
    KillSingleton<CReadCfg>();
    env.Run(worldLevel);
    CReadCfg* cfg = CSingleton<CReadCfg>::Instance();
    cfg->Load();
    return *cfg;
  }

  CScriptEnv env;
};

}  // namespace

TEST_F(ReadCfgTest, LoadsTheRecordsOfTheContinent) {
  // Grass, Flares and Forest hold one list per continent and are indexed by curContinent, here 2
  // after truncation. Water, Icons and TreesProperties are read whole, whatever the continent.
  const CReadCfg& cfg = Load(R"(WorldLevel = {
      curContinent = 2.9,
      Load = {"Trees", "NPC", 7},
      CameraSpeed = {1.5, "2", "x"},
      HeroSpeed = {3},
      Water = { {"sea", 1, 2, 3, 4, 512.7}, {"lake"} },
      Grass = { { {"first continent", "t", "e", 1, 1, "c", 1} },
                { {"g", "tex.dds", "grass.fx", 700.9, 3.7, "cmap.bmp", 0.5} } },
      Icons = { {"icon", 1, 2, 3, 4} },
      Flares = { [2] = { {"sun", 5, 6} } },
      HeroPos = {10, 99, 20, 1.5, 2},
      TreesProperties = { Pine = { {"p1", 1, 2, 3, 4, 5}, {"p2", 1, 2, 3, 4} } },
      Forest = { [2] = { {"wood", "PineSet", 1, 2, 3, {"a", 1, "b"}} } } })");
  EXPECT_EQ(g_nCfgContinent, 2);
  // Class names are folded to lower case, and the number 7 is taken as the text "7".
  EXPECT_EQ(cfg.m_Classes.m_Names, (std::vector<std::string>{"trees", "npc", "7"}));
  // A numeric string is converted, while a word such as "x" gives 0 instead of an error.
  EXPECT_EQ(cfg.m_CameraSpeed.m_Speeds, (std::vector<float>{1.5f, 2.0f, 0.0f}));
  EXPECT_EQ(cfg.m_HeroSpeed.m_Speeds, (std::vector<float>{3.0f}));

  ASSERT_EQ(cfg.m_Water.m_Waters.size(), 2u);
  // The name is the first entry, so m_fValues[3] is the fifth and the reflection size the sixth.
  // 512.7 is cut to 512, and "lake", which has only a name, gets 0.
  EXPECT_EQ(cfg.m_Water.m_Waters[0].m_fValues[3], 4.0f);
  EXPECT_EQ(cfg.m_Water.m_Waters[0].m_nReflectionSize, 512);
  EXPECT_EQ(cfg.m_Water.m_Waters[1].m_nReflectionSize, 0);

  // One record remains because only Grass[2] is read; the entry named "first continent" belongs to
  // index 1.
  ASSERT_EQ(cfg.m_Grass.m_Grasses.size(), 1u);
  const ST_CFG_GRASS& grass = cfg.m_Grass.m_Grasses[0];
  EXPECT_EQ(grass.m_sName + " " + grass.m_sTexture + " " + grass.m_sEffect + " " + grass.m_sColorMap,
            "g tex.dds grass.fx cmap.bmp");
  EXPECT_EQ(grass.m_nGridCount, 700);
  EXPECT_EQ(grass.m_nSecondCount, 3);
  EXPECT_EQ(grass.m_fRadiusFactor, 0.5f);

  ASSERT_EQ(cfg.m_Icons.m_Icons.size(), 1u);
  EXPECT_EQ(cfg.m_Icons.m_Icons[0].m_fValues[3], 4.0f);
  ASSERT_EQ(cfg.m_Flares.m_Flares.size(), 1u);
  EXPECT_EQ(cfg.m_Flares.m_Flares[0].m_sName, "sun");

  // The second number, 99, is not used as a height: y stays 0 and m_bNoHeight is set. The numbers
  // after z fill m_fFirst and m_fSecond.
  const KWHeroPos& hero = cfg.m_HeroPos;
  EXPECT_EQ(std::vector<float>({hero.m_Pos.m_fX, hero.m_Pos.m_fY, hero.m_Pos.m_fZ, hero.m_fFirst, hero.m_fSecond}),
            std::vector<float>({10, 0, 20, 1.5f, 2}));
  EXPECT_TRUE(hero.m_Pos.m_bNoHeight);

  // The key Pine is stored as "pine", so lookups must use lower case. The second tree type has
  // only four numbers, and its fifth value reads as 0.
  ASSERT_EQ(cfg.m_TreesProperties.m_Sets.count("pine"), 1u);
  const std::vector<ST_CFG_TREE_TYPE>& pine = cfg.m_TreesProperties.m_Sets.at("pine");
  ASSERT_EQ(pine.size(), 2u);
  EXPECT_EQ(pine[0].m_fValues[4], 5.0f);
  EXPECT_EQ(pine[1].m_fValues[4], 0.0f);

  ASSERT_EQ(cfg.m_Forest.m_Forests.size(), 1u);
  const ST_CFG_FOREST& wood = cfg.m_Forest.m_Forests[0];
  // The tree set's name is folded in the same way as the keys of TreesProperties, so "PineSet"
  // becomes "pineset".
  EXPECT_EQ(wood.m_sName + " " + wood.m_sTreeSet, "wood pineset");
  EXPECT_EQ(wood.m_fValues[2], 3.0f);
  // The inner list is read in pairs of name and value: "a" with 1, then "b", whose value is
  // missing and becomes 0.
  ASSERT_EQ(wood.m_Items.size(), 2u);
  EXPECT_EQ(wood.m_Items[1].m_sName, "b");
  EXPECT_EQ(wood.m_Items[1].m_fValue, 0.0f);

  // The older records are not read by Load.
  EXPECT_TRUE(cfg.m_Trees.m_Trees.empty());
  EXPECT_EQ(cfg.m_Trees.m_nLastToken, 0);
}

TEST_F(ReadCfgTest, MissingAndHostileValues) {
  const CReadCfg& empty = Load("WorldLevel = {}");
  // A missing curContinent means continent 0, which is why the Grass lists in the scripts further
  // down stand under [0].
  EXPECT_EQ(g_nCfgContinent, 0);
  EXPECT_TRUE(empty.m_Classes.m_Names.empty());
  EXPECT_TRUE(empty.m_TreesProperties.m_Sets.empty());
  EXPECT_EQ(empty.m_HeroPos.m_Pos.m_fX, 0.0f);

  // Values that are no tables give no entries.
  const CReadCfg& odd = Load(R"(WorldLevel = { curContinent = 2147483520.5, Load = 5, Water = "x",
      Grass = { [2147483520] = { {"g", "t", "e", 65535.9, 0, "c", 1} } },
      TreesProperties = { Pine = 5, PINE = 6 } })");
  // 2147483520 is 2^31 - 128, the largest float below 2^31. The fraction is cut off, and the
  // result still finds the Grass list under exactly that key.
  EXPECT_EQ(g_nCfgContinent, 2147483520);
  EXPECT_TRUE(odd.m_Classes.m_Names.empty());
  EXPECT_TRUE(odd.m_Water.m_Waters.empty());
  ASSERT_EQ(odd.m_Grass.m_Grasses.size(), 1u);
  // 65535.9 is accepted because it is cut to 65535, the top of the unsigned 16-bit range; 65536 is
  // refused below.
  EXPECT_EQ(odd.m_Grass.m_Grasses[0].m_nGridCount, 65535);
  EXPECT_EQ(odd.m_Grass.m_Grasses[0].m_nSecondCount, 0);
  // Set names that differ only in case end as one set.
  EXPECT_EQ(odd.m_TreesProperties.m_Sets.size(), 1u);
  EXPECT_TRUE(odd.m_TreesProperties.m_Sets.at("pine").empty());

  // A number kept as an integer that has none in its range is refused, naming the script
  // and the field, instead of wrapping or clamping into another value.
  const struct {
    const char* script;
    const char* field;
  } numbers[] = {
      {"WorldLevel = { curContinent = 1e30 }", "worldlevel: WorldLevel.curContinent is"},
      {"WorldLevel = { curContinent = 0/0 }", "worldlevel: WorldLevel.curContinent is"},
      {"WorldLevel = { curContinent = -1 }", "worldlevel: WorldLevel.curContinent is"},
      {"WorldLevel = { Grass = { [0] = { {'g', 't', 'e', 1e30, 0, 'c', 1} } } }",
       "worldlevel: WorldLevel.Grass[0][1][4] (grid count) is"},
      {"WorldLevel = { Grass = { [0] = { {'g', 't', 'e', 1, 1, 'c', 1}, {'g', 't', 'e', 1, -1, 'c', 1} } } }",
       "worldlevel: WorldLevel.Grass[0][2][5] (second count) is"},
      {"WorldLevel = { Grass = { [0] = { {'g', 't', 'e', 65536, 0, 'c', 1} } } }",
       "worldlevel: WorldLevel.Grass[0][1][4] (grid count) is"},
      {"WorldLevel = { Water = { {'w', 0, 0, 0, 0, 1/0} } }", "worldlevel: WorldLevel.Water[1][6] (reflection size) is"},
  };
  // The rfind from position 0 tests that the message starts with the field, leaving the reported
  // value open. Indices count as in Lua: Grass[0][2][5] is continent 0, second grass, fifth entry.
  // Infinity, NaN and negative numbers are refused like numbers that are too large.
  for (const auto& n : numbers) {
    const std::string text = GameExceptionText([&] { Load(n.script); });
    EXPECT_EQ(text.rfind(n.field, 0), 0u) << n.script << "\n" << text;
  }

  // A tuft layer's fade distance is read where the layer is made, with the same refusal.
  const CReadCfg& tufts = Load(R"(WorldLevel = { Grass = { [0] = {
      {"Grass1Tuft", "t", "e", 0, 0, "", 70.5}, {"Grass2Tuft", "t", "e", 0, 0, "", 1e30},
      {"Grass2Tuft", "t", "e", 0, 0, "", 0/0}, {"Grass2Tuft", "t", "e", 0, 0, "", -1} } } })");
  // Load takes all four layers, since the seventh entry is kept as a float; the range is checked
  // only when TuftFadeDistance converts it.
  ASSERT_EQ(tufts.m_Grass.m_Grasses.size(), 4u);
  EXPECT_EQ(KWGrass::TuftFadeDistance(tufts.m_Grass.m_Grasses[0]), 70);
  // The first layer is valid and was checked above. The message counts from 1, so record i is
  // reported as entry i + 1, which shows that a record knows its own place in the script.
  for (std::size_t i = 1; i < 4; ++i) {
    const std::string text = GameExceptionText([&] { KWGrass::TuftFadeDistance(tufts.m_Grass.m_Grasses[i]); });
    EXPECT_EQ(text.rfind("worldlevel: WorldLevel.Grass[0][" + std::to_string(i + 1) + "][7] (fade distance) is", 0), 0u)
        << text;
  }

  // These stop the load, unlike missing numbers: no WorldLevel table, a set key that is not a
  // string, and a record without its leading name.
  const char* const failing[][2] = {
      {"WorldLevel = nil", ".WorldLevel - не Lua-таблица."},
      {"WorldLevel = { TreesProperties = { [true] = {} } }", "WorldLevel.TreesProperties - ключ не строка."},
      {"WorldLevel = { Icons = { {} } }", "[1] - не строка."},
  };
  for (const auto& f : failing) {
    const std::string text = GameExceptionText([&] { Load(f[0]); });
    EXPECT_EQ(text.rfind(f[1], 0), 0u) << f[0] << "\n" << text;
  }
}

TEST_F(ReadCfgTest, PositionsAndArrayRecords) {
  env.Run("Full = {x=1, y=2, z=3} Flat = {x=1, y='high', z=3} NoX = {z=3} Range = {'walk', 1.9, -2.5, 7, 8}");
  CSingleton<lua::CLua>::Instance();
  {
    // The tables are held inside this block so that their references are released before the value
    // layer is killed at the end of the test.
    lua::CLOTable* root = lua::GetGlobalTable();
    const CRefPtr<lua::CLOTable> full = root->GetTable("Full");
    const CRefPtr<lua::CLOTable> flat = root->GetTable("Flat");
    const CRefPtr<lua::CLOTable> noX = root->GetTable("NoX");
    const CRefPtr<lua::CLOTable> range = root->GetTable("Range");
    ST_CFG_POS pos;
    pos.Read(*full);
    EXPECT_EQ(std::vector<float>({pos.m_fX, pos.m_fY, pos.m_fZ}), std::vector<float>({1, 2, 3}));
    EXPECT_FALSE(pos.m_bNoHeight);
    // The same object is read again on purpose: the height 2 from Full must be replaced by 0 and
    // the flag set, not left over.
    pos.Read(*flat);
    EXPECT_EQ(pos.m_fY, 0.0f);
    EXPECT_TRUE(pos.m_bNoHeight);
    // Only the height may be something other than a number; a missing x is an error.
    EXPECT_NE(GameExceptionText([&] { pos.Read(*noX); }).find("- не число."), std::string::npos);

    ST_ANIM_RANGE anim;
    // The array records can be read from a script table or from one of the value layer, and both
    // must cut 1.9 to 1 and -2.5 to -2.
    anim.Read(nScript::Table("Range"));
    EXPECT_EQ(anim.m_sName + " " + std::to_string(anim.m_nFirst) + " " + std::to_string(anim.m_nLast), "walk 1 -2");
    ST_ANIM_RANGE fromValueLayer;
    fromValueLayer.Read(*range);
    EXPECT_EQ(fromValueLayer.m_nLast, -2);
    // Three values are taken after the name, so the fifth entry, 8, is left alone; the four-value
    // record below takes it too.
    ST_NAME_INT3 three;
    three.Read(*range);
    EXPECT_EQ(std::vector<int>(three.m_nValues, three.m_nValues + 3), std::vector<int>({1, -2, 7}));
    ST_NAME_INT4 four;
    four.Read(nScript::Table("Range"));
    EXPECT_EQ(four.m_sName, "walk");
    EXPECT_EQ(std::vector<int>(four.m_nValues, four.m_nValues + 4), std::vector<int>({1, -2, 7, 8}));
  }
  KillSingleton<lua::CLua>();
}

namespace {

// Scans the text as "world.dat", takes its first token (the record's keyword) and reads
// the record.
void ReadRecord(CKeyWord& record, const std::string& text) {
  KeywordScanMemory(text.data(), static_cast<int>(text.size()), "world.dat");
  // Read expects the keyword to be consumed already: for "#trees { pine" this call takes "#trees",
  // and Read starts at "{".
  yylex();
  record.Read();
}

}  // namespace

TEST(KWScannerRecords, ReadTheirEntries) {
  // Each continent is a name and four numbers, repeated until the closing brace, which stays
  // behind as the last token.
  KWContinent continents;
  ReadRecord(continents, "#continent { Main 1 2 3 4 East 5 6 7 8 }");
  ASSERT_EQ(continents.m_Continents.size(), 2u);
  EXPECT_EQ(continents.m_Continents[1].m_fValues[3], 8.0f);
  EXPECT_EQ(continents.m_nLastToken, TK_RBRACE);

  KWTrees trees;
  ReadRecord(trees, "#trees { pine 1 2 3 4 oak 5 x 6 7 }");
  ASSERT_EQ(trees.m_Trees.size(), 2u);
  EXPECT_FALSE(trees.m_Trees[0].m_Pos.m_bNoHeight);
  EXPECT_EQ(trees.m_Trees[0].m_Pos.m_fY, 2.0f);
  // The word takes up the place of y, so the numbers after it keep their meaning: 6 is z and 7 the
  // value.
  EXPECT_TRUE(trees.m_Trees[1].m_Pos.m_bNoHeight);  // a word where y stands
  EXPECT_EQ(trees.m_Trees[1].m_Pos.m_fZ, 6.0f);
  EXPECT_EQ(trees.m_Trees[1].m_fValue, 7.0f);

  KWNPC npcs;
  ReadRecord(npcs, "#npc { guard 1 2 3 4 hello }");
  ASSERT_EQ(npcs.m_Objects.size(), 1u);
  EXPECT_EQ(npcs.m_Objects[0].m_sText, "hello");

  KWHouses houses;
  ReadRecord(houses, "#houses { inn 1 2 3 4 sign 5 }");
  ASSERT_EQ(houses.m_Houses.size(), 1u);
  EXPECT_EQ(houses.m_Houses[0].m_fSecondValue, 5.0f);

  KWCastles castles;
  // Both castles are called Keep, and the map holds one entry per name, so the later one wins: its
  // first text is "z", not "a". The x in its second position stands for the height and sets
  // m_bNoHeight.
  ReadRecord(castles,
             "#castles { #castle Keep { a 1 2 3 4 b c 5 6 7 8 d e }\n"
             "           #castle Keep { z 0 0 0 0 b c 0 x 0 0 d e } }");
  ASSERT_EQ(castles.m_Castles.size(), 1u);
  const ST_CFG_CASTLE& keep = castles.m_Castles.at("Keep");
  EXPECT_EQ(keep.m_sFirstText, "z");
  EXPECT_TRUE(keep.m_SecondPos.m_bNoHeight);
  EXPECT_EQ(keep.m_sSecondTexts[1], "e");

  KWEnemies enemies;
  // Tokens before the first #enemyarmy are skipped. Army names are folded to lower case, while
  // creature names get a capital first letter: ORC becomes Orc and goblin becomes Goblin. The
  // count 3.7 is cut to 3. Lone has no "{", yet it is kept as an army without troops.
  ReadRecord(enemies, "#enemies { junk 5 #enemyarmy Orcs { 1 2 3 { ORC 5 goblin 3.7 } } #enemyarmy Lone x y }");
  ASSERT_EQ(enemies.m_Armies.size(), 2u);
  const ST_CFG_ENEMY_ARMY& orcs = enemies.m_Armies[0];
  EXPECT_EQ(orcs.m_sName, "orcs");
  EXPECT_EQ(orcs.m_Pos.m_fZ, 3.0f);
  ASSERT_EQ(orcs.m_Troops.size(), 2u);
  EXPECT_EQ(orcs.m_Troops[0].m_sCreature + " " + orcs.m_Troops[1].m_sCreature, "Orc Goblin");
  EXPECT_EQ(orcs.m_Troops[1].m_nCount, 3);
  EXPECT_TRUE(enemies.m_Armies[1].m_Troops.empty());
  // The record must have read up to its own closing brace, so that nothing but the end of the text
  // remains.
  EXPECT_EQ(yylex(), TK_END);

  // Without "{" a record reads nothing more.
  KWTrees none;
  ReadRecord(none, "#trees pine 1 2 3 4");
  EXPECT_TRUE(none.m_Trees.empty());
  // Read took one token to look for the brace and found the word "pine", which remains as the last
  // token.
  EXPECT_EQ(none.m_nLastToken, TK_WORD);
}

TEST(KWScannerRecords, AFileEndingInsideARecordIsReported) {
  const struct {
    // Each case needs another record type, so the table holds factories and every run starts with
    // an empty record.
    std::function<std::unique_ptr<CKeyWord>()> make;
    const char* text;
    const char* where;
  } truncated[] = {
      {[] { return std::make_unique<KWContinent>(); }, "#continent { Main 1 2", "блока #continent"},
      {[] { return std::make_unique<KWTrees>(); }, "#trees { pine 1 2 3 4", "блока #trees"},
      {[] { return std::make_unique<KWObjects>(); }, "#objects {", "блока объектов"},
      {[] { return std::make_unique<KWHouses>(); }, "#houses { inn 1 2 3 4 \"sign", "блока #houses"},
      {[] { return std::make_unique<KWCastles>(); }, "#castles { #castle Keep {", "блока #castles"},
      {[] { return std::make_unique<KWEnemies>(); }, "#enemies { #enemyarmy a { 1 2 3 { orc", "блока #enemies"},
      {[] { return std::make_unique<KWEnemies>(); }, "#enemies { #enemyarmy a { 1 2 3 { orc 1 } } /*", "блока #enemies"},
  };
  for (const auto& t : truncated) {
    const std::unique_ptr<CKeyWord> record = t.make();
    const std::string text = GameExceptionText([&] { ReadRecord(*record, t.text); });
    EXPECT_EQ(text.rfind(std::string("world.dat, строка 1 - повреждён файл данных: файл кончается внутри ") + t.where, 0), 0u)
        << t.text << "\n" << text;
  }
}
