/*
 * Sends an emitter along a list of path points and leaves a trail of camera-facing sprites that
 * play through a tile sheet. Init sizes a pool of sprites from the parameters, and a path then
 * sets the emitter moving. Each fixed step runs some sub-steps, which emit a sprite at the next
 * point and age the live ones; spent sprites go back to the pool. Sprites move between m_Active
 * and m_Free without being remade, and m_Active stays ordered from oldest to newest, which Render
 * relies on.
 */
#include "tactic/FireBall.h"

#include <algorithm>
#include <cmath>

#include "render/Camera.h"
#include "render/Effect.h"
#include "render/RenderDevice.h"
#include "tactic/FireBallFrame.h"

namespace NFireBall {

namespace {

constexpr float TWO_PI = 6.2831853f;
constexpr float HALF_PI = 1.5707964f;
constexpr float DEGREES_TO_RADIANS = 0.0174533f;
// Bounds that keep hostile effect values from asking for huge pools, paths or loops: a
// sheet of at most 16 x 16 tiles shown at most 64 sub-steps each, at most 256 sub-steps a
// fixed step, at most 1000 path points a unit and 65536 points a path.
constexpr unsigned MAX_TEX_PER_LINE = 16;
// With 16 x 16 tiles this allows a life of 16384 sub-steps, so a pool of 16385 sprites.
constexpr unsigned MAX_TILE_LIFE = 64;
constexpr unsigned MAX_SUB_STEPS = 256;
constexpr unsigned MAX_POS_PER_UNIT = 1000;
constexpr double MAX_PATH_POINTS = 65536.0;
// Fixed steps a second: speed is in units a second, a sub-step emits one sprite.
constexpr float FIXED_STEPS_PER_SECOND = 30.0f;

// Zero means missing and takes the fallback; the cap applies to given values only.
unsigned PositiveCount(unsigned value, unsigned fallback, unsigned most) {
  return value == 0 ? fallback : std::min(value, most);
}

// Zero is refused as well, because the distance between frames is a divisor in
// SubStepsPerFixedStep.
float PositiveSize(float value, float fallback) { return std::isfinite(value) && value > 0.0f ? value : fallback; }

float NonNegative(float value, float fallback) { return std::isfinite(value) && value >= 0.0f ? value : fallback; }

// The point count of a path of the given length: points per unit x length, bounded.
std::size_t PathPoints(double perUnit, double length) {
  const double n = std::floor(perUnit * length);
  // Written as a negated test so that NaN also gives no points. As an example, 10 points a unit
  // over 2.55 units make 25.
  if (!(n >= 1.0)) return 0;
  return static_cast<std::size_t>(std::min(n, MAX_PATH_POINTS));
}

// A vector at right angles to most axes, as the paths start from: the axis turned by
// yaw and pitch of a quarter turn.
D3DXVECTOR3 StartVector(const D3DXVECTOR3& axis) {
  // The length is kept; the y axis (0, 1, 0), for one, becomes (1, 0, 0).
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, HALF_PI, HALF_PI, 0.0f);
  D3DXVECTOR3 v;
  D3DXVec3TransformCoord(&v, &axis, &turn);
  return v;
}

// Deletes the sprites of a list, emptying it first.
void DeleteFrames(std::list<CFireBallFrame*>& frames) {
  std::list<CFireBallFrame*> doomed;
  doomed.swap(frames);
  for (CFireBallFrame* frame : doomed) delete frame;
}

}  // namespace

CFireBall::CFireBall(const std::string& effectName) : CRenderObject(std::string(), nullptr) {
  // The effect has to be loaded first, since ReadParameters takes its values from it and keeps the
  // defaults when there is none.
  LoadEffect(effectName, false);
  ReadParameters();
}

// Loads no effect; Render draws nothing while m_pEffect is null.
CFireBall::CFireBall(const ST_FIRE_BALL_PARAMETERS& parameters) : CRenderObject(std::string(), nullptr) {
  Init(parameters);
}

// A sprite is in exactly one of the two lists at a time, so each is deleted once.
CFireBall::~CFireBall() noexcept(false) {
  DeleteFrames(m_Active);
  DeleteFrames(m_Free);
  m_Path.clear();
}

