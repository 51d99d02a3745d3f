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
