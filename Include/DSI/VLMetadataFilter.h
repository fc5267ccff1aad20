#pragma once

#include "DSI/DSIMetadataFilter.h"

#include <vector>

namespace Tavro {
namespace DSI {

// The table-type argument of SQLTables: a comma-separated list of types, each
// possibly quoted, compared ignoring case. A null argument or "%" passes every
// row; an argument of blanks only passes none.
class VLMetadataFilter : public StringMetadataFilter
{
public:
    // A list with a missing last entry (such as "TABLE,,") raises
    // "InvalidFilterVal".
    VLMetadataFilter(IConnection* in_connection, const Support::tavro_wstring& in_value,
                     const Support::tavro_wstring& in_quote, DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~VLMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;

    // The list as given.
    virtual void GetStringFilterValue(Support::tavro_wstring& out_value) const;

    // The accepted values after parsing; empty when every row passes or none.
    const std::vector<Support::tavro_wstring>& GetValues() const { return m_values; }

private:
    // For Clone: the parsed list is copied.
    VLMetadataFilter(IConnection* in_connection, const VLMetadataFilter& in_source);

    void ParseFilter(const Support::tavro_wstring& in_value, const Support::tavro_wstring& in_quote);

    Support::tavro_wstring m_value;
    std::vector<Support::tavro_wstring> m_values;
    bool m_matchesNothing;
};

} // namespace DSI
} // namespace Tavro
