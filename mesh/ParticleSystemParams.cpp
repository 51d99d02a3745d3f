// The parameters of a particle system: their accessors and defaults, the ".psp" definition
// (a Lua chunk filling the global table PS) and the optional ".box" file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <lua.hpp>

#include "core/FileSystem.h"
#include "core/GameException.h"
#include "mesh/OriginCircle.h"
#include "mesh/OriginFilledCircle.h"
#include "mesh/OriginFilledSphere.h"
#include "mesh/OriginPoint.h"
#include "mesh/OriginSphere.h"
#include "mesh/ParticleSystem.h"
#include "script/LuaGate.h"
#include "script/VM.h"
#include "script/ScriptLimits.h"
#include "script/TextChunkLoader.h"

namespace NParticleSystem {

namespace {

int ReadNumAlive(CParticleSystem* owner, int& value) { return value = owner->GetAliveCount(); }
int ReadNumDead(CParticleSystem* owner, int& value) { return value = owner->GetDeadCount(); }
float ReadSystemTime(CParticleSystem* owner, float& /*value*/) { return owner->GetSystemTime(); }

// The size reaches the origin: circles and spheres take it as their radius, a point
// ignores it, and an origin of the base kind (or of no known kind) is dropped.
void SetOriginSize(CParticleSystem* owner, float& destination, const float& source) {
  destination = std::fabs(source);
  COrigin* origin = owner->m_Origin.m_Value;
  if (origin == nullptr) return;
  const int type = origin->GetType();
  if (type >= COrigin::OT_CIRCLE && type <= COrigin::OT_FILLED_SPHERE) {
    origin->SetRadius(destination);
  } else if (type != COrigin::OT_POINT) {
    owner->m_Origin.m_Value = nullptr;
    delete origin;
  }
}

// The system owns its origin: the previous one goes, the new one gets the current size.
void SetOrigin(CParticleSystem* owner, COrigin*& destination, COrigin* const& source) {
  if (destination != source) delete destination;
  destination = source;
  owner->m_OriginSize.Set(owner->m_OriginSize.m_Value);
}

// Strict reads of the table PS on top of the stack; every fault names the file and key.
class CPspReader {
 public:
  CPspReader(lua_State* L, const std::string& file) : m_pL(L), m_sFile(file) {}

  double Number(const char* key) {
    Push(key);
    if (lua_type(m_pL, -1) != LUA_TNUMBER) Fail(key, "must be a number");
    const double value = lua_tonumber(m_pL, -1);
    lua_pop(m_pL, 1);
    return value;
  }
  // Every float of the file must be finite (a double beyond the float range is not).
  float Float(const char* key) {
    const auto value = static_cast<float>(Number(key));
    if (!std::isfinite(value)) Fail(key, "must be a finite number");
    return value;
  }
  // A finite float whose magnitude is at most a whole `bound` (the setters take absolute values).
  float Bounded(const char* key, float bound, const char* unit) {
    const float value = Float(key);
    if (std::fabs(value) > bound)
      Fail(key, "is out of range (at most " + std::to_string(static_cast<int>(bound)) + " " + unit + ")");
    return value;
  }
  // An emission rate: 0 to MAX_QUANTITY particles per second.
  int Quantity(const char* key) {
    const int value = Int(key);
    if (value < 0) Fail(key, "must not be negative");
    if (value > CParticleSystem::MAX_QUANTITY)
      Fail(key, "is out of range (at most " + std::to_string(CParticleSystem::MAX_QUANTITY) + " particles per second)");
    return value;
  }
  // Truncated toward zero; a value outside the 32-bit range is refused.
  int Int(const char* key) {
    const double value = Number(key);
    if (!(value > -2147483649.0 && value < 2147483648.0)) Fail(key, "is out of range");
    return static_cast<int>(value);
  }
  bool Bool(const char* key) {
    Push(key);
    if (lua_type(m_pL, -1) != LUA_TBOOLEAN) Fail(key, "must be a boolean");
    const bool value = lua_toboolean(m_pL, -1) != 0;
    lua_pop(m_pL, 1);
    return value;
  }
  // nil (or absent) gives the default; anything else must be a boolean.
  bool OptionalBool(const char* key, bool byDefault) {
    Push(key);
    const bool present = !lua_isnil(m_pL, -1);
    lua_pop(m_pL, 1);
    return present ? Bool(key) : byDefault;
  }
  std::string String(const char* key) {
    Push(key);
    if (lua_type(m_pL, -1) != LUA_TSTRING) Fail(key, "must be a string");
    size_t length = 0;
    const char* text = lua_tolstring(m_pL, -1, &length);
    std::string value(text, length);
    lua_pop(m_pL, 1);
    return value;
  }
  D3DXVECTOR3 Vector(const char* prefix) {
    const std::string p(prefix);
    return D3DXVECTOR3(Float((p + "_x").c_str()), Float((p + "_y").c_str()), Float((p + "_z").c_str()));
  }
  D3DXCOLOR Colour(const char* prefix) {
    const std::string p(prefix);
    D3DXCOLOR c;
    c.a = Float((p + "_a").c_str());
    c.r = Float((p + "_r").c_str());
    c.g = Float((p + "_g").c_str());
    c.b = Float((p + "_b").c_str());
    return c;
  }
  [[noreturn]] void Fail(const char* key, const std::string& what) {
    lua_settop(m_pL, m_nBase);
    THROW_GAME_EXCEPTION("Particle file " + m_sFile + ": PS." + key + " " + what);
  }

