#pragma once
// The table of a setting read from the environment against the line the game tells on
// standard error when it does not understand the value: none for a value it takes, else one
// line that names the variable and shows the value tamed (quoted, control bytes as "?", cut
// short), then says what is wrong.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

struct ST_VALUE_NOTICE_CASE {
  const char* value;  // nullptr: the variable is unset
  const char* shown;  // the value as the line shows it; nullptr: nothing is told
};

// Checks each case's notice: `notice` gives the line for a value, which must begin with
// variable=shown and then `told` (" is not understood").
template <class TNotice>
void ExpectValueNotices(const char* variable, const char* told, TNotice notice,
                        std::initializer_list<ST_VALUE_NOTICE_CASE> cases) {
  for (const ST_VALUE_NOTICE_CASE& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : std::string(c.value).substr(0, 40));
    const std::string line = notice(c.value);
    if (c.shown == nullptr) {
      EXPECT_EQ(line, "");
      continue;
    }
    EXPECT_EQ(line.rfind(std::string(variable) + "=" + c.shown + told, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  }
}
