// The reading of CORVANEX_TIME_VIEW, which comes from outside. (Where each view puts the hero
// and the camera in the running game is checked by the benchmarks' scenes, tests/bench/.)
#include "engine/TimedViews.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
