/*
 * Passes size, rate and decoding calls on to a picture object made by the video module, held only
 * once its own Open has succeeded; without one the getters return fixed values and decoding fails.
 */
#include "platform/VideoDecoder.h"

#include "platform/VideoModule.h"

CVideoDecoder::CVideoDecoder() = default;
// Defined here, where IVideoPicture is a complete type, because the unique_ptr deletes it.
CVideoDecoder::~CVideoDecoder() = default;

bool CVideoDecoder::Open(const void* data, std::size_t size, std::string* error) {
  if (!OpenIndexed(data, size, error)) return false;
  if (m_pPicture->DecodeFrame(0, error)) return true;
  // Undoes OpenIndexed, so a failed first frame leaves nothing open.
  Close();
  return false;
}

bool CVideoDecoder::OpenIndexed(const void* data, std::size_t size, std::string* error) {
  // The old video goes first, so any failure below leaves the decoder closed.
  Close();
  const SVideoModule* module = OpenVideoModule(error);
  if (module == nullptr) return false;
  std::unique_ptr<IVideoPicture> picture(module->newPicture());
  if (!picture->Open(data, size, error)) return false;
  m_pPicture = std::move(picture);
  return true;
}

void CVideoDecoder::Close() { m_pPicture.reset(); }
bool CVideoDecoder::IsOpen() const { return m_pPicture != nullptr; }
unsigned CVideoDecoder::GetWidth() const { return m_pPicture ? m_pPicture->GetWidth() : 0; }
unsigned CVideoDecoder::GetHeight() const { return m_pPicture ? m_pPicture->GetHeight() : 0; }
unsigned CVideoDecoder::GetFrameCount() const { return m_pPicture ? m_pPicture->GetFrameCount() : 0; }
int CVideoDecoder::GetRateNumerator() const { return m_pPicture ? m_pPicture->GetRateNumerator() : 0; }
// 1 when closed, so the rate reads 0 / 1 and not a division by zero.
int CVideoDecoder::GetRateDenominator() const { return m_pPicture ? m_pPicture->GetRateDenominator() : 1; }
unsigned CVideoDecoder::GetDecodedFrame() const { return m_pPicture ? m_pPicture->GetDecodedFrame() : 0; }

bool CVideoDecoder::DecodeFrame(unsigned frame, std::string* error) {
  if (!m_pPicture) {
    *error = "not open";
    return false;
  }
  return m_pPicture->DecodeFrame(frame, error);
}

void CVideoDecoder::CopyBGRA(void* target, int pitch, unsigned rows) const {
  if (m_pPicture) m_pPicture->CopyBGRA(target, pitch, rows);
}
