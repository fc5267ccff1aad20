/*
 * Runs a native query as a relational node and passes moves, cell reads and bookmarks on to its
 * result set. Open opens the parameter values and calls Execute, which hands them over with their
 * names and types and keeps the result set in m_resultSet. That pointer is also the open state:
 * null means closed, and Close sets it back to null. Column descriptions and the bookmark size do
 * not depend on it, so they can be asked for before Open.
 */
#include "SQLEngine/ETree/Relational/ETNativeRelationalExpr.h"

#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "SQLEngine/AETree/Relational/AENativeRelationalExpr.h"
#include "SQLEngine/DSIExtNativeResultSet.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtResultSet.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <algorithm>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETNativeRelationalExpr.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETNativeRelationalExpr, ET_NT_RX_NATIVE, VisitNativeRelationalExpr)

ETNativeRelationalExpr::ETNativeRelationalExpr(AENativeRelationalExpr& in_aeNode,
                                               Support::AutoPtr<ETValueList> in_parameters)
    : m_params(std::move(in_parameters)), m_bookmarkSize(0), m_aeNode(in_aeNode)
{
    // Execute pairs names and types by index, so both lists must have the same length.
    if (m_params.IsNull() || (m_aeNode.GetParamNames().size() != m_aeNode.GetParamMetadata().size()))
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    // Taken from the node's native result set before anything is executed; Execute then requires
    // each result set to have the same size.
    m_bookmarkSize = m_aeNode.GetNativeResultSet()->GetBookmarkSize();
    m_expectedColMetadata.DeleteResize(m_aeNode.GetColumnCount(), nullptr);
}

ETNativeRelationalExpr::~ETNativeRelationalExpr() = default;

size_t ETNativeRelationalExpr::GetChildCount() const
{
    // The value list is not shown as a child itself: its values appear as direct children of this
    // node.
    return m_params->GetChildCount();
}

ETNode* ETNativeRelationalExpr::GetChild(size_t in_index)
{
    return m_params->GetChild(in_index);
}

// Used where a closed node means an error in the engine's own logic; OpenResultSetFor reports an
// invalid operation and names it instead.
DSIExtResultSet& ETNativeRelationalExpr::OpenResultSet() const
{
    if (m_resultSet.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    return *m_resultSet;
}

DSIExtResultSet& ETNativeRelationalExpr::OpenResultSetFor(const char* in_operation) const
{
    if (m_resultSet.IsNull())
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE);
    }
    return *m_resultSet;
}

void ETNativeRelationalExpr::Close()
{
    // Closing a closed node does nothing. That is why Execute closes the parameters itself when it
    // fails without a result set: a later Close would return here.
    if (m_resultSet.IsNull())
    {
        return;
    }
    m_params->Close();
    m_resultSet->CloseCursor();
    m_resultSet = Support::SharedPtr<DSIExtResultSet>();
}

bool ETNativeRelationalExpr::IsOpen()
{
    return !m_resultSet.IsNull();
}

// Rewinds the existing result set and does not run the query again; a new execution takes Close
// and then Open.
void ETNativeRelationalExpr::Reset()
{
    DSIExtResultSet& resultSet = OpenResultSet();
    m_params->Reset();
    resultSet.Reset();
}

void ETNativeRelationalExpr::Open(const Context& in_context)
{
    // Opening twice is refused, as Execute would replace the result set without closing its
    // cursor.
    if (!m_resultSet.IsNull())
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    m_params->Open();
    Execute();
    // The driver's rows are not limited: the row limit is the caller's.
    m_resultSet->SetCursorType(in_context.m_cursorType);
}

void ETNativeRelationalExpr::Execute()
{
    TAVRO_ASSERT(!m_params.IsNull());
    const std::vector<Support::SqlTypeMetadata*>& metadata = m_aeNode.GetParamMetadata().GetVector();
    const std::vector<Support::tavro_wstring>& names = m_aeNode.GetParamNames();
    try
    {
        std::vector<DSIExtNamedInputParameterValue> parameters;
        parameters.reserve(metadata.size());
        for (size_t i = 0; i < metadata.size(); ++i)
        {
            parameters.emplace_back(names[i], metadata[i], m_params->GetNode(i));
        }
        m_resultSet = m_aeNode.GetNativeResultSet()->Execute(parameters);
    }
    catch (...)
    {
        // The node stays closed.
        m_params->Close();
        throw;
    }
    // A result set that breaks these stays attached until Close releases it.
    if (m_resultSet.IsNull())
    {
        m_params->Close();
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    const uint16_t columnCount = m_resultSet->GetSelectColumns()->GetColumnCount();
    // Callers may already have used the recorded bookmark size for their buffers, so another size
    // is refused. Extra columns are accepted, but missing ones are not, since the node's column
    // numbers would lead nowhere.
    if ((m_resultSet->GetBookmarkSize() != m_bookmarkSize) || (columnCount < m_aeNode.GetColumnCount()))
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    // Columns beyond the query's are never read.
    const std::vector<uint8_t>& dataNeeded = m_aeNode.GetDataNeededColumns();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        // The size test comes first and covers columns without a flag. With flags 1 and 0 and a
        // result set of three columns, the calls pass true, false, false.
        m_resultSet->SetDataNeeded(column, (column < dataNeeded.size()) && (0 != dataNeeded[column]));
    }
}

DSI::IColumn* ETNativeRelationalExpr::GetColumn(uint16_t in_column)
{
    return m_aeNode.GetColumn(in_column);
}

uint16_t ETNativeRelationalExpr::GetColumnCount()
{
    return m_aeNode.GetColumnCount();
}

bool ETNativeRelationalExpr::GetRowCount(uint64_t& out_rowCount)
{
    // A closed node has no count to give and answers false instead of throwing, leaving
    // out_rowCount unchanged.
    return !m_resultSet.IsNull() && m_resultSet->GetRowCount(out_rowCount);
}

bool ETNativeRelationalExpr::IsOffsetSupported()
{
    return OpenResultSet().IsOffsetSupported();
}

bool ETNativeRelationalExpr::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return OpenResultSetFor("RetrieveData")
        .RetrieveData(in_column, io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
}

bool ETNativeRelationalExpr::MarkCell(uint16_t in_column)
{
    OpenResultSetFor("MarkCell").MarkCell(in_column);
    return true;
}

bool ETNativeRelationalExpr::DoMove(const ETMoveRequest& in_request)
{
    return OpenResultSetFor("DoMove").Move(in_request.m_direction, in_request.m_offset);
}

void ETNativeRelationalExpr::GetBookmark(unsigned char* out_bookmark)
{
    OpenResultSet().GetBookmark(out_bookmark);
}

uint32_t ETNativeRelationalExpr::GetBookmarkSize()
{
    return m_bookmarkSize;
}

bool ETNativeRelationalExpr::GotoBookmark(const unsigned char* in_bookmark)
{
    return OpenResultSet().GotoBookmark(in_bookmark);
}

// Collects the node's column types in column order and passes them on with m_expectedColMetadata,
// which the constructor sized to the same column count. It works on the node's native result set,
// not on m_resultSet, so the query need not be open.
bool ETNativeRelationalExpr::UpdateColMetadata()
{
    std::vector<Support::SqlTypeMetadata*> columns;
    for (uint16_t column = 0, count = m_aeNode.GetColumnCount(); column < count; ++column)
    {
        columns.push_back(m_aeNode.GetColumn(column)->GetMetadata());
    }
    return m_aeNode.GetNativeResultSet()->UpdateColMetadata(columns, m_expectedColMetadata);
}

} // namespace SQLEngine
} // namespace Tavro
