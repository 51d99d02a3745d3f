#pragma once
// The layout of one older 2D screen as the interface files give it (CReadInterfaceDat):
// backgrounds, blocks of mask buttons, alpha buttons and images, text lines, a unit window,
// inscriptions and places.
//
// Each entry's Read takes its tokens from the scanner, the entry's first token (its name)
// having been read already; where names the enclosing block for the error raised when the
// input ends among them. A rectangle is x and y and an optional w h: when the token after
// y is a number it is w and the next one h, otherwise w = h = 0 and that token belongs to
// what follows. The entries that end with a rectangle return the token after it.
#include <cstdint>
#include <string>
#include <vector>

#include "script/TextDesc.h"

struct ST_MASK_BUTTON {
  std::string m_sName;  // lower-cased (A-Z)
  std::string m_sSecondName;
  std::uint8_t m_nId = 0;  // the number truncated, kept in 8 bits
  float m_fX = 0.0f, m_fY = 0.0f, m_fW = 0.0f, m_fH = 0.0f;

  int Read(const char* where);
};

struct ST_ALPHA_BUTTON {
  std::string m_sName;  // lower-cased (A-Z)
  std::string m_sSecondName;
  float m_fX = 0.0f, m_fY = 0.0f, m_fW = 0.0f, m_fH = 0.0f;

  int Read(const char* where);
};

struct ST_IMAGE_RECT {
  std::string m_sName;
  float m_fX = 0.0f, m_fY = 0.0f, m_fW = 0.0f, m_fH = 0.0f;

  int Read(const char* where);
};

struct ST_TEXT_ENTRY {
  std::string m_sName;
  ST_TEXT_DESC m_Text;

  void Read(const char* where);
};

struct ST_INSCRIPTION {
  std::string m_sName;  // as written
  ST_TEXT_DESC m_First;
  ST_TEXT_DESC m_Second;
  std::string m_sText;
  std::string m_sKey;  // the name without its last character, lower-cased (A-Z)

  void Read(const char* where);
};

struct ST_PLACE {
  std::string m_sName;
  ST_TEXT_DESC m_First;
  float m_fFirst = 0.0f;
  ST_TEXT_DESC m_Second;
  float m_fSecond = 0.0f;
  std::string m_sText;
  ST_TEXT_DESC m_Third;

  void Read(const char* where);
};

// A named block of entries ("#buttonsmask", "#buttonsalpha", "#images").
template <class T>
struct ST_INTERFACE_BLOCK {
  std::string m_sName;
  std::vector<T> m_Entries;
};

struct ST_INTERFACE_SCENE {
  std::string m_sName;
  std::string m_sBackground;
  std::string m_sSecondBackground;
  ST_INTERFACE_BLOCK<ST_MASK_BUTTON> m_MaskButtons;
  ST_INTERFACE_BLOCK<ST_ALPHA_BUTTON> m_AlphaButtons;
  ST_INTERFACE_BLOCK<ST_IMAGE_RECT> m_Images;
  std::vector<ST_TEXT_ENTRY> m_Texts;
  std::string m_sMask;
  float m_fDelay = 0.0f;
  float m_fUnitX = 0.0f, m_fUnitY = 0.0f, m_fUnitW = 0.0f, m_fUnitH = 0.0f;
  std::vector<ST_INSCRIPTION> m_Inscriptions;
  std::vector<ST_PLACE> m_Places;

  // Empties the backgrounds, the three blocks and the text, inscription and place lists
  // (the name, mask, delay and unit window stay).
  void Clear();
};

// Reads a rectangle from the scanner and returns the token after it.
int ReadKeywordRect(float& x, float& y, float& w, float& h, const char* where);
