#pragma once
// The named views at which the game's frame is timed: where the hero stands on the world map
// and how the camera orbits him, or the battle as its first turn shows it. The benchmarks,
// their check and the game's own frame timing (TIMED_VIEW_VARIABLE beside
// CORVANEX_TIME_FRAMES) all take their views from here, so that they time the same picture.
// A timed view parks the cursor first: resting at a screen edge it would turn the world-map
// camera, and over the battle field it would pick creatures every frame. The benchmarks' own
// helpers around the views live with them (bench/BenchViews.h).
#include <span>
#include <string>

inline constexpr const char* TIMED_VIEW_VARIABLE = "CORVANEX_TIME_VIEW";

enum E_TIMED_VIEW_PLACE {
  TVP_WORLD_MAP = 0,  // the hero and the camera are put where the view says
  TVP_BATTLE = 1,     // the camera the battle gives the player's first turn, kept
};

struct ST_TIMED_VIEW {
  const char* m_pName;   // the view's value of TIMED_VIEW_VARIABLE
  const char* m_pTitle;  // what the picture shows
  E_TIMED_VIEW_PLACE m_ePlace;
  // The world map: the hero's place and heading (degrees), the camera's pitch (negative
  // looks down), yaw (0 looks north, along +z) and distance from the hero.
  float m_fHeroX;
  float m_fHeroZ;
  float m_fHeroYaw;
  float m_fPitch;
  float m_fYaw;
  float m_fDistance;
};

class CTimedViews {
 public:
  // Every view, the world map's first.
  static std::span<const ST_TIMED_VIEW> All();
  // The view of that name; null for any other.
  static const ST_TIMED_VIEW* Find(const std::string& name);

  // The world-map view the variable's value names; null when it asks for none (unset,
  // empty) or is not understood.
  static const ST_TIMED_VIEW* ParseValue(const char* value);
  // The line telling that the value is not understood (ending in a newline, naming the
  // views it understands); empty for an unset or empty value and for a world-map view.
  static std::string ValueNotice(const char* value);

  // Puts the world level's hero and the camera at the view; false without a current world
  // level, its hero or the camera, or for a battle view.
  static bool ApplyWorldView(const ST_TIMED_VIEW& view);

  // For the running game, once a frame before the scene's update: the first frame each new
  // world level is current (a level rebuilt by a load included), the view
  // TIMED_VIEW_VARIABLE names is applied and the cursor parked in the middle of the screen,
  // over the hero; nothing without one.
  void ApplyAskedViewOnce();

 private:
  int m_nViewedLevel = 0;  // the number of the world level the variable was last read for
};
