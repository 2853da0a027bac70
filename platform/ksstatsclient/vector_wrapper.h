#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ksstatsclient/exception.h"

namespace KSStatsClient
{

// The element list of the list-shaped wire objects: elements by value, in
// insertion order, with a range-checked index.
template <typename T> class CVectorWrapper
{
public:
    typedef typename std::vector<T>::iterator iterator;
    typedef typename std::vector<T>::const_iterator const_iterator;

    void push_back(const T& element) { m_elements.push_back(element); }
    unsigned int size() const { return static_cast<unsigned int>(m_elements.size()); }
    bool empty() const { return m_elements.empty(); }
    void clear() { m_elements.clear(); }
    iterator erase(iterator position) { return m_elements.erase(position); }

    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

    // An index not below size() throws code 1.
    T& operator[](unsigned int index) { return m_elements[checked(index)]; }
    const T& operator[](unsigned int index) const { return m_elements[checked(index)]; }

protected:
    // For elements that carry an indicator: the first whose indicator has
    // exactly that name, or end().
    iterator findIndicator(const std::string& name)
    {
        return std::find_if(begin(), end(), [&](const T& e) { return e.getIndicator().getName() == name; });
    }
    const_iterator findIndicator(const std::string& name) const
    {
        return std::find_if(begin(), end(), [&](const T& e) { return e.getIndicator().getName() == name; });
    }
    // Erases the first element of that indicator name; false when there is none.
    bool eraseIndicator(const std::string& name)
    {
        iterator present = findIndicator(name);
        if (present == end())
            return false;
        erase(present);
        return true;
    }

private:
    unsigned int checked(unsigned int index) const
    {
        if (index >= m_elements.size())
            throw CException(CException::EEC_GENERAL,
                             std::string("[ KSStatsClient::CVectorWrapper::operator[] ] - \"index\" fuera de rango"));
        return index;
    }

    std::vector<T> m_elements;
};

} // namespace KSStatsClient
