#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/kscommon/exception.h"

// A typed value held by a CDataStore.
class IParam
{
public:
    virtual ~IParam() {}
    // Run-time name of the held type: equal for equal types, different otherwise.
    virtual const char* getType() const = 0;
    // A new copy, owned by the caller.
    virtual IParam* clone() const = 0;
};

template <typename T> class CParam : public IParam
{
public:
    explicit CParam(const T& value) : m_value(value) {}

    const char* getType() const override { return typeid(T).name(); }
    IParam* clone() const override { return new CParam<T>(m_value); }

    const T& getValue() const { return m_value; }

private:
    T m_value;
};

// String-keyed map of typed values. The store owns its values (copying a store
// clones them); pointer values are stored as plain pointers, their targets are
// not owned.
class CDataStore
{
public:
    CDataStore() = default;
    CDataStore(const CDataStore& other)
    {
        for (const auto& entry : other.m_values)
            m_values[entry.first].reset(entry.second->clone());
    }
    // All or nothing: a clone that throws leaves this store as it was.
    CDataStore& operator=(const CDataStore& other)
    {
        if (this != &other) {
            CDataStore copy(other);
            m_values.swap(copy.m_values);
        }
        return *this;
    }
    virtual ~CDataStore() = default;

    // Replaces any entry of the key, whatever its type, with a copy of value.
    template <typename T> void set(std::string key, const T& value)
    {
        std::unique_ptr<IParam> param(new CParam<T>(value));
        m_values[key] = std::move(param);
    }

    // False (out untouched) for a missing key; throws CException -1 when the
    // stored value is not exactly a T.
    template <typename T> bool get(std::string key, T& out) const
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return false;
        const CParam<T>* typed = dynamic_cast<const CParam<T>*>(it->second.get());
        if (typed == nullptr)
            throw CException(-1, "CDataStore::get: Invalid type for key %s: Expected %s, got %s\n", key.c_str(),
                             it->second->getType(), typeid(T).name());
        out = typed->getValue();
        return true;
    }

    // Deletes the key's value; a missing key is no error.
    void erase(const std::string& key) { m_values.erase(key); }

private:
    std::map<std::string, std::unique_ptr<IParam>> m_values;
};
