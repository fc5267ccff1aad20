#pragma once

#include "DSI/DSIMetadataTableID.h"
#include "DSI/IDataEngine.h"
#include "Support/Variant.h"

#include <vector>

namespace Tavro {
namespace DSI {

class DSIMetadataFilter;
class IDMetadataFilter;
class IsNullOrEmptyMetadataFilter;
class OAMetadataFilter;
class PVMetadataFilter;
class SmallIntMetadataFilter;
class VLMetadataFilter;

// Fills the restriction map a metadata source receives with a catalog call:
// the text of each filter that the source may apply itself, by output column,
// and the option arguments of SQLSpecialColumns and SQLStatistics. A pattern
// or list that the catalog result filters anyway is left out. A NULL text
// stands for "NULL or empty". The texts are the application's arguments as
// given: a source must quote or escape them before they reach server SQL or a
// protocol pattern.
class DSIMetadataRestrictionGenerator
{
public:
    // The map is the caller's and is filled, not cleared. in_isFiltering:
    // the catalog result filters its rows itself.
    DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_inputFilterMap, bool in_isFiltering);

    void PopulateDSIInputFilterMap(DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_arguments,
                                   const std::vector<DSIMetadataFilter*>& in_filters);

    // One per filter class; a null filter raises
    // "InvalidFilterInMetadataRestrictionGenerator".
    void Visit(const IDMetadataFilter* in_filter);
    void Visit(const IsNullOrEmptyMetadataFilter* in_filter);
    void Visit(const OAMetadataFilter* in_filter);
    void Visit(const PVMetadataFilter* in_filter);
    void Visit(const SmallIntMetadataFilter* in_filter);
    void Visit(const VLMetadataFilter* in_filter);

private:
    void PutIfNotNull(DSIOutputMetadataColumnTag in_tag, const Support::tavro_wstring& in_value);
    void PutOption(DSIOutputMetadataColumnTag in_tag, const Support::Variant& in_argument);

    DSIMetadataRestrictions& m_inputFilterMap;
    bool m_isFiltering;
};

} // namespace DSI
} // namespace Tavro
