// What the generator records per node of the tree it renders: the node's
// number in pre-order and the query scope it belongs to. Every set of nodes
// whose order decides the written text is ordered by the pre-order number,
// never by address, so that one statement generates one text in every run
// and process.
#pragma once

#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>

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
    struct Entry
    {
        uint32_t m_preOrder;
        SQLizerQueryScope* m_scope;
    };

    std::unordered_map<const SQLEngine::AENode*, Entry> m_entries;
};

// Orders nodes by their pre-order number in one index.
class SQLizerPreOrderLess
{
public:
    explicit SQLizerPreOrderLess(const SQLizerNodeIndex* in_index = nullptr) : m_index(in_index) {}

    bool operator()(const SQLEngine::AENode* in_left, const SQLEngine::AENode* in_right) const
    {
        return (in_left != in_right) && (m_index->GetPreOrder(in_left) < m_index->GetPreOrder(in_right));
    }

private:
    const SQLizerNodeIndex* m_index;
};

template <class Node>
using SQLizerNodeSet = std::set<Node*, SQLizerPreOrderLess>;

} // namespace SQLizer
} // namespace Tavro
