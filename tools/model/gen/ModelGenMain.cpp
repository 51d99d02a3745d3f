// corvanex-modelgen: writes the demo content's models as glTF 2.0 files (one JSON file
// each, the binary buffer embedded), which the build turns into the game's model files
// with corvanex-model.
//
//   corvanex-modelgen OUTDIR
//
// Writes HeroWarrior.gltf, HeroMage.gltf, HeroValkyrie.gltf, Wolf.gltf, Tree.gltf,
// House.gltf and Town.gltf. Exit status: 0 on success, 1 when a file cannot be written,
// 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/model/gen/CreatureModels.h"
#include "tools/model/gen/HeroModels.h"
#include "tools/model/gen/StaticModels.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-modelgen OUTDIR\n");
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
                {"Town", CStaticModels::Town}};
  for (const auto& model : models) {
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
