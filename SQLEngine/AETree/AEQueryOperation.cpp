/*
 * Builds column lookup by name and the description of a result set on top of GetColumnCount and
 * GetColumn. Both FindColumn forms run one search template, over either every column number or a
 * list of candidates. The casts to sort nodes raise unless a class overrides them.
 */
#include "SQLEngine/AETree/AEQueryOperation.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/SESqlEngineException.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

AESort* AEQueryOperation::GetAsSort()
{
    SETHROW_INVALID_OPR("GetAsSort");
}

const AESort* AEQueryOperation::GetAsSort() const
{
    SETHROW_INVALID_OPR("GetAsSort");
}

AETopNSort* AEQueryOperation::GetAsTopNSort()
{
    SETHROW_INVALID_OPR("GetAsTopNSort");
}

const AETopNSort* AEQueryOperation::GetAsTopNSort() const
{
    SETHROW_INVALID_OPR("GetAsTopNSort");
}

namespace {

// Compares the name with each column in the order given; the first match is
// the answer, a second raises SE_ERR_NON_UNIQUE_COL_REF with its name.
template <class Columns>
bool FindColumnAmong(const AEQueryOperation& in_operation, const Columns& in_columns, const tavro_wstring& in_name,
                     uint16_t& out_index, bool in_caseSensitive)
{
    // An empty name is refused, so it can never match a column whose own name is empty.
    if (in_name.IsEmpty())
    {
        SETHROW_INVALID_ARG();
    }
    bool found = false;
    tavro_wstring name;
    for (const uint16_t index : in_columns)
    {
        in_operation.GetColumn(index)->GetName(name);
        if (!name.IsEqual(in_name, in_caseSensitive))
        {
            continue;
        }
        // The index is written before the test for a second match. With columns A, B, a and a
        // search for "a" that ignores case, 0 is stored, then 2, and then the error is raised.
        // Without a match out_index is left alone.
        out_index = index;
        if (found)
        {
            SETHROW(SE_ERR_NON_UNIQUE_COL_REF, name);
        }
        found = true;
    }
    return found;
}

// The numbers 0 to count - 1 as a range.
class ColumnNumbers
{
public:
    class Iterator
    {
    public:
        explicit Iterator(uint16_t in_index) : m_index(in_index) {}
        uint16_t operator*() const { return m_index; }
        // Dereference, this increment and the inequality below are all that a range-based for loop
        // needs.
        Iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator!=(const Iterator& in_other) const { return m_index != in_other.m_index; }

    private:
        uint16_t m_index;
    };

    explicit ColumnNumbers(uint16_t in_count) : m_count(in_count) {}
    Iterator begin() const { return Iterator(0); }
    // The end is the count itself, so a count of 0 makes begin equal to end and the loop body does
    // not run.
    Iterator end() const { return Iterator(m_count); }

private:
    uint16_t m_count;
};

} // namespace

bool AEQueryOperation::FindColumn(const tavro_wstring& in_name, uint16_t& out_index, bool in_caseSensitive) const
{
    return FindColumnAmong(*this, ColumnNumbers(GetColumnCount()), in_name, out_index, in_caseSensitive);
}

bool AEQueryOperation::FindColumn(const std::vector<uint16_t>& in_candidates, const tavro_wstring& in_name,
                                  uint16_t& out_index, bool in_caseSensitive) const
{
    // A matching column number that is listed twice counts as two matches and raises, so
    // candidates should be distinct.
    return FindColumnAmong(*this, in_candidates, in_name, out_index, in_caseSensitive);
}

AutoPtr<DSI::DSIResultSetColumns> AEQueryOperation::CreateResultSetColumns() const
{
    std::vector<uint16_t> indexes(GetColumnCount());
    for (size_t index = 0; index < indexes.size(); ++index)
    {
        // The cast loses nothing, because the size came from a uint16_t count.
        indexes[index] = static_cast<uint16_t>(index);
    }
    return CreateResultSetColumns(indexes);
}

AutoPtr<DSI::DSIResultSetColumns> AEQueryOperation::CreateResultSetColumns(const std::vector<uint16_t>& in_indexes) const
{
    AutoPtr<DSI::DSIResultSetColumns> columns(new DSI::DSIResultSetColumns(true));
    // Columns are added in the order of the list, so it can reorder or leave out columns: {2, 0}
    // yields column 2 and then column 0.
    for (const uint16_t index : in_indexes)
    {
        columns->AddColumn(AutoPtr<DSI::IColumn>(new AEColumnHolder(GetColumn(index))));
    }
    return columns;
}

} // namespace SQLEngine
} // namespace Tavro
