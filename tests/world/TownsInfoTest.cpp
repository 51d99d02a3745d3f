// The read-only town descriptions: towns, houses, object groups and scenery records read
// from the global Town of "Continent1Towns", with their defaults, the entries passed over
// and the errors of malformed tables.
#include "world/TownsInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/ScriptTestEnv.h"

namespace {

// Mill mixes both parts of a Lua table: the unnamed values take the indices 1 to 5 ("Walls", its
// list, "Fence", its list, "Odd"), while Pos, Rot, Npcs and the rest are named keys and don't
// shift them. Scenery records go by position: model, gizmo, position, rotation, scale, view
// distance, flag. A nil keeps its slot, so the later fields stay in place.
constexpr const char* kTownsScript = R"(
Town = {
  Riverside = {
    Pos = {100, 5, 200}, Rot = 45, Contour = "ctRiverside",
    Houses = {
      Mill = {
        Pos = {10, "ground", 20}, Rot = 90,
        "Walls", {
          {"mdlHouse", nil, {1, 2, 3}},
          {"mdlMill", {"gzMill", "Glow", 300}, {4, "g", 6}, {0, 90, 0}, {2, 2, 2}, 30, true},
          {"mdlWell", {"gzWell", "Glow", "medium"}, {0, 0, 0}, nil, nil, "far"},
        },
        "Fence", {},
        "Odd",
        Npcs = {{"Miller"}}, Trees = {}, Skms = {}, Psps = {},
      },
      Smithy = { Pos = {0, 0, 0} },
      [3] = { Pos = {0, 0, 0} },
      Shed = "not a house",
    },
  },
  Hamlet = { Pos = {1, 2, 3} },
  [7] = { Pos = {0, 0, 0} },
  Note = "not a town",
}
)";

// "Continent1Towns" in an archive and the VM; the reader goes before them.
class CTownsScript {
 public:
  explicit CTownsScript(const std::string& text) : m_Archive({{"continent1towns.lua", text}}) {}
  // The house descriptions keep Lua tables such as m_Npcs, so the reader is killed in the
  // destructor body, while the VM member still exists. It also gives the next test a fresh
  // singleton.
  ~CTownsScript() { KillSingleton<Towns::TownsInfo>(); }
  // A copy would kill the shared reader a second time, possibly while the other object still uses
  // it.
  CTownsScript(const CTownsScript&) = delete;
  CTownsScript& operator=(const CTownsScript&) = delete;

  // Can be const because it changes only the singleton and none of the members. The returned
  // reference is good until this script object is destroyed.
  Towns::TownsInfo& Load() const {
    Towns::TownsInfo* info = CSingleton<Towns::TownsInfo>::Instance();
    info->Load();
    return *info;
  }
  const CScriptEnv& Env() const { return m_Env; }

 private:
  CScriptArchive m_Archive;
  CScriptEnv m_Env;
};

// std::to_string prints floats with six decimals, so the expected texts spell them out: 100 reads
// "100.000000". The suffix marks a position whose height was given as a string instead of a
// number.
std::string PosText(const ST_CFG_POS& p) {
  return std::to_string(p.m_fX) + "," + std::to_string(p.m_fY) + "," + std::to_string(p.m_fZ) +
         (p.m_bNoHeight ? " ground" : "");
}

}  // namespace

TEST(TownsInfo, ReadsTownsAndHousesByName) {
  const CTownsScript script(kTownsScript);
  Towns::TownsInfo& info = script.Load();
  // Entries with number keys or values that are no tables are passed over.
  EXPECT_EQ(info.m_Towns.size(), 2u);
  // A number key is not turned into a name either: the entry [7] can't be found as "7".
  EXPECT_EQ(info.Find("7"), nullptr);
  const Towns::ST_TOWN_INFO* town = info.Find("Riverside");
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->m_sName, "Riverside");
  EXPECT_EQ(PosText(*town), "100.000000,5.000000,200.000000");
  EXPECT_EQ(town->m_fRotY, 45.0f);
  EXPECT_EQ(town->m_sContour, "ctRiverside");
  EXPECT_EQ(info.Find("Hamlet")->m_sContour, "");
  EXPECT_TRUE(info.Find("Hamlet")->m_Houses.empty());
  ASSERT_EQ(town->m_Houses.size(), 2u);

  const Towns::ST_HOUSE_INFO& mill = town->m_Houses.at("Mill");
  EXPECT_EQ(mill.m_sName, "Mill");
  // The string in the height slot leaves y at 0 and sets the flag. The records below use "g" in
  // the same slot with the same result.
  EXPECT_EQ(PosText(mill), "10.000000,0.000000,20.000000 ground");
  EXPECT_EQ(mill.m_fRotY, 90.0f);
  // Groups come in pairs of the array part; a name left without a list is not read.
  ASSERT_EQ(mill.m_Groups.size(), 2u);
  EXPECT_EQ(mill.m_Groups[0].m_sName, "Walls");
  EXPECT_EQ(mill.m_Groups[1].m_sName, "Fence");
  EXPECT_TRUE(mill.m_Groups[1].m_Objects.empty());
  EXPECT_FALSE(mill.m_Npcs.IsEmpty());
  EXPECT_EQ(mill.m_Npcs.GetTable(1).GetString(1), "Miller");
  // IsEmpty tells whether the key is absent, not whether the list has entries: Trees = {} is not
  // empty in this sense, while Smithy, which has no such keys, gives true for all four.
  EXPECT_FALSE(mill.m_Trees.IsEmpty() || mill.m_Skms.IsEmpty() || mill.m_Psps.IsEmpty());

  const Towns::ST_HOUSE_INFO& smithy = town->m_Houses.at("Smithy");
  EXPECT_TRUE(smithy.m_Groups.empty());
  EXPECT_TRUE(smithy.m_Npcs.IsEmpty() && smithy.m_Trees.IsEmpty() && smithy.m_Skms.IsEmpty() &&
              smithy.m_Psps.IsEmpty());
  EXPECT_EQ(smithy.m_fRotY, 0.0f);
  // Reading must leave the Lua stack balanced, even though the descriptions go on holding tables.
  EXPECT_EQ(script.Env().Top(), 0);
}

