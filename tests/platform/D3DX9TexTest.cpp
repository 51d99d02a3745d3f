// Textures and surfaces from image files in memory, surface copies, saving, render-to-surface.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/D3DX9Tex.h"
#include "tests/platform/DeviceFixture.h"
#include "platform/LittleEndian.h"
#include "tests/platform/ImageFileFixture.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, unsigned v) { WriteLE16(b.data() + at, v); }
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { WriteLE32(b.data() + at, v); }

// A 24-bit BMP written by hand (bottom-up rows padded to 4 bytes) from ARGB pixels.
Bytes MakeBmp(int w, int h, const std::vector<std::uint32_t>& argb) {
  const int rowBytes = (w * 3 + 3) & ~3;
  Bytes b(54 + static_cast<std::size_t>(rowBytes) * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(w));
  Put32(b, 22, static_cast<std::uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = argb[static_cast<std::size_t>(y) * w + x];
      std::uint8_t* p = &b[54 + static_cast<std::size_t>(h - 1 - y) * rowBytes + 3 * x];
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c >> 16);
    }
  return b;
}

// An uncompressed 32-bit TGA written by hand, rows top first (descriptor bit 5).
Bytes MakeTga(int w, int h, const std::vector<std::uint32_t>& argb) {
  Bytes b(18 + static_cast<std::size_t>(w) * h * 4, 0);
  b[2] = 2;  // true colour, uncompressed
  Put16(b, 12, static_cast<unsigned>(w));
  Put16(b, 14, static_cast<unsigned>(h));
  b[16] = 32;
  b[17] = 0x28;  // 8 alpha bits, top-left origin
  for (std::size_t i = 0; i < argb.size(); ++i) Put32(b, 18 + 4 * i, argb[i]);  // B, G, R, A
  return b;
}

class D3DXTexTest : public DeviceTest {
 protected:
  // The texels of level `level` as ARGB (the texture's format must be 32-bit).
  static std::vector<std::uint32_t> Texels(IDirect3DTexture9* texture, UINT level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(desc.Width) * desc.Height);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&out[y * desc.Width], static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    texture->UnlockRect(level);
    return out;
  }
};

const std::vector<std::uint32_t> kPicture = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                              0xFF000000, 0xFF808080, 0xFF102030, 0xFFFFFF00};

TEST_F(D3DXTexTest, HandWrittenBmpAndTgaDecodeWithInfo) {
  const Bytes bmp = MakeBmp(4, 2, kPicture);
  std::vector<std::uint32_t> translucent = kPicture;
  translucent[1] = 0x8000FF00;
  const Bytes tga = MakeTga(4, 2, translucent);
  struct Case {
    const char* name;
    const Bytes* file;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DFORMAT textureFormat;
    const std::vector<std::uint32_t>* expected;
  };
  const Case cases[] = {
      {"bmp", &bmp, D3DFMT_R8G8B8, D3DXIFF_BMP, D3DFMT_X8R8G8B8, &kPicture},
      {"tga", &tga, D3DFMT_A8R8G8B8, D3DXIFF_TGA, D3DFMT_A8R8G8B8, &translucent},
  };
  for (const Case& c : cases) {
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(c.file->data(), static_cast<UINT>(c.file->size()), &info), D3D_OK) << c.name;
    EXPECT_EQ(info.Width, 4u) << c.name;
    EXPECT_EQ(info.Height, 2u) << c.name;
    EXPECT_EQ(info.Format, c.format) << c.name;
    EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.name;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, c.file->data(), static_cast<UINT>(c.file->size()), info.Width,
                                                  info.Height, 1, 0, info.Format, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, nullptr, nullptr, &texture),
              D3D_OK)
        << c.name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.textureFormat) << c.name;
    EXPECT_EQ(texture->GetLevelCount(), 1u) << c.name;
    const std::vector<std::uint32_t> texels = Texels(texture, 0);
    for (std::size_t i = 0; i < texels.size(); ++i) EXPECT_EQ(texels[i], (*c.expected)[i]) << c.name << " texel " << i;
    texture->Release();
  }
}

