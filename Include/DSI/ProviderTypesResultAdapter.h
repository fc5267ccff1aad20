#pragma once

#include "DSI/SchemaResultAdapter.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Tavro {
namespace DSI {

// The OLE DB provider-types rowset: the type-information result loaded whole,
// its flags and codes converted, one best match chosen per OLE DB type code,
// and the rowset's restrictions applied. Forward-only.
class ProviderTypesResultAdapter : public SchemaResultAdapter
{
public:
    // The OLE DB type code and best-match flag the rowset is restricted to,
    // each with whether it applies.
    ProviderTypesResultAdapter(bool in_restrictByType, uint16_t in_dataType, bool in_restrictByBestMatch,
                               bool in_bestMatch);
    ~ProviderTypesResultAdapter() override;

    // Loads every row; the wrapped result's cursor is closed afterwards, and
    // this cursor is before the first row.
    void TakeResult(Support::AutoPtr<IResult> in_result) override;

    void CloseCursor() override;
    void SetDataNeeded(uint16_t in_column, bool in_dataNeeded) override;
    bool GetDataNeeded(uint16_t in_column) override;
    bool RetrieveData(uint16_t in_column, Support::SqlData* io_data, int64_t in_offset, int64_t in_maxSize) override;
    void MarkCell(uint16_t in_column) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    uint64_t GetRowCount() override;
    bool GetRowCount(uint64_t& out_rowCount) override;
    IColumns* GetSelectColumns() override;
    // Forward-only; any other type is an invalid operation.
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(uint64_t in_rowsetSize) override;
    // Only the next direction.
    bool Move(DSIDirection in_direction, int64_t in_offset) override;

private:
    // OLE DB type code, and whether the row is not the best match (best first).
    using RowKey = std::pair<uint16_t, bool>;
    using Cell = std::optional<std::vector<unsigned char>>;
    using Row = std::vector<Cell>;
    using Rows = std::multimap<RowKey, Row>;

    void LoadRows();
    void LoadRow(std::vector<Support::AutoPtr<Support::SqlData>>& in_values);
    void PlaceCandidate(int16_t in_sqlType, uint16_t in_code, Row in_row);
    void SetRange();
    bool IsInRowset(Rows::const_iterator in_row) const;
    void SkipToRowsetRow();

    Rows m_rows;
    Rows::iterator m_begin;
    Rows::iterator m_end;
    Rows::iterator m_current;
    std::vector<bool> m_dataNeeded;
    bool m_isStarted;
    const bool m_restrictByType;
    const uint16_t m_dataType;
    const bool m_restrictByBestMatch;
    const bool m_bestMatch;
    // The best SQL type so far of the character, wide-character and binary
    // families.
    std::optional<int16_t> m_familyBest[3];
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
};

} // namespace DSI
} // namespace Tavro
