// What the generator records per node of the tree it renders: the node's
// number in pre-order and the query scope it belongs to. Every set of nodes
// whose order decides the written text is ordered by the pre-order number,
// never by address, so that one statement generates one text in every run
// and process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {
class AENode;
} // namespace SQLEngine

namespace SQLizer {

class SQLizerQueryScope;

class SQLizerNodeIndex
{
public:
    // The number of a node the index has not seen: after every numbered one.
    static constexpr uint32_t UNNUMBERED = std::numeric_limits<uint32_t>::max();

    SQLizerNodeIndex() = default;
    SQLizerNodeIndex(const SQLizerNodeIndex&) = delete;
    SQLizerNodeIndex& operator=(const SQLizerNodeIndex&) = delete;

    // Gives the node its number and scope; a node met again (the same tree
    // indexed anew) is overwritten.
    void Record(const SQLEngine::AENode* in_node, uint32_t in_preOrder, SQLizerQueryScope* in_scope);
    void SetScope(const SQLEngine::AENode* in_node, SQLizerQueryScope* in_scope);
    // Drops every node's scope and keeps the numbers, which a rebuild over
    // the same tree gives again.
    void ForgetScopes();

    uint32_t GetPreOrder(const SQLEngine::AENode* in_node) const;
    // Null for a node outside the tree.
    SQLizerQueryScope* GetScope(const SQLEngine::AENode* in_node) const;

private:
    // An open-addressing table: the records of a tree of thousands of nodes
    // lie in one array, read once per node of every construction. Nodes are
    // never removed, so probing needs no markers of removal.
    struct Slot
    {
        const SQLEngine::AENode* m_node;
        uint32_t m_preOrder;
        SQLizerQueryScope* m_scope;
    };

    // The node's slot, or the empty slot where it would go.
    size_t Find(const SQLEngine::AENode* in_node) const;
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    // Turns a hash into a slot number of the current table.
    unsigned m_shift = 64;
};

// A set of nodes in the order of their pre-order numbers in one index.
// Nodes are mostly added in pre-order, so an addition is mostly an append;
// a membership test is one number lookup and a binary search.
template <class Node>
class SQLizerNodeSet
{
    using Entry = std::pair<uint32_t, Node*>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        using pointer = Node* const*;
        using reference = Node* const&;

        explicit const_iterator(typename std::vector<Entry>::const_iterator in_at) : m_at(in_at) {}
        reference operator*() const { return m_at->second; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& in_other) const { return m_at == in_other.m_at; }
        bool operator!=(const const_iterator& in_other) const { return m_at != in_other.m_at; }

    private:
        typename std::vector<Entry>::const_iterator m_at;
    };

    explicit SQLizerNodeSet(const SQLizerNodeIndex* in_index) : m_index(in_index) {}

    // False when the node is a member already.
    bool insert(Node* in_node)
    {
        const uint32_t number = m_index->GetPreOrder(in_node);
        if (m_entries.empty() || (m_entries.back().first < number))
        {
            m_entries.emplace_back(number, in_node);
            return true;
        }
        auto at = LowerBound(number);
        for (auto same = at; (m_entries.end() != same) && (number == same->first); ++same)
        {
            if (in_node == same->second)
            {
                return false;
            }
        }
        m_entries.emplace(at, number, in_node);
        return true;
    }

    size_t count(const SQLEngine::AENode* in_node) const
    {
        const uint32_t number = m_index->GetPreOrder(in_node);
        for (auto same = LowerBound(number); (m_entries.end() != same) && (number == same->first); ++same)
        {
            if (in_node == same->second)
            {
                return 1;
            }
        }
        return 0;
    }

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    const_iterator begin() const { return const_iterator(m_entries.begin()); }
    const_iterator end() const { return const_iterator(m_entries.end()); }

private:
    typename std::vector<Entry>::const_iterator LowerBound(uint32_t in_number) const
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), in_number,
                                [](const Entry& in_entry, uint32_t in_key) { return in_entry.first < in_key; });
    }

    typename std::vector<Entry>::iterator LowerBound(uint32_t in_number)
    {
        return std::lower_bound(m_entries.begin(), m_entries.end(), in_number,
                                [](const Entry& in_entry, uint32_t in_key) { return in_entry.first < in_key; });
    }

    std::vector<Entry> m_entries;
    const SQLizerNodeIndex* m_index;
};

} // namespace SQLizer
} // namespace Tavro
