// The render information: the ambient colour and the lights of "render_info", the light
// record with and without its enable flag and type, and a zero direction.
#include "script/ReadRenderInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "script/Table.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

// Both overloads flatten a Direct3D structure into a vector, which gtest can compare whole and
// print when a check fails.
std::vector<float> Floats(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
std::vector<float> Floats(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }

}  // namespace

TEST(ReadRenderInfo, ReadsAmbientAndLights) {
  CScriptArchive archive({{"render_info.lua",
                           "GlobalAmbient = {0.25, 0.5, 0.75}\n"
                           "Light = {\n"
                           "  { Enable = true, Type = 1, Direction = {1, 0, 0}, Diffuse = {1, 1, 1, 1} },\n"
                           "  { Enable = false, Type = 3, Direction = {0, -2, 0}, Diffuse = {1, 1, 1, 1} },\n"
                           "  { Enable = 1, Type = 3.9, Ambient = {0.5}, Specular = {0, 0, 0, 1} },\n"
                           "}\n"
                           "return 1, 2"}});
  CScriptEnv env;
  CReadRenderInfo* info = CSingleton<CReadRenderInfo>::Instance();
  info->Load();
  // The script ends with return 1, 2, so a level stack shows that Load removes the results of the
  // script it runs.
  EXPECT_EQ(env.Top(), 0);
  // The table has three numbers, so the fourth component stays 0.
  EXPECT_EQ(std::vector<float>(info->m_fAmbient, info->m_fAmbient + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0}));
  ASSERT_EQ(info->m_Lights.size(), 3u);

  // A point light stays zero apart from its type.
  const ST_LIGHT_INFO& point = info->m_Lights[0];
  EXPECT_TRUE(point.m_bEnabled);
  EXPECT_EQ(point.m_Light.Type, D3DLIGHT_POINT);
  // The script gives this light a direction and a diffuse colour, but neither is taken over for
  // type 1.
  EXPECT_EQ(Floats(point.m_Light.Direction), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Floats(point.m_Light.Diffuse), (std::vector<float>{0, 0, 0, 0}));

  const ST_LIGHT_INFO& sun = info->m_Lights[1];
  EXPECT_FALSE(sun.m_bEnabled);
  EXPECT_EQ(sun.m_Light.Type, D3DLIGHT_DIRECTIONAL);
  // The direction is normalised: {0, -2, 0} has length 2 and becomes {0, -1, 0}.
  EXPECT_EQ(Floats(sun.m_Light.Direction), (std::vector<float>{0, -1, 0}));
  EXPECT_EQ(Floats(sun.m_Light.Diffuse), (std::vector<float>{1, 1, 1, 1}));
  // A colour that the script leaves out stays zero in all four components, alpha included.
  EXPECT_EQ(Floats(sun.m_Light.Ambient), (std::vector<float>{0, 0, 0, 0}));

  // Type 3.9 is directional; a missing direction stays zero rather than NaN.
  const ST_LIGHT_INFO& third = info->m_Lights[2];
  // Enable is the number 1 here, which counts as true.
  EXPECT_TRUE(third.m_bEnabled);
  EXPECT_EQ(third.m_Light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(Floats(third.m_Light.Direction), (std::vector<float>{0, 0, 0}));
  // A short colour table fills the components from the front, so 0.5 goes to red and the others
  // stay 0.
  EXPECT_EQ(Floats(third.m_Light.Ambient), (std::vector<float>{0.5f, 0, 0, 0}));
  EXPECT_EQ(third.m_Light.Specular.a, 1.0f);
  KillSingleton<CReadRenderInfo>();
}

TEST(ReadRenderInfo, MissingGlobalsGiveNoLights) {
  CScriptArchive archive({{"render_info.lua", "GlobalAmbient = 5 Light = 'none'"}});
  CScriptEnv env;
  CReadRenderInfo* info = CSingleton<CReadRenderInfo>::Instance();
  info->Load();
  // Globals of the wrong type are treated like absent ones: the number 5 and the string give zeros
  // and an empty list, with no exception.
  EXPECT_EQ(std::vector<float>(info->m_fAmbient, info->m_fAmbient + 4), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_TRUE(info->m_Lights.empty());
  KillSingleton<CReadRenderInfo>();
}

TEST(ReadRenderInfo, ALightReadWithoutItsFlagsIsAnEnabledDirectionalLight) {
  CScriptEnv env;
  env.Run("Sun = { Enable = false, Type = 1, Direction = {3, 0, 4}, Diffuse = {1, 0.5, 0, 1} }");
  ST_LIGHT_INFO light;
  // With false as the second argument the Enable and Type fields are ignored. The script asks for
  // a disabled point light, and the result is an enabled directional one whose direction and
  // colours are still read.
  light.Read(nScript::Table("Sun"), false);
  EXPECT_TRUE(light.m_bEnabled);
  EXPECT_EQ(light.m_Light.Type, D3DLIGHT_DIRECTIONAL);
  // {3, 0, 4} has length 5, so it normalises to {0.6, 0, 0.8}. These fractions are not exact in
  // binary, hence the comparison with a tolerance.
  EXPECT_FLOAT_EQ(light.m_Light.Direction.x, 0.6f);
  EXPECT_FLOAT_EQ(light.m_Light.Direction.z, 0.8f);
  EXPECT_EQ(Floats(light.m_Light.Diffuse), (std::vector<float>{1, 0.5f, 0, 1}));
}
