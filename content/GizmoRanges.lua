-- The distances of scenery objects, by name. A scenery entry names two of them: its view
-- range ([6]: beyond it the object is not drawn) and its gizmo range ([2][3]: beyond it the
-- simple gizmo model stands in for the model). A value is a multiple of the distance at
-- which the object's box fills the screen's height, so big objects are seen from farther
-- away. A name missing here gives 0: the object is never drawn.
GizmoRanges = {
  near = 4,
  medium = 8,
  far = 20,
  veryfar = 40,
}