TEST_F(D3DXTexTest, FilesThatDoNotFitGiveInvalidDataAndNoTexture) {
  Bytes bmp = MakeBmp(4, 2, kPicture);
  Bytes huge = bmp;
  Put32(huge, 18, 100000);  // claims 100000 x 2 pixels in a file of 78 bytes
  Bytes truncated(bmp.begin(), bmp.begin() + 60);
  Bytes tga = MakeTga(4, 2, kPicture);
  Bytes shortTga(tga.begin(), tga.begin() + 30);
  Bytes dds = {'D', 'D', 'S', ' ', 124, 0, 0, 0};
  Bytes noise(64, 0x5A);
  // PNG and JPEG files cut short, made by saving a surface.
  IDirect3DSurface9* plain = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
  Bytes png, jpg;
  for (auto [format, out] : {std::pair{D3DXIFF_PNG, &png}, std::pair{D3DXIFF_JPG, &jpg}}) {
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, format, plain, nullptr, nullptr), D3D_OK);
    const auto* data = static_cast<const std::uint8_t*>(file->GetBufferPointer());
    out->assign(data, data + file->GetBufferSize() / 2);
    file->Release();
  }
  plain->Release();
  // Whole files whose headers claim sizes their data cannot hold, and a PNG with a damaged
  // chunk.
  const Bytes wholePng = image_fixture::MakePng(2, 1, 8, 0, {0, 1, 2});
  const Bytes hugePng = image_fixture::PngClaiming(wholePng, 16384, 16384);
  const Bytes widePng = image_fixture::PngClaiming(wholePng, 100000, 1);
  Bytes damagedPng = wholePng;
  damagedPng[image_fixture::FindChunk(wholePng, "IDAT") + 9] ^= 0x01;
  Bytes hugeJpg;
  {
    ID3DXBuffer* file = nullptr;
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_JPG, small, nullptr, nullptr), D3D_OK);
    const auto* data = static_cast<const std::uint8_t*>(file->GetBufferPointer());
    hugeJpg = image_fixture::JpegClaiming(Bytes(data, data + file->GetBufferSize()), 16000, 16000);
    file->Release();
    small->Release();
  }
  struct Case {
    const char* name;
    const Bytes* file;
  };
  const Case cases[] = {{"huge sizes", &huge}, {"truncated bmp", &truncated}, {"truncated tga", &shortTga},
                        {"truncated png", &png}, {"truncated jpeg", &jpg}, {"dds", &dds}, {"noise", &noise},
                        {"png claiming 16384 x 16384", &hugePng}, {"png claiming a width of 100000", &widePng},
                        {"png with a damaged chunk", &damagedPng}, {"jpeg claiming 16000 x 16000", &hugeJpg}};
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device_, c.file->data(), static_cast<UINT>(c.file->size()),
                                                           D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                           D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                           nullptr, &texture);
    EXPECT_TRUE(FAILED(hr)) << c.name;
    EXPECT_EQ(texture, nullptr) << c.name;
  }
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), 0, &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(nullptr, 10, &info), D3DERR_INVALIDCALL);
}

TEST_F(D3DXTexTest, FullChainsAverageDownAndColourKeysBecomeTransparent) {
  // 2x2: three white texels and one black; level 1 is their mean.
  const std::vector<std::uint32_t> picture = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
  const Bytes tga = MakeTga(2, 2, picture);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device_, tga.data(), static_cast<UINT>(tga.size()), &texture), D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 2u);
  EXPECT_THAT(Texels(texture, 1)[0], NearColourWithin(0xFFBFBFBF, 1));
  texture->Release();

  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, tga.data(), static_cast<UINT>(tga.size()), 0, 0, 1, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                0xFF000000, nullptr, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(Texels(texture, 0)[3], 0u);
  EXPECT_EQ(Texels(texture, 0)[0], 0xFFFFFFFFu);
  texture->Release();
}