// Replaces or limits each value so that later code can divide and allocate without checks. Speed
// and radius may be 0: no speed means no sub-steps, and no radius makes a line path straight and a
// circle path empty.
ST_FIRE_BALL_PARAMETERS CFireBall::Sanitize(const ST_FIRE_BALL_PARAMETERS& p) {
  const ST_FIRE_BALL_PARAMETERS d;
  ST_FIRE_BALL_PARAMETERS s;
  s.m_nTexWidth = p.m_nTexWidth == 0 ? d.m_nTexWidth : p.m_nTexWidth;
  s.m_nTexPerLine = PositiveCount(p.m_nTexPerLine, d.m_nTexPerLine, MAX_TEX_PER_LINE);
  s.m_nFrameTexLifeTime = PositiveCount(p.m_nFrameTexLifeTime, d.m_nFrameTexLifeTime, MAX_TILE_LIFE);
  s.m_fFireFrameSize = PositiveSize(p.m_fFireFrameSize, d.m_fFireFrameSize);
  s.m_fDistBetweenFrames = PositiveSize(p.m_fDistBetweenFrames, d.m_fDistBetweenFrames);
  s.m_fSpeed = NonNegative(p.m_fSpeed, d.m_fSpeed);
  s.m_fDistance = NonNegative(p.m_fDistance, d.m_fDistance);
  s.m_fMoveRadius = NonNegative(p.m_fMoveRadius, d.m_fMoveRadius);
  s.m_nPosPerGU = PositiveCount(p.m_nPosPerGU, d.m_nPosPerGU, MAX_POS_PER_UNIT);
  return s;
}

void CFireBall::ReadParameters() {
  ST_FIRE_BALL_PARAMETERS p;
  if (m_pEffect != nullptr) {
    // A value the effect lacks keeps its default; negative integers count as missing.
    auto readInt = [this](const char* name, unsigned* value) {
      int read = 0;
      // Sanitize turns the 0 into the default; casting -1 directly would give a huge count that is
      // capped instead.
      if (SUCCEEDED(m_pEffect->GetInt(name, &read))) *value = read > 0 ? static_cast<unsigned>(read) : 0u;
    };
    auto readFloat = [this](const char* name, float* value) {
      float read = 0.0f;
      if (SUCCEEDED(m_pEffect->GetFloat(name, &read))) *value = read;
    };
    readInt("dwTexWidth", &p.m_nTexWidth);
    readInt("dwTexPerLine", &p.m_nTexPerLine);
    readInt("dwFrameTexLifeTime", &p.m_nFrameTexLifeTime);
    readFloat("fFireFrameSize", &p.m_fFireFrameSize);
    readFloat("fDistBetweenFrames", &p.m_fDistBetweenFrames);
    readFloat("fSpeed", &p.m_fSpeed);
    readFloat("fDistance", &p.m_fDistance);
    readFloat("fMoveRadius", &p.m_fMoveRadius);
    readInt("dwPosPerGU", &p.m_nPosPerGU);
  }
  Init(p);
}

// Starts over: live sprites are deleted and movement stops until a path is set again. With 4 tiles
// a line shown 2 sub-steps each, a tile is 0.25 wide, there are 16 tiles and a sprite lives 32
// sub-steps.
void CFireBall::Init(const ST_FIRE_BALL_PARAMETERS& parameters) {
  m_Params = Sanitize(parameters);
  m_fTileSize = 1.0f / static_cast<float>(m_Params.m_nTexPerLine);
  m_nTileCount = m_Params.m_nTexPerLine * m_Params.m_nTexPerLine;
  m_nFrameLife = m_nTileCount * m_Params.m_nFrameTexLifeTime;
  D3DXMatrixIdentity(&m_mBillboard);
  m_bMoving = false;
  DeleteFrames(m_Active);
  DeleteFrames(m_Free);
  // One more than the life, because a sub-step emits before it retires: with a life of 32, the
  // sprite of sub-step 1 is still live when sub-step 33 emits.
  for (unsigned i = 0; i <= m_nFrameLife; ++i) m_Free.push_back(new CFireBallFrame(this));
}

// Restarts at the first point; sprites already live stay and age out. An empty path stops the
// emitter.
void CFireBall::SetPath(const std::vector<D3DXVECTOR3>& path) {
  m_Path = path;
  m_nCurrent = 0;
  m_bMoving = !m_Path.empty();
}

// Spaces the points evenly round the circumference by turning one vector repeatedly. Radius 2 with
// 10 points a unit gives 125 points, 2.88 degrees apart. The vector is turned before it is stored,
// so the first point is one step round and the last closes the circle.
std::vector<D3DXVECTOR3> CFireBall::CirclePath(const D3DXVECTOR3& centre, const D3DXVECTOR3& axis) const {
  std::vector<D3DXVECTOR3> points;
  const std::size_t n = PathPoints(m_Params.m_nPosPerGU, double{m_Params.m_fMoveRadius} * TWO_PI);
  if (n == 0 || !(D3DXVec3LengthSq(&axis) > 0.0f)) return points;
  D3DXVECTOR3 a;
  D3DXVec3Normalize(&a, &axis);
  D3DXMATRIX step;
  D3DXMatrixRotationAxis(&step, &a, -TWO_PI / static_cast<float>(n));
  D3DXVECTOR3 v = StartVector(a) * m_Params.m_fMoveRadius;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &v, &step);
    v = turned;
    points.push_back(centre + v);
  }
  return points;
}

