#include "core/GameException.h"

#include <gtest/gtest.h>

#include "core/GameObject.h"
#include "core/Singleton.h"

TEST(GameException, TextWithoutFileIsTheMessage) {
  const CGameException e("Сообщение", nullptr, 12);
  EXPECT_EQ(static_cast<const std::string&>(e), "Сообщение");
  EXPECT_STREQ(e.what(), "Сообщение");
}

TEST(GameException, TextWithFileEndsInFileAndLine) {
  const CGameException e("boom", "Engine", 42);
  EXPECT_EQ(static_cast<const std::string&>(e), "boom\n---in file - 'Engine'\n---line = 42");
}

TEST(GameException, MacroNamesTheSourceRelativeToTheTree) {
  try {
    THROW_GAME_EXCEPTION("macro");
    FAIL();
  } catch (const CGameException& e) {
    const std::string text = e;
    EXPECT_EQ(text.rfind("macro\n---in file - 'tests/core/GameExceptionTest.cpp'\n---line = ", 0), 0u) << text;
  }
}

TEST(GameException, CountedObjectRefusesDeletion) {
  auto* object = new CGameObject;
  object->m_nRefCount = 1;
  try {
    delete object;  // the memory is released even though the destructor throws
    FAIL();
  } catch (const CGameException& e) {
    EXPECT_EQ(e.rfind("Ошибка при удалении CGameObject", 0), 0u);
    EXPECT_NE(e.find("---line = 26"), std::string::npos);
  }
}

namespace {
struct Counted : CSingleton<Counted> {
  static inline int constructed = 0;
  Counted() { ++constructed; }
};
}  // namespace

TEST(Singleton, CreatedOnFirstUseAndKilled) {
  Counted* first = CSingleton<Counted>::Instance();
  EXPECT_EQ(CSingleton<Counted>::Instance(), first);
  EXPECT_EQ(Counted::constructed, 1);
  KillSingleton<Counted>();
  EXPECT_EQ(CSingleton<Counted>::m_instance, nullptr);
  KillSingleton<Counted>();  // a second kill does nothing
}
