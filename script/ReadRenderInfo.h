#pragma once
// The scene's global ambient colour and its lights, as the script "render_info" defines
// them in the globals GlobalAmbient = {r, g, b, a} and Light = { {Enable, Type, Direction,
// Diffuse, Ambient, Specular}, ... }. The mesh shading takes them for its constants; the
// time of day reads its sun with ST_LIGHT_INFO::Read.
#include <vector>

#include "core/Singleton.h"
#include "platform/D3D9Defs.h"

namespace nScript {
class Table;
}

struct ST_LIGHT_INFO {
  bool m_bEnabled = false;
  D3DLIGHT9 m_Light{};

  // Clears the light; with full, enabled = t.Enable and type = t.Type truncated, without it
  // an enabled directional light. A directional light (type 3) takes its direction,
  // normalised (a zero direction stays zero), and its diffuse, ambient and specular colours
  // from the arrays t.Direction, t.Diffuse, t.Ambient and t.Specular; missing components
  // are 0. Other types keep the zero record apart from the type.
  void Read(const nScript::Table& t, bool full);
};

class CReadRenderInfo : public CSingleton<CReadRenderInfo> {
 public:
  // Runs "render_info" (render_info.lua from the archives) and reads the globals; a missing
  // GlobalAmbient gives 0, 0, 0, 0 and a missing Light no lights.
  void Load();

  float m_fAmbient[4] = {};  // r, g, b, a
  std::vector<ST_LIGHT_INFO> m_Lights;
};
