#pragma once

#include "SQLEngine/AEBuilder/AEColumnNameIndex.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEColumnInfo;
class AENamedRelationalExpr;
class AEQColumnName;
class AEQTableName;

// The columns of a run of relations, relation after relation (SELECT * and
// SELECT T.*).
class AEColumnIterator
{
public:
    using Position = std::vector<AENamedRelationalExpr*>::const_iterator;

    // The range must not be empty.
    AEColumnIterator(Position in_begin, Position in_end);

    bool HasNext() const { return m_current != m_end; }
    // The next column's relation and number; past the end, the
    // invalid-operation error.
    AEColumnInfo Next();
    // The columns of the current relation not yet given, all at once: the
    // relation, the first one's number and their count. A star's columns are
    // then made relation by relation rather than asked for one by one.
    AENamedRelationalExpr* NextRun(uint16_t& out_firstColumn, uint16_t& out_count);
    // The columns not yet given.
    size_t GetRemainingCount() const;

private:
    Position m_current;
    Position m_end;
    uint16_t m_curColIndex;
};

// The table references of one query block, in registration order, with the
// block's case rules. Exposed names are unique within the block and lookups
// are linear scans over the relations (a block has few), while a column name
// is looked up through an index of each relation's columns (a relation can
// have thousands). A relation keeps its column names once registered.
class AETableSymbols
{
public:
    AETableSymbols(bool in_isIdentifierCaseSensitive, bool in_isQuotedIdentifierCaseSensitive);

    // The relation's exposed name must be new to the block and each of its
    // columns must have a name.
    void AddTable(AENamedRelationalExpr* in_relation);
    bool HasSymbol(const Support::tavro_wstring& in_name, bool in_isCaseSensitive) const;
    // Whether exactly one relation has the column; two are an error, and so
    // is a qualified name whose relation lacks the column.
    bool FindUniqueColumn(const AEQColumnName& in_name, AEColumnInfo& out_info) const;

    AEColumnIterator GetColumns() const;
    // The columns of the one relation the qualifier designates.
    AEColumnIterator GetColumns(const AEQTableName& in_name) const;

    const std::vector<AENamedRelationalExpr*>& GetTables() const { return m_tables; }
    // Whether a relation of the block has its column names indexed: by a
    // lookup, or kept by the relation from an earlier statement.
    bool HasIndexedColumnNames() const;
    // The name index of a relation of the block once a lookup has made it,
    // or the one the relation keeps once made, for lists holding all its
    // columns in order; null otherwise, and for a relation of another block.
    const AEColumnNameIndex* FindColumnNames(const AENamedRelationalExpr* in_relation) const;
    // The same, with the index the relation keeps made now when it can keep
    // one: for a list known to hold all its columns, which would cost as
    // much to index, while later statements reuse the relation's.
    const AEColumnNameIndex* KeepColumnNames(const AENamedRelationalExpr* in_relation) const;

private:
    // The first column of the relation without a name, when one is.
    static bool HasEmptyColumnName(const AENamedRelationalExpr& in_relation, uint16_t& out_column);

    std::vector<AENamedRelationalExpr*> m_tables;
    // The column names of m_tables[i]: the index the relation keeps beyond
    // the statement, else one made on the first lookup in that relation, so
    // that a block that only expands its relations (SELECT *) pays for no
    // index.
    const AEColumnNameIndex& ColumnNamesOf(size_t in_position) const;
    bool IsOwnIndexMade(size_t in_position) const;

    mutable std::vector<AEColumnNameIndex> m_columnNames;
    bool m_isIdentifierCaseSensitive;
    bool m_isQuotedIdentifierCaseSensitive;
};

} // namespace SQLEngine
} // namespace Tavro
