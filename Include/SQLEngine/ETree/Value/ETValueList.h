#pragma once

#include "SQLEngine/ETree/ETNodeListT.h"
#include "SQLEngine/ETree/ETValueExpr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class ETDataRequest;

// An ordered list of shared value expressions (IN lists, WHEN lists,
// argument lists, VALUES rows). Items are appended by the list's builder;
// each operation on an index passes to that item.
class ETValueList : public ETNodeListT<ETNode, ETValueExpr>
{
public:
    ETValueList();
    ~ETValueList() override;

    ET_DECLARE_NODE_OPERATIONS();

    // Over every item in order.
    void Open();
    void Close();
    void Reset();
    void UpdateItems();
    // Whether every item is open (an empty list is).
    bool IsOpen();
    bool IsOpen(int16_t in_index);
    bool MarkCell(size_t in_index);
    bool RetrieveData(size_t in_index, ETDataRequest& io_request);

    // The items as nodes of one class (the WHEN clauses of a CASE), not
    // owned; an item of another class raises the invalid-argument error.
    template <class Item>
    std::vector<Item*> ItemsAs() const
    {
        std::vector<Item*> items;
        items.reserve(m_nodes.size());
        for (const Support::SharedPtr<ETValueExpr>& node : m_nodes)
        {
            Item* item = dynamic_cast<Item*>(node.Get());
            if (nullptr == item)
            {
                SETHROW_INVALID_ARG();
            }
            items.push_back(item);
        }
        return items;
    }
};

} // namespace SQLEngine
} // namespace Tavro
