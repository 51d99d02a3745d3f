-- Global lighting of the world: the ambient colour {r, g, b, a} in 0..1 and the lights,
-- in order. Type 3 is a directional light; Direction need not be of length 1.
GlobalAmbient = {0.35, 0.35, 0.4, 1.0}

Light = {
  {
    Enable = true,
    Type = 3,
    Direction = {-0.5, -1.0, 0.3},
    Diffuse = {1.0, 0.95, 0.85, 1.0},
    Ambient = {0.2, 0.2, 0.2, 1.0},
    Specular = {0.3, 0.3, 0.3, 1.0},
  },
}
