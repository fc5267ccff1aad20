#include "SQLEngine/AETree/AEMetadataUtils.h"

#include "SQLEngine/SESqlEngineException.h"
#include "Support/EncodingInfo.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

#include <sqlext.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AETree/AEMetadataUtils";

// The collating coercibilities of SQL-92's collation rules.
enum Coercibility : int32_t
{
    COERCIBLE = 0,
    EXPLICIT = 1,
    IMPLICIT = 2,
    NO_COLLATING_SEQUENCE = 3
};

bool IsSetOperator(SEOperatorID in_operator)
{
    return (SE_OP_UNION == in_operator) || (SE_OP_EXCEPT == in_operator) || (SE_OP_INTERSECT == in_operator);
}

bool IsCharacter(int16_t in_sqlType)
{
    switch (in_sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

bool IsBinary(int16_t in_sqlType)
{
    return (SQL_BINARY == in_sqlType) || (SQL_VARBINARY == in_sqlType) || (SQL_LONGVARBINARY == in_sqlType);
}

bool IsInterval(int16_t in_sqlType)
{
    return (in_sqlType >= SQL_INTERVAL_YEAR) && (in_sqlType <= SQL_INTERVAL_MINUTE_TO_SECOND);
}

int16_t Capped(int in_value, int16_t in_cap)
{
    return static_cast<int16_t>(std::min(in_value, static_cast<int>(in_cap)));
}

void SetResultCollation(DSI::DSIColumnMetadata& io_result, int32_t in_coercibility,
                        const DSI::DSIColumnMetadata& in_source)
{
    io_result.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(in_coercibility);
    io_result.m_collation = in_source.m_collation;
}

} // namespace

uint32_t AEMetadataUtils::CalcColumnSize(int16_t in_sqlType, bool in_isSigned, uint32_t in_leftSize,
                                         uint32_t in_rightSize, SEOperatorID in_operator)
{
    if (IsCharacter(in_sqlType) || IsBinary(in_sqlType))
    {
        if (IsSetOperator(in_operator))
        {
            return std::max(in_leftSize, in_rightSize);
        }
        if (IsCharacter(in_sqlType) && (SE_OP_ADD == in_operator))
        {
            // A sum past 32 bits would describe the concatenation as short:
            // it stays at the largest size.
            const uint64_t sum = static_cast<uint64_t>(in_leftSize) + in_rightSize;
            return static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
        }
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    switch (in_sqlType)
    {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return 19;
    case SQL_INTEGER:
    case SQL_REAL:
        return 4;
    case SQL_SMALLINT:
        return 2;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return 8;
    case SQL_BIGINT:
        return in_isSigned ? 20 : 19;
    case SQL_TINYINT:
    case SQL_BIT:
        return 1;
    case SQL_GUID:
        return 36;
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return 6;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return 16;
    default:
        return 0;
    }
}

void AEMetadataUtils::CalcOctetLength(SEOperatorID in_operator, uint64_t in_size,
                                      const Support::SqlTypeMetadata* in_left,
                                      const Support::SqlTypeMetadata* in_right, Support::SqlTypeMetadata* io_result)
{
    TAVRO_ASSERT(in_left && in_right && io_result);
    const int16_t sqlType = io_result->GetSqlType();
    uint64_t octetLength = 0;
    if (IsCharacter(sqlType))
    {
        if ((SE_OP_ADD != in_operator) && !IsSetOperator(in_operator))
        {
            SETHROW_INVALID_ARG_IN(SOURCE_PATH);
        }
        const Support::EncodingType encoding = io_result->GetEncoding();
        octetLength = in_size * Support::EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding) *
                      Support::EncodingInfo::GetNumBytesInCodeUnit(encoding);
    }
    else if (IsBinary(sqlType))
    {
        octetLength = IsSetOperator(in_operator) ? std::max(in_left->GetOctetLength(), in_right->GetOctetLength())
                                                 : in_left->GetOctetLength() + in_right->GetOctetLength();
    }
    else if (IsInterval(sqlType))
    {
        octetLength = 34;
    }
    else
    {
        switch (sqlType)
        {
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            octetLength = static_cast<uint64_t>(std::max<int16_t>(io_result->GetPrecision(), 0)) + 2;
            break;
        case SQL_INTEGER:
        case SQL_REAL:
            octetLength = 4;
            break;
        case SQL_SMALLINT:
            octetLength = 2;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            octetLength = 8;
            break;
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            octetLength = 6;
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
        case SQL_GUID:
            octetLength = 16;
            break;
        case SQL_TINYINT:
        case SQL_BIT:
            octetLength = 1;
            break;
        case SQL_BIGINT:
            octetLength = 20;
            break;
        default:
            SETHROW(SE_ERR_INVALID_SQL_TYPE,
                    Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::GetInstance()->GetStringForSqlType(
                        sqlType),
                    SOURCE_PATH, std::to_string(__LINE__));
        }
    }
    io_result->SetOctetLength(octetLength);
}

int16_t AEMetadataUtils::CalcPrecision(SEOperatorID in_operator, int16_t in_leftPrecision, int16_t in_rightPrecision,
                                       int16_t in_leftScale, int16_t in_rightScale)
{
    const int p1 = in_leftPrecision;
    const int p2 = in_rightPrecision;
    const int s1 = in_leftScale;
    const int s2 = in_rightScale;
    int precision = 0;
    switch (in_operator)
    {
    case SE_OP_ADD:
    case SE_OP_SUBTRACT:
        precision = std::max(p1 - s1, p2 - s2) + std::max(s1, s2) + 1;
        break;
    case SE_OP_MULTIPLY:
        precision = p1 + p2 + 1;
        break;
    case SE_OP_DIVIDE:
        precision = (p1 - s1) + s2 + std::max<int>(MIN_DIVISION_SCALE, s1 + p2 + 1);
        break;
    case SE_OP_UNION:
    case SE_OP_EXCEPT:
    case SE_OP_INTERSECT:
        precision = std::max(p1 - s1, p2 - s2) + std::max(s1, s2);
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return Capped(precision, MAX_PRECISION);
}

int16_t AEMetadataUtils::CalcScale(SEOperatorID in_operator, int16_t, int16_t in_rightPrecision,
                                   int16_t in_leftScale, int16_t in_rightScale)
{
    int scale = 0;
    switch (in_operator)
    {
    case SE_OP_ADD:
    case SE_OP_SUBTRACT:
    case SE_OP_UNION:
    case SE_OP_EXCEPT:
    case SE_OP_INTERSECT:
        scale = std::max(in_leftScale, in_rightScale);
        break;
    case SE_OP_MULTIPLY:
        scale = in_leftScale + in_rightScale;
        break;
    case SE_OP_DIVIDE:
        scale = std::max<int>(MIN_DIVISION_SCALE, in_leftScale + in_rightPrecision + 1);
        break;
    default:
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    return Capped(scale, MAX_SCALE);
}

void AEMetadataUtils::CoerceColumnMetadata(SEOperatorID in_operator, int16_t, bool,
                                           const DSI::DSIColumnMetadata& in_left,
                                           const DSI::DSIColumnMetadata& in_right, DSI::DSIColumnMetadata& io_result)
{
    io_result.m_caseSensitive = in_left.m_caseSensitive || in_right.m_caseSensitive;
    io_result.m_autoUnique = in_left.m_autoUnique || in_right.m_autoUnique;
    auto either = [&](auto in_value) { return (in_left.m_nullable == in_value) || (in_right.m_nullable == in_value); };
    io_result.m_nullable = either(DSI::DSI_NULLABLE)           ? DSI::DSI_NULLABLE
                           : either(DSI::DSI_NULLABLE_UNKNOWN) ? DSI::DSI_NULLABLE_UNKNOWN
                                                               : DSI::DSI_NO_NULLS;
    io_result.m_searchable = std::min(in_left.m_searchable, in_right.m_searchable);
    auto eitherUpdatable = [&](DSI::DSIColumnUpdatable in_value) {
        return (in_left.m_updatable == in_value) || (in_right.m_updatable == in_value);
    };
    io_result.m_updatable = eitherUpdatable(DSI::DSI_READ_ONLY)           ? DSI::DSI_READ_ONLY
                            : eitherUpdatable(DSI::DSI_READWRITE_UNKNOWN) ? DSI::DSI_READWRITE_UNKNOWN
                                                                          : DSI::DSI_WRITE;
    CoerceCollationMetadata(in_operator, in_left, in_right, io_result);
}

void AEMetadataUtils::CoerceCollationMetadata(SEOperatorID in_operator, const DSI::DSIColumnMetadata& in_left,
                                              const DSI::DSIColumnMetadata& in_right,
                                              DSI::DSIColumnMetadata& io_result)
{
    if (in_left.m_collation.IsNull() || in_right.m_collation.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
    const int32_t left = in_left.m_collatingCoercibility;
    const int32_t right = in_right.m_collatingCoercibility;
    const bool areEqual = in_left.m_collation->IsEqual(*in_right.m_collation);
    if ((EXPLICIT == left) || (EXPLICIT == right))
    {
        if ((EXPLICIT == left) && (EXPLICIT == right) && !areEqual)
        {
            SETHROW(SE_ERR_INCOMP_COLLS);
        }
        SetResultCollation(io_result, EXPLICIT, (EXPLICIT == left) ? in_left : in_right);
        return;
    }
    if ((NO_COLLATING_SEQUENCE != left) && (NO_COLLATING_SEQUENCE != right))
    {
        if ((COERCIBLE == left) && (COERCIBLE == right))
        {
            SetResultCollation(io_result, COERCIBLE, in_left);
            return;
        }
        if ((COERCIBLE == left) || (COERCIBLE == right))
        {
            SetResultCollation(io_result, IMPLICIT, (IMPLICIT == left) ? in_left : in_right);
            return;
        }
        if (areEqual)
        {
            SetResultCollation(io_result, IMPLICIT, in_left);
            return;
        }
    }
    if (SE_OP_COMPARISON == in_operator)
    {
        SETHROW(SE_ERR_INCOMP_COLLS);
    }
    io_result.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(NO_COLLATING_SEQUENCE);
}

} // namespace SQLEngine
} // namespace Tavro
