#pragma once
// Where an event's information record gives its values to a listener that takes them as a
// list of arguments: the script layer's listener puts them on the Lua stack. Values arrive
// in the order they are given.
#include <string_view>

namespace nEvent {

class iEventArgs {
 public:
  // Called with the object that PushThrough was given.
  using Pusher = void (*)(void* object);

  virtual void PushNumber(double value) = 0;
  // A number the program keeps as float; the receiver may convert it its own way (Lua gets
  // the number of the float's shortest decimal form).
  virtual void PushFloat(float value) = 0;
  virtual void PushString(std::string_view value) = 0;
  virtual void PushBool(bool value) = 0;
  // One value that only a layer above the core knows how to make, such as a GUI element
  // given as its Lua object: the receiver calls push with the object, and push puts
  // exactly one value where that layer keeps its arguments. A null object gives the
  // receiver's empty value (nil for Lua) without calling push.
  virtual void PushThrough(Pusher push, void* object) = 0;

  // An object of a class whose Push member puts the object itself (a scriptable object).
  template <class X>
  void PushObject(X* object) {
    PushThrough([](void* self) { static_cast<X*>(self)->Push(); }, object);
  }

 protected:
  ~iEventArgs() = default;
};

}  // namespace nEvent
