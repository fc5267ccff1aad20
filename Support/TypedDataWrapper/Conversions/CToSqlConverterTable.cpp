// The C-to-SQL builder table of the converter factory (parameters). Each
// family of routines registers the cells of the data table it serves once its
// functors exist; the pairs of families not listed here are answered with the
// unsupported-conversion error.

#include "Support/TypedDataWrapper/Conversions/BinaryCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CharacterConversionFunctors.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlBuilders.h"
#include "Support/TypedDataWrapper/Conversions/DateTimeCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/IntervalCToSqlFunctors.h"
#include "Support/TypedDataWrapper/Conversions/NumberCToSqlRegistration.h"
#include "Support/TypedDataWrapper/Conversions/TextParameterFunctors.h"

#include "Support/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace Support {
namespace {

void RegisterCharacterCopies(CToSqlConverterTable& io_table)
{
    for (int32_t sql = TDW_SQL_CHAR; sql <= TDW_SQL_WLONGVARCHAR; ++sql)
    {
        io_table[TDW_C_CHAR][sql] = CToSqlIdentCharCvtBuilder;
        io_table[TDW_C_WCHAR][sql] = CToSqlIdentCharCvtBuilder;
    }
}

struct FamilyRegistration
{
    CToSqlFamily family;
    void (*registerCells)(CToSqlConverterTable&);
};

// A family adds one line here; its registration function stores its cells
// with RegisterCToSqlCells.
constexpr FamilyRegistration REGISTERED_FAMILIES[] = {
    {CToSqlFamily::CHARACTER_COPY, RegisterCharacterCopies},
    {CToSqlFamily::DATETIME, RegisterDateTimeCToSqlCells},
    {CToSqlFamily::SINGLE_FIELD_INTERVAL, RegisterSingleFieldIntervalCToSqlCells},
    {CToSqlFamily::MULTI_FIELD_INTERVAL, RegisterMultiFieldIntervalCToSqlCells},
    {CToSqlFamily::CHARACTER_PARSE, RegisterCharacterParseCToSqlCells},
    {CToSqlFamily::BIT_BINARY_GUID, RegisterBitBinaryGuidCToSqlCells},
    {CToSqlFamily::EXACT_AND_APPROXIMATE, RegisterExactAndApproximateCToSqlCells},
    {CToSqlFamily::SMALL_INTEGER, RegisterSmallIntegerCToSqlCells},
    {CToSqlFamily::LARGE_INTEGER, RegisterLargeIntegerCToSqlCells},
};

template <int N>
AutoPtr<ICToSqlConverter> MakeCopy(uint64_t in_byteLimit, const ColumnCharacterLimit& in_characters)
{
    return AutoPtr<ICToSqlConverter>(
        new QenCToSqlConverter<CToSqlIdentEncodingFunctor<N>>(in_byteLimit, in_characters));
}

} // namespace

void InitializeCToSqlConverterTable(CToSqlConverterTable& io_table)
{
    for (const FamilyRegistration& registration : REGISTERED_FAMILIES)
    {
        registration.registerCells(io_table);
    }
}

bool IsCToSqlFamilyRegistered(CToSqlFamily in_family)
{
    for (const FamilyRegistration& registration : REGISTERED_FAMILIES)
    {
        if (in_family == registration.family)
        {
            return true;
        }
    }
    return false;
}

AutoPtr<ICToSqlConverter> CToSqlIdentCharCvtBuilder(const SqlCTypeMetadata& in_cMeta, const SqlTypeMetadata& in_sqlMeta)
{
    const uint64_t byteLimit = GetCharacterByteLimit(in_sqlMeta);
    const EncodingType cEncoding = in_cMeta.GetEncoding();
    const EncodingType sqlEncoding = in_sqlMeta.GetEncoding();
    // The column's length counts characters; the byte limit allows for the
    // widest of them.
    const ColumnCharacterLimit characters(in_sqlMeta.GetLengthOrIntervalPrecision(), sqlEncoding);
    if (cEncoding != sqlEncoding)
    {
        return AutoPtr<ICToSqlConverter>(
            new QenCToSqlConverter<CToSqlDiffEncodingFunctor>(byteLimit, cEncoding, sqlEncoding, characters));
    }
    switch (EncodingInfo::GetNumBytesInCodeUnit(cEncoding))
    {
    case 1:
        return MakeCopy<1>(byteLimit, characters);
    case 2:
        return MakeCopy<2>(byteLimit, characters);
    default:
        return MakeCopy<4>(byteLimit, characters);
    }
}

} // namespace Support
} // namespace Tavro
