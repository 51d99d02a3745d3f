/*
 * Gives an owner a shape on the ground plane, a circle, a polygon or both, and works out whether
 * shapes overlap and how far to push them apart. Outlines are held clockwise and relative to the
 * object's position, with world z as the polygon's y, and are split into convex pieces for the
 * tests. SyncPosition takes in the owner's position, the pair functions shift that copy through
 * Move, and ApplyPosition hands it back. Polygon pushes also use the mover's previous position and
 * contact edges remembered between calls.
 */
#include "core/CollideObject.h"

#include <algorithm>
#include <cmath>

#include "core/CameraPositionObject.h"
#include "core/CollisionManager.h"
#include "core/PolygonTests.h"
#include "core/TruncateToInt.h"
#include "core/iCollideOwner.h"

namespace NCollisionDetection {

namespace {

// Lengths up to this are not divided by; the code takes a fixed direction or skips the contact
// instead.
constexpr float TINY = 1e-6f;

// Twice the signed area of a ring of points: negative for clockwise outlines.
double TwiceArea(const std::vector<Point>& p) {
  // The ring (0,0), (0,1), (1,1), (1,0) sums to 0 - 1 - 1 + 0 = -2: clockwise, area 1.
  double sum = 0.0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

// The cross product of ab and ac: positive when c lies left of the direction a to b, negative on
// the right, zero on the line. For (0,0), (1,0), (0,1) it is 1.
double Orient(const Point& a, const Point& b, const Point& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// Only a bounding-box test, so it means something only after Orient has found p on the line
// through a and b.
bool OnSegment(const Point& a, const Point& b, const Point& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd share a point.
bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
  // Ends strictly on opposite sides both ways make a true crossing; the zero cases below catch
  // segments that touch at an end or overlap along one line.
  const double d1 = Orient(c, d, a), d2 = Orient(c, d, b), d3 = Orient(a, b, c), d4 = Orient(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
         (d4 == 0 && OnSegment(a, b, d));
}

// A simple ring: no two edges meet except neighbours at their shared corner.
bool IsSimple(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // The first and last edges are neighbours too, since the ring closes.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (SegmentsMeet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return true;
}

// The edge's normal turned clockwise from its direction (it points inside the outline).
Point RightNormal(const Edge& e) {
  // The result keeps the edge's length, so callers normalise it or divide by that length.
  const Point d = e.Dest() - e.Org();
  return Point(d.y, -d.x);
}

}  // namespace

std::list<CollideObject*>& CollideObject::AllObjects() {
  static std::list<CollideObject*> all;
  return all;
}

CollideObject::CollideObject(iCollideOwner* owner, bool isStatic, int type, bool registerIt, bool cameraStop)
    : m_bCameraStop(cameraStop), m_bStatic(isStatic), m_pOwner(owner), m_nType(type) {
  CollisionManager::Instance();
  if (owner != nullptr) {
    m_vPosition = owner->GetCollidePosition();
    m_fRadius = owner->GetCollideRadius();
    m_fHeight = 2.0f * owner->GetCollideHeight();
  }
  // A radius of 0 stays 0, because SetOutline takes it as a request to derive the radius from the
  // corners.
  if ((type == 1 || type == 3) && m_fRadius != 0.0f) m_fRadius += 1.0f;
  m_fRadiusSq = m_fRadius * m_fRadius;
  if (registerIt) CollisionManager::Instance()->AddObject(this);
  AllObjects().push_back(this);
  ++s_nLive;
}

CollideObject::CollideObject(int type) : m_nType(type) {
  CollisionManager* manager = CollisionManager::Instance();
  m_pCameraOwner = std::make_unique<CameraPositionObject>();
  m_pOwner = m_pCameraOwner.get();
  m_fRadius = CAMERA_RADIUS;
  // 2.418025 is 1.555 squared and is not computed from CAMERA_RADIUS, so the two have to be
  // changed together.
  m_fRadiusSq = 2.418025f;
  manager->SetCameraObject(this);
  manager->m_fCameraDistance = 50.0f;
  manager->m_fCameraMinDistance = 6.69f;
  AllObjects().push_back(this);
  ++s_nLive;
}

CollideObject::~CollideObject() noexcept(false) {
  ClearPolygon();
  m_bCircle = false;
  std::list<CollideObject*>& all = AllObjects();
  const auto it = std::find(all.begin(), all.end(), this);
  // The live count drops only with a list entry, which keeps the two in step.
  if (it != all.end()) {
    all.erase(it);
    --s_nLive;
  }
  // Goes through m_instance and tests it, as an object may be destroyed when there is no manager.
  if (CollisionManager* manager = CollisionManager::m_instance) manager->Forget(this);
}

// Null points give an empty list, which SetOutline refuses after dropping the old outline.
bool CollideObject::SetPolygon(const D3DXVECTOR2* points, unsigned count) {
  std::vector<Point> p;
  for (unsigned i = 0; points != nullptr && i < count; ++i) p.emplace_back(points[i].x, points[i].y);
  return SetOutline(std::move(p), true, true);
}

// Takes x and z, ignoring height, and leaves the closing edge out of the cell marking.
bool CollideObject::SetPolygon(const D3DXVECTOR3* points, unsigned count) {
  std::vector<Point> p;
  for (unsigned i = 0; points != nullptr && i < count; ++i) p.emplace_back(points[i].x, points[i].z);
  return SetOutline(std::move(p), true, false);
}

bool CollideObject::SetPolygon(const Polygon& polygon) {
  std::vector<Point> p;
  const Vertex* v = polygon.Current();
  for (unsigned i = 0; v != nullptr && i < polygon.Size(); ++i, v = v->Cw()) p.push_back(*v);
  if (!SetOutline(std::move(p), false, false)) return false;
  // Replaces the capacity SetOutline has just reserved with one slot for each corner.
  m_ContactEdges.Reserve(m_pOutline->Size());
  m_CornerContacts.Reserve(m_pOutline->Size());
  return true;
}

// The old outline is dropped first, so every false return leaves the object without a polygon. Its
// circle, if it has one, is kept.
bool CollideObject::SetOutline(std::vector<Point> points, bool markCells, bool markClosingEdge) {
  ClearPolygon();
  if (markCells && CollisionManager::m_instance != nullptr) {
    const std::size_t n = points.size();
    // Three points give 3 edges with the closing one and 2 without; the test for n > 0 keeps n - 1
    // from wrapping.
    const std::size_t edges = markClosingEdge ? n : (n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i < edges; ++i) MarkEdgeCells(points[i], points[(i + 1) % n]);
  }
  // Repeated points (also the last equal to the first) and non-finite ones are dropped.
  std::vector<Point> ring;
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (ring.empty() || ring.back() != p) ring.push_back(p);
  }
  while (ring.size() > 1 && ring.back() == ring.front()) ring.pop_back();
  if (ring.size() < 3) return false;
  const double area = TwiceArea(ring);
  // Refuses rings without area, such as points on one line.
  if (!(std::fabs(area) > 1e-6)) return false;
  // A positive area means anticlockwise. RightNormal points inwards only on a clockwise ring, and
  // the push directions rest on that.
  if (area > 0) std::reverse(ring.begin(), ring.end());
  if (!IsSimple(ring)) return false;

  auto outline = std::make_unique<Polygon>();
  for (const Point& p : ring) outline->Insert(p);
  outline->Advance(ROTATION_CLOCKWISE);  // the first point given is current
  AdoptOutline(std::move(outline));
  if (!m_bPolygon) return false;

  // A circle already set with a radius is kept. Otherwise it is made to enclose the corners: a
  // farthest corner at (3,4) gives 25 + 0.5 = 25.5 squared, a radius of about 5.05.
  if (!m_bCircle || m_fRadius == 0.0f) {
    float largest = 0.0f;
    for (const Point& p : ring) largest = std::max(largest, p.LengthSq());
    m_fRadiusSq = largest + 0.5f;
    m_fRadius = std::sqrt(m_fRadiusSq);
    m_bCircle = true;
  }
  if (markCells || m_ContactEdges.Capacity() != CONTACT_EDGE_CAPACITY) m_ContactEdges.Reserve(CONTACT_EDGE_CAPACITY);
  // Edges remembered from an earlier outline would go on pushing movers along sides that are gone.
  m_ContactEdges.Clear();
  m_CornerContacts.Reserve(m_pOutline->Size());  // room for every corner, or corner pushes are lost
  return true;
}

// A convex outline is its own single piece, and m_pOutline points into m_Pieces. A concave one is
// copied first because Triangulate takes ownership of the original, and m_pOutline then points at
// the copy. If no pieces come back, the polygon is given up and SetOutline sees that in
// m_bPolygon.
void CollideObject::AdoptOutline(std::unique_ptr<Polygon> outline) {
  if (outline->IsConvex()) {
    m_pOutline = outline.get();
    m_Pieces.push_back(std::move(outline));
  } else {
    m_pOwnOutline = std::make_unique<Polygon>(*outline);
    m_pOutline = m_pOwnOutline.get();
    m_Pieces = Triangulate(std::move(outline));
    if (m_Pieces.empty()) {
      ClearPolygon();
      return;
    }
  }
  m_bPolygon = true;
}

// m_pOutline owns nothing and may point into either of the members freed here, so it has to be
// nulled with them.
void CollideObject::ClearPolygon() {
  m_Pieces.clear();
  m_pOwnOutline.reset();
  m_pOutline = nullptr;
  m_bPolygon = false;
}

// Needs a live manager, which SetOutline checks. Points are relative, so the object's position is
// added first. Columns count from the left border and rows from the top one, so a larger z gives a
// smaller row.
void CollideObject::MarkEdgeCells(const Point& from, const Point& to) {
  const CollisionManager& m = *CollisionManager::m_instance;
  const D3DXVECTOR3 o = m_pOwner != nullptr ? m_pOwner->GetCollidePosition() : m_vPosition;
  const float cs = CollisionManager::CELL_SIZE;
  const int c0 = TruncateToInt((o.x + from.x - m.GetLeft()) / cs);
  const int r0 = TruncateToInt((m.GetTop() - (o.z + from.y)) / cs);
  const int c1 = TruncateToInt(std::floor((o.x + to.x - m.GetLeft()) / cs));
  const int r1 = TruncateToInt(std::floor((m.GetTop() - (o.z + to.y)) / cs));
  m.CollectLineCells(c0, r0, c1, r1, m_Cells);
}

void CollideObject::SetRadius(float r) {
  m_fRadius = r;
  m_fRadiusSq = r * r;
  m_bCircle = true;
}

void CollideObject::SyncPosition() {
  if (m_pOwner == nullptr) return;
  m_vPosition = m_pOwner->GetCollidePosition();
  // Reopens ApplyPosition, which writes back at most once after each sync.
  m_bApplied = false;
}

void CollideObject::SetPosition(const D3DXVECTOR3& v) {
  m_vPosition = v;
  m_bMoved = true;
}

void CollideObject::Move(const D3DXVECTOR3& d) {
  m_vPosition += d;
  m_bMoved = true;
}

void CollideObject::ApplyPosition() {
  if (m_pOwner == nullptr || m_bApplied || !m_bMoved) return;
  D3DXVECTOR3 p = m_pOwner->GetCollidePosition();
  // Only x and z go back; the height stays the owner's own.
  p.x = m_vPosition.x;
  p.z = m_vPosition.z;
  m_pOwner->SetCollidePosition(p);
  m_pOwner->CollideUpdateNow();
  m_bApplied = true;
  m_bMoved = false;
}

D3DXVECTOR3 CollideObject::GetOwnerPreviousPosition() const {
  // Without an owner the current position stands in, so the object counts as not having moved.
  return m_pOwner != nullptr ? m_pOwner->GetCollidePreviousPosition() : m_vPosition;
}

bool CollideObject::CirclesOverlap(const CollideObject& a, const CollideObject& b) {
  const float r = a.m_fRadius + b.m_fRadius;
  const float dx = b.m_vPosition.x - a.m_vPosition.x;
  const float dz = b.m_vPosition.z - a.m_vPosition.z;
  // Strict, so circles that just touch do not overlap: radii 2 and 3 at distance 5 compare 25 >
  // 25.
  return r * r > dx * dx + dz * dz;
}

bool CollideObject::Intersects(const CollideObject& mover) const {
  const Point rel(mover.m_vPosition.x - m_vPosition.x, mover.m_vPosition.z - m_vPosition.z);
  // With a polygon present the circle is only a quick rejection; without one it decides alone. An
  // object with neither shape meets every mover.
  if (m_bCircle) {
    const float r = mover.m_fRadius + m_fRadius;
    if (rel.LengthSq() > r * r) return false;
  }
  if (!m_bPolygon) return true;
  return FindPiece(rel, mover.m_fRadiusSq) != nullptr;
}

bool CollideObject::IntersectsForCamera(const CollideObject& camera) const {
  const Point rel(camera.m_vPosition.x - m_vPosition.x, camera.m_vPosition.z - m_vPosition.z);
  if (m_bCircle) {
    const float r = camera.m_fRadius + m_fRadius;
    if (rel.LengthSq() > r * r) return false;
  }
  if (!m_bPolygon) return true;
  // Only the camera's centre is tested against the pieces; its radius counts in the circle test
  // alone.
  for (const auto& piece : m_Pieces)
    if (WindingContains(Point(), Point(), *piece, rel)) return true;
  return false;
}

bool CollideObject::ContainsPoint(const D3DXVECTOR3& p) const {
  const Point rel(p.x - m_vPosition.x, p.z - m_vPosition.z);
  // A point exactly on the rim is outside.
  if (m_bCircle && !(rel.LengthSq() < m_fRadiusSq)) return false;
  if (m_bPolygon) {
    for (const auto& piece : m_Pieces)
      if (PointInConvexPolygon(*piece, rel)) return true;
    return false;
  }
  return true;
}

bool CollideObject::ContainsPointInCircle(const Point& relative) const { return relative.LengthSq() < m_fRadiusSq; }

const Polygon* CollideObject::FindPiece(const Point& relative, float margin) const {
  // Returns the first match in piece order. The piece still belongs to m_Pieces and lives until
  // ClearPolygon.
  for (const auto& piece : m_Pieces)
    if (PointInConvexPolygon(*piece, relative, margin)) return piece.get();
  return nullptr;
}

bool CollideObject::TouchesPolygon(const Polygon& polygon, const Point& p, float r) {
  const Vertex* v = polygon.Current();
  for (unsigned i = 0; v != nullptr && i < polygon.Size(); ++i, v = v->Cw()) {
    if (std::fabs(p.SignedDistance(Edge(*v, *v->Cw()))) < r) return true;
  }
  // Catches a point deep inside, farther than r from every edge.
  return WindingContains(Point(), Point(), polygon, p);
}

// The polygon takes precedence when both shapes exist. That path updates the remembered contact
// edges, so the call changes this object.
D3DXVECTOR3 CollideObject::PushVector(const CollideObject& mover) {
  return m_bPolygon ? PolygonPushVector(mover) : CirclePushVector(mover);
}

D3DXVECTOR3 CollideObject::CirclePushVector(const CollideObject& mover) const {
  const D3DXVECTOR3 d = mover.m_vPosition - m_vPosition;
  const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const D3DXVECTOR3 dir = len > TINY ? d / len : D3DXVECTOR3(1.0f, 0.0f, 0.0f);  // coincident: along +x
  // Radii 2 and 3 with centres 4 apart give 2 + 3 - 4 + 0.011 = 1.011; the extra 0.011 leaves a
  // small gap, so the pair does not meet again at once.
  return dir * (mover.m_fRadius + m_fRadius - len + 0.011f);
}

// Works in two steps: forgets edges the mover has moved away from, then adds those its path has
// crossed from outside. PolygonPushVector then pushes against whatever is held.
void CollideObject::UpdateContactEdges(const CollideObject& mover, const Point& cur, const Point& prev) {
  const float rm = mover.m_fRadius;
  // Movement under about 0.032 units keeps the held edges, so a mover at rest does not lose its
  // contacts.
  if (!m_ContactEdges.Empty() && (cur - prev).LengthSq() > 0.001f) {
    // Backwards: an erase moves the last edge into the freed slot, which must be tested too.
    for (unsigned i = m_ContactEdges.Count(); i-- > 0;) {
      // Drops an edge once the centre is more than a quarter radius from it: over 1 unit for a
      // radius of 4.
      if (std::fabs(cur.SignedDistance(m_ContactEdges.At(i))) > std::fabs(0.25f * rm)) m_ContactEdges.Erase(i);
    }
  }
  const Vertex* v = m_pOutline->Current();
  for (unsigned k = 0; k < m_pOutline->Size(); ++k, v = v->Cw()) {
    const Edge edge(*v, *v->Cw());
    Point n = RightNormal(edge);
    n.Normalize();
    n *= rm;
    // Lengthens the centre's path by the radius at both ends. For an edge on x = 0 with the inside
    // at +x and radius 2, a move from x = -3 to -1 is tested from -5 to 1 and crosses, though the
    // centre never reached the edge.
    const Edge path(prev - n, cur + n);
    double t = 0.0;
    if (edge.Cross(path, t) != SEGMENT_SKEW_CROSS) continue;
    // Left of a clockwise edge is outside, so a path on its way out through an edge makes no
    // contact.
    if ((prev - n).Classify(edge) != POINT_LEFT) continue;
    bool present = false;
    if (mover.m_nType == 1) {
      for (unsigned i = 0; i < m_ContactEdges.Count() && !present; ++i) {
        const Edge& e = m_ContactEdges.At(i);
        // The same side may run either way round, so both directions are compared.
        present = (e.Org() == edge.Org() && e.Dest() == edge.Dest()) || (e.Org() == edge.Dest() && e.Dest() == edge.Org());
      }
    }
    if (!present) m_ContactEdges.PushBack(edge);
  }
}

// Held contact edges decide the push alone; corners are looked at only when there are none. All
// positions are made relative to this object first, to match the outline.
D3DXVECTOR3 CollideObject::PolygonPushVector(const CollideObject& mover) {
  const Point cur(mover.m_vPosition.x - m_vPosition.x, mover.m_vPosition.z - m_vPosition.z);
  const D3DXVECTOR3 before = mover.GetOwnerPreviousPosition();
  const Point prev(before.x - m_vPosition.x, before.z - m_vPosition.z);
  UpdateContactEdges(mover, cur, prev);

  const float rm = mover.m_fRadius;
  D3DXVECTOR3 v(0, 0, 0);
  if (!m_ContactEdges.Empty()) {
    for (unsigned i = 0; i < m_ContactEdges.Count(); ++i) {
      const Edge& e = m_ContactEdges.At(i);
      const Point n = RightNormal(e);
      const float len = n.Length();
      if (!(len > TINY)) continue;
      const float s = cur.SignedDistance(e);
      // Pushes against the inward normal until the circle clears the edge: with radius 2, s = -1
      // gives a push of 1 and s = 1 gives 3. Pushes from several edges add up.
      const Point push = n * (-(rm + s) / len);
      v += D3DXVECTOR3(push.x, 0.0f, push.y);
    }
    return v;
  }
  m_CornerContacts.Clear();
  const Vertex* c = m_pOutline->Current();
  for (unsigned k = 0; k < m_pOutline->Size(); ++k, c = c->Cw()) {
    // A corner counts when the centre is within half a radius of it: 2 units for a radius of 4.
    if ((cur - *c).LengthSq() <= (0.5f * rm) * (0.5f * rm)) m_CornerContacts.PushBack(*c);
  }
  // A centre that already passed a corner goes back out on the side it came from.
  const float side = FindPiece(cur, 0.0f) != nullptr ? -1.0f : 1.0f;
  for (unsigned i = 0; i < m_CornerContacts.Count(); ++i) {
    const Point e = (cur - m_CornerContacts.At(i)) * side;
    const float len = e.Length();
    if (!(len > TINY)) continue;
    // Puts the centre at the radius plus 0.01 from the corner. With radius 2 and the centre 0.5
    // away, that is a push of 1.51 when outside, or 2.51 back across the corner when inside.
    const Point push = e * ((rm + 0.01f) / len) - (cur - m_CornerContacts.At(i));
    v += D3DXVECTOR3(push.x, 0.0f, push.y);
  }
  return v;
}

// Moves only a; b stays where it is.
bool CollideObject::PushOutOfPolygon(CollideObject& a, CollideObject& b) {
  if (!b.Intersects(a)) return false;
  const D3DXVECTOR3 v = b.PushVector(a);
  // A negligible push counts as no contact, so true means that a was really moved.
  if (std::fabs(v.x) < 0.0001f && std::fabs(v.z) < 0.0001f) return false;
  a.Move(v);
  return true;
}

bool CollideObject::SeparateCircles(CollideObject& a, CollideObject& b) {
  if (!CirclesOverlap(a, b)) return false;
  const float dx = b.m_vPosition.x - a.m_vPosition.x;
  const float dz = b.m_vPosition.z - a.m_vPosition.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  D3DXVECTOR3 n(1.0f, 0.0f, 0.0f);  // coincident centres separate along +x
  if (len > TINY) n = D3DXVECTOR3(dx / len, 0.0f, dz / len);
  const float ra = a.m_fRadius;
  const float rb = b.m_fRadius;
  // Radii 2 and 3 at distance 4 give 1.001, where the 0.001 keeps the strict overlap test from
  // firing again.
  const D3DXVECTOR3 p = n * (ra + rb - len + 0.001f);
  if (a.m_nType == b.m_nType) {
    // Equal types share the push, the larger circle moving less: with ra = 2 and rb = 3, b takes
    // 2/5 and a takes 3/5.
    b.Move(p * (ra / (ra + rb)));
    a.Move(-p * (rb / (ra + rb)));
  } else if (b.m_nType < a.m_nType) {
    // With different types only the object of the lower type number gives way.
    b.Move(p);
  } else {
    a.Move(-p);
  }
  return true;
}

}  // namespace NCollisionDetection
