#pragma once
// The choices of the options screen as the world level applies and stores them: read from
// the Lua tables GUIScene.Options.Param (switches) and GUIScene.Options (Resolution,
// TexQuality), and written into the settings record of "graphic.cfg".
#include <cstdint>

#include "core/GraphicSettings.h"

class CWorldOptions {
 public:
  // The back-buffer format the options always store (X8R8G8B8).
  static constexpr std::uint32_t BACK_BUFFER_FORMAT = 22;

  // Reads both tables; a missing table or field is a Lua error naming it.
  static CWorldOptions Read();
  // The screen size of a layout index; an unknown index gives 800 x 600.
  static void ScreenSize(int layout, std::uint32_t& width, std::uint32_t& height);

  // The options' fields of the record: screen size, format, texture quality, full screen
  // and the switches. The other fields stay as they are.
  void Fill(ST_GRAPHIC_SETTINGS& record) const;

  bool m_bGrass = false;  // after applying: false when the level has no node grass
  bool m_bShadow = false;
  bool m_bShadowUnits = false;
  bool m_bReflection = false;
  bool m_bGrid = false;
  bool m_bAutoCamera = false;
  bool m_bFullScreen = false;
  int m_nResolution = 0;
  int m_nTexQuality = 0;
};
