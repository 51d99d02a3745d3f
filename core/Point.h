#pragma once
// A point of the plane and the classification of a point against a directed segment.
// The collision outlines store world x in x and world z in y.
#include <cmath>

class Edge;

// Where a point lies against a directed segment p0 -> p1 (right is the side where the
// cross product (p1 - p0) x (p - p0) is negative).
enum E_POINT_CLASS {
  POINT_LEFT = 0,
  POINT_RIGHT = 1,
  POINT_BEYOND = 2,       // on the line, past p1
  POINT_BEHIND = 3,       // on the line, before p0
  POINT_BETWEEN = 4,      // on the segment, strictly inside it
  POINT_ORIGIN = 5,       // equal to p0
  POINT_DESTINATION = 6,  // equal to p1
};

// The squared length x * x + y * y of a float pair.
inline float LengthSq2D(float x, float y) { return x * x + y * y; }

struct Point {
  float x = 0.0f;
  float y = 0.0f;

  Point() = default;
  Point(float px, float py) : x(px), y(py) {}

  Point operator+(const Point& p) const { return {x + p.x, y + p.y}; }
  Point operator-(const Point& p) const { return {x - p.x, y - p.y}; }
  Point operator*(float s) const { return {x * s, y * s}; }
  Point operator/(float s) const { return {x / s, y / s}; }
  friend Point operator*(float s, const Point& p) { return p * s; }
  Point& operator+=(const Point& p) { x += p.x; y += p.y; return *this; }
  Point& operator-=(const Point& p) { x -= p.x; y -= p.y; return *this; }
  Point& operator*=(float s) { x *= s; y *= s; return *this; }
  Point& operator/=(float s) { x /= s; y /= s; return *this; }
  // Component 0 is x; any other index is y (an index never reaches past the point).
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
  bool operator==(const Point& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point& p) const { return !(*this == p); }
  // Lexicographic: x first, then y.
  bool operator<(const Point& p) const { return x < p.x || (x == p.x && y < p.y); }
  bool operator>(const Point& p) const { return x > p.x || (x == p.x && y > p.y); }

  float LengthSq() const { return LengthSq2D(x, y); }
  float Length() const { return std::sqrt(LengthSq()); }
  // Scales the point to length 1; a zero point stays zero.
  Point& Normalize();
  float Dot(const Point& p) const { return x * p.x + y * p.y; }

  // With s = (p1 - p0) x (this - p0): left above 0.01, right below -0.01; otherwise the
  // point is on the line and is behind, beyond, the origin, the destination or between.
  E_POINT_CLASS Classify(const Point& p0, const Point& p1) const;
  E_POINT_CLASS Classify(const Edge& e) const;
  // Distance to the edge's line, positive to the right of the edge; 0 for an edge of
  // length 0.
  float SignedDistance(const Edge& e) const;
};

// The same for a point given as two floats.
float SignedDistance(float x, float y, const Edge& e);
