// The list type of the string and binary column values of a columnar row set:
// a std::vector whose strings are not freed when the list is cleared or
// destroyed but kept, with their heap buffers, in a small pool of the thread
// and handed out again when a list of the same thread grows. The generated
// reader of every fetched page first clears (or destroys) the last page's
// lists and then fills lists of the same shape, one string per cell: with
// the pool the strings keep their buffers from page to page and a cell costs
// a copy of its bytes, not an allocation and a free (the generated reader
// reads each cell through ReadStringCell or ReadBinaryCell, see FixRecycledListReads.cmake). Everything else is the
// vector's; code that reads the values as a std::vector keeps doing so.
//
// A thread that reads pages only the column readers look at may ask for the
// cells packed (PackedCells::Scope around the receive): a list read then
// keeps its cells one after the other in one buffer, with the offsets of
// their ends, and its vector stays empty; such a list is read through
// IsPacked(), CellCount() and Cell().
#pragma once

#include <thrift/TToString.h>
#include <thrift/protocol/TProtocol.h>
#include <thrift/protocol/TProtocolException.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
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

    // Keeps the buffers of a packed list (its bytes and its offsets) when
    // there is room; both are left empty.
    void GivePacked(std::string& io_bytes, std::vector<int32_t>& io_offsets)
    {
        const size_t capacity = io_bytes.capacity() + io_offsets.capacity() * sizeof(int32_t);
        if (m_packed.size() >= MAX_PACKED_LISTS || m_bytes + capacity > MAX_POOLED_BYTES)
        {
            return;
        }
        try
        {
            m_packed.emplace_back(std::move(io_bytes), std::move(io_offsets));
        }
        catch (...)
        {
            return;
        }
        m_bytes += capacity;
    }

    // Puts pooled packed buffers, emptied, into io_bytes and io_offsets when
    // some are left.
    void TakePacked(std::string& io_bytes, std::vector<int32_t>& io_offsets)
    {
        if (m_packed.empty())
        {
            return;
        }
        io_bytes = std::move(m_packed.back().first);
        io_offsets = std::move(m_packed.back().second);
        m_packed.pop_back();
        m_bytes -= io_bytes.capacity() + io_offsets.capacity() * sizeof(int32_t);
        io_bytes.clear();
        io_offsets.clear();
    }

private:
    static constexpr size_t MAX_STRING_CAPACITY = 4096;
    static constexpr size_t MAX_POOLED_BYTES = 8u * 1024u * 1024u;
    // A few pages' worth of columns.
    static constexpr size_t MAX_PACKED_LISTS = 64;

    std::vector<std::string> m_strings;
    std::vector<std::pair<std::string, std::vector<int32_t>>> m_packed;
    size_t m_bytes = 0;
};

// Whether the lists this thread reads now pack their cells.
class PackedCells
{
public:
    // Asks for packed cells (or, with false, for strings) on this thread
    // until it ends; scopes nest.
    class Scope
    {
    public:
        explicit Scope(bool in_isPacked) : m_previous(Flag()) { Flag() = in_isPacked; }
        ~Scope() { Flag() = m_previous; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const bool m_previous;
    };

    static bool IsRequested() { return Flag(); }

private:
    static bool& Flag()
    {
        thread_local bool isPacked = false;
        return isPacked;
    }
};

template <class T>
class RecycledList : public std::vector<T>
{
    static_assert(std::is_same<T, std::string>::value, "only strings are recycled");

public:
    using Base = std::vector<T>;
    using Base::Base;

    RecycledList() = default;
    RecycledList(const RecycledList&) = default;
    RecycledList(RecycledList&& io_other) noexcept
        : Base(std::move(io_other)),
          m_isPacked(io_other.m_isPacked),
          m_packedBytes(std::move(io_other.m_packedBytes)),
          m_packedEnds(std::move(io_other.m_packedEnds))
    {
        io_other.ForgetPacked();
    }
    RecycledList& operator=(const RecycledList&) = default;
    // Assigned cells replace packed ones.
    RecycledList& operator=(const Base& in_cells)
    {
        GiveAll();
        Base::operator=(in_cells);
        return *this;
    }
    RecycledList& operator=(Base&& io_cells)
    {
        GiveAll();
        Base::operator=(std::move(io_cells));
        return *this;
    }
    RecycledList& operator=(std::initializer_list<T> in_cells)
    {
        GiveAll();
        Base::operator=(in_cells);
        return *this;
    }
    RecycledList& operator=(RecycledList&& io_other) noexcept
    {
        GiveAll();
        Base::operator=(std::move(io_other));
        m_isPacked = io_other.m_isPacked;
        m_packedBytes = std::move(io_other.m_packedBytes);
        m_packedEnds = std::move(io_other.m_packedEnds);
        io_other.ForgetPacked();
        return *this;
    }
    ~RecycledList() { GiveAll(); }

