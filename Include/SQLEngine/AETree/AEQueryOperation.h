#pragma once

#include "SQLEngine/AETree/AENode.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIResultSetColumns;
class IColumn;
} // namespace DSI

namespace SQLEngine {

class AESort;
class AETopNSort;

// Base of the nodes that produce rows with result columns (every relation).
// It adds the column interface of a row source, the lookup of a result column
// by name and the column list that describes a query's result.
class AEQueryOperation : public AENode
{
public:
    bool IsQueryOperation() const override { return true; }
    AEQueryOperation* GetAsQueryOperation() override { return this; }
    const AEQueryOperation* GetAsQueryOperation() const override { return this; }

    virtual uint16_t GetColumnCount() const = 0;
    // The result column at a 0-based index; it stays owned by the operation.
    virtual DSI::IColumn* GetColumn(uint16_t in_index) const = 0;
    // Each raises the invalid-operation error unless the node is of the kind.
    virtual AESort* GetAsSort();
    virtual const AESort* GetAsSort() const;
    virtual AETopNSort* GetAsTopNSort();
    virtual const AETopNSort* GetAsTopNSort() const;

    // Whether exactly one result column has the name (an empty name raises
    // the invalid-argument error); every column is compared, so a second
    // match raises SE_ERR_NON_UNIQUE_COL_REF with that column's name.
    bool FindColumn(const Support::tavro_wstring& in_name, uint16_t& out_index, bool in_caseSensitive) const;
    // The same among the listed columns only, ascending and each below the
    // count: the candidates a name index leaves.
    bool FindColumn(const std::vector<uint16_t>& in_candidates, const Support::tavro_wstring& in_name,
                    uint16_t& out_index, bool in_caseSensitive) const;

    // A new list, owned by the caller, of holders standing for the result
    // columns in column order, or for the listed indexes in list order (an
    // index is passed to GetColumn unchecked). The tree must outlive it.
    Support::AutoPtr<DSI::DSIResultSetColumns> CreateResultSetColumns() const;
    Support::AutoPtr<DSI::DSIResultSetColumns> CreateResultSetColumns(const std::vector<uint16_t>& in_indexes) const;
};

} // namespace SQLEngine
} // namespace Tavro
