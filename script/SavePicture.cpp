#include "script/SavePicture.h"

#include "platform/D3DX9Tex.h"
#include "script/SaveFile.h"

namespace nScript {

bool SavePictureFits(const std::string& path) {
  std::string bytes, error;
  if (!ReadWholeFile(path, MAX_SAVE_PICTURE_BYTES, &bytes, &error) || bytes.empty()) return false;
  D3DXIMAGE_INFO info{};
  if (FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info))) return false;
  return info.Width >= 1 && info.Height >= 1 && info.Width <= MAX_SAVE_PICTURE_WIDTH &&
         info.Height <= MAX_SAVE_PICTURE_HEIGHT;
}

}  // namespace nScript
