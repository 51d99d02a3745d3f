#include "core/Edge.h"

Edge& Edge::Rot() {
  const Point m = (m_Org + m_Dest) * 0.5f;
  const Point v = m_Dest - m_Org;
  const Point n(v.y, -v.x);
  m_Org = m - n * 0.5f;
  m_Dest = m + n * 0.5f;
  return *this;
}

Point Edge::PointAt(double t) const {
  return Point(static_cast<float>(m_Org.x + t * (m_Dest.x - m_Org.x)),
               static_cast<float>(m_Org.y + t * (m_Dest.y - m_Org.y)));
}

E_SEGMENT_RELATION Edge::Intersect(const Edge& f, double& t) const {
  // n is f's normal; d = 0 means this edge runs along f's direction.
  const double nx = static_cast<double>(f.m_Dest.y) - f.m_Org.y;
  const double ny = static_cast<double>(f.m_Org.x) - f.m_Dest.x;
  const double d = nx * (static_cast<double>(m_Dest.x) - m_Org.x) + ny * (static_cast<double>(m_Dest.y) - m_Org.y);
  if (d != 0.0) {
    const double num = nx * (static_cast<double>(m_Org.x) - f.m_Org.x) + ny * (static_cast<double>(m_Org.y) - f.m_Org.y);
    t = -num / d;
    return SEGMENT_SKEW;
  }
  const E_POINT_CLASS c = m_Org.Classify(f);
  return c == POINT_LEFT || c == POINT_RIGHT ? SEGMENT_PARALLEL : SEGMENT_COLLINEAR;
}

E_SEGMENT_RELATION Edge::Cross(const Edge& f, double& t) const {
  double s = 0.0;
  const E_SEGMENT_RELATION k = f.Intersect(*this, s);
  if (k == SEGMENT_COLLINEAR || k == SEGMENT_PARALLEL) return k;
  if (s < 0.0 || s > 1.0) return SEGMENT_SKEW_NO_CROSS;
  Intersect(f, t);
  return t >= 0.0 && t <= 1.0 ? SEGMENT_SKEW_CROSS : SEGMENT_SKEW_NO_CROSS;
}
