#pragma once

#include "DSI/DSIOutputMetadataColumnTag.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingInfo.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {
class ILogger;
class SqlData;
class SqlTypeMetadata;
} // namespace Support

namespace DSI {

class DSIMetadataRestrictionGenerator;
class IConnection;

// One restriction argument of a catalog function, bound to one output column.
// The catalog result stores the current row's value of that column in the
// filter's own holder (GetSqlData) and then asks Filter whether the row
// belongs in the result. The filter's value is fixed at construction; only
// the holder changes, so a filter serves one thread at a time.
class DSIMetadataFilter
{
public:
    explicit DSIMetadataFilter(DSIOutputMetadataColumnTag in_tag) : m_tag(in_tag) {}
    virtual ~DSIMetadataFilter();

    DSIMetadataFilter(const DSIMetadataFilter&) = delete;
    DSIMetadataFilter& operator=(const DSIMetadataFilter&) = delete;

    DSIOutputMetadataColumnTag GetTag() const { return m_tag; }

    // An independent copy on the same connection and column. The base raises
    // an invalid-operation error.
    virtual Support::AutoPtr<DSIMetadataFilter> Clone() const;
    // Whether the row whose value the holder carries passes.
    virtual bool Filter() const = 0;
    // The filter keeps the holder.
    virtual Support::SqlData* GetSqlData() const = 0;
    // The filter's value, at the trace level; never raises.
    virtual void LogFilter(Support::ILogger* in_log) const = 0;
    // Calls the generator's Visit for the filter's own class.
    virtual void Accept(DSIMetadataRestrictionGenerator* in_generator) const = 0;

private:
    DSIOutputMetadataColumnTag m_tag;
};

// A filter on a character column: its holder has the connection's wide or
// narrow variable character type and that type's encoding.
class StringMetadataFilter : public DSIMetadataFilter
{
public:
    ~StringMetadataFilter() override;

    Support::SqlData* GetSqlData() const override;

protected:
    // The connection is not owned and must outlive the filter.
    StringMetadataFilter(IConnection* in_connection, DSIOutputMetadataColumnTag in_tag, bool in_isWide);

    IConnection* GetConnection() const { return m_connection; }
    Support::EncodingType GetEncoding() const { return m_encoding; }
    bool IsWide() const;

    // The bytes of the cell. A NULL cell reads as empty: the holder keeps the
    // bytes of an earlier row, which must not decide about this one.
    const uint8_t* GetCellBytes() const;
    uint32_t GetCellLength() const;
    // The cell decoded from the holder's encoding.
    Support::tavro_wstring DecodeCell() const;

    // "Filter string (in UTF-8) is ..." with the value, "<NULL>" for null.
    void LogFilterString(Support::ILogger* in_log, const char* in_class, const Support::tavro_wstring& in_value) const;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
    Support::EncodingType m_encoding;
    IConnection* m_connection;
};

} // namespace DSI
} // namespace Tavro
