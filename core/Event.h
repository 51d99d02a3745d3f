#pragma once
// The program's events: nEvent::Event<T> keeps a singly linked list of listeners, newest
// first, and Raise calls each with the event's information record T (an iEventInfo,
// EventInfo.h). A listener calls a member function of an object (ObjectListener) or, added
// by the script layer (script/ScriptListener.h), a Lua function.
//
// Listeners may be added and removed while the event is raised, by themselves too. The
// event keeps one cursor, the listener that the raise in progress calls next:
// - a listener added during a raise goes to the head, before the cursor: this raise does
//   not call it; the next raise calls it first;
// - removing the listener at the cursor moves the cursor to its next, so a removed
//   listener that the raise has not reached yet is skipped;
// - a removed listener is unlinked at once but freed only when the outermost raise ends,
//   so a listener may remove itself from inside its own OnEvent and go on running;
// - a raise from inside a listener runs the whole list and leaves the cursor null, so the
//   outer raise ends after the listener that raised: within one outermost raise no
//   listener runs twice.
// The event must not be destroyed while one of its raises is in progress.
#include <typeinfo>

namespace nScript {
class Function;
}

namespace nEvent {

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
    // True for a listener that calls that Lua function; only script listeners look at it.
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

  // The listener, which the event owns from now on, becomes the first one.
  void AddListener(iListener* listener) {
    listener->m_pNext = m_pHead;
    m_pHead = listener;
  }

  // The object's member function becomes the first listener.
  template <class X, class Y>
  void Subscribe(X* object, void (Y::*method)(T&)) {
    AddListener(new ObjectListener<Y>(object, method, nullptr));
  }

  // Removes every listener of that object and member function.
  template <class X, class Y>
  void RemoveListener(X* object, void (Y::*method)(T&)) {
    using Method = void (Y::*)(T&);
    const Method member = method;
    const void* target = static_cast<const void*>(static_cast<Y*>(object));
    RemoveIf([&](const iListener* node) { return node->IsFor(target, &member, typeid(Method)); });
  }

  // Removes every listener of that Lua function, whatever its self table.
  void RemoveScriptListener(const nScript::Function& function) {
    RemoveIf([&](const iListener* node) { return node->IsForFunction(function); });
  }

  void Raise(T& info) {
    const RaiseScope scope(this);
    iListener* node = m_pHead;
    while (node != nullptr) {
      m_pCursor = node->m_pNext;
      node->OnEvent(info);
      node = m_pCursor;  // read again: a removal or an inner raise may have moved it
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
  // Counts the raises in progress; the outermost one, ending, forgets the cursor and frees
  // the listeners removed meanwhile.
  class RaiseScope {
   public:
    explicit RaiseScope(Event* event) : m_pEvent(event) { ++m_pEvent->m_nRaises; }
    ~RaiseScope() noexcept(false) {
      if (--m_pEvent->m_nRaises != 0) return;
      m_pEvent->m_pCursor = nullptr;
      m_pEvent->FreeRemoved();
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;

   private:
    Event* m_pEvent;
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

  // node is already unlinked: when the raise was due to call it next, it goes on with the
  // one after. While a raise is in progress the node may still be running, so it is kept
  // until the outermost raise ends.
  void Drop(iListener* node) {
    if (m_pCursor == node) m_pCursor = node->m_pNext;
    if (m_nRaises == 0) {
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

  iListener* m_pCursor = nullptr;
  int m_nRaises = 0;
  iListener* m_pRemoved = nullptr;
};

}  // namespace nEvent