  int m_nBase = 0;  // the stack height below PS

 private:
  void Push(const char* key) {
    lua_pushstring(m_pL, key);
    lua_rawget(m_pL, -2);
  }

  lua_State* m_pL;
  std::string m_sFile;
};

}  // namespace

void CParticleSystem::InitParameters() {
  const D3DXCOLOR white(1, 1, 1, 1);
  const float grey = 15.0f / 255.0f;
  m_FileName.Bind(this, GetPlain<std::string>, SetReadOnly<std::string>, std::string());
  m_NumAlive.Bind(this, ReadNumAlive, SetReadOnly<int>, 0);
  m_NumDead.Bind(this, ReadNumDead, SetReadOnly<int>, 0);
  m_DisperseAngle.Bind(this, GetAngle, SetAngle, 0.0f);
  m_IsEmitting.Bind(this, GetPlain<bool>, SetReadOnly<bool>, false);
  m_WasStarted.Bind(this, GetPlain<bool>, SetReadOnly<bool>, false);
  m_MinQuantity.Bind(this, GetPlain<int>, SetPlain<int>, 500);
  m_MaxQuantity.Bind(this, GetPlain<int>, SetPlain<int>, 500);
  m_QuantityChangeTime.Bind(this, GetPlain<float>, SetAbsolute, 0.0f);
  m_RandomDisperseFactor.Bind(this, GetPlain<float>, SetUnitFraction, 0.0f);
  m_RandomDisperseAngle.Bind(this, GetAngle, SetAngle, 0.0f);
  m_TimeToEmit.Bind(this, GetPlain<float>, SetAbsolute, 0.0f);
  m_VelosityDirection.Bind(this, GetPlain<D3DXVECTOR3>, SetDirection, D3DXVECTOR3(0, 1, 0));
  m_OriginPos.Bind(this, GetPlain<D3DXVECTOR3>, SetPlain<D3DXVECTOR3>, D3DXVECTOR3(0, 0, 0));
  m_MinVelosity0.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_MaxVelosity0.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_Color0.Bind(this, GetPlain<D3DXCOLOR>, SetPlain<D3DXCOLOR>, white);
  m_MinColorFadeOutTime.Bind(this, GetPlain<float>, SetAbsolute, 0.5f);
  m_MaxColorFadeOutTime.Bind(this, GetPlain<float>, SetAbsolute, 2.0f);
  m_MinAlphaFadeOutTime.Bind(this, GetPlain<float>, SetAbsolute, 0.5f);
  m_MaxAlphaFadeOutTime.Bind(this, GetPlain<float>, SetAbsolute, 2.0f);
  m_MinColorFadeInTime.Bind(this, GetPlain<float>, SetAbsolute, 0.5f);
  m_MaxColorFadeInTime.Bind(this, GetPlain<float>, SetAbsolute, 2.0f);
  m_MinAlphaFadeInTime.Bind(this, GetPlain<float>, SetAbsolute, 0.5f);
  m_MaxAlphaFadeInTime.Bind(this, GetPlain<float>, SetAbsolute, 2.0f);
  m_MinPartLifeTime.Bind(this, GetPlain<float>, SetAbsolute, 4.0f);
  m_MaxPartLifeTime.Bind(this, GetPlain<float>, SetAbsolute, 4.0f);
  m_AccelerationDirection.Bind(this, GetPlain<D3DXVECTOR3>, SetDirection, D3DXVECTOR3(0, -1, 0));
  m_Acceleration.Bind(this, GetPlain<float>, SetAbsolute, 2.0f);
  m_OriginSize.Bind(this, GetPlain<float>, SetOriginSize, 1.0f);
  m_RandomRotationEnabled.Bind(this, GetPlain<bool>, SetPlain<bool>, true);
  m_ZOrderSortEnabled.Bind(this, GetPlain<bool>, SetPlain<bool>, true);
  m_MinParticleSize.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_MaxParticleSize.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_MinParticleSizeCoeff.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_MaxParticleSizeCoeff.Bind(this, GetPlain<float>, SetAbsolute, 1.0f);
  m_TextureFileName.Bind(this, GetPlain<std::string>, SetPlain<std::string>, std::string());
  m_EffectFileName.Bind(this, GetPlain<std::string>, SetPlain<std::string>, std::string());
  m_SubTexturePitch.Bind(this, GetPlain<unsigned short>, SetPlain<unsigned short>, 1);
  m_NumSubTextures.Bind(this, GetPlain<unsigned short>, SetPlain<unsigned short>, 1);
  m_ParticleMoveOut.Bind(this, GetPlain<bool>, SetPlain<bool>, true);
  m_BackgroundColor.Bind(this, GetPlain<D3DXCOLOR>, SetPlain<D3DXCOLOR>, D3DXCOLOR(grey, grey, grey, 1));
  m_CameraPosition.Bind(this, GetPlain<D3DXVECTOR3>, SetPlain<D3DXVECTOR3>, D3DXVECTOR3(0, 0, -30));
  m_CameraTarget.Bind(this, GetPlain<D3DXVECTOR3>, SetPlain<D3DXVECTOR3>, D3DXVECTOR3(0, 0, 0));
  m_AnimateOrigin.Bind(this, GetPlain<bool>, SetPlain<bool>, false);
  m_OriginMoveRadius.Bind(this, GetPlain<float>, SetPlain<float>, 5.0f);
  m_SystemTime.Bind(this, ReadSystemTime, SetReadOnly<float>, 0.0f);
  m_CurrentOriginPos.Bind(this, GetPlain<D3DXVECTOR3>, SetPlain<D3DXVECTOR3>, D3DXVECTOR3(0, 0, 0));
  m_Origin.Bind(this, GetPlain<COrigin*>, SetOrigin, nullptr);
  m_UseHeightMap.Bind(this, GetPlain<bool>, SetPlain<bool>, false);
  m_Origin.Set(new COriginPoint);
}

void CParticleSystem::SetOriginType(int type) {
  COrigin* origin = nullptr;
  switch (type) {
    case COrigin::OT_POINT: origin = new COriginPoint; break;
    case COrigin::OT_CIRCLE: origin = new COriginCircle; break;
    case COrigin::OT_FILLED_CIRCLE: origin = new COriginFilledCircle; break;
    case COrigin::OT_SPHERE: origin = new COriginSphere; break;
    case COrigin::OT_FILLED_SPHERE: origin = new COriginFilledSphere; break;
    default: break;
  }
  m_Origin.Set(origin);
}

void CParticleSystem::LoadFromFile(const std::string& name) {
  if (IsBound(m_EditorTable)) m_EditorTable.SetString(1, name.c_str());
  std::string text;
  {
    const std::unique_ptr<NSFileSystem::CBaseFile> file(CSingleton<CFileSystem>::Instance()->OpenFile(name));
    if (file == nullptr) throw CGameException("Невозможно открыть файл - " + name, "ParticleSystem", 1377);
    text.resize(file->m_nSize);
    if (file->Read(text.data(), file->m_nSize) != file->m_nSize)
      throw CGameException("Particle file " + name + " could not be read whole", "ParticleSystem", 1377);
  }
  ParsePsp(text.c_str(), name);
  m_FileName.m_Value = name;
  if (m_bUseBox) LoadBox(name);
}

void CParticleSystem::ParsePsp(const char* text, const std::string& file) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) THROW_GAME_EXCEPTION("Particle file " + file + ": no Lua state");
  const int base = lua_gettop(L);
  // Each file must make its own PS: one left by an earlier file does not count.
  lua_pushnil(L);
  nScript::CLuaGate::SetGlobal(L, "PS");
  const std::string chunkName = "@" + file;
  const nScript::CScriptCall scriptCall;
  if (nScript::LoadTextChunk(L, text, std::strlen(text), chunkName.c_str()) != 0 ||
      nScript::CLuaGate::PCall(L, 0, 0, 0) != 0) {
    const char* message = lua_tostring(L, -1);
    const std::string why = message != nullptr ? message : "error object is not a string";
    lua_settop(L, base);
    THROW_GAME_EXCEPTION("Particle file " + file + ": " + why);
  }
  nScript::CLuaGate::GetGlobal(L, "PS");
  if (!lua_istable(L, -1)) {
    lua_settop(L, base);
    THROW_GAME_EXCEPTION("Particle file " + file + ": PS - не Lua-таблица.");
  }
  CPspReader ps(L, file);
  ps.m_nBase = base;

  m_DisperseAngle.Set(ps.Float("DisperseAngle"));
  m_MinQuantity.Set(ps.Quantity("MinQuantity"));
  m_MaxQuantity.Set(ps.Quantity("MaxQuantity"));
  m_fRate = static_cast<float>(static_cast<unsigned>(m_MaxQuantity.Get()));
  m_QuantityChangeTime.Set(ps.Float("QuantityChangeTime"));
  m_RandomDisperseFactor.Set(ps.Float("RandomDisperseFactor"));
  m_RandomDisperseAngle.Set(ps.Float("RandomDisperseAngle"));
  m_TimeToEmit.Set(ps.Float("TimeToEmit"));
  m_VelosityDirection.m_Value = ps.Vector("VelosityDirection");
  m_OriginPos.m_Value = ps.Vector("OriginPos");
  m_MinVelosity0.Set(ps.Float("MinVelosity0"));
  m_MaxVelosity0.Set(ps.Float("MaxVelosity0"));
  m_Color0.m_Value = ps.Colour("Color0");
  m_MinColorFadeOutTime.Set(ps.Float("MinColorFadeOutTime"));
  m_MaxColorFadeOutTime.Set(ps.Float("MaxColorFadeOutTime"));
  m_MinAlphaFadeOutTime.Set(ps.Float("MinAlphaFadeOutTime"));
  m_MaxAlphaFadeOutTime.Set(ps.Float("MaxAlphaFadeOutTime"));
  m_MinColorFadeInTime.Set(ps.Float("MinColorFadeInTime"));
  m_MaxColorFadeInTime.Set(ps.Float("MaxColorFadeInTime"));
  m_MinAlphaFadeInTime.Set(ps.Float("MinAlphaFadeInTime"));
  m_MaxAlphaFadeInTime.Set(ps.Float("MaxAlphaFadeInTime"));
  m_MinPartLifeTime.Set(ps.Bounded("MinPartLifeTime", MAX_LIFETIME_SECONDS, "seconds"));
  m_MaxPartLifeTime.Set(ps.Bounded("MaxPartLifeTime", MAX_LIFETIME_SECONDS, "seconds"));
  const double alive = std::max(m_MinQuantity.Get(), m_MaxQuantity.Get()) *
                       static_cast<double>(std::max(m_MinPartLifeTime.Get(), m_MaxPartLifeTime.Get()));
  if (alive > MAX_ALIVE)
    ps.Fail("MaxPartLifeTime", "with the quantities keeps " + std::to_string(static_cast<long long>(alive)) +
                                   " particles alive (at most " + std::to_string(static_cast<int>(MAX_ALIVE)) + ")");
  m_AccelerationDirection.m_Value = ps.Vector("AccelerationDirection");
  m_Acceleration.Set(ps.Float("Acceleration"));
  // 0..4 name the shapes and 5 reads as a point; anything else would leave no shape.
  const double originType = ps.Number("OriginType");
  if (!(originType > -1.0 && originType < 6.0)) ps.Fail("OriginType", "must be 0 to 5");
  const int type = static_cast<int>(originType);
  SetOriginType(type == COrigin::OT_BASE ? COrigin::OT_POINT : type);
  m_OriginSize.Set(ps.Float("OriginSize"));
  m_RandomRotationEnabled.Set(ps.Bool("RandomRotationEnabled"));
  m_ZOrderSortEnabled.Set(ps.Bool("ZOrderSortEnabled"));
  m_MinParticleSize.Set(ps.Float("MinParticleSize"));
  m_MaxParticleSize.Set(ps.Float("MaxParticleSize"));
  m_MinParticleSizeCoeff.Set(ps.Float("MinParticleSizeCoeff"));
  m_MaxParticleSizeCoeff.Set(ps.Float("MaxParticleSizeCoeff"));
  // Both divide: the frame duration and the texture coordinates.
  const auto count = static_cast<unsigned short>(ps.Int("NumSubTextures"));
  if (count == 0) ps.Fail("NumSubTextures", "must not be 0");
  m_NumSubTextures.Set(count);
  const auto pitch = static_cast<unsigned short>(ps.Int("SubTexturePitch"));
  if (pitch == 0) ps.Fail("SubTexturePitch", "must not be 0");
  m_SubTexturePitch.Set(pitch);
  m_TextureFileName.Set(ps.String("TextureFileName"));
  m_EffectFileName.Set(ps.String("EffectFileName"));
  m_BackgroundColor.m_Value = ps.Colour("BackgroundColor");
  m_CameraPosition.m_Value = ps.Vector("CameraPosition");
  m_CameraTarget.m_Value = ps.Vector("CameraTarget");
  m_ParticleMoveOut.Set(ps.Bool("ParticleMoveOut"));
  m_AnimateOrigin.Set(ps.Bool("AnimateOrigin"));
  m_OriginMoveRadius.Set(ps.Float("OriginMoveRadius"));
  m_UseHeightMap.Set(ps.OptionalBool("UseHeightMap", false));
  lua_settop(L, base);

  std::string effect = m_EffectFileName.Get();
  if (effect.size() >= 3 && effect.compare(effect.size() - 3, 3, ".ef") == 0) effect.resize(effect.size() - 3);
  // A definition without an effect or a texture has nothing to load for it.
  if (!effect.empty()) LoadEffect(effect, false);
  if (!m_TextureFileName.Get().empty()) LoadTexture(m_TextureFileName.Get(), 0);
}

void CParticleSystem::LoadBox(const std::string& definition) {
  const std::string name = definition + ".box";
  const std::unique_ptr<NSFileSystem::CBaseFile> file(CSingleton<CFileSystem>::Instance()->OpenFile(name));
  if (file == nullptr) {
    m_bBoxCulling = false;
    m_bInView = true;
    return;
  }
  if (file->m_nSize != BOX_FILE_BYTES)
    THROW_GAME_EXCEPTION("Box file " + name + ": " + std::to_string(file->m_nSize) + " bytes, expected 96");
  float values[24];
  if (file->Read(reinterpret_cast<char*>(values), BOX_FILE_BYTES) != BOX_FILE_BYTES)
    THROW_GAME_EXCEPTION("Box file " + name + " could not be read whole");
  for (int i = 0; i < 8; ++i) m_BoxCorners[i] = D3DXVECTOR3(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
  m_bBoxCulling = true;
}

}  // namespace NParticleSystem
