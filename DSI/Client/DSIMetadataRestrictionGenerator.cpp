#include "DSI/DSIMetadataRestrictionGenerator.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMetadataFilter.h"
#include "DSI/IDMetadataFilter.h"
#include "DSI/IsNullOrEmptyMetadataFilter.h"
#include "DSI/OAMetadataFilter.h"
#include "DSI/PVMetadataFilter.h"
#include "DSI/SmallIntMetadataFilter.h"
#include "DSI/VLMetadataFilter.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"

namespace Tavro {
namespace DSI {

using Support::tavro_wstring;

namespace {

void CheckFilter(const void* in_filter)
{
    if (!in_filter)
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR,
                                tavro_wstring(L"InvalidFilterInMetadataRestrictionGenerator")));
    }
}

const Support::Variant& ArgumentAt(const std::vector<Support::Variant>& in_arguments, size_t in_index)
{
    if (in_index >= in_arguments.size())
    {
        TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"CatFnTooFewFilters")));
    }
    return in_arguments[in_index];
}

} // namespace

DSIMetadataRestrictionGenerator::DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_inputFilterMap,
                                                                 bool in_isFiltering)
    : m_inputFilterMap(io_inputFilterMap), m_isFiltering(in_isFiltering)
{
}

void DSIMetadataRestrictionGenerator::PopulateDSIInputFilterMap(DSIMetadataTableID in_tableId,
                                                                const std::vector<Support::Variant>& in_arguments,
                                                                const std::vector<DSIMetadataFilter*>& in_filters)
{
    for (const DSIMetadataFilter* filter : in_filters)
    {
        CheckFilter(filter);
        filter->Accept(this);
    }
    // Arguments that are options of the call rather than filters on a column
    // reach the source under tags that name no output column.
    switch (in_tableId)
    {
        case DSI_SCHEMA_METADATA:
            m_inputFilterMap[DSI_CATALOG_NAME_COLUMN_TAG] = ArgumentAt(in_arguments, 0).GetWStringValue();
            break;
        case DSI_SPECIAL_COLUMNS_METADATA:
            PutOption(DSI_IDENTIFIER_TYPE_COLUMN_TAG, ArgumentAt(in_arguments, 0));
            PutOption(DSI_NULLABLE_OPTION_COLUMN_TAG, ArgumentAt(in_arguments, 5));
            break;
        case DSI_STATISTICS_METADATA:
            PutOption(DSI_UNIQUE_OPTION_COLUMN_TAG, ArgumentAt(in_arguments, 3));
            PutOption(DSI_ACCURACY_OPTION_COLUMN_TAG, ArgumentAt(in_arguments, 4));
            break;
        default:
            break;
    }
}

void DSIMetadataRestrictionGenerator::PutIfNotNull(DSIOutputMetadataColumnTag in_tag, const tavro_wstring& in_value)
{
    if (!in_value.IsNull())
    {
        m_inputFilterMap[in_tag] = in_value;
    }
}

void DSIMetadataRestrictionGenerator::PutOption(DSIOutputMetadataColumnTag in_tag,
                                                const Support::Variant& in_argument)
{
    m_inputFilterMap[in_tag] = Support::NumberConverter::ConvertUInt16ToWString(in_argument.GetUInt16Value());
}

void DSIMetadataRestrictionGenerator::Visit(const IDMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    tavro_wstring value;
    in_filter->GetStringFilterValue(value);
    PutIfNotNull(in_filter->GetTag(), value);
}

void DSIMetadataRestrictionGenerator::Visit(const IsNullOrEmptyMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    m_inputFilterMap[in_filter->GetTag()] = tavro_wstring();
}

void DSIMetadataRestrictionGenerator::Visit(const OAMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    tavro_wstring value;
    in_filter->GetStringFilterValue(value);
    PutIfNotNull(in_filter->GetTag(), value);
}

// A real pattern stays with the result's filter when the result filters; a
// source given it could only use it as a pattern of its own.
void DSIMetadataRestrictionGenerator::Visit(const PVMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    if (m_isFiltering && in_filter->HasSearchPattern())
    {
        return;
    }
    tavro_wstring value;
    in_filter->GetStringFilterValue(value);
    PutIfNotNull(in_filter->GetTag(), value);
}

void DSIMetadataRestrictionGenerator::Visit(const SmallIntMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    m_inputFilterMap[in_filter->GetTag()] = Support::NumberConverter::ConvertInt16ToWString(
        in_filter->GetInt16FilterValue());
}

void DSIMetadataRestrictionGenerator::Visit(const VLMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    if (m_isFiltering)
    {
        return;
    }
    tavro_wstring value;
    in_filter->GetStringFilterValue(value);
    PutIfNotNull(in_filter->GetTag(), value);
}

} // namespace DSI
} // namespace Tavro