// Winds one full turn round the line while moving along it. The first point is the start itself;
// the last lies one step short of the end.
std::vector<D3DXVECTOR3> CFireBall::LinePath(const D3DXVECTOR3& from, const D3DXVECTOR3& to) const {
  std::vector<D3DXVECTOR3> points;
  const D3DXVECTOR3 d = to - from;
  const float length = D3DXVec3Length(&d);
  const std::size_t n = PathPoints(m_Params.m_nPosPerGU, length);
  // PathPoints would turn an infinite length into its maximum count, so the length is tested here
  // too.
  if (n == 0 || !std::isfinite(length)) return points;
  const std::size_t half = n / 2;
  D3DXVECTOR3 a;
  D3DXVec3Normalize(&a, &d);
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &a, -TWO_PI / static_cast<float>(n));
  D3DXVECTOR3 w = StartVector(a) * m_Params.m_fMoveRadius;
  const D3DXVECTOR3 step = d / static_cast<float>(n);
  const float radius = m_Params.m_fMoveRadius;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    D3DXVECTOR3 turned;
    D3DXVec3TransformCoord(&turned, &w, &turn);
    // Back to length 1, because r below already holds the radius; otherwise it would be applied
    // twice.
    D3DXVec3Normalize(&w, &turned);
    // The spiral's radius grows from 0 over the first half and shrinks over the second; a
    // path of one point has no first half and lies on the line.
    float r = 0.0f;
    if (half > 0) {
      // For 10 points and radius 1, r runs 0, 0.2, 0.4, 0.6, 0.8, 1, 0.8, 0.6, 0.4, 0.2.
      r = i < half ? static_cast<float>(i) * radius / static_cast<float>(half)
                   : (1.0f - static_cast<float>(i - half) / static_cast<float>(half)) * radius;
    }
    points.push_back(from + step * static_cast<float>(i) + w * r);
  }
  return points;
}

void CFireBall::MakeCirclePath(const D3DXVECTOR3& centre, const D3DXVECTOR3& axis) {
  SetPath(CirclePath(centre, axis));
}

void CFireBall::MakeLinePath(const D3DXVECTOR3& from, const D3DXVECTOR3& to) { SetPath(LinePath(from, to)); }

void CFireBall::Update(float elapsedMs) {
  CRenderObject::Update(elapsedMs);
  // Without a camera the last billboard matrix stays in use, the identity after Init.
  if (s_pCamera == nullptr) return;
  const D3DXVECTOR3& rotation = *s_pCamera->GetRotation();
  D3DXMatrixRotationYawPitchRoll(&m_mBillboard, -rotation.y * DEGREES_TO_RADIANS, -rotation.x * DEGREES_TO_RADIANS,
                                 0.0f);
}

// Speed 30 with a distance of 0.5 gives 60 sprites a second, so 2 a fixed step. The fraction is
// dropped: speed 40 also gives 2.
unsigned CFireBall::SubStepsPerFixedStep() const {
  const float n = std::floor(m_Params.m_fSpeed / m_Params.m_fDistBetweenFrames / FIXED_STEPS_PER_SECOND);
  if (!(n >= 1.0f)) return 0;
  // Compared before the cast, as converting a float too large for unsigned is undefined.
  return n >= static_cast<float>(MAX_SUB_STEPS) ? MAX_SUB_STEPS : static_cast<unsigned>(n);
}

void CFireBall::FixedUpdate() {
  const unsigned n = SubStepsPerFixedStep();
  for (unsigned i = 0; i < n; ++i) SubStep();
}

// Ageing goes on after the emitter has stopped, so the trail fades out. While m_bMoving is set,
// m_nCurrent is a valid index into the path, which Emit needs.
void CFireBall::SubStep() {
  if (m_bMoving) {
    Emit();
    ++m_nCurrent;
    if (m_nCurrent >= m_Path.size()) m_bMoving = false;
  }
  StepFrames();
}

