// The timed views: the table the benchmarks and the game share, and the reading of
// CORVANEX_TIME_VIEW, which comes from outside.
#include "engine/TimedViews.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TimedViewsTest, NamesAreUniqueAndTheWorldMapViewsComeFirst) {
  std::set<std::string> names;
  bool battleSeen = false;
  for (const ST_TIMED_VIEW& view : CTimedViews::All()) {
    EXPECT_TRUE(names.insert(view.m_pName).second) << view.m_pName;
    EXPECT_EQ(CTimedViews::Find(view.m_pName), &view);
    if (view.m_ePlace == TVP_BATTLE) battleSeen = true;
    if (view.m_ePlace == TVP_WORLD_MAP) {
      EXPECT_FALSE(battleSeen) << view.m_pName << " comes after a battle view";
      EXPECT_GT(view.m_fDistance, 0.0f) << view.m_pName;
    }
  }
  EXPECT_TRUE(battleSeen);
  EXPECT_EQ(CTimedViews::Find("hero")->m_fPitch, -20.0f);
}

TEST(TimedViewsTest, TheVariableNamesAWorldMapViewOrIsToldAsNotUnderstood) {
  struct SCase {
    const char* value;
    const char* view;  // the view it asks for, or null
    bool told;         // whether the game says it is not understood
  };
  const std::string huge(100000, 'x');
  const SCase cases[] = {
      {nullptr, nullptr, false},
      {"", nullptr, false},
      {"hero", "hero", false},
      {"level", "level", false},
      {"town", "town", false},
      {"battle", nullptr, true},  // the game's own timing runs on the world map only
      {"Hero", nullptr, true},
      {"hero ", nullptr, true},
      {" hero", nullptr, true},
      {"hero\n", nullptr, true},
      {"her", nullptr, true},
      {"herohero", nullptr, true},
      {"0", nullptr, true},
      {"\xff\xfe", nullptr, true},
      {"town\x1b[2J", nullptr, true},
      {huge.c_str(), nullptr, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : std::string(c.value).substr(0, 20));
    const ST_TIMED_VIEW* view = CTimedViews::ParseValue(c.value);
    if (c.view == nullptr) {
      EXPECT_EQ(view, nullptr);
    } else {
      ASSERT_NE(view, nullptr);
      EXPECT_STREQ(view->m_pName, c.view);
    }
    const std::string notice = CTimedViews::ValueNotice(c.value);
    EXPECT_EQ(!notice.empty(), c.told) << notice;
    if (c.told) {
      EXPECT_EQ(notice.rfind(std::string(TIMED_VIEW_VARIABLE) + "=\"", 0), 0u) << notice;
      EXPECT_NE(notice.find("hero, level, town"), std::string::npos) << notice;
      EXPECT_LT(notice.size(), 200u) << "the value is cut when shown";
      EXPECT_EQ(notice.back(), '\n');
      EXPECT_EQ(notice.find('\x1b'), std::string::npos) << "control bytes are not shown";
    }
  }
}

}  // namespace
