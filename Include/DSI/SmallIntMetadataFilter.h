#pragma once

#include "DSI/DSIMetadataFilter.h"

#include <cstdint>

namespace Tavro {
namespace DSI {

// A small-integer argument: the data type of SQLGetTypeInfo (rows of that
// type) or the scope of SQLSpecialColumns (rows whose scope is at least as
// long, and rows without one).
class SmallIntMetadataFilter : public DSIMetadataFilter
{
public:
    // The connection is not owned and must outlive the filter.
    SmallIntMetadataFilter(IConnection* in_connection, DSIOutputMetadataColumnTag in_tag, int16_t in_value);
    ~SmallIntMetadataFilter() override;

    Support::AutoPtr<DSIMetadataFilter> Clone() const override;
    bool Filter() const override;
    Support::SqlData* GetSqlData() const override;
    void LogFilter(Support::ILogger* in_log) const override;
    void Accept(DSIMetadataRestrictionGenerator* in_generator) const override;

    virtual int16_t GetInt16FilterValue() const { return m_value; }

private:
    int16_t m_value;
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
    IConnection* m_connection;
};

} // namespace DSI
} // namespace Tavro
