#pragma once

#include "Support/tavro_wstring.h"

namespace Tavro {
namespace DriverSupport {

// The remarks the server keeps for tables and columns, for the REMARKS columns
// of the catalog functions. Implemented by the product's metadata cache. An
// unset (null) string means no remarks (the cell is NULL); an empty one is an
// empty remark. The references stay valid while the helper lives and is not
// asked again.
class IRemarksMetadataHelper
{
public:
    virtual ~IRemarksMetadataHelper() = default;

    // in_columnIndex counts the table's columns from 0.
    virtual const Support::tavro_wstring& GetColumnRemarks(const Support::tavro_wstring& in_catalog,
                                                           const Support::tavro_wstring& in_schema,
                                                           const Support::tavro_wstring& in_table,
                                                           const Support::tavro_wstring& in_column,
                                                           int in_columnIndex) = 0;

    virtual const Support::tavro_wstring& GetTableRemarks(const Support::tavro_wstring& in_catalog,
                                                          const Support::tavro_wstring& in_schema,
                                                          const Support::tavro_wstring& in_table) = 0;
};

} // namespace DriverSupport
} // namespace Tavro
