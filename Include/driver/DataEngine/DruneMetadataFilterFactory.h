// The catalog functions' filters of a connection. Where the connection says
// identifiers are stored in mixed case (SQL_IC_MIXED: kept as written but
// not case-sensitive, as Spark keeps them), name patterns and ordinary
// arguments (the catalog of SQLColumns, say) match the server's names
// without case, so that a table created as PERL_DBD_DROP_ME is found under
// any case of its name and catalog; otherwise the DSI layer's filters apply.
#pragma once

#include "DSI/DSIDefaultMetadataFilterFactory.h"
#include "DSI/ILikeMatcher.h"
#include "DSI/OAMetadataFilter.h"
#include "DSI/PVMetadataFilter.h"

namespace Tavro {
namespace Drune {

// A name pattern matched without case: the pattern and each cell are folded
// to lower case before the LIKE comparison. The base keeps the pattern for
// the request sent to the server and for the log.
class DruneCaseInsensitivePatternFilter : public DSI::PVMetadataFilter
{
public:
    DruneCaseInsensitivePatternFilter(DSI::IConnection* in_connection, const Support::tavro_wstring& in_pattern,
                                      const Support::tavro_wstring& in_escape, DSI::DSIOutputMetadataColumnTag in_tag,
                                      bool in_isWide);

    Support::AutoPtr<DSI::DSIMetadataFilter> Clone() const override;
    bool Filter() const override;

private:
    Support::tavro_wstring m_pattern;
    Support::tavro_wstring m_escape;
    Support::AutoPtr<DSI::ILikeMatcher> m_foldedMatcher;
};

// An ordinary argument matched without case: the cell must hold the
// argument's name in any case.
class DruneCaseInsensitiveOrdinaryFilter : public DSI::OAMetadataFilter
{
public:
    DruneCaseInsensitiveOrdinaryFilter(DSI::IConnection* in_connection, const Support::tavro_wstring& in_value,
                                       DSI::DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    Support::AutoPtr<DSI::DSIMetadataFilter> Clone() const override;
    bool Filter() const override;

private:
    Support::tavro_wstring m_value;
    // Folded once, in the column's encoding.
    std::string m_foldedValue;
};

class DruneMetadataFilterFactory : public DSI::DSIDefaultMetadataFilterFactory
{
public:
    // The connection owns the factory and outlives it.
    explicit DruneMetadataFilterFactory(DSI::IConnection* in_connection);

    Support::AutoPtr<DSI::DSIMetadataFilter>
    CreateOrdinaryFilter(const Support::tavro_wstring& in_value, const Support::tavro_wstring& in_escape,
                         const Support::tavro_wstring& in_quote, DSI::DSIMetadataTableID in_tableId,
                         DSI::DSIOutputMetadataColumnTag in_tag, bool in_isWide) override;
    Support::AutoPtr<DSI::DSIMetadataFilter>
    CreatePatternValueFilter(const Support::tavro_wstring& in_value, const Support::tavro_wstring& in_escape,
                             const Support::tavro_wstring& in_quote, DSI::DSIMetadataTableID in_tableId,
                             DSI::DSIOutputMetadataColumnTag in_tag, bool in_isWide) override;

private:
    // Read at each filter: the case is known only once the server answered.
    bool IsMixedCase() const;
};

} // namespace Drune
} // namespace Tavro
