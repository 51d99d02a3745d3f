// The smallest start-up of a window that shows a frame, for the start-up benchmark to put
// beside the game: SDL's video, an 800 x 600 window with an OpenGL 3.3 core context, one
// clear and one swap, then the same line the game prints at its first frame
// (PrintFirstFrameLine) and the end. Exit code 1 when a step fails.
#include <SDL.h>

#include <cstdio>

#include "platform/ProcessStartClock.h"

namespace {

constexpr unsigned COLOR_BUFFER_BIT = 0x4000;
using ClearColorFn = void (*)(float, float, float, float);
using ClearFn = void (*)(unsigned);

int Fail(const char* step) {
  std::fprintf(stderr, "%s: %s\n", step, SDL_GetError());
  SDL_Quit();
  return 1;
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("Corvanex", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 600,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) return Fail("SDL_CreateWindow");
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return Fail("SDL_GL_CreateContext");
  const auto clearColor = reinterpret_cast<ClearColorFn>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  if (clearColor == nullptr || clear == nullptr) return Fail("SDL_GL_GetProcAddress");
  clearColor(0.0f, 0.0f, 0.0f, 1.0f);
  clear(COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  PrintFirstFrameLine();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
