#pragma once

#include "DSI/DSIMetadataFilter.h"
#include "DSI/ILikeMatcher.h"

namespace Tavro {
namespace DSI {

// A pattern-value argument: a LIKE pattern with "%", "_" and the escape
// string, compiled once for the column's encoding. A null pattern passes
// every row.
class PVMetadataFilter : public StringMetadataFilter
{
public:
    // A misused escape raises "InvalidEscapeChar" or "InvalidEscapeSequence".
    PVMetadataFilter(IConnection* in_connection, const Support::tavro_wstring& in_pattern,
                     const Support::tavro_wstring& in_escape, DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~PVMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;

    // The pattern as given.
    virtual void GetStringFilterValue(Support::tavro_wstring& out_value) const;
    // Whether the pattern holds a wildcard or the escape string, that is
    // whether it may stand for more than its own text.
    virtual bool HasSearchPattern() const;

private:
    void CreateLikeMatcher();

    Support::tavro_wstring m_filterValue;
    Support::tavro_wstring m_escape;
    Support::AutoPtr<ILikeMatcher> m_likeMatcher;
};

} // namespace DSI
} // namespace Tavro
