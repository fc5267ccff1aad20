// The list type of the string and binary column values of a columnar row set:
// a std::vector whose strings are not freed when the list is cleared or
// destroyed but kept, with their heap buffers, in a small pool of the thread
// and handed out again when a list of the same thread grows. The generated
// reader of every fetched page first clears (or destroys) the last page's
// lists and then fills lists of the same shape, one string per cell: with
// the pool the strings keep their buffers from page to page and a cell costs
// a copy of its bytes, not an allocation and a free (the generated reader
// reads each cell into AppendRecycled(), see FixRecycledListReads.cmake). Everything else is the
// vector's; code that reads the values as a std::vector keeps doing so.
#pragma once

#include <thrift/TToString.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tavro {
namespace Thrift {

// The strings of one thread waiting to be used again, bounded so that a
// thread never keeps more than a few pages' worth of cells.
class RecycledStringPool
{
public:
    // Null once the thread's pool is gone (lists destroyed at the thread's
    // or the process's end then free their strings).
    static RecycledStringPool* OfThisThread()
    {
        thread_local bool gone = false;
        struct Holder
        {
            RecycledStringPool m_pool;
            bool& m_gone;
            ~Holder() { m_gone = true; }
        };
        if (gone)
        {
            return nullptr;
        }
        thread_local Holder holder{RecycledStringPool(), gone};
        return &holder.m_pool;
    }

    // Takes in_string's buffer when there is room; in_string is left empty.
    void Give(std::string& io_string)
    {
        const size_t capacity = io_string.capacity();
        // A string inside its own object holds no buffer worth keeping.
        if (capacity <= std::string().capacity() || capacity > MAX_STRING_CAPACITY ||
            m_bytes + capacity > MAX_POOLED_BYTES)
        {
            return;
        }
        try
        {
            // A moved string leaves its source empty.
            m_strings.emplace_back(std::move(io_string));
        }
        catch (...)
        {
            return;
        }
        m_bytes += capacity;
    }

    // Puts a pooled buffer, emptied, into io_string when one is left.
    void Take(std::string& io_string)
    {
        if (m_strings.empty())
        {
            return;
        }
        io_string = std::move(m_strings.back());
        m_strings.pop_back();
        m_bytes -= io_string.capacity();
        io_string.clear();
    }

private:
    static constexpr size_t MAX_STRING_CAPACITY = 4096;
    static constexpr size_t MAX_POOLED_BYTES = 8u * 1024u * 1024u;

    std::vector<std::string> m_strings;
    size_t m_bytes = 0;
};

template <class T>
class RecycledList : public std::vector<T>
{
    static_assert(std::is_same<T, std::string>::value, "only strings are recycled");

public:
    using Base = std::vector<T>;
    using Base::Base;
    using Base::operator=;

    RecycledList() = default;
    RecycledList(const RecycledList&) = default;
    RecycledList(RecycledList&&) noexcept = default;
    RecycledList& operator=(const RecycledList&) = default;
    RecycledList& operator=(RecycledList&& io_other) noexcept
    {
        GiveAll();
        Base::operator=(std::move(io_other));
        return *this;
    }
    ~RecycledList() { GiveAll(); }

    void clear() noexcept
    {
        GiveAll();
        Base::clear();
    }

    // New elements are empty strings, with a pooled buffer where one is left.
    void resize(size_t in_size)
    {
        const size_t old = this->size();
        if (in_size <= old)
        {
            Base::resize(in_size);
            return;
        }
        Base::resize(in_size);
        if (RecycledStringPool* pool = RecycledStringPool::OfThisThread())
        {
            for (size_t i = old; i < in_size; ++i)
            {
                pool->Take((*this)[i]);
            }
        }
    }

    // A new empty last element, with a pooled buffer where one is left: the
    // generated reader reads each cell into it.
    T& AppendRecycled()
    {
        this->emplace_back();
        T& cell = this->back();
        if (RecycledStringPool* pool = RecycledStringPool::OfThisThread())
        {
            pool->Take(cell);
        }
        return cell;
    }

private:
    void GiveAll() noexcept
    {
        if (this->empty())
        {
            return;
        }
        if (RecycledStringPool* pool = RecycledStringPool::OfThisThread())
        {
            for (std::string& text : *this)
            {
                pool->Give(text);
            }
        }
    }
};

// Printed as the vector is, for the generated records' printTo.
template <class T>
std::ostream& operator<<(std::ostream& io_out, const RecycledList<T>& in_list)
{
    return io_out << apache::thrift::to_string(static_cast<const std::vector<T>&>(in_list));
}

} // namespace Thrift
} // namespace Tavro
