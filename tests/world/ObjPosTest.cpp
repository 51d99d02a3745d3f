// A town table's position is the configuration's position record: the same object reads
// {x, y, z} from a town list and {x=, y=, z=} from the configuration, and a y that is not a
// number leaves it without height (taken from the ground) either way.
#include "world/ObjPos.h"

#include <gtest/gtest.h>

#include <string>

#include "core/RefPtr.h"
#include "script/CfgEntries.h"
#include "script/LuaLayer.h"
#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

std::string PlacedText(const ST_CFG_POS& p) {
  return std::to_string(p.m_fX) + "," + std::to_string(p.m_fY) + "," + std::to_string(p.m_fZ) +
         (p.m_bNoHeight ? " ground" : "");
}

}  // namespace

TEST(ObjPos, ReadsAsTownEntryAndAsConfigurationRecord) {
  CScriptEnv env;
  env.Run("Listed = {4, 'ground', 6} ListedHigh = {4, 5, 6} Keyed = {x = 1, y = 2, z = 3}");
  CSingleton<lua::CLua>::Instance();
  {
    Towns::ST_OBJ_POS pos;
    pos.SetFromTable(nScript::Table("Listed"));
    EXPECT_EQ(PlacedText(pos), "4.000000,0.000000,6.000000 ground");
    ST_CFG_POS& record = pos;
    const CRefPtr<lua::CLOTable> keyed = lua::GetGlobalTable()->GetTable("Keyed");
    record.Read(*keyed);
    EXPECT_EQ(PlacedText(pos), "1.000000,2.000000,3.000000");
    pos.SetFromTable(nScript::Table("ListedHigh"));
    EXPECT_EQ(PlacedText(record), "4.000000,5.000000,6.000000");
  }
  KillSingleton<lua::CLua>();
}
