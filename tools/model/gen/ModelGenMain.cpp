// corvanex-modelgen: writes the demo content's models as glTF 2.0 files (one JSON file
// each, the binary buffer embedded), which the build turns into the game's model files
// with corvanex-model.
//
//   corvanex-modelgen OUTDIR [NAME...]
//
// Writes NAME.gltf for every model named, or every model of the table below when no name
// is given (HeroWarrior, HeroMage, HeroValkyrie, Wolf, Archer, Tree, House, Town, ...). Each
// build rule names its own models, so two rules never write the same file. Exit status: 0 on
// success, 1 when a file cannot be written, 2 for a wrong command line or an unknown name.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/model/gen/ButterflyModels.h"
#include "tools/model/gen/CreatureModels.h"
#include "tools/model/gen/HeroModels.h"
#include "tools/model/gen/SkyModels.h"
#include "tools/model/gen/StandardModels.h"
#include "tools/model/gen/StaticModels.h"
#include "tools/model/gen/TownFigureModels.h"
#include "tools/model/gen/TownModels.h"
#include "tools/model/gen/TreeModels.h"
#include "tools/model/gen/TuftModels.h"
#include "tools/model/gen/ViewerModels.h"
#include "tools/model/gen/WorldMapModels.h"

// Turns a list of model names from the command line into one glTF file each. A local table pairs
// each name with the static builder that fills an empty document. The names are first all checked
// against that table, then the table is walked and each wanted model is built in memory and saved
// under its table name. Nothing is carried from one model to the next, and the first failed save
// ends the run.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: corvanex-modelgen OUTDIR [NAME...]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // With an error code passed in, a folder that can't be created doesn't throw here. The failure
  // shows up later, when Save can't write the first file, and ends in exit status 1. A folder that
  // already exists is no error.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  // A new model needs just a row here. The name serves as both the command line argument and the
  // file's stem, so it must be unique and usable in a file name. The builder must be a static
  // function taking the document; the tree rows instantiate one template per kind and number.
  const struct {
    const char* m_pName;
    void (*m_pBuild)(CGltfDocument&);
  } models[] = {{"HeroWarrior", CHeroModels::Warrior}, {"HeroMage", CHeroModels::Mage},
                {"HeroValkyrie", CHeroModels::Valkyrie}, {"Captain", CHeroModels::Captain}, {"Wolf", CCreatureModels::Wolf},
                {"Tree", CStaticModels::Tree},        {"House", CStaticModels::House},
                {"Town", CStaticModels::Town},        {"Banner", CStaticModels::Banner},
                {"WarriorAppearance", CHeroModels::WarriorAppearance}, {"AppearanceBody", CHeroModels::AppearanceBody},
                {"Grass1Tuft0", CTuftModels::Grass1Tuft0}, {"Grass1Tuft1", CTuftModels::Grass1Tuft1},
                {"Grass1Tuft2", CTuftModels::Grass1Tuft2}, {"Grass2Tuft0", CTuftModels::Grass2Tuft0},
                {"Grass2Tuft1", CTuftModels::Grass2Tuft1}, {"Grass2Tuft2", CTuftModels::Grass2Tuft2},
                {"Fir1", CTreeModels::Tree<TREE_FIR, 1>}, {"Fir1P", CTreeModels::Planes<TREE_FIR, 1>}, {"Fir1Stump", CTreeModels::Stump<TREE_FIR, 1>},
                {"Fir2", CTreeModels::Tree<TREE_FIR, 2>}, {"Fir2P", CTreeModels::Planes<TREE_FIR, 2>}, {"Fir2Stump", CTreeModels::Stump<TREE_FIR, 2>},
                {"Fir3", CTreeModels::Tree<TREE_FIR, 3>}, {"Fir3P", CTreeModels::Planes<TREE_FIR, 3>}, {"Fir3Stump", CTreeModels::Stump<TREE_FIR, 3>},
                {"Birch1", CTreeModels::Tree<TREE_BIRCH, 1>}, {"Birch1P", CTreeModels::Planes<TREE_BIRCH, 1>}, {"Birch1Stump", CTreeModels::Stump<TREE_BIRCH, 1>},
                {"Birch2", CTreeModels::Tree<TREE_BIRCH, 2>}, {"Birch2P", CTreeModels::Planes<TREE_BIRCH, 2>}, {"Birch2Stump", CTreeModels::Stump<TREE_BIRCH, 2>},
                {"Birch3", CTreeModels::Tree<TREE_BIRCH, 3>}, {"Birch3P", CTreeModels::Planes<TREE_BIRCH, 3>}, {"Birch3Stump", CTreeModels::Stump<TREE_BIRCH, 3>},
                {"sky", CSkyModels::Sky},             {"clouds", CSkyModels::Clouds},
                {"Butterfly1", CButterflyModels::Butterfly1}, {"Butterfly2", CButterflyModels::Butterfly2},
                {"Continent1Borders", CWorldMapModels::Continent1Borders}, {"Castle", CWorldMapModels::Castle},
                {"CastleGate", CWorldMapModels::CastleGate}, {"Cart", CWorldMapModels::Cart},
                {"HouseGizmo", CTownModels::HouseGizmo}, {"HouseContour", CTownModels::HouseContour},
                {"TownContour", CTownModels::TownContour}, {"TownContourCollision", CTownModels::TownContourCollision},
                {"Smith", CTownFigureModels::Smith}, {"Dog", CTownFigureModels::Dog},
                {"TownGate", CTownFigureModels::TownGate}, {"Archer", CHeroModels::Archer},
                {"StandardHero", CStandardModels::Hero}, {"StandardWolves", CStandardModels::Wolves},
                {"TacticalFogIdent", CStaticModels::TacticalFogIdent},
                {"torso", CViewerModels::Torso}, {"SphereIdent", CViewerModels::SphereIdent},
                {"Skeleton", CViewerModels::Skeleton}};
  // Checked before anything is built, so a misspelt name writes no model at all: "out Wolf Wolff"
  // returns 2 without writing Wolf.gltf, though the folder may already have been made.
  for (int i = 2; i < argc; ++i) {
    bool known = false;
    // The comparison is case-sensitive: "sky" is found, "Sky" is not.
    for (const auto& model : models) known = known || std::strcmp(model.m_pName, argv[i]) == 0;
    if (!known) {
      std::fprintf(stderr, "corvanex-modelgen: no model named '%s'\n", argv[i]);
      return 2;
    }
  }
  // Walking the table rather than the arguments writes a name given twice just once, and in table
  // order: "out Tree Wolf Tree" writes Wolf, then Tree.
  for (const auto& model : models) {
    // With OUTDIR alone argc is 2, so every model starts out wanted and the loop below is skipped.
    bool wanted = argc == 2;
    for (int i = 2; i < argc && !wanted; ++i) wanted = std::strcmp(model.m_pName, argv[i]) == 0;
    if (!wanted) continue;
    // A new document for each model, because the builders append to it; a shared one would put the
    // earlier models' nodes and meshes into the later files.
    CGltfDocument document;
    model.m_pBuild(document);
    std::string error;
    if (!document.Save((folder / (std::string(model.m_pName) + ".gltf")).string(), error)) {
      std::fprintf(stderr, "corvanex-modelgen: %s\n", error.c_str());
      // Files saved before the failure stay on disk.
      return 1;
    }
  }
  return 0;
}
