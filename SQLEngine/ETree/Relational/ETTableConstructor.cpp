#include "SQLEngine/ETree/Relational/ETTableConstructor.h"

#include "DSI/IColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Materializer/ETMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "Support/Tavro.h"

#include <cstring>
#include <utility>

namespace Tavro {
namespace SQLEngine {

namespace {

// DEFAULT and NULL take the column's type wherever they are stored: they
// are never converted.
bool KeepsItsOwnType(const ETValueExpr& in_cell)
{
    const ETNodeType type = in_cell.GetNodeType();
    return (ET_NT_VX_DEFAULT == type) || (ET_NT_VX_NULL == type);
}

} // namespace

ET_DEFINE_NODE_OPERATIONS(ETTableConstructor, ET_NT_RX_TABLE_CONSTRUCTOR, VisitTableConstructor)

ETTableConstructor::ETTableConstructor(Support::AutoPtr<DSI::IColumns> in_columns)
    : ETUnaryExprT(Support::AutoPtr<ETValueList>(new ETValueList())),
      m_columns(std::move(in_columns)),
      m_numColumns(m_columns.IsNull() ? 0 : m_columns->GetColumnCount()),
      m_currentRow(0)
{
    TAVRO_ASSERT(m_numColumns);
}

ETTableConstructor::~ETTableConstructor() = default;

void ETTableConstructor::AddRow(AEValueList& in_row, ETMaterializer& in_materializer)
{
    TAVRO_ASSERT(in_row.GetChildCount() == m_numColumns);
    Support::IWarningListener* listener = in_materializer.GetExecutorContext()->GetWarningListener();
    for (uint16_t column = 0; column < m_numColumns; ++column)
    {
        AEValueExpr* expression = in_row.GetChild(column);
        Support::SharedPtr<ETValueExpr> cell = in_materializer.MaterializeValueExpr(expression);
        if (!KeepsItsOwnType(*cell))
        {
            ETMaterializerUtils::AddConversionNode(expression, m_columns->GetColumn(column)->GetMetadata(), cell,
                                                   listener, false);
        }
        m_operand->AppendNode(std::move(cell));
    }
}

void ETTableConstructor::Open(const Context&)
{
    m_operand->Open();
    TAVRO_ASSERT(0 == m_currentRow);
}

void ETTableConstructor::Close()
{
    m_operand->Close();
    m_currentRow = 0;
}

void ETTableConstructor::Reset()
{
    m_operand->Reset();
    m_currentRow = 0;
}

bool ETTableConstructor::IsOpen()
{
    return m_operand->IsOpen();
}

uint64_t ETTableConstructor::RowCount() const
{
    TAVRO_ASSERT(0 == m_operand->GetChildCount() % m_numColumns);
    return m_operand->GetChildCount() / m_numColumns;
}

size_t ETTableConstructor::CurrentCell(uint16_t in_column) const
{
    TAVRO_ASSERT(m_currentRow);
    return static_cast<size_t>(m_currentRow - 1) * m_numColumns + in_column;
}

bool ETTableConstructor::DoMove(const ETMoveRequest&)
{
    if (m_currentRow < RowCount())
    {
        ++m_currentRow;
        return true;
    }
    return false;
}

bool ETTableConstructor::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return m_operand->RetrieveData(CurrentCell(in_column), io_request);
}

bool ETTableConstructor::MarkCell(uint16_t in_column)
{
    return m_operand->MarkCell(CurrentCell(in_column));
}

bool ETTableConstructor::GetRowCount(uint64_t& out_rowCount)
{
    out_rowCount = RowCount();
    return true;
}

DSI::IColumn* ETTableConstructor::GetColumn(uint16_t in_column)
{
    return m_columns->GetColumn(in_column);
}

DSI::IColumns* ETTableConstructor::GetColumns()
{
    return m_columns.Get();
}

void ETTableConstructor::GetBookmark(unsigned char* out_bookmark)
{
    TAVRO_ASSERT(out_bookmark);
    std::memcpy(out_bookmark, &m_currentRow, sizeof(m_currentRow));
}

bool ETTableConstructor::GotoBookmark(const unsigned char* in_bookmark)
{
    TAVRO_ASSERT(in_bookmark);
    uint64_t row = 0;
    std::memcpy(&row, in_bookmark, sizeof(row));
    if ((0 == row) || (m_operand->GetChildCount() / m_numColumns < row))
    {
        return false;
    }
    m_currentRow = row;
    return true;
}

} // namespace SQLEngine
} // namespace Tavro
