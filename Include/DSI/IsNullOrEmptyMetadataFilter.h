#pragma once

#include "DSI/DSIMetadataFilter.h"

namespace Tavro {
namespace DSI {

// An empty catalog or schema argument: rows whose column is NULL or empty.
class IsNullOrEmptyMetadataFilter : public StringMetadataFilter
{
public:
    IsNullOrEmptyMetadataFilter(IConnection* in_connection, DSIOutputMetadataColumnTag in_tag, bool in_isWide);
    ~IsNullOrEmptyMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;
};

} // namespace DSI
} // namespace Tavro
