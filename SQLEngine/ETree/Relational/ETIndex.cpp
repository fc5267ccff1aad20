#include "SQLEngine/ETree/Relational/ETIndex.h"

#include "DSI/IColumns.h"
#include "SQLEngine/DSIExtIndex.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETSeekConditionGenerator.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/IIndexMetadata.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETIndex.cpp";

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETIndex, ET_NT_RX_INDEX, VisitIndex)

ETIndex::ETIndex(Support::SharedPtr<DSIExtResultSet> in_table, Support::AutoPtr<DSIExtIndex> in_index,
                 Support::AutoPtr<ETSeekConditionGenerator> in_generator, bool in_isOuterJoinExpr)
    : m_table(std::move(in_table)),
      m_index(std::move(in_index)),
      m_seekConditionGenerator(std::move(in_generator)),
      m_isOpen(false),
      m_isSought(false),
      m_isOuterJoinExpr(in_isOuterJoinExpr),
      m_hasRow(false),
      m_isEmptyRange(false)
{
    TAVRO_ASSERT(!m_table.IsNull());
    TAVRO_ASSERT(!m_index.IsNull());
    // Built once, so that every read maps its column by one lookup.
    m_columnMap.assign(m_table->GetSelectColumns()->GetColumnCount(), SE_INVALID_COLUMN_NUMBER);
    for (const auto& it : m_index->GetIndexMetadata().GetColumnMap())
    {
        TAVRO_ASSERT(it.first < m_columnMap.size());
        TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != it.second);
        m_columnMap[it.first] = it.second;
    }
}

ETIndex::~ETIndex() = default;

size_t ETIndex::GetChildCount() const
{
    return m_seekConditionGenerator.IsNull() ? 0 : 1;
}

ETNode* ETIndex::GetChild(size_t in_index)
{
    if ((0 != in_index) || m_seekConditionGenerator.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return m_seekConditionGenerator.Get();
}

DSIExtIndex& ETIndex::GetIndex() const
{
    TAVRO_ASSERT(!m_index.IsNull());
    return *m_index;
}

void ETIndex::SeekIndex(const DSIExtSeekCondition* in_condition)
{
    m_index->Seek(in_condition);
    m_isSought = true;
}

bool ETIndex::SeekAndReset()
{
    TAVRO_ASSERT(!m_index.IsNull());
    if (!m_seekConditionGenerator.IsNull())
    {
        m_seekConditionGenerator->Reset();
        return Seek();
    }
    m_index->ResetSeek();
    return false;
}

bool ETIndex::Seek()
{
    TAVRO_ASSERT(!m_index.IsNull());
    if (m_seekConditionGenerator.IsNull())
    {
        SeekIndex(nullptr);
        return false;
    }
    switch (m_seekConditionGenerator->GenerateSeekCondition())
    {
    case ET_SEEK_CONDITION_CHANGED:
        m_isEmptyRange = false;
        SeekIndex(&m_seekConditionGenerator->GetGeneratedSeekCondition());
        return true;
    case ET_SEEK_CONDITION_UNCHANGED:
        if (m_isSought)
        {
            m_index->ResetSeek();
            return false;
        }
        m_isEmptyRange = false;
        SeekIndex(&m_seekConditionGenerator->GetGeneratedSeekCondition());
        return true;
    case ET_SEEK_CONDITION_NO_MATCH:
    {
        const bool changed = !m_isEmptyRange;
        m_isEmptyRange = true;
        return changed;
    }
    default:
        SETHROW_INVALID_OPR_IN("Seek", SOURCE);
    }
}

bool ETIndex::MoveToNextRow()
{
    TAVRO_ASSERT(!m_index.IsNull());
    if (!m_isSought)
    {
        Seek();
        m_isSought = true;
    }
    m_hasRow = !m_isEmptyRange && m_index->MoveToNextRow();
    NotifyCacheInvalidationListeners();
    return m_hasRow;
}

uint16_t ETIndex::GetMappedColumnIndex(uint16_t in_column) const
{
    TAVRO_ASSERT(!m_index.IsNull());
    TAVRO_ASSERT(in_column < m_columnMap.size());
    const uint16_t mappedColumn = m_columnMap[in_column];
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != mappedColumn);
    return mappedColumn;
}

void ETIndex::Close()
{
    m_index->Close();
    if (!m_seekConditionGenerator.IsNull())
    {
        m_seekConditionGenerator->Close();
    }
    m_table->CloseCursor();
    m_isOpen = false;
    m_isSought = false;
    m_hasRow = false;
}

void ETIndex::Reset()
{
    SeekAndReset();
}

void ETIndex::Open(const Context& in_context)
{
    if (DSI::DSI_FORWARD_ONLY != in_context.m_cursorType)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    m_index->Open();
    if (!m_seekConditionGenerator.IsNull())
    {
        m_seekConditionGenerator->Open();
    }
    m_isOpen = true;
}

DSI::IColumn* ETIndex::GetColumn(uint16_t in_column)
{
    if (in_column >= GetColumnCount())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return GetColumns()->GetColumn(in_column);
}

DSI::IColumns* ETIndex::GetColumns()
{
    return m_table->GetSelectColumns();
}

uint16_t ETIndex::GetColumnCount()
{
    return GetColumns()->GetColumnCount();
}

bool ETIndex::GetDataNeeded(uint16_t in_column)
{
    return m_table->GetDataNeeded(in_column);
}

bool ETIndex::GetRowCount(uint64_t&)
{
    return false;
}

bool ETIndex::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    TAVRO_ASSERT(io_request.GetSqlData());
    const uint16_t indexColumn = GetMappedColumnIndex(in_column);
    if (m_isOuterJoinExpr && !m_hasRow)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }
    return m_index->RetrieveData(indexColumn, io_request.GetSqlData(), io_request.GetOffset(),
                                 io_request.GetMaxSize());
}

bool ETIndex::DoMove(const ETMoveRequest& in_request)
{
    if (DSI::DSI_DIR_NEXT != in_request.m_direction)
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
    return MoveToNextRow();
}

void ETIndex::AppendRow()
{
    SETHROW_INVALID_OPR_IN("AppendRow", SOURCE);
}

void ETIndex::DeleteRow()
{
    m_index->DeleteRow();
}

Support::AutoPtr<DSI::IResult> ETIndex::OnFinishDMLBatch()
{
    Support::AutoPtr<DSI::IResult> result;
    m_index->OnFinishDMLBatch(result);
    return result;
}

void ETIndex::OnFinishRowUpdate()
{
    m_index->OnFinishRowUpdate();
}

void ETIndex::OnStartDMLBatch(DSIExtResultSet::DMLType in_type, uint64_t in_rowCount,
                              const std::vector<uint16_t>& in_requestedColumns)
{
    m_index->OnStartDMLBatch(in_type, in_rowCount, in_requestedColumns);
}

void ETIndex::OnStartRowUpdate()
{
    m_index->OnStartRowUpdate();
}

bool ETIndex::WriteData(uint16_t in_column, Support::SqlData* in_sqlData, int64_t in_offset, bool in_isDefault)
{
    return m_index->WriteData(GetMappedColumnIndex(in_column), in_sqlData, in_offset, in_isDefault);
}

void ETIndex::GetBookmark(unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GetBookmark", SOURCE);
}

bool ETIndex::GotoBookmark(const unsigned char*)
{
    SETHROW_INVALID_OPR_IN("GotoBookmark", SOURCE);
}

} // namespace SQLEngine
} // namespace Tavro
