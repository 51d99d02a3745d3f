// C runtime behaviour, the counter and result-code names.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/CRuntime.h"
#include "platform/Counter.h"
#include "platform/DxErr.h"

namespace {

std::vector<int> Draw(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(CrtRand());
  return out;
}

TEST(RuntimeTest, RandomNumbersFollowTheClassicGeneratorFromSeedOne) {
  const std::vector<int> classic{41, 18467, 6334, 26500, 19169};
  // A thread that never seeded starts as if seeded with 1.
  std::vector<int> unseeded;
  std::thread([&] { unseeded = Draw(5); }).join();
  EXPECT_EQ(unseeded, classic);

  CrtSrand(1);
  EXPECT_EQ(Draw(5), classic);
  CrtSrand(12345);
  const std::vector<int> a = Draw(1000);
  CrtSrand(12345);
  EXPECT_EQ(Draw(1000), a);
  for (int v : a) {
    ASSERT_GE(v, 0);
    ASSERT_LE(v, CRT_RAND_MAX);
  }
}

TEST(RuntimeTest, CounterCountsNanosecondsAndSleepWaitsAtLeastItsTime) {
  std::int64_t frequency = 0, before = 0, after = 0;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  Sleep(5);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_GE(after - before, 5000000);
}

TEST(RuntimeTest, ResultCodesHaveTheirNames) {
  const std::pair<HRESULT, const char*> names[] = {
      {D3D_OK, "D3D_OK"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "E_FAIL"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {static_cast<HRESULT>(0x88760000u), "Unknown"},
  };
  for (const auto& [hr, name] : names) EXPECT_STREQ(DXGetErrorString9(hr), name);
}

}  // namespace
