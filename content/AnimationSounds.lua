-- Sounds of the figures' animations, by animation name (matched lower-cased). Each element
-- of SoundCombination starts one sound, picked at random from RandomSounds, when the
-- animation reaches PlayStartOffset milliseconds. A footstep list holds the land steps
-- first, then four shallow-water steps ("Water_step1") and four deep-water steps
-- ("Water_step2"): a figure standing in water picks from those.
local steps = {
  "Step_land1.wav", "Step_land2.wav", "Step_land3.wav", "Step_land4.wav",
  "Water_step1_1.wav", "Water_step1_2.wav", "Water_step1_3.wav", "Water_step1_4.wav",
  "Water_step2_1.wav", "Water_step2_2.wav", "Water_step2_3.wav", "Water_step2_4.wav",
}

AnimationSounds = {
  -- The one-second walk cycle: a step with each foot.
  walk = {
    NearDistance = 10,
    FarDistance = 150,
    SoundCombination = {
      { PlayStartOffset = 250, RandomSounds = steps },
      { PlayStartOffset = 750, RandomSounds = steps },
    },
  },
  -- The one-second strike: the weapon swings at its top.
  attack = {
    NearDistance = 10,
    FarDistance = 150,
    SoundCombination = {
      { PlayStartOffset = 300, RandomSounds = { "Swing1.wav", "Swing2.wav" } },
    },
  },
}
