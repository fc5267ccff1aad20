#include "SQLEngine/ETree/Results/ETProcedureResult.h"

#include "DSI/ExecutedSQLInfo.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"
#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Statement/ETProcedureCall.h"
#include "Support/Tavro.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

ETProcedureResult::ETProcedureResult(Support::AutoPtr<AEProcedureCall> in_procedureCall,
                                     Support::SharedPtr<ETProcedureCall> in_materializedProcedureCall)
    : m_procedureCall(std::move(in_procedureCall)),
      m_materializedProcedureCall(std::move(in_materializedProcedureCall)),
      m_procedureResult(nullptr)
{
    TAVRO_ASSERT(!m_procedureCall.IsNull());
    TAVRO_ASSERT(!m_materializedProcedureCall.IsNull());
    TAVRO_ASSERT(Procedure().IsOpen());
    m_procedureResult = Procedure().GetCurrentResult();
    TAVRO_ASSERT(DSI::RESULT_SET == m_procedureResult->GetResultType());
}

ETProcedureResult::~ETProcedureResult() = default;

ETProcedure& ETProcedureResult::Procedure() const
{
    ETProcedure* procedure = m_materializedProcedureCall->GetProcedure();
    TAVRO_ASSERT(procedure);
    return *procedure;
}

void ETProcedureResult::CloseCursor()
{
    m_procedureResult->CloseCursor();
    Procedure().Close();
}

void ETProcedureResult::SetCursorType(DSI::DSICursorType in_cursorType)
{
    ETProcedure& procedure = Procedure();
    if (!procedure.IsOpen())
    {
        procedure.Open(ETRelationalExpr::Context(in_cursorType, 0, false));
    }
    m_procedureResult = procedure.GetCurrentResult();
    m_procedureResult->SetCursorType(in_cursorType);
}

bool ETProcedureResult::RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset,
                                     int64_t in_maxSize)
{
    return m_procedureResult->RetrieveData(in_column, io_data, in_offset, in_maxSize);
}

void ETProcedureResult::MarkCell(uint16_t in_column)
{
    m_procedureResult->MarkCell(in_column);
}

bool ETProcedureResult::HasRowCount()
{
    return m_procedureResult->HasRowCount();
}

bool ETProcedureResult::GetRowCount(uint64_t& out_rowCount)
{
    return m_procedureResult->GetRowCount(out_rowCount);
}

DSI::IColumns* ETProcedureResult::GetSelectColumns()
{
    return m_procedureResult->GetSelectColumns();
}

bool ETProcedureResult::Move(DSI::DSIDirection in_direction, int64_t in_offset)
{
    return m_procedureResult->Move(in_direction, in_offset);
}

bool ETProcedureResult::GetDataNeeded(uint16_t in_column)
{
    return m_procedureResult->GetDataNeeded(in_column);
}

void ETProcedureResult::SetDataNeeded(uint16_t in_column, bool in_dataNeeded)
{
    m_procedureResult->SetDataNeeded(in_column, in_dataNeeded);
}

DSI::DSIResultType ETProcedureResult::GetResultType()
{
    return DSI::RESULT_SET;
}

const DSI::ExecutedSQLInfo& ETProcedureResult::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::CALL;
}

} // namespace SQLEngine
} // namespace Tavro
