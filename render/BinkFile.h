#pragma once
// One open video together with the texture that receives its decoded frames. The video is
// read into memory from the archives and decoded by the platform's video layer (FFmpeg,
// which reads Bink 1 files and the demo content's own clips alike); its sound track plays
// through the platform's audio stream while the video is played in real time (Wait), and
// not at all on a machine without a sound device. Frames count from 0.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/D3D9Device.h"
#include "platform/VideoDecoder.h"
#include "platform/VideoSound.h"

class CGameFile;

namespace NBinkFile {

class CBinkFile {
 public:
  CBinkFile() = default;
  ~CBinkFile() { Close(); }
  CBinkFile(const CBinkFile&) = delete;
  CBinkFile& operator=(const CBinkFile&) = delete;

  void Init(IDirect3DDevice9* device);
  void Close();
  // Opens the process's sound device once (until it succeeds).
  static void EnableSound();
  // Closes the sound device the videos' sound tracks play on (at the engine's shutdown).
  static void DisableSound();

  // Reads `bytes` bytes of the game file into a buffer of its own and opens the video there.
  void OpenMemory(CGameFile& file, unsigned bytes, int flags);
  // The same for a file on disk (read into memory as well).
  void OpenFile(const std::string& path, int flags);
  void CreateTexture();
  void CheckOpen() const;

  // True while the current frame is not yet due. The first call after a GotoFrame starts
  // the clock (and the sound) at the current frame.
  bool Wait();
  void GotoFrame(unsigned frame);
  void NextFrame();
  // Decodes the current frame and copies it into the texture.
  void DecodeFrame();
  void CopyToTexture();

  IDirect3DTexture9* GetTexture() const { return m_pTexture; }
  unsigned GetWidth() const { return m_Video.GetWidth(); }
  unsigned GetHeight() const { return m_Video.GetHeight(); }
  unsigned GetFrameCount() const { return m_Video.GetFrameCount(); }
  // Frames per second, whole.
  unsigned GetFrameRate() const;
  unsigned GetCurrentFrame() const { return m_nCurrent; }
  bool IsOpen() const { return m_bOpen; }
  // The sound track opens at the first Wait: false before.
  bool IsAudible() const { return m_Sound.IsAudible(); }
  const std::string& GetName() const { return m_sName; }

  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DTexture9* m_pTexture = nullptr;
  bool m_bOpen = false;
  CVideoDecoder m_Video;
  CVideoSound m_Sound;
  std::unique_ptr<std::uint8_t[]> m_pData;
  int m_nFlags = 0;

 private:
  void OpenData(std::size_t size, const std::string& errorPrefix);

  std::string m_sName;
  std::size_t m_nDataSize = 0;
  bool m_bSoundTried = false;  // the sound track was opened (or found silent) since the open
  unsigned m_nCurrent = 0;
  // The clock: the frame it started at and when (counter ticks); not started after a seek.
  bool m_bClockStarted = false;
  unsigned m_nClockFrame = 0;
  std::int64_t m_nClockStart = 0;

  static inline bool s_bSoundEnabled = false;
};

}  // namespace NBinkFile
