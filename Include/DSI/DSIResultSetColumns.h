#pragma once

#include "DSI/IColumns.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {

// The ordered, editable column list of a result set, with lookup by index and
// by name. Whether it owns (and deletes) its columns is fixed at
// construction. Not synchronised.
class DSIResultSetColumns : public IColumns
{
public:
    explicit DSIResultSetColumns(bool in_ownsColumns = true);
    ~DSIResultSetColumns() override;

    DSIResultSetColumns(const DSIResultSetColumns&) = delete;
    DSIResultSetColumns& operator=(const DSIResultSetColumns&) = delete;

    // Raises "InvalidColumnNum" past the last column.
    IColumn* GetColumn(uint16_t in_index) override;
    uint16_t GetColumnCount() override;
    void LogColumns(Support::ILogger* in_log) override;

    // The first column of that exact name; "InvalidColumnName" when none.
    // The narrow forms go through the wide ones.
    virtual IColumn* GetColumn(const std::string& in_name);
    virtual IColumn* GetColumn(const Support::tavro_wstring& in_name);
    virtual uint16_t GetColumnIndex(const std::string& in_name);
    virtual uint16_t GetColumnIndex(const Support::tavro_wstring& in_name);

    // Appends; an owning list takes the column over (and frees it if the
    // list cannot grow).
    void AddColumn(IColumn* in_newColumn);
    // Owning lists only.
    void AddColumn(Support::AutoPtr<IColumn> in_newColumn);
    // Room for this many columns in all, for a caller that knows the count.
    void Reserve(uint16_t in_count);
    // Before position in_index; at or past the end it appends.
    void InsertColumn(IColumn* in_newColumn, uint16_t in_index);
    // The caller owns the removed column, whatever kind of list this is.
    IColumn* RemoveColumn(uint16_t in_index);
    void RemoveAllColumns();

private:
    void Insert(IColumn* in_newColumn, size_t in_position);

    std::vector<IColumn*> m_columns;
    const bool m_ownsColumns;
};

} // namespace DSI
} // namespace Tavro
