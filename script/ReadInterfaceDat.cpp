#include "script/ReadInterfaceDat.h"

#include <utility>

#include "core/KeywordFile.h"
#include "core/KeywordScanner.h"

void CReadInterfaceDat::Read(const std::string& fileName) {
  const CKeywordFile file(fileName);
  m_Scenes.clear();
  if (!file.IsOpen()) return;
  for (int token = yylex(); token != TK_END; token = yylex()) {
    if (token != TK_SCENE) continue;
    ST_INTERFACE_SCENE scene;
    ReadScene(scene);
    std::string name = scene.m_sName;
    m_Scenes[std::move(name)] = std::move(scene);
  }
}

void CReadInterfaceDat::ReadScene(ST_INTERFACE_SCENE& scene) {
  CKeywordFile::Inside("блока #scene");
  scene.m_sName = g_szKeywordText;
  const std::string context = "сцены " + scene.m_sName;
  const char* const where = context.c_str();
  int token = CKeywordFile::Inside(where);
  while (token != TK_RBRACE) {
    switch (token) {
      case TK_BACKGROUND:
        CKeywordFile::Inside(where);
        scene.m_sBackground = g_szKeywordText;
        CKeywordFile::Inside(where);
        scene.m_sSecondBackground = g_szKeywordText;
        break;
      case TK_BUTTONSMASK: ReadBlock(scene.m_MaskButtons, where); break;
      case TK_BUTTONSALPHA: ReadBlock(scene.m_AlphaButtons, where); break;
      case TK_IMAGES: ReadBlock(scene.m_Images, where); break;
      case TK_TEXT: ReadList(scene.m_Texts, where); break;
      case TK_MASK:
        CKeywordFile::Inside(where);
        scene.m_sMask = g_szKeywordText;
        break;
      case TK_UNITWINDOW:
        // The rectangle has read the next item's token already.
        token = ReadKeywordRect(scene.m_fUnitX, scene.m_fUnitY, scene.m_fUnitW, scene.m_fUnitH, where);
        continue;
      case TK_INSCRIPTION: ReadList(scene.m_Inscriptions, where); break;
      case TK_DELAY:
        CKeywordFile::Inside(where);
        scene.m_fDelay = g_fKeywordNumber;
        break;
      case TK_PLACES: ReadList(scene.m_Places, where); break;
      default: break;  // "#cursors", the scene's own "{" and anything else
    }
    token = CKeywordFile::Inside(where);
  }
}

template <class T>
void CReadInterfaceDat::ReadBlock(ST_INTERFACE_BLOCK<T>& block, const char* where) {
  CKeywordFile::Inside(where);
  block.m_sName = g_szKeywordText;
  CKeywordFile::Inside(where);  // "{", not tested
  int token = CKeywordFile::Inside(where);
  while (token != TK_RBRACE) {
    T entry;
    token = entry.Read(where);
    block.m_Entries.push_back(std::move(entry));
  }
}

template <class T>
void CReadInterfaceDat::ReadList(std::vector<T>& list, const char* where) {
  CKeywordFile::Inside(where);  // "{", not tested
  for (int token = CKeywordFile::Inside(where); token != TK_RBRACE; token = CKeywordFile::Inside(where)) {
    T entry;
    entry.Read(where);
    list.push_back(std::move(entry));
  }
}
