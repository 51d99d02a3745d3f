#include "core/UtilityFunctions.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "core/CoreHost.h"
#include "core/HostSlot.h"
#include "core/TruncateToInt.h"
#include "platform/CRuntime.h"
#include "platform/DebugOutput.h"
#include "platform/Process.h"

namespace {

constexpr float DEGREES_PER_RADIAN = 57.295776f;

// The wide form of a UTF-8 text; a byte that starts no well-formed sequence stands for
// itself.
std::wstring WideFromUtf8(const std::string& text) {
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    bool wellFormed = i + extra < text.size();
    for (std::size_t k = 1; wellFormed && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      wellFormed = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!wellFormed) {
      out.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return out;
}

void WriteToTerminal(const char* text, std::size_t length) {
  if (length == 0 || !isatty(STDOUT_FILENO)) return;
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

}  // namespace

bool TestOrientation2D(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float a = (y1 - y2) * (x3 - x2);
  const float b = (x1 - x2) * (y3 - y2);
  return a - b <= 0.0f;
}

bool TestOrientation2D(const float p1[2], const float p2[2], const float p3[2]) {
  return TestOrientation2D(p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]);
}

bool TestOrientation2D(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3) {
  return TestOrientation2D(p1.x, p1.z, p2.x, p2.z, p3.x, p3.z);
}

float* NormalizeAngle360(float* angle) {
  if (!std::isfinite(*angle)) {
    OutputDebugString("NormalizeAngle360: an angle that is not a finite number became 0\n");
    *angle = 0.0f;
    return angle;
  }
  float a = std::fmod(*angle, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  *angle = a;
  return angle;
}

D3DXVECTOR3* NormalizeAngles360(D3DXVECTOR3* angles) {
  NormalizeAngle360(&angles->y);
  NormalizeAngle360(&angles->x);
  NormalizeAngle360(&angles->z);
  return angles;
}

float RandomFloat(float a, float b, float scale) {
  if (a > b) std::swap(a, b);
  const float lo = a * scale;
  const float hi = b * scale;
  if (!std::isfinite(lo) || !std::isfinite(hi) || scale == 0.0f) return a;
  if (lo == hi) return lo / scale;
  // The step count is rand() x span / 32767, multiplied in 64 bits on purpose. In unsigned
  // 32 bits, as the classic form of this function does, the product wraps once the span
  // passes 131,076 steps (RandomFloat(0, 1000, 1000) already does): the draws then jump about
  // the bottom 131,076 steps and never reach the rest of [a, b]. In 64 bits the product is
  // exact for every span an int holds, so the draws spread over the whole range as meant.
  const std::int64_t span = TruncateToInt(static_cast<double>(hi) - static_cast<double>(lo));
  const std::int64_t n = static_cast<std::int64_t>(CrtRand()) * span / CRT_RAND_MAX;
  return (lo + static_cast<float>(n)) / scale;
}

std::string GetExeFileNameA() {
  const std::string path = GetModuleFileName();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring GetExeFileNameW() { return WideFromUtf8(GetExeFileNameA()); }

int MatrixToEulerAngles(const D3DXMATRIX& m, D3DXVECTOR3* first, D3DXVECTOR3* second) {
  constexpr float HALF_PI = 1.57079632679f;
  constexpr float PI = 3.14159265359f;
  if (m._31 == 1.0f || m._31 == -1.0f) {
    const float a = std::atan2(m._12, m._13);
    first->z = 0.0f;
    first->y = m._31 == 1.0f ? HALF_PI : -HALF_PI;
    first->x = -a;
    return 1;
  }
  const float theta1 = std::asin(m._31);
  // The other angle with the same sine: -pi - theta1 (the same as theta1 - pi only when
  // theta1 is 0; theta1 - pi has the opposite sine and rebuilds a different matrix).
  const float theta2 = -PI - theta1;
  D3DXVECTOR3* out[2] = {first, second};
  const float theta[2] = {theta1, theta2};
  for (int i = 0; i < 2; ++i) {
    const float c = std::cos(theta[i]);
    out[i]->y = theta[i];
    out[i]->x = -std::atan2(m._32 / c, m._33 / c);
    out[i]->z = -std::atan2(m._21 / c, m._11 / c);
  }
  return 2;
}

void AlignToTerrain(D3DXVECTOR3* corners, const D3DXVECTOR3& /*position*/, D3DXMATRIX transform, float* pitch,
                    float* roll, float* height) {
  ICoreHost& host = CHostSlot<ICoreHost>::Get();
  D3DXVECTOR3 w[4];
  D3DXVECTOR3 p[4];
  for (int i = 0; i < 4; ++i) {
    corners[i].y = 0.0f;
    D3DXVec3TransformCoord(&w[i], &corners[i], &transform);
    p[i] = D3DXVECTOR3(corners[i].x, host.GetTerrainHeight(w[i].x, w[i].z), corners[i].z);
  }
  // The shared corner and its two neighbours, taken on the lower diagonal.
  int s = 0, e1 = 0, e2 = 0;
  if ((p[0].y + p[2].y) / 2.0f <= (p[1].y + p[3].y) / 2.0f) {
    if (w[2].y <= w[0].y) {
      s = 2, e1 = 1, e2 = 3;
    } else {
      s = 0, e1 = 3, e2 = 1;
    }
  } else if (w[3].y <= w[1].y) {
    s = 3, e1 = 2, e2 = 0;
  } else {
    s = 1, e1 = 0, e2 = 2;
  }
  const D3DXVECTOR3 f1 = corners[e1] - corners[s];
  const D3DXVECTOR3 f2 = corners[e2] - corners[s];
  const D3DXVECTOR3 g1 = p[e1] - p[s];
  const D3DXVECTOR3 g2 = p[e2] - p[s];
  D3DXVECTOR3 nf, nt, axis;
  D3DXVec3Cross(&nf, &f1, &f2);
  D3DXVec3Cross(&nt, &g1, &g2);
  D3DXVec3Cross(&axis, &nf, &nt);
  *height = p[s].y;
  *pitch = 0.0f;
  *roll = 0.0f;
  const float lengths = D3DXVec3Length(&nf) * D3DXVec3Length(&nt);
  // A footprint or terrain without a normal, or normals already aligned, leaves no tilt.
  if (!(lengths > 0.0f) || !std::isfinite(lengths) || !(D3DXVec3LengthSq(&axis) > 0.0f)) return;
  float cosine = D3DXVec3Dot(&nf, &nt) / lengths;
  cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
  D3DXMATRIX rotation;
  D3DXMatrixRotationAxis(&rotation, &axis, std::acos(cosine));
  D3DXVECTOR3 first(0, 0, 0), second(0, 0, 0);
  MatrixToEulerAngles(rotation, &first, &second);
  *pitch = first.x * DEGREES_PER_RADIAN;
  *roll = first.z * DEGREES_PER_RADIAN;
}

void SetConsoleCursor(int x, int y) {
  char text[48];
  const int length = std::snprintf(text, sizeof(text), "\x1b[%d;%dH", y + 1, x + 1);
  if (length > 0) WriteToTerminal(text, static_cast<std::size_t>(length));
}

void ClearConsoleScreen() {
  static const char CLEAR[] = "\x1b[2J\x1b[H";
  WriteToTerminal(CLEAR, sizeof(CLEAR) - 1);
}

void WriteConsoleText(const char* text) {
  if (text == nullptr) return;
  WriteToTerminal(text, std::char_traits<char>::length(text));
}

std::vector<std::string> SplitString(const std::string& text, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}
