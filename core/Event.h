#pragma once
// The program's events: nEvent::Event<T> keeps a singly linked list of listeners, newest
// first, and Raise calls each with the event's information record T. A listener calls a
// member function of an object (ObjectListener) or a Lua function (ScriptListener, which
// receives the values that the record's Push puts on the Lua stack).
//
// Listeners may be added and removed while the event is raised, by themselves too:
// - a listener added during a raise is not called by it (it is at the head, behind the
//   raise's place); the next raise calls it first;
// - a removed listener that this raise has not reached yet is skipped;
// - a removed listener is unlinked at once but freed only when the outermost raise ends,
//   so a listener may remove itself from inside its own OnEvent;
// - each raise keeps its own place, so a raise from inside a listener runs completely and
//   the outer raise then goes on with the listeners after the one that raised.
// The event must not be destroyed while one of its raises is in progress.
#include <cstdint>
#include <typeinfo>

#include "script/Function.h"
#include "script/TableGive.h"

namespace nEvent {

// The base of every information record: Push puts the record's values on the Lua stack as
// the arguments of a script listener.
class iEventInfo {
 public:
  virtual ~iEventInfo() = default;
  virtual nScript::TableGive Push() = 0;
};

// An event without data.
class NullInfo : public iEventInfo {
 public:
  nScript::TableGive Push() override { return nScript::TableGive(); }
};

template <class T>
class Event {
 public:
  class iListener {
   public:
    explicit iListener(iListener* next) : m_pNext(next) {}
    virtual ~iListener() noexcept(false) = default;
    iListener(const iListener&) = delete;
    iListener& operator=(const iListener&) = delete;

    // A copy of this listener followed by next.
    virtual iListener* Clone(iListener* next) const = 0;
    virtual void OnEvent(T& info) = 0;
    virtual bool IsForFunction(const nScript::Function& /*function*/) const { return false; }
    // member points at a pointer to member function whose type is memberType.
    virtual bool IsFor(const void* /*object*/, const void* /*member*/, const std::type_info& /*memberType*/) const {
      return false;
    }

    iListener* m_pNext;
  };

  template <class X>
  class ObjectListener : public iListener {
   public:
    using Method = void (X::*)(T&);

    ObjectListener(X* object, Method method, iListener* next) : iListener(next), m_pObject(object), m_pMethod(method) {}

    iListener* Clone(iListener* next) const override { return new ObjectListener(m_pObject, m_pMethod, next); }
    void OnEvent(T& info) override { (m_pObject->*m_pMethod)(info); }
    bool IsFor(const void* object, const void* member, const std::type_info& memberType) const override {
      return memberType == typeid(Method) && object == static_cast<const void*>(m_pObject) &&
             *static_cast<const Method*>(member) == m_pMethod;
    }

    X* m_pObject;
    Method m_pMethod;
  };

  class ScriptListener : public iListener {
   public:
    ScriptListener(const nScript::Function& function, iListener* next) : iListener(next), m_Function(function) {}

    iListener* Clone(iListener* next) const override { return new ScriptListener(m_Function, next); }
    // Unprotected like every call into Lua; the function's results are dropped.
    void OnEvent(T& info) override {
      const nScript::TableGive args = info.Push();
      m_Function.CallWith(args, 0);
    }
    bool IsForFunction(const nScript::Function& function) const override { return m_Function == function; }

    nScript::Function m_Function;
  };

  Event() = default;
  // Copies the listeners, in their order.
  Event(const Event& other) {
    iListener** link = &m_pHead;
    for (const iListener* node = other.m_pHead; node != nullptr; node = node->m_pNext) {
      *link = node->Clone(nullptr);
      link = &(*link)->m_pNext;
    }
  }
  Event& operator=(const Event&) = delete;
  ~Event() { Clear(); }

  // The object's member function becomes the first listener.
  template <class X, class Y>
  void Subscribe(X* object, void (Y::*method)(T&)) {
    m_pHead = new ObjectListener<Y>(object, method, m_pHead);
  }

