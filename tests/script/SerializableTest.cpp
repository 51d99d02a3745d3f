// Saved objects and the Serializator's list of them: objects join in the order they are
// made and leave when destroyed, whoever destroys them, and nothing breaks when there is no
// Serializator to join.
#include "script/Serializable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "script/Serializator.h"

namespace {

class CSaved : public Serializable {
 public:
  void Save(nScript::Table&) override {}
  void Load(nScript::Table&) override {}
};

std::vector<Serializable*> Objects(const Serializator& s) { return s.GetRegistered(); }

}  // namespace

TEST(SerializableTest, ObjectsJoinInOrderAndLeaveWhenDestroyed) {
  Serializator serializator;
  EXPECT_EQ(Serializator::s_pInstance, &serializator);
  auto a = std::make_unique<CSaved>();
  auto b = std::make_unique<CSaved>();
  auto c = std::make_unique<CSaved>();
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{a.get(), b.get(), c.get()}));
  EXPECT_STREQ(a->GetName(), "Unnamed");

  b.reset();
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{a.get(), c.get()}));
  auto d = std::make_unique<CSaved>();  // a new object goes to the end
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{a.get(), c.get(), d.get()}));
  a.reset();
  c.reset();
  d.reset();
  EXPECT_TRUE(Objects(serializator).empty());
}

TEST(SerializableTest, UnregisterTakesOutEveryEntryOfTheObject) {
  Serializator serializator;
  CSaved a, b;
  serializator.Register(&a);
  serializator.Register(&b);
  serializator.Register(&a);
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{&a, &b, &a, &b, &a}));
  serializator.Unregister(&a);
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{&b, &b}));
  serializator.Unregister(&a);  // no longer there: nothing happens
  serializator.Unregister(nullptr);
  EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{&b, &b}));
}

TEST(SerializableTest, WithoutASerializatorObjectsLiveUnregistered) {
  ASSERT_EQ(Serializator::s_pInstance, nullptr);
  auto early = std::make_unique<CSaved>();  // made before any Serializator
  std::unique_ptr<CSaved> outliving;
  {
    Serializator serializator;
    outliving = std::make_unique<CSaved>();
    EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{outliving.get()}));
    early.reset();  // never joined: the list is untouched
    EXPECT_EQ(Objects(serializator), (std::vector<Serializable*>{outliving.get()}));
  }
  EXPECT_EQ(Serializator::s_pInstance, nullptr);
  outliving.reset();  // its Serializator went first: nothing to leave
}
