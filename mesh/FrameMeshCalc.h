#pragma once
// The scratch arrays of the CPU skinning, shared by every skeleton sub-object: transformed
// points and transformed normals, each grown to the largest point count any sub-object has
// registered before it is handed out. Asking for an array while that count is 0 raises
// std::out_of_range "invalid vector<T> subscript".
//
// The world level creates the instance when it is built; a sub-object loaded before that
// creates it itself (Create returns the existing one otherwise). Destroy deletes it.
#include <cstddef>
#include <vector>

#include "core/Singleton.h"
#include "platform/D3DX9Math.h"

class FrameMeshCalc : public Singleton<FrameMeshCalc> {
 public:
  static FrameMeshCalc* Create();
  static void Destroy();

  FrameMeshCalc(const FrameMeshCalc&) = delete;
  FrameMeshCalc& operator=(const FrameMeshCalc&) = delete;
  ~FrameMeshCalc() noexcept(false) override;

  // Raises the largest point count to count.
  void Register(std::size_t count);
  std::size_t GetMaxCount() const { return m_nMaxCount; }

  D3DXVECTOR3* GetPoints() { return Grown(m_Points); }
  D3DXVECTOR3* GetNormals() { return Grown(m_Normals); }

 private:
  FrameMeshCalc() = default;
  D3DXVECTOR3* Grown(std::vector<D3DXVECTOR3>& array);

  std::size_t m_nMaxCount = 0;
  std::vector<D3DXVECTOR3> m_Points;
  std::vector<D3DXVECTOR3> m_Normals;
};
