// The particle definitions the battle's code loads by a fixed name are files of the demo
// content at exactly that name (the archive keeps content/'s folders in its names): a
// definition left in another folder stops the battle's set-up when the turn engine shows the
// hero's troops arriving.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tactic/Standard.h"
#include "tests/support/ContentFile.h"

TEST(TacticContentFiles, EveryParticleDefinitionLoadedByAFixedNameIsAContentFileOfThatName) {
  const std::string names[] = {
      "UnitsAppearance.psp",  // the hero's troops arriving (CTacticAI)
      "UnitsActive.psp",      // the circles under the active troop (CCircleSelection)
      CStandard::GLOW_FILE,   // the acting troop's banner
      "spRessurection.psp",   // a creature rising again
      "spTeleport2.psp",      // a creature arriving from a teleport
      "spTeleport1.psp",      // the creatures of a troop chosen for a teleport
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / name));
    EXPECT_NE(ContentFile(name).find("PS."), std::string::npos) << "not a particle definition";
  }
}
