#include "core/Vertex.h"

Vertex* Vertex::Split(Vertex* b) {
  Vertex* bCopy = b->Ccw()->Insert(new Vertex(static_cast<const Point&>(*b)));
  Insert(new Vertex(static_cast<const Point&>(*this)));
  Splice(bCopy);
  return bCopy;
}