    void clear() noexcept
    {
        GiveAll();
        Base::clear();
    }

    // The list was read with its cells packed: its vector is empty.
    bool IsPacked() const { return m_isPacked; }

    // The cells, packed or not.
    size_t CellCount() const { return m_isPacked ? m_packedEnds.size() - 1 : this->size(); }

    std::string_view Cell(size_t in_index) const
    {
        if (!m_isPacked)
        {
            return (*this)[in_index];
        }
        const int32_t begin = m_packedEnds[in_index];
        return std::string_view(m_packedBytes.data() + begin, static_cast<size_t>(m_packedEnds[in_index + 1] - begin));
    }

    // Of a packed list: its bytes, and CellCount() + 1 offsets into them,
    // each cell from one offset to the next.
    const char* PackedBytes() const { return m_packedBytes.data(); }
    const int32_t* PackedOffsets() const { return m_packedEnds.data(); }

    // The generated reader reads each cell through these: into the next
    // element, or packed when this thread asked for it as the list began.
    // Templates on the protocol: a reader generated for the driver's own
    // protocol reads each cell through its inline reads, with no virtual call.
    template <class Protocol>
    uint32_t ReadStringCell(Protocol& io_protocol)
    {
        return StartsPacked() ? ReadPacked(io_protocol, false) : io_protocol.readString(AppendRecycled());
    }

    template <class Protocol>
    uint32_t ReadBinaryCell(Protocol& io_protocol)
    {
        return StartsPacked() ? ReadPacked(io_protocol, true) : io_protocol.readBinary(AppendRecycled());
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
    // True for the cells of a packed list, and for the first cell of a list
    // this thread reads packed.
    bool StartsPacked()
    {
        if (m_isPacked || !this->empty() || !PackedCells::IsRequested())
        {
            return m_isPacked;
        }
        m_isPacked = true;
        if (RecycledStringPool* pool = RecycledStringPool::OfThisThread())
        {
            pool->TakePacked(m_packedBytes, m_packedEnds);
        }
        m_packedEnds.assign(1, 0);
        return true;
    }

    // The cell is read as the protocol reads any string (its checks of
    // length and of the bytes left stand), then appended.
    template <class Protocol>
    uint32_t ReadPacked(Protocol& io_protocol, bool in_isBinary)
    {
        const uint32_t read = in_isBinary ? io_protocol.readBinary(m_cell) : io_protocol.readString(m_cell);
        if (m_cell.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()) - m_packedBytes.size())
        {
            throw apache::thrift::protocol::TProtocolException(apache::thrift::protocol::TProtocolException::SIZE_LIMIT);
        }
        m_packedBytes.append(m_cell);
        m_packedEnds.push_back(static_cast<int32_t>(m_packedBytes.size()));
        return read;
    }

    void ForgetPacked() noexcept
    {
        m_isPacked = false;
        m_packedBytes.clear();
        m_packedEnds.clear();
    }

    void GiveAll() noexcept
    {
        RecycledStringPool* pool = RecycledStringPool::OfThisThread();
        if (m_isPacked && nullptr != pool)
        {
            pool->GivePacked(m_packedBytes, m_packedEnds);
        }
        ForgetPacked();
        if (this->empty() || nullptr == pool)
        {
            return;
        }
        for (std::string& text : *this)
        {
            pool->Give(text);
        }
    }

    bool m_isPacked = false;
    std::string m_packedBytes;
    std::vector<int32_t> m_packedEnds;
    // The cell being read into a packed list.
    std::string m_cell;
};

// Equal when their cells are, packed or not.
template <class T>
bool operator==(const RecycledList<T>& in_left, const RecycledList<T>& in_right)
{
    if (!in_left.IsPacked() && !in_right.IsPacked())
    {
        return static_cast<const std::vector<T>&>(in_left) == static_cast<const std::vector<T>&>(in_right);
    }
    if (in_left.CellCount() != in_right.CellCount())
    {
        return false;
    }
    for (size_t i = 0; i < in_left.CellCount(); ++i)
    {
        if (in_left.Cell(i) != in_right.Cell(i))
        {
            return false;
        }
    }
    return true;
}

template <class T>
bool operator!=(const RecycledList<T>& in_left, const RecycledList<T>& in_right)
{
    return !(in_left == in_right);
}

// Printed as the vector is, for the generated records' printTo; a packed
// list as the vector it would be.
template <class T>
std::ostream& operator<<(std::ostream& io_out, const RecycledList<T>& in_list)
{
    if (!in_list.IsPacked())
    {
        return io_out << apache::thrift::to_string(static_cast<const std::vector<T>&>(in_list));
    }
    std::vector<T> cells;
    for (size_t i = 0; i < in_list.CellCount(); ++i)
    {
        cells.emplace_back(in_list.Cell(i));
    }
    return io_out << apache::thrift::to_string(cells);
}

} // namespace Thrift
} // namespace Tavro
