#include "gui/HealthUpper.h"

#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/VM.h"

namespace {

struct ST_HEALTH_STYLE {
  std::string font = "fCenturyGothic";
  float size = 28.0f;
  std::string colorDeath = "colorYellow.tga";
  std::string colorNormal = "colorYellow.tga";
  float speedUp = 0.0f;
  float timeLife = 0.0f;
};

// The table "HealthUpper", each key read only when it holds a value of its type.
ST_HEALTH_STYLE ReadStyle() {
  ST_HEALTH_STYLE style;
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return style;
  lua::CLuaStackGuard guard(L);
  nScript::CLuaGate::GetGlobal(L, "HealthUpper");
  if (!lua_istable(L, -1)) return style;
  auto text = [L](const char* key, std::string& out) {
    nScript::CLuaGate::GetField(L, -1, key);
    if (lua_type(L, -1) == LUA_TSTRING) out = lua_tostring(L, -1);
    lua_pop(L, 1);
  };
  auto number = [L](const char* key, float& out) {
    nScript::CLuaGate::GetField(L, -1, key);
    if (lua_type(L, -1) == LUA_TNUMBER) out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  };
  text("Font", style.font);
  number("Size", style.size);
  text("ColorDeath", style.colorDeath);
  text("ColorNormal", style.colorNormal);
  number("SpeedUp", style.speedUp);
  number("TimeLife", style.timeLife);
  return style;
}

}  // namespace

HealthUpper::HealthUpper(float x, float y, const std::string& text, bool died, bool healing)
    : CRenderString(x, y, 28.0f, text, "fCenturyGothic", '|', 2, "colorYellow.tga", 1.0f, false, true) {
  const ST_HEALTH_STYLE style = ReadStyle();
  Set(x, y, style.size, text, style.font, '|', 2, died && !healing ? style.colorDeath : style.colorNormal, 1.0f, false,
      true);
  m_fSpeedUp = style.speedUp;
  m_fTimeLife = style.timeLife;
}

HealthUpper::~HealthUpper() noexcept(false) = default;

void HealthUpper::Update(float elapsedMs) {
  const float seconds = elapsedMs / 1000.0f;
  MoveY(-seconds * m_fSpeedUp);
  // Without a positive life the number is gone at its first update.
  SetAlpha(m_fTimeLife > 0.0f ? m_fAlpha - seconds / m_fTimeLife : 0.0f);
  CRenderString::Update(elapsedMs);
  if (m_fAlpha <= 0.0f) delete this;
}
