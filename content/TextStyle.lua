-- The looks of the lines in the conversation window, by style name. A speaker table names its
-- style in its TextStyle field.
--   ColorFile  the colour picture laid over the letters
--   Aligment   the first character places the line: "<" left, ">" right, "|" centred
--   FontFile   the font (its picture and glyph table)
--   Size       the height of a line, in 800 x 600 units
TextStyle = {
  Hero = { ColorFile = "colorWhiteBlue.tga", Aligment = "<", FontFile = "fCenturyGothic", Size = 18 },
  Npc = { ColorFile = "colorYellow.tga", Aligment = "<", FontFile = "fCenturyGothic", Size = 18 },
}

-- The rising numbers of the battle (damage, healing) over a creature's head.
--   Font, Size            the font and the height of the number, in 800 x 600 units
--   ColorNormal           the colour picture of a damage or a healing
--   ColorDeath            the colour picture of the blow that kills
--   SpeedUp, TimeLife     pixels risen per second, seconds until it has faded
--   OffsetHeight          world units above twice the creature's height where it starts
HealthUpper = {
  Font = "fCenturyGothic",
  Size = 28,
  ColorNormal = "colorYellow.tga",
  ColorDeath = "colorWhiteBlue.tga",
  SpeedUp = 40,
  TimeLife = 1.5,
  OffsetHeight = 1,
}
