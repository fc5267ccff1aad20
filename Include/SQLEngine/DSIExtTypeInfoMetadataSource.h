#pragma once

#include "DSI/DSIMetadataSource.h"
#include "Support/tavro_wstring.h"

#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// One row of SQLGetTypeInfo.
struct SqlTypeInfo
{
    int16_t m_dataType = 1;
    uint16_t m_userDataType = 0;
    Support::tavro_wstring m_typeName{L""};
    Support::tavro_wstring m_localTypeName{L""};
    uint32_t m_columnSize = 1;
    Support::tavro_wstring m_literalPrefix{L""};
    Support::tavro_wstring m_literalSuffix{L""};
    Support::tavro_wstring m_createParams{L""};
    int32_t m_nullable = 1;
    // 0: none.
    int32_t m_radix = 0;
    bool m_isCaseSensitive = false;
    int32_t m_searchable = 3;
    bool m_isUnsigned = false;
    bool m_isFixedPrecScale = false;
    // -1: none.
    int16_t m_autoUnique = -1;
    int16_t m_minimumScale = 0;
    int16_t m_maximumScale = 0;
    // -1: none.
    int16_t m_intervalPrecision = -1;
    bool m_isBestMatch = true;
};

// The rows of SQLGetTypeInfo: the 36 standard types, each filled with its
// defaults and handed to the driver's PrepareType, then the driver's own
// (user data) types. The rows come in list order; the catalog result sorts
// them.
class DSIExtTypeInfoMetadataSource : public DSI::DSIMetadataSource
{
public:
    // With in_isODBC3 the date-time types are reported as 91, 92, 93, else as
    // 9, 10, 11.
    DSIExtTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions, bool in_isODBC3);
    ~DSIExtTypeInfoMetadataSource() override;

    // Both lists at their ends: the next Move answers false.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, int64_t in_offset,
                     int64_t in_maxSize) override;
    // Next only.
    bool Move(DSI::DSIDirection in_direction, int64_t in_offset) override;

    // The defaults of one standard type; any other code raises the
    // invalid-argument error.
    static void InitializeSqlType(int16_t in_sqlType, SqlTypeInfo& io_typeInfo);

protected:
    // The row of one of m_userDataTypes; the base refuses (a derived class
    // that lists user types answers it).
    virtual void InitializeUserDataType(uint16_t in_userDataType, SqlTypeInfo& io_typeInfo);
    // The driver's say on a standard type's row, which it may edit: 0 drops
    // the type, 1 reports the row, any other value reports it and asks again
    // for the same type (without refilling the row).
    virtual int32_t PrepareType(SqlTypeInfo& io_typeInfo) = 0;

    std::vector<int16_t> m_standardTypes;
    std::vector<uint16_t> m_userDataTypes;

private:
    bool MoveToNextStandardType();

    size_t m_standardPosition;
    size_t m_userPosition;
    SqlTypeInfo m_current;
    bool m_isStarted;
    bool m_hasMoreRows;
};

} // namespace SQLEngine
} // namespace Tavro
