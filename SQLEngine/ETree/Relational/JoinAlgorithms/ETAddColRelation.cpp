#include "SQLEngine/ETree/Relational/JoinAlgorithms/ETAddColRelation.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/JoinAlgorithms/ETAddColRelation.cpp";

} // namespace

ETAddColRelation::ETAddColRelation(ETRelationalExpr* in_operand, ETValueList* in_values,
                                   Support::AutoPtr<DSI::IColumns> in_addedColumns, Support::IWarningListener*)
    : m_operand(in_operand),
      m_valueList(in_values),
      m_addedColumns(std::move(in_addedColumns)),
      m_colCount(static_cast<uint16_t>(in_operand->GetColumnCount() + in_values->GetChildCount()))
{
}

ETAddColRelation::~ETAddColRelation() = default;

void ETAddColRelation::AcceptVisitor(ETNodeVisitor*)
{
    SETHROW_INVALID_OPR_IN("AcceptVisitor", SOURCE);
}

ETNodeType ETAddColRelation::GetNodeType() const
{
    return m_operand->GetNodeType();
}

Support::tavro_wstring ETAddColRelation::GetLogString() const
{
    return Support::tavro_wstring("ETAddColRelation");
}

ETNode* ETAddColRelation::GetChild(size_t in_index)
{
    if (0 == in_index)
    {
        return m_operand;
    }
    if (1 == in_index)
    {
        return m_valueList;
    }
    SETHROW_INVALID_ARG_IN(SOURCE);
}

void ETAddColRelation::Open(const Context& in_context)
{
    m_operand->Open(in_context);
    try
    {
        m_valueList->Open();
    }
    catch (...)
    {
        m_operand->Close();
        throw;
    }
}

void ETAddColRelation::Reset()
{
    m_operand->Reset();
    m_valueList->Reset();
}

void ETAddColRelation::Close()
{
    m_operand->Close();
    m_valueList->Close();
}

bool ETAddColRelation::IsOpen()
{
    return m_operand->IsOpen() && m_valueList->IsOpen();
}

bool ETAddColRelation::DoMove(const ETMoveRequest& in_request)
{
    return m_operand->Move(in_request);
}

bool ETAddColRelation::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    const uint16_t operandColumns = m_operand->GetColumnCount();
    if (in_column < operandColumns)
    {
        return m_operand->RetrieveData(in_column, io_request);
    }
    return m_valueList->RetrieveData(in_column - operandColumns, io_request);
}

bool ETAddColRelation::MarkCell(uint16_t in_column)
{
    return (in_column < m_operand->GetColumnCount()) && m_operand->MarkCell(in_column);
}

DSI::IColumn* ETAddColRelation::GetColumn(uint16_t in_column)
{
    TAVRO_ASSERT(in_column < m_colCount);
    const uint16_t operandColumns = m_operand->GetColumnCount();
    return (in_column < operandColumns) ? m_operand->GetColumn(in_column)
                                        : m_addedColumns->GetColumn(static_cast<uint16_t>(in_column - operandColumns));
}

DSI::IColumns* ETAddColRelation::GetColumns()
{
    if (m_columns.IsNull())
    {
        Support::AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns());
        for (uint16_t column = 0; column < m_colCount; ++column)
        {
            columns->AddColumn(Support::AutoPtr<DSI::IColumn>(new AEColumnHolder(GetColumn(column))));
        }
        m_columns = std::move(columns);
    }
    return m_columns.Get();
}

bool ETAddColRelation::GetDataNeeded(uint16_t in_column)
{
    TAVRO_ASSERT(in_column < m_colCount);
    return (in_column >= m_operand->GetColumnCount()) || m_operand->GetDataNeeded(in_column);
}

} // namespace SQLEngine
} // namespace Tavro
