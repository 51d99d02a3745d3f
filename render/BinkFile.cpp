/*
 * Plays a video held in memory into a single texture. OpenMemory and OpenFile both load the bytes
 * and hand them to OpenData, which opens the container and makes the texture; Init must have
 * supplied the device before that. For playback, a caller polls Wait until it returns false, then
 * uses DecodeFrame and NextFrame; for single pictures, GotoFrame and DecodeFrame are enough. Wait
 * measures time from the frame at which the clock started, and GotoFrame stops that clock.
 */
#include "render/BinkFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "core/GameFile.h"
#include "platform/AudioStream.h"
#include "platform/Counter.h"

namespace NBinkFile {

namespace {

[[noreturn]] void Fail(const std::string& message) { throw CGameException(message, nullptr, 0); }

std::int64_t Now() {
  std::int64_t count = 0;
  QueryPerformanceCounter(&count);
  return count;
}

}  // namespace

void CBinkFile::Init(IDirect3DDevice9* device) {
  m_pDevice = device;
  m_bOpen = false;
}

void CBinkFile::Close() {
  if (!m_bOpen) return;
  // Sound and video were opened over the bytes in m_pData, so both are closed before the buffer is
  // freed.
  m_Sound.Close();
  m_Video.Close();
  if (m_pTexture != nullptr) m_pTexture->Release();
  m_pTexture = nullptr;
  m_pData.reset();
  m_bOpen = false;
}

void CBinkFile::EnableSound() {
  // The flag is shared by all videos and stays false after a failure, so each later open tries the
  // device again.
  if (!s_bSoundEnabled) s_bSoundEnabled = CAudioStream::EnableDevice();
}

void CBinkFile::DisableSound() {
  CAudioStream::ShutdownDevice();
  s_bSoundEnabled = false;
}

void CBinkFile::OpenData(std::size_t size, const std::string& errorPrefix) {
  std::string reason;
  // Only the container is read here: the picture decoder starts at the first DecodeFrame and
  // the sound track at the first Wait (a video texture never plays its sound).
  if (!m_Video.OpenIndexed(m_pData.get(), size, &reason)) {
    m_pData.reset();
    Fail(errorPrefix + ": " + reason);
  }
  m_nDataSize = size;
  m_bSoundTried = false;
  m_nCurrent = 0;
  m_bClockStarted = false;
  // m_bOpen is still false here and Close would return at once, so a failed texture has to be
  // undone by hand before the exception goes on.
  try {
    CreateTexture();
  } catch (...) {
    m_Video.Close();
    m_pData.reset();
    throw;
  }
  m_bOpen = true;
}

void CBinkFile::OpenMemory(CGameFile& file, unsigned bytes, int flags) {
  Close();
  EnableSound();
  m_nFlags = flags;
  m_sName = file.m_sName;
  // At least one byte is allocated, so that an empty file still has a valid pointer; the size
  // passed on is the number of bytes really read, or 0 after a failed read.
  m_pData.reset(new std::uint8_t[std::max(bytes, 1u)]);
  const int read = bytes > 0 ? file.Read(m_pData.get(), static_cast<int>(bytes)) : 0;
  OpenData(read > 0 ? static_cast<std::size_t>(read) : 0, "Error opening file from memory - '" + m_sName + "'");
}

void CBinkFile::OpenFile(const std::string& path, int flags) {
  Close();
  m_nFlags = flags;
  EnableSound();
  m_sName = path;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) bytes.clear();
  m_pData.reset(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
  std::copy(bytes.begin(), bytes.end(), m_pData.get());
  OpenData(bytes.size(), "Error opening file " + path);
}

void CBinkFile::CreateTexture() {
  // One level, in the layout that CopyBGRA fills: A8R8G8B8 lies in memory as blue, green, red,
  // alpha.
  const HRESULT result = m_pDevice->CreateTexture(GetWidth(), GetHeight(), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                  &m_pTexture, nullptr);
  CheckD3DResult(result, "BinkFile", 143);
  if (result != D3D_OK) {
    m_pTexture = nullptr;
    Fail("Error creating video texture");
  }
}

void CBinkFile::CheckOpen() const {
  if (!m_bOpen) Fail("Trying to operate on not opened file");
}

bool CBinkFile::Wait() {
  CheckOpen();
  if (!m_bSoundTried) {
    // Set before the attempt, so a track that does not open is not tried again on every Wait.
    m_bSoundTried = true;
    m_Sound.Open(m_pData.get(), m_nDataSize);  // silent when it does not open
  }
  if (!m_bClockStarted) {
    m_bClockStarted = true;
    m_nClockFrame = m_nCurrent;
    m_nClockStart = Now();
    // The sound starts at the picture's time in seconds: frame 50 at 25/1 frames per second gives
    // 2.0.
    m_Sound.Start(static_cast<double>(m_nCurrent) * m_Video.GetRateDenominator() / m_Video.GetRateNumerator());
  }
  m_Sound.Update();
  std::int64_t frequency = 1;
  QueryPerformanceFrequency(&frequency);
  // Due at start + frames * den / num seconds, in counter ticks.
  const auto frames = static_cast<std::int64_t>(m_nCurrent) - m_nClockFrame;
  // With the clock started at frame 10, the current frame 13, a rate of 25/1 and 10,000,000 ticks
  // per second, the frame is due after 3 * 10,000,000 / 25 = 1,200,000 ticks. On the call that
  // starts the clock the result is 0, so that frame is due at once.
  const auto due = static_cast<long double>(frames) * m_Video.GetRateDenominator() * frequency /
                   m_Video.GetRateNumerator();
  return static_cast<long double>(Now() - m_nClockStart) < due;
}

void CBinkFile::GotoFrame(unsigned frame) {
  CheckOpen();
  // A request past the end lands on the last frame: 500 in a video of 120 frames becomes 119.
  m_nCurrent = std::min(frame, GetFrameCount() - 1);
  m_bClockStarted = false;
  m_Sound.Stop();
}

void CBinkFile::NextFrame() {
  CheckOpen();
  // One past the last is where a played video rests: its last frame stays decoded.
  if (m_nCurrent < GetFrameCount()) ++m_nCurrent;
}

void CBinkFile::DecodeFrame() {
  CheckOpen();
  // NextFrame may have left the position at the frame count, so it is clamped for decoding: 120 of
  // 120 decodes frame 119.
  const unsigned frame = std::min(m_nCurrent, GetFrameCount() - 1);
  std::string reason;
  if (!m_Video.DecodeFrame(frame, &reason))
    Fail("Error decoding frame " + std::to_string(frame) + " of '" + m_sName + "': " + reason);
  CopyToTexture();
}

void CBinkFile::CopyToTexture() {
  CheckOpen();
  D3DLOCKED_RECT locked{};
  // A failed lock is not an error here: the texture keeps its previous picture.
  if (FAILED(m_pTexture->LockRect(0, &locked, nullptr, 0))) return;
  // The pitch is passed along because a locked row may be longer than width * 4 bytes.
  m_Video.CopyBGRA(locked.pBits, locked.Pitch, GetHeight());
  m_pTexture->UnlockRect(0);
}

unsigned CBinkFile::GetFrameRate() const {
  const int den = m_Video.GetRateDenominator();
  // Whole division rounds down: 30000/1001 gives 29. Wait uses the exact fraction instead, so
  // playback does not drift.
  return den > 0 ? static_cast<unsigned>(m_Video.GetRateNumerator() / den) : 0;
}

}  // namespace NBinkFile