TEST_F(D3DXTexTest, SurfaceLoadsScaleIntoTheRectangleAndSavedFilesReadBack) {
  // A PNG and a JPEG made by saving a surface, read back through the loaders.
  IDirect3DSurface9* plain = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr), D3D_OK);
  const Bytes tga = MakeTga(4, 2, kPicture);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(plain, nullptr, nullptr, tga.data(), static_cast<UINT>(tga.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  ID3DXBuffer* png = nullptr;
  ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&png, D3DXIFF_PNG, plain, nullptr, nullptr), D3D_OK);
  ID3DXBuffer* jpg = nullptr;
  ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&jpg, D3DXIFF_JPG, plain, nullptr, nullptr), D3D_OK);
  plain->Release();

  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(jpg->GetBufferPointer(), jpg->GetBufferSize(), &info), D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  EXPECT_EQ(info.Width, 4u);

  // The PNG into the right half of an 8x4 texture level, scaled 2x with point sampling.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  texture->GetSurfaceLevel(0, &level);
  const RECT right{8, 0, 16, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, &right, png->GetBufferPointer(), png->GetBufferSize(),
                                            nullptr, D3DX_FILTER_POINT, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  level->Release();
  const std::vector<std::uint32_t> texels = Texels(texture, 0);
  EXPECT_EQ(texels[0], 0u) << "outside the rectangle nothing changes";
  EXPECT_EQ(texels[8], kPicture[0]);
  EXPECT_EQ(texels[9], kPicture[0]);
  EXPECT_EQ(texels[10], kPicture[1]);
  EXPECT_EQ(texels[3 * 16 + 15], kPicture[7]);
  texture->Release();
  png->Release();
  jpg->Release();
}

TEST_F(D3DXTexTest, EverySavedFormatReadsBackThroughTheLoaders) {
  // PNG and TGA keep alpha, BMP drops it, JPEG stays close.
  std::vector<std::uint32_t> picture(16 * 8);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = (i % 5 == 0 ? 0x80000000u : 0xFF000000u) | static_cast<std::uint32_t>((i % 16) * 16) << 16 |
                 static_cast<std::uint32_t>((i / 16) * 32) << 8 | 0x40;
  IDirect3DSurface9* source = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
  const RECT whole{0, 0, 16, 8};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(source, nullptr, nullptr, picture.data(), D3DFMT_A8R8G8B8, 16 * 4, nullptr,
                                      &whole, D3DX_FILTER_NONE, 0),
            D3D_OK);
  struct Case {
    D3DXIMAGE_FILEFORMAT format;
    std::uint32_t alphaKept;  // mask of the bits that must come back
    int tolerance;
  };
  const Case cases[] = {{D3DXIFF_PNG, 0xFFFFFFFF, 0}, {D3DXIFF_TGA, 0xFFFFFFFF, 0}, {D3DXIFF_BMP, 0x00FFFFFF, 0},
                        {D3DXIFF_JPG, 0x00FFFFFF, 24}};
  for (const Case& c : cases) {
    ID3DXBuffer* file = nullptr;
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, c.format, source, nullptr, nullptr), D3D_OK) << c.format;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file->GetBufferPointer(), file->GetBufferSize(), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, c.format);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &back, nullptr), D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(back, nullptr, nullptr, file->GetBufferPointer(), file->GetBufferSize(),
                                              nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK)
        << c.format;
    file->Release();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 16; ++x) {
        const std::uint32_t got =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
        const std::uint32_t want = picture[y * 16 + x];
        if (c.tolerance == 0) {
          EXPECT_EQ(got & c.alphaKept, want & c.alphaKept) << c.format << " at " << x << "," << y;
        } else {
          EXPECT_THAT(got | 0xFF000000u, NearColourWithin(want | 0xFF000000u, c.tolerance)) << "JPEG at " << x << "," << y;
        }
        if (c.alphaKept == 0x00FFFFFF) {
          EXPECT_EQ(got >> 24, 0xFFu) << c.format << ": opaque";
        }
      }
    back->UnlockRect();
    back->Release();
  }
  source->Release();
}

