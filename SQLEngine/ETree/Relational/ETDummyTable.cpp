#include "SQLEngine/ETree/Relational/ETDummyTable.h"

#include "SQLEngine/ETree/ETNodeVisitor.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETDummyTable.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETDummyTable, ET_NT_RX_DUMMY_TABLE, VisitDummyTable)

ETDummyTable::ETDummyTable() : m_hasMoved(false) {}

ETDummyTable::~ETDummyTable() = default;

ETNode* ETDummyTable::GetChild(size_t)
{
    SETHROW_INVALID_OPR_IN("GetChild", SOURCE);
}

void ETDummyTable::Open(const Context&) {}

void ETDummyTable::Close()
{
    m_hasMoved = false;
}

void ETDummyTable::Reset()
{
    m_hasMoved = false;
}

bool ETDummyTable::DoMove(const ETMoveRequest&)
{
    if (m_hasMoved)
    {
        return false;
    }
    m_hasMoved = true;
    return true;
}

bool ETDummyTable::GetRowCount(uint64_t& out_rowCount)
{
    out_rowCount = 1;
    return true;
}

DSI::IColumn* ETDummyTable::GetColumn(uint16_t)
{
    return nullptr;
}

bool ETDummyTable::GetDataNeeded(uint16_t)
{
    return false;
}

void ETDummyTable::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GetBookmark", SOURCE);
}

bool ETDummyTable::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GotoBookmark", SOURCE);
}

bool ETDummyTable::MarkCell(uint16_t)
{
    SETHROW_INVALID_OPR_IN("MarkCell", SOURCE);
}

bool ETDummyTable::RetrieveData(uint16_t, ETDataRequest&)
{
    SETHROW_INVALID_OPR_IN("RetrieveData", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
