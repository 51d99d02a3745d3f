-- The day of continent 1. mSec: game milliseconds per real millisecond (60: a real second
-- is a game minute). Data = {day, month, year} and Time = {hours, minutes, seconds,
-- milliseconds} set the clock when the continent is entered (a day is added then).
-- Time[1..n] are the keyframes of the day in increasing hours: from its fTime on, every
-- value moves towards the next keyframe's (the last towards the first, over midnight).
--   vFogColor {r, g, b, a} 0..255; dwFogStart, dwFogEnd: the linear fog's distances
--   fSunDistance, fSunSize: the sun sprite's distance from the eye and its size
--   dwThreshold: how far (0..255) the sun's pixel may change before it counts as hidden
--   dwLockTime: fixed steps between two samplings of the sun's pixel
--   tSky, tClouds: the sky's and the clouds' textures; tSunGlow, tSunRays: lists of the
--   sun's textures, one picked at random; Light[0..]: directional lights (the first one
--   is the sun's; every keyframe has as many lights as the others)
Time = {
  mSec = 60,
  Data = {1, 5, 1},
  Time = {8, 0, 0, 0},

  -- Dawn: the sun low in the east, orange light and mist.
  {
    fTime = 5,
    vFogColor = {214, 160, 128, 255},
    dwFogStart = 150, dwFogEnd = 1400,
    fSunDistance = 2000, fSunSize = 220,
    dwThreshold = 24, dwLockTime = 30,
    tSky = "SkyDawn.tga", tClouds = "CloudsDawn.tga",
    tSunGlow = {"SunGlowLow.tga"}, tSunRays = {"SunRaysLow.tga"},
    Light = {
      [0] = { Direction = {-0.9, -0.2, 0.35}, Diffuse = {0.95, 0.65, 0.45, 1},
              Ambient = {0.25, 0.2, 0.22, 1}, Specular = {0.3, 0.2, 0.15, 1} },
    },
  },
  -- Day: the sun high, white light, clear air.
  {
    fTime = 9,
    vFogColor = {170, 200, 232, 255},
    dwFogStart = 400, dwFogEnd = 2600,
    fSunDistance = 2000, fSunSize = 160,
    dwThreshold = 24, dwLockTime = 30,
    tSky = "SkyDay.tga", tClouds = "CloudsDay.tga",
    tSunGlow = {"SunGlow.tga"}, tSunRays = {"SunRays.tga"},
    Light = {
      [0] = { Direction = {-0.35, -0.85, 0.4}, Diffuse = {1.0, 0.97, 0.9, 1},
              Ambient = {0.35, 0.35, 0.38, 1}, Specular = {0.35, 0.35, 0.35, 1} },
    },
  },
  -- Dusk: the sun low in the west, red light.
  {
    fTime = 18,
    vFogColor = {200, 120, 100, 255},
    dwFogStart = 200, dwFogEnd = 1600,
    fSunDistance = 2000, fSunSize = 240,
    dwThreshold = 24, dwLockTime = 30,
    tSky = "SkyDusk.tga", tClouds = "CloudsDusk.tga",
    tSunGlow = {"SunGlowLow.tga"}, tSunRays = {"SunRaysLow.tga"},
    Light = {
      [0] = { Direction = {0.9, -0.2, -0.3}, Diffuse = {0.9, 0.5, 0.35, 1},
              Ambient = {0.22, 0.17, 0.2, 1}, Specular = {0.25, 0.15, 0.1, 1} },
    },
  },
  -- Night: a dim blue light from above, dark fog.
  {
    fTime = 21,
    vFogColor = {16, 20, 40, 255},
    dwFogStart = 100, dwFogEnd = 1000,
    fSunDistance = 2000, fSunSize = 60,
    dwThreshold = 24, dwLockTime = 30,
    tSky = "SkyNight.tga", tClouds = "CloudsNight.tga",
    tSunGlow = {"SunGlow.tga"}, tSunRays = {"SunRays.tga"},
    Light = {
      [0] = { Direction = {0.2, -1.0, 0.1}, Diffuse = {0.22, 0.25, 0.4, 1},
              Ambient = {0.08, 0.09, 0.15, 1}, Specular = {0.05, 0.05, 0.08, 1} },
    },
  },
}
