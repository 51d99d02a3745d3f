// Ear-clipping triangulation of large simple outlines (star-shaped, seeded, clockwise) at
// 1,000 and 10,000 vertices, to see how the cost grows against n log n. Each run checks
// that it produced n - 2 triangles whose areas add up to the outline's and stops with an
// error when it did not.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/Triangulate.h"

namespace {

// n vertices at decreasing angles with radii between 100 and 1000.
std::unique_ptr<Polygon> StarOutline(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto polygon = std::make_unique<Polygon>();
  for (int i = 0; i < n; ++i) {
    const double a = -(i + 0.5 * unit(rng)) * 6.283185307179586 / n;
    const double r = 100.0 + 900.0 * unit(rng);
    polygon->Insert(Point(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))));
  }
  polygon->Advance(ROTATION_CLOCKWISE);
  return polygon;
}

double TwiceArea(const Polygon& polygon) {
  double sum = 0.0;
  Vertex* v = polygon.Current();
  for (unsigned i = 0; i < polygon.Size(); ++i, v = v->Cw()) {
    const Vertex* w = v->Cw();
    sum += static_cast<double>(v->x) * w->y - static_cast<double>(w->x) * v->y;
  }
  return sum;
}

void BM_TriangulateStarOutline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::unique_ptr<Polygon> outline = StarOutline(n, 42);
  const double expectedArea = TwiceArea(*outline);
  for (auto _ : state) {
    // The copy of the outline (linear) is timed with the triangulation it feeds.
    PolygonList triangles = Triangulate(std::make_unique<Polygon>(*outline));
    state.PauseTiming();
    double area = 0.0;
    for (const auto& t : triangles) area += TwiceArea(*t);
    const bool ok = triangles.size() == static_cast<std::size_t>(n - 2) &&
                    std::fabs(area - expectedArea) <= std::fabs(expectedArea) * 1e-6;
    triangles.clear();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the triangles do not cover the outline");
      break;
    }
  }
  state.SetComplexityN(n);
  state.counters["vertices"] = n;
}

}  // namespace

BENCHMARK(BM_TriangulateStarOutline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
