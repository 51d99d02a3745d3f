// corvanex-modelgen: writes the demo content's models as glTF 2.0 files (one JSON file
// each, the binary buffer embedded), which the build turns into the game's model files
// with corvanex-model.
//
//   corvanex-modelgen OUTDIR [NAME...]
//
// Writes NAME.gltf for every model named, or every model of the table below when no name
// is given (HeroWarrior, HeroMage, HeroValkyrie, Wolf, Tree, House, Town, ...). Each build
// rule names its own models, so two rules never write the same file. Exit status: 0 on
// success, 1 when a file cannot be written, 2 for a wrong command line or an unknown name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/model/gen/ButterflyModels.h"
#include "tools/model/gen/CreatureModels.h"
#include "tools/model/gen/HeroModels.h"
#include "tools/model/gen/StaticModels.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: corvanex-modelgen OUTDIR [NAME...]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const struct {
    const char* m_pName;
    void (*m_pBuild)(CGltfDocument&);
  } models[] = {{"HeroWarrior", CHeroModels::Warrior}, {"HeroMage", CHeroModels::Mage},
                {"HeroValkyrie", CHeroModels::Valkyrie}, {"Wolf", CCreatureModels::Wolf},
                {"Tree", CStaticModels::Tree},        {"House", CStaticModels::House},
                {"Town", CStaticModels::Town},
                {"Butterfly1", CButterflyModels::Butterfly1}, {"Butterfly2", CButterflyModels::Butterfly2}};
  for (int i = 2; i < argc; ++i) {
    bool known = false;
    for (const auto& model : models) known = known || std::strcmp(model.m_pName, argv[i]) == 0;
    if (!known) {
      std::fprintf(stderr, "corvanex-modelgen: no model named '%s'\n", argv[i]);
      return 2;
    }
  }
  for (const auto& model : models) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc && !wanted; ++i) wanted = std::strcmp(model.m_pName, argv[i]) == 0;
    if (!wanted) continue;
    CGltfDocument document;
    model.m_pBuild(document);
    std::string error;
    if (!document.Save((folder / (std::string(model.m_pName) + ".gltf")).string(), error)) {
      std::fprintf(stderr, "corvanex-modelgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
