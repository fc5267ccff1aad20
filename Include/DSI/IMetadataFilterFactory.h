// Makes the filters that decide, row by row, which rows of a metadata source
// belong in a catalog function's result. Each connection owns one.
#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIOutputMetadataColumnTag.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

class DSIMetadataFilter;
class IConnection;

// Every operation returns a new filter owned by the caller. The string forms
// take the argument, the search-pattern escape string, the identifier quote
// string, the catalog function, the output column and whether the column is
// wide; each kind of filter uses the strings it needs.
class IMetadataFilterFactory
{
public:
    virtual ~IMetadataFilterFactory();

    // Compared literally.
    virtual Support::AutoPtr<DSIMetadataFilter> CreateOrdinaryFilter(const Support::tavro_wstring& in_value,
                                                                     const Support::tavro_wstring& in_escape,
                                                                     const Support::tavro_wstring& in_quote,
                                                                     DSIMetadataTableID in_tableId,
                                                                     DSIOutputMetadataColumnTag in_tag,
                                                                     bool in_isWide) = 0;
    // A LIKE pattern.
    virtual Support::AutoPtr<DSIMetadataFilter> CreatePatternValueFilter(const Support::tavro_wstring& in_value,
                                                                         const Support::tavro_wstring& in_escape,
                                                                         const Support::tavro_wstring& in_quote,
                                                                         DSIMetadataTableID in_tableId,
                                                                         DSIOutputMetadataColumnTag in_tag,
                                                                         bool in_isWide) = 0;
    // A possibly quoted identifier, compared ignoring case.
    virtual Support::AutoPtr<DSIMetadataFilter> CreateIdentifierFilter(const Support::tavro_wstring& in_value,
                                                                       const Support::tavro_wstring& in_escape,
                                                                       const Support::tavro_wstring& in_quote,
                                                                       DSIMetadataTableID in_tableId,
                                                                       DSIOutputMetadataColumnTag in_tag,
                                                                       bool in_isWide) = 0;
    // A comma-separated list of values.
    virtual Support::AutoPtr<DSIMetadataFilter> CreateValueListFilter(const Support::tavro_wstring& in_value,
                                                                      const Support::tavro_wstring& in_escape,
                                                                      const Support::tavro_wstring& in_quote,
                                                                      DSIMetadataTableID in_tableId,
                                                                      DSIOutputMetadataColumnTag in_tag,
                                                                      bool in_isWide) = 0;
    virtual Support::AutoPtr<DSIMetadataFilter> CreateSmallIntFilter(DSIMetadataTableID in_tableId,
                                                                     DSIOutputMetadataColumnTag in_tag,
                                                                     int16_t in_value) = 0;
    // Rows whose column is NULL or empty. Default: an
    // IsNullOrEmptyMetadataFilter on the given connection.
    virtual Support::AutoPtr<DSIMetadataFilter> CreateIsNullOrEmptyFilter(IConnection* in_connection,
                                                                          DSIMetadataTableID in_tableId,
                                                                          DSIOutputMetadataColumnTag in_tag,
                                                                          bool in_isWide);
};

} // namespace DSI
} // namespace Tavro
