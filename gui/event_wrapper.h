#pragma once

#include "gui/event.h"

// A bound event handler. Widgets own the wrappers subscribed to them and
// delete them through this interface.
class IEventWrapper
{
public:
    virtual ~IEventWrapper() {}
    // True when the event was handled, which stops its routing.
    virtual bool handleEvent(const SEvent& e) = 0;
    // A new copy, owned by the caller.
    virtual IEventWrapper* clone() const = 0;
};

// Binds a member function of T taking a const SEvent& to one object.
template <typename T> class CEventWrapper : public IEventWrapper
{
public:
    typedef bool (T::*Handler)(const SEvent&);

    // userData is kept and copied, never read by the toolkit.
    CEventWrapper(Handler handler, T* object, void* userData)
        : m_handler(handler), m_object(object), m_userData(userData)
    {
    }

    bool handleEvent(const SEvent& e) override { return (m_object->*m_handler)(e); }
    IEventWrapper* clone() const override { return new CEventWrapper<T>(m_handler, m_object, m_userData); }

    void* getUserData() const { return m_userData; }

private:
    Handler m_handler;
    T* m_object;
    void* m_userData;
};

// A new heap wrapper; hand it to CWidget::subscribeEvent, which takes it over.
template <typename T> IEventWrapper* MakeEventWrapper(bool (T::*handler)(const SEvent&), T* object, void* userData)
{
    return new CEventWrapper<T>(handler, object, userData);
}
