/*
 * Holds an ordered list of value expressions and passes open, close, reset and update calls on to
 * each item in list order. Cells are marked and read one item at a time, by index.
 */
#include "SQLEngine/ETree/Value/ETValueList.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Tavro {
namespace SQLEngine {

ETValueList::ETValueList() = default;

ETValueList::~ETValueList() = default;

ET_DEFINE_NODE_OPERATIONS(ETValueList, ET_NT_VX_VALUE_LIST, VisitValueList)

void ETValueList::Open()
{
    for (const Support::SharedPtr<ETValueExpr>& item : m_nodes)
    {
        item->Open();
    }
}

void ETValueList::Close()
{
    for (const Support::SharedPtr<ETValueExpr>& item : m_nodes)
    {
        item->Close();
    }
}

void ETValueList::Reset()
{
    for (const Support::SharedPtr<ETValueExpr>& item : m_nodes)
    {
        item->Reset();
    }
}

void ETValueList::UpdateItems()
{
    for (const Support::SharedPtr<ETValueExpr>& item : m_nodes)
    {
        item->Update();
    }
}

bool ETValueList::IsOpen()
{
    for (const Support::SharedPtr<ETValueExpr>& item : m_nodes)
    {
        if (!item->IsOpen())
        {
            return false;
        }
    }
    // An empty list counts as open, since it has no closed item.
    return true;
}

bool ETValueList::IsOpen(int16_t in_index)
{
    // The index is signed, so a negative one has to be caught before the cast turns it into a huge
    // size_t.
    TAVRO_ASSERT(0 <= in_index);
    return GetNode(static_cast<size_t>(in_index))->IsOpen();
}

bool ETValueList::MarkCell(size_t in_index)
{
    return GetNode(in_index)->MarkCell();
}

bool ETValueList::RetrieveData(size_t in_index, ETDataRequest& io_request)
{
    return GetNode(in_index)->RetrieveData(io_request);
}

} // namespace SQLEngine
} // namespace Tavro
