// The action table: action names from the list file, bindings from binding files, single
// bindings, and how the separators cut the words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Input.h"
#include "tests/support/TempDir.h"

namespace {

using Codes = std::vector<std::uint8_t>;

class InputActionsTest : public testing::Test {
 protected:
  void SetUp() override { CSingleton<CConfig>::Instance()->m_sExeDir = m_Dir.Dir(); }
  void TearDown() override {
    m_pInput.reset();
    KillSingleton<CConfig>();
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_Dir.Path() / name, std::ios::binary) << text;
  }
  Codes Keys(const std::string& action) const {
    return m_pInput->m_Actions.GetKeys(m_pInput->GetActionIndex(action));
  }

  TempDir m_Dir;
  std::unique_ptr<CInput> m_pInput = std::make_unique<CInput>();
};

}  // namespace

TEST_F(InputActionsTest, ActionsAreNumberedInFileOrderThenTheMouse) {
  Write("all_i.cfg", "Forward\r\n  back, x\n\n\"Quoted\" y\n;\n" + std::string(300, 'a') + "\n");
  m_pInput->LoadActions();
  EXPECT_EQ(m_pInput->GetActionIndex("forward"), 1);
  EXPECT_EQ(m_pInput->GetActionIndex("BACK"), 2);
  EXPECT_EQ(m_pInput->GetActionIndex("quoted"), 3);
  EXPECT_EQ(m_pInput->GetActionIndex(std::string(255, 'a')), 4);  // a longer line is cut
  EXPECT_EQ(m_pInput->GetActionIndex("mouseleft"), 5);
  EXPECT_EQ(m_pInput->GetActionIndex("mouseright"), 6);
  EXPECT_EQ(m_pInput->GetActionIndex("mousemiddle"), 7);
  EXPECT_EQ(m_pInput->GetActionIndex("x"), 0);
  EXPECT_EQ(m_pInput->GetActionIndex("missing"), 0);
}

TEST_F(InputActionsTest, AMissingListGivesTheMouseActionsOnly) {
  m_pInput->LoadActions();
  EXPECT_EQ(m_pInput->m_Actions.GetActionCount(), 3);
  EXPECT_EQ(m_pInput->GetActionIndex("mousemiddle"), 3);
}

TEST_F(InputActionsTest, BindingsReplaceTheListsOfKnownActions) {
  Write("all_i.cfg", "forward\nback\nstrafe\njump\nquoted\n");
  m_pInput->LoadActions();
  Write("keys.cfg",
        "FORWARD w, Up\n"
        "back s;down\n"
        "unknown q\n"
        "quoted \"numpad-\"\n"
        "strafe leftshift+a nokey\n");
  m_pInput->LoadBindings("keys.cfg");
  EXPECT_EQ(Keys("forward"), (Codes{DIK_W, DIK_UP}));
  EXPECT_EQ(Keys("back"), (Codes{DIK_S, DIK_DOWN}));
  EXPECT_EQ(Keys("quoted"), (Codes{255}));  // '-' separates: "numpad" is no key
  EXPECT_EQ(Keys("strafe"), (Codes{DIK_LSHIFT, DIK_A, 255}));
  EXPECT_EQ(Keys("jump"), (Codes{0}));  // not in the file
  EXPECT_EQ(Keys("mouseleft"), (Codes{240}));
  EXPECT_EQ(Keys("mouseright"), (Codes{241}));
  EXPECT_EQ(Keys("mousemiddle"), (Codes{242}));

  m_pInput->SetBinding("Jump", "SPACE");
  m_pInput->SetBinding("unknown", "space");
  EXPECT_EQ(Keys("jump"), (Codes{DIK_SPACE}));
  EXPECT_EQ(m_pInput->GetActionIndex("unknown"), 0);

  m_pInput->LoadBindings("other.cfg");  // missing: everything back to 0, the mouse bound
  EXPECT_EQ(Keys("forward"), (Codes{0}));
  EXPECT_EQ(Keys("mouseright"), (Codes{241}));
  EXPECT_TRUE(m_pInput->m_Actions.GetKeys(99).empty());
}