  // The Lua function (with its self table, when bound) becomes the first listener.
  void AddScriptListener(const nScript::Function& function) { m_pHead = new ScriptListener(function, m_pHead); }

  // Removes every listener of that object and member function.
  template <class X, class Y>
  void RemoveListener(X* object, void (Y::*method)(T&)) {
    using Method = void (Y::*)(T&);
    const Method member = method;
    const void* target = static_cast<const void*>(static_cast<Y*>(object));
    RemoveIf([&](const iListener* node) { return node->IsFor(target, &member, typeid(Method)); });
  }

  // Removes every listener of that Lua function (whatever its self table).
  void RemoveScriptListener(const nScript::Function& function) {
    RemoveIf([&](const iListener* node) { return node->IsForFunction(function); });
  }

  void Raise(T& info) {
    RaiseFrame frame{m_pHead, m_pRaises};
    m_pRaises = &frame;
    const RaiseEnd end{this, &frame};
    while (iListener* node = frame.cursor) {
      frame.cursor = node->m_pNext;
      node->OnEvent(info);
    }
  }

  // Removes every listener, first to last.
  void Clear() {
    while (iListener* node = m_pHead) {
      m_pHead = node->m_pNext;
      Drop(node);
    }
  }

  bool IsEmpty() const { return m_pHead == nullptr; }

  iListener* m_pHead = nullptr;

 private:
  // The place of one raise in progress; raises in progress form a stack.
  struct RaiseFrame {
    iListener* cursor;
    RaiseFrame* outer;
  };

  struct RaiseEnd {
    Event* event;
    RaiseFrame* frame;
    ~RaiseEnd() noexcept(false) {
      event->m_pRaises = frame->outer;
      if (event->m_pRaises == nullptr) event->FreeRemoved();
    }
  };

  template <class Pred>
  void RemoveIf(Pred matches) {
    while (m_pHead != nullptr && matches(m_pHead)) {
      iListener* node = m_pHead;
      m_pHead = node->m_pNext;
      Drop(node);
    }
    for (iListener* current = m_pHead; current != nullptr && current->m_pNext != nullptr;) {
      iListener* next = current->m_pNext;
      if (matches(next)) {
        current->m_pNext = next->m_pNext;
        Drop(next);
      } else {
        current = next;
      }
    }
  }

  // node is already unlinked: raises that were due to call it next skip it. While a raise is
  // in progress the node may still be running, so it is kept until the outermost raise ends.
  void Drop(iListener* node) {
    for (RaiseFrame* frame = m_pRaises; frame != nullptr; frame = frame->outer) {
      if (frame->cursor == node) frame->cursor = node->m_pNext;
    }
    if (m_pRaises == nullptr) {
      delete node;
      return;
    }
    node->m_pNext = m_pRemoved;
    m_pRemoved = node;
  }

  void FreeRemoved() {
    while (iListener* node = m_pRemoved) {
      m_pRemoved = node->m_pNext;
      delete node;
    }
  }

  RaiseFrame* m_pRaises = nullptr;
  iListener* m_pRemoved = nullptr;
};

}  // namespace nEvent

// A key event: the key code.
class evKeyInfo : public nEvent::iEventInfo {
 public:
  explicit evKeyInfo(std::uint8_t key = 0) : m_nKey(key) {}
  nScript::TableGive Push() override {
    nScript::TableGive args;
    args << static_cast<int>(m_nKey);
    return args;
  }

  std::uint8_t m_nKey;
};

// A mouse movement: dx, dy and the wheel, pushed in this order.
class evMoveInfo : public nEvent::iEventInfo {
 public:
  evMoveInfo(float dx = 0.0f, float dy = 0.0f, float dwheel = 0.0f) : m_fDX(dx), m_fDY(dy), m_fDWheel(dwheel) {}
  nScript::TableGive Push() override {
    nScript::TableGive args;
    args << m_fDX << m_fDY << m_fDWheel;
    return args;
  }

  float m_fDX;
  float m_fDY;
  float m_fDWheel;
};
