#include "DSI/DSIResultSetColumns.h"

#include "ColumnListErrors.h"
#include "DSI/IColumn.h"
#include "Support/ILogger.h"
#include "Support/NumberCast.h"

namespace Tavro {
namespace DSI {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

// Room for the columns of a typical result, reserved up front.
constexpr size_t INITIAL_CAPACITY = 10;

} // namespace

DSIResultSetColumns::DSIResultSetColumns(bool in_ownsColumns) : m_ownsColumns(in_ownsColumns)
{
    m_columns.reserve(INITIAL_CAPACITY);
}

DSIResultSetColumns::~DSIResultSetColumns()
{
    RemoveAllColumns();
}

IColumn* DSIResultSetColumns::GetColumn(uint16_t in_index)
{
    if (in_index >= m_columns.size())
    {
        ThrowInvalidColumnNumber(in_index);
    }
    return m_columns[in_index];
}

uint16_t DSIResultSetColumns::GetColumnCount()
{
    return static_cast<uint16_t>(m_columns.size());
}

void DSIResultSetColumns::LogColumns(Support::ILogger* in_log)
{
    TAVRO_ASSERT(in_log);
    if (in_log->GetLogLevel() >= Support::LOG_TRACE)
    {
        in_log->LogFunctionEntrance("Tavro::DSI", "DSIResultSetColumns", "LogColumns");
    }
    for (IColumn* column : m_columns)
    {
        column->LogColumn(in_log);
    }
}

IColumn* DSIResultSetColumns::GetColumn(const std::string& in_name)
{
    return GetColumn(tavro_wstring(in_name));
}

IColumn* DSIResultSetColumns::GetColumn(const tavro_wstring& in_name)
{
    return m_columns[GetColumnIndex(in_name)];
}

uint16_t DSIResultSetColumns::GetColumnIndex(const std::string& in_name)
{
    return GetColumnIndex(tavro_wstring(in_name));
}

uint16_t DSIResultSetColumns::GetColumnIndex(const tavro_wstring& in_name)
{
    // Names are asked anew each time: a column may be renamed after it was
    // added.
    tavro_wstring name;
    for (size_t i = 0; i < m_columns.size(); ++i)
    {
        m_columns[i]->GetName(name);
        if (name == in_name)
        {
            return static_cast<uint16_t>(i);
        }
    }
    ThrowInvalidColumnName(in_name);
}

void DSIResultSetColumns::AddColumn(IColumn* in_newColumn)
{
    TAVRO_ASSERT(in_newColumn);
    Insert(in_newColumn, m_columns.size());
}

void DSIResultSetColumns::AddColumn(AutoPtr<IColumn> in_newColumn)
{
    TAVRO_ASSERT(m_ownsColumns);
    TAVRO_ASSERT(in_newColumn.Get());
    Insert(in_newColumn.Detach(), m_columns.size());
}

void DSIResultSetColumns::Reserve(uint16_t in_count)
{
    m_columns.reserve(in_count);
}

void DSIResultSetColumns::InsertColumn(IColumn* in_newColumn, uint16_t in_index)
{
    TAVRO_ASSERT(in_newColumn);
    Insert(in_newColumn, (in_index < m_columns.size()) ? in_index : m_columns.size());
}

void DSIResultSetColumns::Insert(IColumn* in_newColumn, size_t in_position)
{
    // An owning list frees the column when it cannot take it.
    AutoPtr<IColumn> owned(m_ownsColumns ? in_newColumn : nullptr);
    // Column numbers are 16-bit: a list holds at most 65535 columns.
    Support::tavro_number_cast_throw<uint16_t>(m_columns.size() + 1, __func__, __FILE__, __LINE__);
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(in_position), in_newColumn);
    owned.Detach();
}

IColumn* DSIResultSetColumns::RemoveColumn(uint16_t in_index)
{
    IColumn* column = GetColumn(in_index);
    m_columns.erase(m_columns.begin() + in_index);
    return column;
}

void DSIResultSetColumns::RemoveAllColumns()
{
    if (m_ownsColumns)
    {
        for (IColumn* column : m_columns)
        {
            AutoPtr<IColumn> owned(column);
        }
    }
    m_columns.clear();
}

} // namespace DSI
} // namespace Tavro
