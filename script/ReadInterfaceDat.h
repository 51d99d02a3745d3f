#pragma once
// The layouts of the older 2D screens, read from an interface file: blocks
// "#scene" name "{" item ... "}" (tokens outside them are skipped). The items:
//   #background word word          #mask word             #delay number
//   #buttonsmask block             #buttonsalpha block    #images block
//   #text list                     #inscription list      #places list
//   #unitwindow rectangle          #cursors (alone)
// A block is a name, "{", entries and "}"; a list is "{", entries and "}" (InterfaceScene.h
// gives the entries). Any other token inside a scene is skipped.
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "script/InterfaceScene.h"

class CReadInterfaceDat : public CSingleton<CReadInterfaceDat> {
 public:
  // Replaces the scenes by those of the file; a later scene of a name replaces an earlier
  // one. A missing file raises the missing-file notice and leaves no scenes; a file that
  // ends inside a scene throws CGameException naming the file and line.
  void Read(const std::string& fileName);
  // Reads one scene block, its "#scene" token having been read.
  void ReadScene(ST_INTERFACE_SCENE& scene);

  std::unordered_map<std::string, ST_INTERFACE_SCENE> m_Scenes;

 private:
  template <class T>
  static void ReadBlock(ST_INTERFACE_BLOCK<T>& block, const char* where);
  template <class T>
  static void ReadList(std::vector<T>& list, const char* where);
};
