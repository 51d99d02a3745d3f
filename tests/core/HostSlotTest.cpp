#include "core/HostSlot.h"

#include <gtest/gtest.h>

#include <string>

#include "core/GameException.h"

namespace {

struct ISampleHost {
  static constexpr const char* HOST_NAME = "sample host";
  virtual ~ISampleHost() = default;
  virtual int Answer() const = 0;
};

struct CSampleHost final : ISampleHost {
  explicit CSampleHost(int answer) : m_nAnswer(answer) {}
  int Answer() const override { return m_nAnswer; }
  int m_nAnswer;
};

using CSampleSlot = CHostSlot<ISampleHost>;

std::string ErrorOfGet() {
  try {
    CSampleSlot::Get();
  } catch (const CGameException& error) {
    return error.what();
  }
  return "";
}

}  // namespace

// A slot answers with the host installed last; removing another installer's host leaves it,
// removing its own empties the slot, and asking an empty slot names the missing host.
TEST(HostSlotTest, InstallRemoveAndGet) {
  EXPECT_FALSE(CSampleSlot::IsInstalled());
  EXPECT_NE(ErrorOfGet().find("The sample host is not installed"), std::string::npos) << ErrorOfGet();

  CSampleHost first(1), second(2);
  CSampleSlot::Install(&first);
  EXPECT_TRUE(CSampleSlot::IsInstalled());
  EXPECT_EQ(CSampleSlot::Get().Answer(), 1);
  CSampleSlot::Install(&second);
  EXPECT_EQ(CSampleSlot::Get().Answer(), 2);
  CSampleSlot::Remove(&first);  // not the installed one: stays as it is
  EXPECT_EQ(CSampleSlot::Get().Answer(), 2);
  CSampleSlot::Remove(&second);
  EXPECT_FALSE(CSampleSlot::IsInstalled());
  EXPECT_NE(ErrorOfGet().find("sample host"), std::string::npos);
}
