// The banners' list: ordered by squared distance from the camera's eye, farthest first,
// before every update, so that its render draws the farthest banner first; objects keep
// their links (they can still leave the list) after the sort.
#include "tactic/StandardList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/RenderObject3D.h"

namespace {

// A placed object that notes its name when drawn.
class CNotedObject : public CRenderObject3D {
 public:
  CNotedObject(const std::string& name, const D3DXVECTOR3& at, std::vector<std::string>* drawn) : m_pDrawn(drawn) {
    m_sName = name;
    m_vPosition = at;
  }
  void Render() override { m_pDrawn->push_back(m_sName); }

 private:
  std::vector<std::string>* m_pDrawn;
};

std::vector<std::string> Order(const StandardList& list) {
  std::vector<std::string> names;
  for (const CUpdateObject* object : list.GetObjects()) names.push_back(object->GetName());
  return names;
}

}  // namespace

TEST(StandardList, UpdateOrdersTheBannersFarthestFromTheEyeFirstAndRenderDrawsThemSo) {
  std::vector<std::string> drawn;
  {
    StandardList list;
    list.AddObject(new CNotedObject("near", D3DXVECTOR3(1, 0, 0), &drawn));
    list.AddObject(new CNotedObject("far", D3DXVECTOR3(0, 0, 90), &drawn));
    list.AddObject(new CNotedObject("middle", D3DXVECTOR3(0, 30, 0), &drawn));
    auto* tied = new CNotedObject("tied", D3DXVECTOR3(-30, 0, 0), &drawn);
    list.AddObject(tied);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->m_vPosition = D3DXVECTOR3(0, 0, 0);
    list.Update(0.0f);
    // Equal distances keep the order they were added in.
    EXPECT_EQ(Order(list), (std::vector<std::string>{"far", "middle", "tied", "near"}));
    list.Render();
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "middle", "tied", "near"}));

    // The eye moves: the order follows at the next update.
    camera->m_vPosition = D3DXVECTOR3(0, 0, 100);
    list.Update(0.0f);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"middle", "tied", "near", "far"}));
    // A sorted object can still leave the list.
    list.RemoveObject(tied);
    delete tied;
    EXPECT_EQ(Order(list), (std::vector<std::string>{"middle", "near", "far"}));
  }
  KillSingleton<CCamera>();
}
