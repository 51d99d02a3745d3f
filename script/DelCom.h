#pragma once
// The comment remover of the keyword data files read from the disk. Load turns a file into
// its processed text: "//" and "/* */" comments dropped, letters A-Z lower-cased, blanks,
// TABs, ',' and ';' folded into single blanks, a blank before a line break dropped, empty
// lines dropped, and the text ended by a line break and a zero character. Words are thus
// separated by single blanks or single line breaks.
#include <fstream>
#include <string>

class CDelCom {
 public:
  // Raises CGameException (source "DatFile") when the file cannot be opened or a comment
  // is not ended.
  std::string Load(const std::string& fileName);

  char m_cCurrent = 0;
  std::ifstream m_File;
  std::string m_sText;

  // What was emitted last; shared by every remover, cleared whenever a load ends.
  static inline bool s_bLastBlank = false;
  static inline bool s_bLastLineBreak = false;

 private:
  void ReadChar();
  void EmitBlank();
  void EmitLineBreak();
  void EmitChar(char c);
  void Finish();
};
