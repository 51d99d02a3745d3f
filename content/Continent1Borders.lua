-- The castle territories of the first continent, read when the border manager starts.
--
-- Each border is one node of the model "Continent1Borders" named "Border" followed by the
-- castle's name (the node "BorderRavenHold" is the border "RavenHold"); its vertices, in
-- order, are the ring of border points. The castle itself, its models and the texture its
-- banners wear come from the castle records of the world configuration under the same name
-- ("Continent1Castles.dat").
--
-- BorderStandartPoint[border] lists where banners stand along a border, as pairs of point
-- indices {from, to, from, to, ...} (0 is the first point of the ring): a banner stands on
-- every point from "from" to "to", facing the castle. A pair whose "to" lies before its
-- "from" places nothing.

BorderStandartPoint = {
  -- The twelve points of RavenHold carry no banners yet; { 0, 2, 6, 6 } would put banners
  -- on the points 0 to 2 and on the point 6 (the banner model "StandardBorder" with the
  -- effect "Objects" must then be part of the content).
  RavenHold = {},
}
