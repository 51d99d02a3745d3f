/*
 * Turns the text of an outline into checked vertex and index arrays, then answers two questions
 * about them. Parse walks the caller's buffer line by line through a local reader that counts
 * lines for its messages, and fills the members only once the whole text has passed. IsInside
 * reads the vertices alone, in file order, while Area goes through the triangle indices. Neither
 * checks its data again, so both lean on the tests made while parsing.
 */
#include "terrain/ForestOutline.h"

#include <cmath>
#include <cstdlib>

#include "core/GameException.h"

namespace {

// Walks the lines of the text; every failure names the file and the line.
class COutlineLines {
 public:
  COutlineLines(const std::string& fileName, const char* text, std::size_t size)
      : m_sFileName(fileName), m_pText(text), m_pEnd(text + size) {}

  // m_nLine counts the lines taken so far, so the message gives the one-based number of the line
  // Next returned last.
  [[noreturn]] void Fail(const std::string& reason) const {
    THROW_GAME_EXCEPTION("Forest outline '" + m_sFileName + "', line " + std::to_string(m_nLine) + ": " + reason);
  }

  std::string Next(const char* what) {
    if (m_pText >= m_pEnd) {
      ++m_nLine;
      Fail(std::string("the file ends before ") + what);
    }
    const char* start = m_pText;
    while (m_pText < m_pEnd && *m_pText != '\n') ++m_pText;
    std::string line(start, m_pText);
    if (m_pText < m_pEnd) ++m_pText;
    // Files with CRLF line ends leave a '\r' here, and Count would refuse it as a stray character
    // after the number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++m_nLine;
    return line;
  }

  // A whole number in [0, limit] alone on its line (blanks around it allowed).
  std::size_t Count(const char* what, std::size_t limit) {
    const std::string line = Next(what);
    const char* p = line.c_str();
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    // On overflow strtoll returns the largest long long, which is above the limit, so a number
    // with too many digits is refused as well.
    if (end == p || *end != '\0' || value < 0 || static_cast<unsigned long long>(value) > limit)
      Fail(std::string("bad ") + what + " (at most " + std::to_string(limit) + ")");
    return static_cast<std::size_t>(value);
  }

  // A finite number at p followed by one separator character; p moves past the separator.
  float Number(const char*& p) {
    char* end = nullptr;
    const float value = std::strtof(p, &end);
    // strtof accepts "nan" and "inf" and returns infinity on overflow, hence the finiteness test
    // besides the one for no digits.
    if (end == p || !std::isfinite(value)) Fail("a vertex coordinate is not a finite number");
    if (*end == '\0') Fail("a vertex coordinate is not followed by a separator");
    // In "1.5, 2, 3," this skips the comma; the blank after it is skipped by the next strtof. The
    // test above keeps p from passing the terminator.
    p = end + 1;
    return value;
  }

  // An integer at p; p moves past it and one following separator (';' or ',').
  long long Integer(const char*& p, bool last) {
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 10);
    if (end == p) Fail("a triangle line needs four integers");
    p = end;
    if (!last) {
      while (*p == ' ' || *p == '\t') ++p;
      if (*p != ';' && *p != ',') Fail("the numbers of a triangle line must be separated by ';' or ','");
      ++p;
    }
    return value;
  }

 private:
  std::string m_sFileName;
  const char* m_pText;
  const char* m_pEnd;
  int m_nLine = 0;
};

double Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void CForestOutline::Parse(const std::string& fileName, const char* text, std::size_t size) {
  COutlineLines lines(fileName, text, size);
  const std::size_t vertexCount = lines.Count("vertex count", MAX_VERTICES);
  // Callers may rely on this minimum: CForestsCreator::ResetGrid reads the first vertex without
  // asking whether there is one.
  if (vertexCount < 3) lines.Fail("an outline needs at least three vertices");
  std::vector<D3DXVECTOR3> vertices(vertexCount);
  for (auto& v : vertices) {
    const std::string line = lines.Next("all vertices are read");
    const char* p = line.c_str();
    v.x = lines.Number(p);
    v.y = lines.Number(p);
    v.z = lines.Number(p);
  }
  lines.Next("the triangle count");
  const std::size_t triangleCount = lines.Count("triangle count", MAX_TRIANGLES);
  lines.Next("the triangles");
  std::vector<unsigned> triangles;
  triangles.reserve(triangleCount * 3);
  for (std::size_t t = 0; t < triangleCount; ++t) {
    const std::string line = lines.Next("all triangles are read");
    const char* p = line.c_str();
    // The leading number is dropped, but it must still be an integer followed by a separator.
    lines.Integer(p, false);
    for (int k = 0; k < 3; ++k) {
      const long long index = lines.Integer(p, k == 2);
      // Area uses the stored indices without a range check, so a bad one has to be stopped here.
      if (index < 0 || static_cast<unsigned long long>(index) >= vertexCount)
        lines.Fail("vertex index " + std::to_string(index) + " outside the " + std::to_string(vertexCount) +
                   " vertices");
      triangles.push_back(static_cast<unsigned>(index));
    }
  }
  // Nothing after this point can fail, so a refused file leaves the previous outline as it was.
  m_Vertices = std::move(vertices);
  m_Triangles = std::move(triangles);
}

bool CForestOutline::IsInside(float x, float z) const {
  const std::size_t count = m_Vertices.size();
  bool inside = false;
  // j starts at the last vertex so that the closing edge is tested too. With no vertices count - 1
  // wraps, but the loop body does not run.
  for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
    const double xi = m_Vertices[i].x, zi = m_Vertices[i].z;
    const double xj = m_Vertices[j].x, zj = m_Vertices[j].z;
    // On the edge (collinear and within its box): inside.
    const double cross = (xj - xi) * (z - zi) - (zj - zi) * (x - xi);
    if (cross == 0.0 && x >= std::fmin(xi, xj) && x <= std::fmax(xi, xj) && z >= std::fmin(zi, zj) &&
        z <= std::fmax(zi, zj))
      return true;
    // The strict test on both ends counts a vertex at height z for one side only and skips
    // horizontal edges, so zj - zi is not zero below. For the square (0,0) (4,0) (4,4) (0,4) and
    // the point (1,2), the edge at x = 4 toggles and the one at x = 0 does not: inside.
    if ((zi > z) != (zj > z)) {
      const double crossX = xi + (z - zi) * (xj - xi) / (zj - zi);
      if (x < crossX) inside = !inside;
    }
  }
  return count >= 3 && inside;
}

double CForestOutline::Area() const {
  double area = 0.0;
  for (std::size_t t = 0; t + 2 < m_Triangles.size(); t += 3) {
    const D3DXVECTOR3& a = m_Vertices[m_Triangles[t]];
    const D3DXVECTOR3& b = m_Vertices[m_Triangles[t + 1]];
    const D3DXVECTOR3& c = m_Vertices[m_Triangles[t + 2]];
    const double la = Distance(a, b), lb = Distance(b, c), lc = Distance(c, a);
    const double s = (la + lb + lc) / 2.0;
    const double product = s * (s - la) * (s - lb) * (s - lc);
    // Rounding can push the product of a very thin triangle to zero or below, where the root would
    // be NaN. Sides 3, 4, 5 give s = 6, product 36 and area 6.
    if (product > 0.0) area += std::sqrt(product);
  }
  return area;
}
