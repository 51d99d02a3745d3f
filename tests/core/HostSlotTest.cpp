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

// A scope installs its host while it lives and then puts back exactly what it took: the host
// it replaced, or an empty slot. What happened to the slot meanwhile decides: a host another
// installer put over it stays, and a slot emptied by hand stays empty.
TEST(HostSlotTest, AScopeReplacesAndPutsBackWhatItTook) {
  CSampleHost outer(1), scoped(2), later(3);
  enum class E_MEANWHILE { Nothing, InstalledOver, RemovedByHand, NestedScope };
  const struct {
    const char* name;
    bool outerInstalled;
    E_MEANWHILE meanwhile;
    int answerInside;  // 0: empty slot
    int answerAfter;
  } cases[] = {
      {"over an empty slot", false, E_MEANWHILE::Nothing, 2, 0},
      {"over another host", true, E_MEANWHILE::Nothing, 2, 1},
      {"another host installed over it", true, E_MEANWHILE::InstalledOver, 3, 3},
      {"its host removed by hand", true, E_MEANWHILE::RemovedByHand, 0, 0},
      {"a scope inside it", true, E_MEANWHILE::NestedScope, 2, 1},
  };
  auto answer = [] { return CSampleSlot::IsInstalled() ? CSampleSlot::Get().Answer() : 0; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.outerInstalled) CSampleSlot::Install(&outer);
    {
      CSampleSlot::CScope scope(&scoped);
      EXPECT_EQ(answer(), 2);
      switch (c.meanwhile) {
        case E_MEANWHILE::Nothing:
          break;
        case E_MEANWHILE::InstalledOver:
          CSampleSlot::Install(&later);
          break;
        case E_MEANWHILE::RemovedByHand:
          CSampleSlot::Remove(&scoped);
          break;
        case E_MEANWHILE::NestedScope: {
          CSampleSlot::CScope inner(&later);
          EXPECT_EQ(answer(), 3);
          break;
        }
      }
      EXPECT_EQ(answer(), c.answerInside);
    }
    EXPECT_EQ(answer(), c.answerAfter);
    CSampleSlot::Remove(CSampleSlot::IsInstalled() ? &CSampleSlot::Get() : nullptr);
    ASSERT_FALSE(CSampleSlot::IsInstalled());
  }
}
