#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "Support/Variant.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace DSI {

class DSIMetadataFilter;
class IConnection;

// Turns the arguments of a catalog function into its row filters.
class DSIMetadataFilterFactory
{
public:
    DSIMetadataFilterFactory() = delete;

    // One filter per restricting argument (arguments in the order of the ODBC
    // function's parameters), made by the connection's filter factory and
    // appended to io_filters, which then owns them. The metadata-ID flag makes
    // string arguments identifiers; an empty catalog or schema selects rows
    // where it is NULL or empty. Raises "InvalidMetadataTableID" for an
    // unknown catalog function and "CatFnTooFewFilters" when arguments are
    // missing; on any error io_filters is left as it was. in_isODBC3 is not
    // consulted: the environment's ODBC version decides.
    static void PopulateDSIMetadataFilterList(const std::vector<Support::Variant>& in_arguments,
                                              DSIMetadataTableID in_tableId, const Support::tavro_wstring& in_escape,
                                              const Support::tavro_wstring& in_quote, bool in_isMetadataId,
                                              bool in_isODBC3, std::vector<DSIMetadataFilter*>& io_filters,
                                              IConnection* in_parentConnection);
};

} // namespace DSI
} // namespace Tavro
