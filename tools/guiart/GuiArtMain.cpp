// corvanex-guiart: draws the interface art of the demo content.
//
//   corvanex-guiart OUTDIR
//
// Writes every picture (see GuiPictures.h, WorldPictures.h and BattlePictures.h) into OUTDIR, which is made when missing. The
// pictures depend on nothing but this program, so the output is the same on every run.
// Exit status: 0 on success, 1 when a file cannot be written, 2 for a wrong command line.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

#include "tools/guiart/ArmyPictures.h"
#include "tools/guiart/BattlePictures.h"
#include "tools/guiart/EditorSkin.h"
#include "tools/guiart/GuiPictures.h"
#include "tools/guiart/ScreenPictures.h"
#include "tools/guiart/SpellBookPictures.h"
#include "tools/guiart/WorldPictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvanex-guiart OUTDIR\n";
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  std::vector<ST_GUI_FILE> files = MakeGuiPictures();
  for (ST_GUI_FILE& file : MakeWorldPictures()) files.push_back(std::move(file));
  for (ST_GUI_FILE& file : MakeBattlePictures()) files.push_back(std::move(file));
  for (ST_GUI_FILE& file : MakeScreenPictures()) files.push_back(std::move(file));
  for (ST_GUI_FILE& file : MakeSpellBookPictures()) files.push_back(std::move(file));
  for (ST_GUI_FILE& file : MakeArmyPictures()) files.push_back(std::move(file));
  for (ST_GUI_FILE& file : MakeEditorSkin()) files.push_back(std::move(file));
  for (const ST_GUI_FILE& file : files) {
    std::ofstream out(dir / file.name, std::ios::binary | std::ios::trunc);
    out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    out.close();
    if (!out) {
      std::cerr << "corvanex-guiart: cannot write " << (dir / file.name).string() << "\n";
      return 1;
    }
  }
  return 0;
}