TEST(TownsInfo, ReadsSceneryRecordsWithTheirDefaults) {
  const CTownsScript script(kTownsScript);
  const Towns::TownsInfo& info = script.Load();
  // This refers into the reader's own map, so another Load would invalidate it.
  const std::vector<Towns::ST_OBJECT_INFO>& objects = info.Find("Riverside")->m_Houses.at("Mill").m_Groups[0].m_Objects;
  struct Case {
    const char* model;
    const char* gizmo;  // model|effect|range, "" when absent
    const char* pos;
    D3DXVECTOR3 rotation;
    D3DXVECTOR3 scale;
    // Compared as stored, already squared for a number in the record: 30 gives 900. Without a
    // number the field holds 500.
    float viewDistanceSq;
    bool flag;
  };
  const Case cases[] = {
      {"mdlHouse", "", "1.000000,2.000000,3.000000", {0, 0, 0}, {1, 1, 1}, 500.0f, false},
      {"mdlMill", "gzMill|Glow|300", "4.000000,0.000000,6.000000 ground", {0, 90, 0}, {2, 2, 2}, 900.0f, true},
      // A range given by name reads as 0; a view distance given by name keeps the default.
      {"mdlWell", "gzWell|Glow|0", "0.000000,0.000000,0.000000", {0, 0, 0}, {1, 1, 1}, 500.0f, false},
  };
  // Has to be an assertion, since the loop indexes objects by the number of cases.
  ASSERT_EQ(objects.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Towns::ST_OBJECT_INFO& o = objects[i];
    EXPECT_EQ(o.m_sModel, c.model);
    // The gizmo is flattened into one string so that a single comparison covers it. An absent
    // gizmo gives "", which differs from a present one with blank fields, "||0". The cast drops
    // the decimals of the range.
    const std::string gizmo = o.m_Gizmo.m_bPresent ? o.m_Gizmo.m_sModel + "|" + o.m_Gizmo.m_sEffect + "|" +
                                                         std::to_string(static_cast<int>(o.m_Gizmo.m_fRange))
                                                   : "";
    EXPECT_EQ(gizmo, c.gizmo) << c.model;
    EXPECT_EQ(PosText(o.m_Pos), c.pos) << c.model;
    EXPECT_TRUE(o.m_vRotation == c.rotation) << c.model;
    EXPECT_TRUE(o.m_vScale == c.scale) << c.model;
    EXPECT_EQ(o.m_fViewDistanceSq, c.viewDistanceSq) << c.model;
    EXPECT_EQ(o.m_bFlag, c.flag) << c.model;
  }
}

TEST(TownsInfo, LoadReplacesWhatWasRead) {
  const CTownsScript script("Town = { Hamlet = { Pos = {1, 2, 3} } }");
  Towns::TownsInfo& info = script.Load();
  // Put straight into the map, without a counterpart in the script. If Load only added to the map,
  // the count below would be 2.
  info.m_Towns["Gone"] = Towns::ST_TOWN_INFO{};
  info.Load();
  EXPECT_EQ(info.m_Towns.size(), 1u);
  EXPECT_NE(info.Find("Hamlet"), nullptr);
}

TEST(TownsInfo, MalformedTablesAreReportedByName) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each message gives the path to the bad value. In the last case 'G' is H[1] and its list H[2].
  // The first record is well formed, so the error lies in record 2, field 3: H[2][2][3]. The first
  // case has an empty name before the dot because the global itself is missing.
  const Case cases[] = {
      {"Towns = {}", ".Town - не Lua-таблица."},
      {"Town = { T = {} }", "Town.T.Pos - не таблица {x, y, z}."},
      {"Town = { T = { Pos = {0, 0, 0}, Houses = { H = { Pos = 5 } } } }",
       "Town.T.Houses.H.Pos - не таблица {x, y, z}."},
      {"Town = { T = { Pos = {0, 0, 0}, Houses = { H = { Pos = {0, 0, 0}, 'G', { {'a', nil, {0, 0, 0}}, {'m', nil, "
       "nil} } } } } }",
       "Town.T.Houses.H[2][2][3] - не таблица {x, y, z}."},
  };
  for (const Case& c : cases) {
    // A new script for each case gives it its own VM and reader, so nothing from a failed Load
    // reaches the next one.
    const CTownsScript script(c.script);
    const std::string error = GameExceptionText([&] { script.Load(); });
    // Only the first line is compared. If the text has no line break, find gives npos and substr
    // returns all of it.
    EXPECT_EQ(error.substr(0, error.find('\n')), c.message) << c.script;
    // The stack must be balanced on the error path too, where Load is left by an exception halfway
    // through nested tables.
    EXPECT_EQ(script.Env().Top(), 0) << c.script;
  }
}
