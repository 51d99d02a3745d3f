// Occlusion queries: the count of pixels that the draws between a query's begin and end got
// past the depth test, with merged draws counted and draws outside the query not; the count
// is answered "not ready" (S_FALSE) without waiting while the draws are not done; calls out
// of order are refused.
#include <functional>

#include "tests/platform/DeviceFixture.h"

namespace {

class OcclusionQueryTest : public DeviceTest {
 protected:
  // Clears colour and depth, begins a scene in 2D state with the depth test on and writing.
  void BeginDepthTestedScene() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  }

  // The count once the device has drawn everything sent to it.
  static DWORD CountWhenDrawn(IDirect3DQuery9* query) {
    gl.Finish();
    DWORD pixels = 12345;
    EXPECT_EQ(query->GetData(&pixels, sizeof pixels, 0), D3D_OK);
    return pixels;
  }
};

TEST_F(OcclusionQueryTest, CountsThePixelsOfTheQueriedDrawsThatPassTheDepthTest) {
  struct Case {
    const char* name;
    std::function<void()> before;   // drawn before the query begins
    std::function<void()> queried;  // drawn between begin and end
    DWORD pixels;
  };
  // A 10 x 8 quad at depth 0.5; its pixels behind a nearer quad fail the depth test.
  const auto quad = [this] { DrawScreenQuad(10, 10, 20, 18, 0xFFFFFFFF, 0.5f); };
  const Case cases[] = {
      {"alone", nullptr, quad, 80},
      {"wholly behind a nearer quad", [this] { DrawScreenQuad(0, 0, 40, 40, 0xFF808080, 0.2f); },
       quad, 0},
      {"its left half behind", [this] { DrawScreenQuad(0, 0, 15, 40, 0xFF808080, 0.2f); }, quad,
       40},
      {"in front of a farther quad", [this] { DrawScreenQuad(0, 0, 40, 40, 0xFF808080, 0.8f); },
       quad, 80},
      {"two draws (merged into one GL draw)", nullptr,
       [this] {
         DrawScreenQuad(10, 10, 20, 18);
         DrawScreenQuad(50, 10, 55, 12);
       },
       90},
      {"colour and depth writes off", nullptr,
       [this] {
         device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
         device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         DrawScreenQuad(10, 10, 20, 18);
         DrawScreenQuad(10, 10, 20, 18);
         device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
       },
       160},
  };
  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->GetType(), D3DQUERYTYPE_OCCLUSION);
  EXPECT_EQ(query->GetDataSize(), sizeof(DWORD));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(BeginDepthTestedScene());
    if (c.before) c.before();
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    c.queried();
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    // Drawn after the end: not counted.
    DrawScreenQuad(60, 30, 70, 40, 0xFFFFFFFF, 0.1f);
    EXPECT_EQ(CountWhenDrawn(query), c.pixels);
    device_->EndScene();
  }
  EXPECT_EQ(query->Release(), 0u);
}

// GL as a renderer that is still drawing answers it, whatever its speed: the count is not
// available yet. Asking GL for the count itself or finishing would wait for the draws; the
// stand-ins note either, and the flushes. The real functions are back when it goes.
class CStillDrawing {
 public:
  CStillDrawing() : m_Real(gl) {
    s_pReal = &m_Real;
    s_nWaits = s_nFlushes = 0;
    gl.GetQueryObjectuiv = &GetQueryObjectuiv;
    gl.Finish = &Finish;
    gl.Flush = &Flush;
  }
  ~CStillDrawing() {
    gl.GetQueryObjectuiv = m_Real.GetQueryObjectuiv;
    gl.Finish = m_Real.Finish;
    gl.Flush = m_Real.Flush;
    s_pReal = nullptr;
  }
  CStillDrawing(const CStillDrawing&) = delete;
  CStillDrawing& operator=(const CStillDrawing&) = delete;

  int Waits() const { return s_nWaits; }
  int Flushes() const { return s_nFlushes; }

 private:
  static void APIENTRY GetQueryObjectuiv(GLuint id, GLenum name, GLuint* value) {
    if (name == GL_QUERY_RESULT_AVAILABLE) {
      *value = GL_FALSE;
      return;
    }
    if (name == GL_QUERY_RESULT) ++s_nWaits;
    s_pReal->GetQueryObjectuiv(id, name, value);
  }
  static void APIENTRY Finish() {
    ++s_nWaits;
    s_pReal->Finish();
  }
  static void APIENTRY Flush() {
    ++s_nFlushes;
    s_pReal->Flush();
  }

  GLApi m_Real;
  static inline const GLApi* s_pReal = nullptr;
  static inline int s_nWaits = 0;
  static inline int s_nFlushes = 0;
};

// Asked right after the end of a count while the draws are not done, the query does not wait
// for them: it answers S_FALSE and leaves the buffer alone; with the flush flag it sends the
// queued commands on, so that asking again finds the count. It gives the count once the draws
// are done.
TEST_F(OcclusionQueryTest, AnswersNotReadyWithoutWaitingForTheCountedDraws) {
  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  constexpr int kDraws = 3;
  for (const DWORD flags : {DWORD{0}, D3DGETDATA_FLUSH}) {
    SCOPED_TRACE(flags);
    ASSERT_NO_FATAL_FAILURE(BeginDepthTestedScene());
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    for (int i = 0; i < kDraws; ++i) DrawScreenQuad(0, 0, kWidth, kHeight);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    {
      const CStillDrawing drawing;
      DWORD pixels = 12345;
      EXPECT_EQ(query->GetData(&pixels, sizeof pixels, flags), S_FALSE);
      EXPECT_EQ(pixels, 12345u);
      EXPECT_EQ(drawing.Waits(), 0) << "the query waited for the draws";
      if (flags != 0) EXPECT_GT(drawing.Flushes(), 0) << "the flush flag sent nothing on";
    }
    EXPECT_EQ(CountWhenDrawn(query), static_cast<DWORD>(kDraws) * kWidth * kHeight);
    device_->EndScene();
  }
  EXPECT_EQ(query->Release(), 0u);
}

TEST_F(OcclusionQueryTest, CallsOutOfOrderAreRefused) {
  IDirect3DQuery9* none = nullptr;
  EXPECT_EQ(device_->CreateQuery(static_cast<D3DQUERYTYPE>(8), &none), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK);
  EXPECT_EQ(device_->CreateQuery(static_cast<D3DQUERYTYPE>(8), nullptr), D3DERR_NOTAVAILABLE);

  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
  DWORD pixels = 0;
  EXPECT_EQ(query->GetData(&pixels, sizeof pixels, 0), D3DERR_INVALIDCALL);  // never ended
  EXPECT_EQ(query->Issue(D3DISSUE_END), D3DERR_INVALIDCALL);                 // never begun
  EXPECT_EQ(query->Issue(0), D3DERR_INVALIDCALL);
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  EXPECT_EQ(query->GetData(&pixels, sizeof pixels, 0), D3DERR_INVALIDCALL);  // still counting
  ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
  EXPECT_EQ(query->GetData(&pixels, sizeof pixels - 1, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(query->GetData(nullptr, sizeof pixels, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(CountWhenDrawn(query), 0u);
  // A query left counting is ended with it.
  ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
  EXPECT_EQ(query->Release(), 0u);
}

}  // namespace
