-- The water's ripples: how far the reflection is pushed (in texture units) and how fast
-- (radians per second) the push turns. Read when the water is made and again after a key
-- press, so the numbers can be tuned while the game runs.
Water = {
  CausticRadius = 0.012,
  CausticKoeff = 0.6,
}