TEST_F(D3DXTexTest, ScreenshotOfTheBackBufferAndItsHalfSizeCopy) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF3060A0, 1.0f, 0);
  const D3DRECT corner{0, 0, 48, 32};
  device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
  const TempDir dir;
  const std::string path = (dir.Path() / "screenshot.jpg").string();
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, target, nullptr, nullptr), D3D_OK);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  Bytes bytes(1 << 16);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  std::remove(path.c_str());
  IDirect3DSurface9* decoded = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &decoded, nullptr), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(decoded, nullptr, nullptr, bytes.data(), static_cast<UINT>(bytes.size()),
                                            nullptr, D3DX_FILTER_NONE, 0, nullptr),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(decoded->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_THAT(at(10, 10), NearColourWithin(0xFFFFFFFF, 6)) << "JPEG";
  EXPECT_THAT(at(80, 50), NearColourWithin(0xFF3060A0, 6)) << "JPEG";
  decoded->UnlockRect();
  decoded->Release();

  // The back buffer copied into a half-size render target (the background picture of menus).
  Target half = MakeTarget(kWidth / 2, kHeight / 2);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(half.surface, nullptr, nullptr, target, nullptr, nullptr, D3DX_DEFAULT, 0), D3D_OK);
  const std::vector<std::uint32_t> copy = ReadTarget(half);
  EXPECT_THAT(copy.at(5 * (kWidth / 2) + 5), NearColour(0xFFFFFFFF));
  EXPECT_THAT(copy.at(25 * (kWidth / 2) + 40), NearColour(0xFF3060A0));
  ReleaseTarget(half);
  target->Release();
}

TEST_F(D3DXTexTest, RenderToSurfaceDrawsWithItsOwnDepthAndPutsTheTargetBack) {
  Target target = MakeTarget(16, 16);
  ID3DXRenderToSurface* rts = nullptr;
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, 16, 16, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &rts), D3D_OK);
  const D3DVIEWPORT9 before{4, 4, 20, 20, 0.0f, 1.0f};
  device_->SetViewport(&before);
  ASSERT_EQ(rts->BeginScene(target.surface, nullptr), D3D_OK);
  D3DVIEWPORT9 inside{};
  device_->GetViewport(&inside);
  EXPECT_EQ(inside.Width, 16u);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
  Use2DState();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  DrawScreenQuad(0, 0, 8, 8, 0xFFFF0000, 0.2f);
  DrawScreenQuad(0, 0, 16, 16, 0xFF00FF00, 0.5f);  // behind the red one
  ASSERT_EQ(rts->EndScene(D3DX_FILTER_NONE), D3D_OK);
  D3DVIEWPORT9 after{};
  device_->GetViewport(&after);
  EXPECT_EQ(after.X, 4u);
  EXPECT_EQ(after.Width, 20u);
  IDirect3DSurface9* current = nullptr;
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &current);
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(current, back);
  current->Release();
  back->Release();
  const std::vector<std::uint32_t> pixels = ReadTarget(target);
  EXPECT_EQ(pixels.at(2 * 16 + 2), 0xFFFF0000u);
  EXPECT_EQ(pixels.at(12 * 16 + 12), 0xFF00FF00u);

  // Its depth buffer is a default-pool resource: released when the device is lost.
  PlatformSimulateDeviceLoss(device_);
  ReleaseTarget(target);
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  rts->OnLostDevice();
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(rts->OnResetDevice(), D3D_OK);
  rts->Release();
}

}  // namespace
