#pragma once
// The settings that must be known before the window and the device exist, kept in
// "graphic.cfg" beside the executable. Loaded once by the main function; when the file is
// missing, of another size or not a regular file, the adapter is probed, defaults are
// chosen and the file is written; fields out of range take their defaults one by one and
// the file is rewritten.
#include <string>

#include "core/GraphicSettings.h"
#include "core/Singleton.h"

class IDirect3D9;

// Screen size from the settings, and the display mode once the device exists.
extern int g_nScreenWidth;
extern int g_nScreenHeight;
extern float g_fScreenWidth;
extern float g_fScreenHeight;
extern unsigned g_nDisplayWidth;
extern unsigned g_nDisplayHeight;
extern float g_fDisplayWidth;
extern float g_fDisplayHeight;

class CConfig : public CSingleton<CConfig>, public ST_GRAPHIC_SETTINGS {
 public:
  // Reads "graphic.cfg" from the executable's directory (the name is kept, not used for it).
  void Load(const std::string& name);
  // Stores the display mode of the device's swap chain.
  void QueryDisplayMode(unsigned width, unsigned height);

  // The window position for the settings: (0, 0) in full screen, centred otherwise
  // (negative when the window is larger than the screen).
  void ComputeWindowPos(int screenWidth, int screenHeight);
  // Chooses the defaults, asking the adapter what it can do (null: conservative answers).
  void ProbeDefaults(IDirect3D9* d3d);

  std::string GetSettingsPath() const { return m_sExeDir + "graphic.cfg"; }

  std::string m_sName;
  std::string m_sExeDir;
  int m_nWindowX = 0;
  int m_nWindowY = 0;
  unsigned m_nDisplayWidth = 0;
  unsigned m_nDisplayHeight = 0;

 private:
  void SetScreenGlobals() const;
};
