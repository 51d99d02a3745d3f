// The name one copy of a program holds per user and display.
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// A name no other test process uses.
std::string TestName(const char* what) { return std::string("CorvanexLockTest/") + std::to_string(getpid()) + what; }

}  // namespace

// The first lock sits in a unique_ptr so that its lifetime can end in mid-test. The other locks
// are temporaries, each destroyed at the end of its own statement, so a probe that gets a name
// does not keep it from the checks after it.
TEST(InstanceLock, OneHolderAtATimeAndTheNameIsFreedWithIt) {
  auto first = std::make_unique<CInstanceLock>(TestName("a"));
  EXPECT_EQ(first->GetState(), CInstanceLock::E_HELD);
  EXPECT_EQ(CInstanceLock(TestName("a")).GetState(), CInstanceLock::E_TAKEN);
  EXPECT_EQ(CInstanceLock(TestName("b")).GetState(), CInstanceLock::E_HELD) << "another name is free";
  // Destroying the holder is what frees the name. The last check would see E_TAKEN if the
  // destructor left the name held.
  first.reset();
  EXPECT_EQ(CInstanceLock(TestName("a")).GetState(), CInstanceLock::E_HELD);
}

TEST(InstanceLock, NamesSetApartUsersDisplaysAndScopes) {
  // At 300 characters the display cannot fit into sun_path (108 bytes on Linux), so the name
  // cannot carry it verbatim.
  const std::string longDisplay(300, 'w');
  struct Case {
    const char* what;
    unsigned uid;
    const char* wayland;
    const char* x11;
    const char* scope;
    bool sameAsBase;
  };
  const Case cases[] = {
      {"the same", 1000, nullptr, ":0", "", true},
      {"another screen of the display", 1000, nullptr, ":0.1", "", true},
      {"another user", 1001, nullptr, ":0", "", false},
      {"another X display", 1000, nullptr, ":1", "", false},
      {"another host's display", 1000, nullptr, "host:0", "", false},
      {"a Wayland display besides", 1000, "wayland-0", ":0", "", false},
      {"no display", 1000, nullptr, nullptr, "", false},
      {"another scope", 1000, nullptr, ":0", "4242", false},
      {"a dot in the host", 1000, nullptr, "host.lan:0", "", false},
      {"a display too long for the system", 1000, longDisplay.c_str(), ":0", "", false},
  };
  // The base has screen 0 written out. The rows with ":0" and ":0.1" must give the same name, so a
  // display's screen number does not count.
  const std::string base = CInstanceLock::NameFor("Corvanex", 1000, nullptr, ":0.0", "");
  for (const Case& c : cases) {
    const std::string name = CInstanceLock::NameFor("Corvanex", c.uid, c.wayland, c.x11, c.scope);
    EXPECT_EQ(name == base, c.sameAsBase) << c.what << ": " << name;
    // Strictly less, so that one byte of sun_path stays over for a null byte.
    EXPECT_LT(name.size(), sizeof(sockaddr_un::sun_path)) << c.what;
  }
  // Long names that differ only past the system's limit stay apart.
  const std::string otherLong = longDisplay + "x";
  // The two displays agree in their first 300 characters, so a name made by cutting the display
  // short would be equal for both.
  EXPECT_NE(CInstanceLock::NameFor("Corvanex", 1000, longDisplay.c_str(), ":0", ""),
            CInstanceLock::NameFor("Corvanex", 1000, otherLong.c_str(), ":0", ""));
}