void CFireBall::Emit() {
  // The pool holds one sprite more than a sprite's life in sub-steps; should it run dry,
  // the oldest live sprite is taken again.
  std::list<CFireBallFrame*>& source = m_Free.empty() ? m_Active : m_Free;
  if (source.empty()) return;
  // Relinks the node without allocating. Putting it at the end keeps the list ordered by age, also
  // when the oldest live sprite is reused.
  m_Active.splice(m_Active.end(), source, source.begin());
  CFireBallFrame& frame = *m_Active.back();
  // A reused sprite still carries the counters of its last flight.
  frame.m_nAge = 0;
  frame.m_nTileAge = 0;
  frame.m_nTile = 0;
  D3DXMatrixIdentity(&frame.m_mPlacement);
  D3DXMatrixIdentity(&frame.m_mTile);
  frame.SetPosition(m_Path[m_nCurrent]);
  frame.SetTile(0);
  frame.NewSpin();
}

void CFireBall::StepFrames() {
  for (auto it = m_Active.begin(); it != m_Active.end();) {
    CFireBallFrame& frame = **it;
    ++frame.m_nAge;
    ++frame.m_nTileAge;
    if (frame.m_nAge > m_nFrameLife) {
      // Taken before the splice, after which the iterator belongs to m_Free and stepping it would
      // walk the wrong list.
      auto next = std::next(it);
      m_Free.splice(m_Free.end(), m_Active, it);
      it = next;
      continue;
    }
    if (frame.m_nTileAge > m_Params.m_nFrameTexLifeTime) {
      frame.m_nTile = static_cast<std::uint16_t>((frame.m_nTile + 1u) % m_nTileCount);
      frame.SetTile(frame.m_nTile);
      // 1 and not 0, because this sub-step already counts for the new tile: with a tile life of 2,
      // tile 1 shows in sub-steps 3 and 4, tile 2 from 5. The age test above retires a sprite
      // before its tile could wrap to 0.
      frame.m_nTileAge = 1;
    }
    ++it;
  }
}

void CFireBall::Render() {
  if (m_pEffect == nullptr || g_pD3DDevice == nullptr) return;
  if (s_pCamera != nullptr) s_pCamera->Apply3D();
  UINT passes = 0;
  m_pEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    m_pEffect->BeginPass(pass);
    if (!m_Active.empty()) {
      // The far end of the trail first, so that nearer sprites blend over it.
      bool oldestFarther = true;
      if (s_pCamera != nullptr) {
        // Only the two ends are compared, and the whole list is then drawn one way or the other;
        // squared lengths are enough for that.
        const D3DXVECTOR3 eye = s_pCamera->m_vPosition;
        const D3DXVECTOR3 toOldest = m_Active.front()->GetPosition() - eye;
        const D3DXVECTOR3 toNewest = m_Active.back()->GetPosition() - eye;
        oldestFarther = D3DXVec3LengthSq(&toOldest) >= D3DXVec3LengthSq(&toNewest);
      }
      if (oldestFarther)
        for (CFireBallFrame* frame : m_Active) DrawFrame(*frame);
      else
        for (auto it = m_Active.rbegin(); it != m_Active.rend(); ++it) DrawFrame(**it);
    }
    m_pEffect->EndPass();
  }
  m_pEffect->End();
}

void CFireBall::DrawFrame(CFireBallFrame& frame) {
  // Buffers are absent between OnLostDevice and OnResetDevice.
  if (!frame.HasBuffers()) return;
  // Applied from left to right: the sprite spins about its own centre, turns to the camera, then
  // moves to its place. Placing it earlier would swing it round the origin.
  const D3DXMATRIX world = frame.m_mSpin * m_mBillboard * frame.m_mPlacement;
  g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
  g_pD3DDevice->SetTransform(D3DTS_TEXTURE0, &frame.m_mTile);
  g_pD3DDevice->SetFVF(CFireBallFrame::VERTEX_FORMAT);
  g_pD3DDevice->SetStreamSource(0, frame.m_pVertexBuffer, 0, CFireBallFrame::VERTEX_BYTES);
  g_pD3DDevice->SetIndices(frame.m_pIndexBuffer);
  // Four vertices drawn as a strip of two triangles.
  g_pD3DDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, 4, 0, 2);
}

void CFireBall::OnLostDevice() {
  for (CFireBallFrame* frame : m_Active) frame->ReleaseBuffers();
  for (CFireBallFrame* frame : m_Free) frame->ReleaseBuffers();
}

void CFireBall::OnResetDevice() {
  // Pooled sprites need their buffers back too, since Emit does not create any and DrawFrame skips
  // a sprite without them.
  for (CFireBallFrame* frame : m_Active) frame->CreateBuffers();
  for (CFireBallFrame* frame : m_Free) frame->CreateBuffers();
}

}  // namespace NFireBall
