-- Turning the world-map camera with the cursor at the screen edges. invX turns the tilt
-- (top and bottom edges) the other way, invY the heading (left and right edges); speed is in
-- degrees per second. The C key reads this file again while the game runs.
BorderCamera = {
  invX = false,
  invY = false,
  speed = 50,
}
