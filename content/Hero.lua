-- The hero classes the player can choose. Each class entry holds its current skin and, per
-- skin, the animations of its figure. A figure is a skinned model named
-- "mesh.skm;levels;track.ska"; an animation is a range of frames of its track (the clip list
-- <mesh>.clips that the model converter writes gives the ranges: idle, walk, attack and
-- rankchange). RankChange is {model, first, loop start, loop end, last, weight}; each entry
-- of RankChangeGlow is a particle burst {delay in steps of 1/30 s, height above the hero,
-- weight, particle file}.
local function Skin(model, rankChangeFirst, rankChangeLast)
  return {
    Animation = {
      Idle = {{model, 0, 60, 1}},
      Walk = {{model, 61, 91, 1}},
      Attack = {{model, 92, 122, 1}},
      RankChange = {model, rankChangeFirst, rankChangeFirst, rankChangeLast, rankChangeLast, 1},
    },
    RankChangeGlow = {
      {0, 0.0, 1, "particles/RankGlow.psp"},
      {12, 3.0, 1, "particles/Sparks.psp"},
    },
  }
end

Hero = {
  Warrior = { CurSkin = "Base", Skins = { Base = Skin("heroWarrior.skm;1;heroWarrior.ska", 123, 162) } },
  Mage = { CurSkin = "Base", Skins = { Base = Skin("heroMage.skm;1;heroMage.ska", 123, 162) } },
  Valkyr = { CurSkin = "Base", Skins = { Base = Skin("heroValkyrie.skm;1;heroValkyrie.ska", 123, 162) } },
}

-- Called when the hero's rank-change scene has ended: the hero has reached a new level.
function FuncLevel()
  HeroLevelsGained = (HeroLevelsGained or 0) + 1
end
