/*
 * Makes SQL type metadata, resets it to the defaults of a type and switches it between signed and
 * unsigned. Each of these tasks first asks a custom hook and takes the standard path when the hook
 * declines, as the hooks here do. The standard path applies a row of SqlTypeDefaults through the
 * metadata's setters, in an order those setters rely on. A reset runs the same set-up as creation
 * and then puts back the values the row says to keep. Sign changes made on the metadata itself
 * come back here through SetTypeSign.
 */
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "SqlTypeDefaults.h"

#include <map>

namespace Tavro {
namespace Support {

namespace {

using Defaults = SqlTypeDefaults::Row;

constexpr int16_t SQL_TINYINT_CODE = -6;
constexpr int16_t SQL_BIGINT_CODE = -5;
constexpr int16_t SQL_INTEGER_CODE = 4;
constexpr int16_t SQL_SMALLINT_CODE = 5;

// Returns a reference to a lasting string in both cases, which the sharing setters need.
const tavro_wstring& Text(const tavro_wstring* in_text)
{
    return in_text ? *in_text : EMPTY_WSTR;
}

// The stored type name drops the "SQL_" of the type-name constant.
tavro_wstring StripSqlPrefix(const tavro_wstring& in_name)
{
    // Cuts the prefix only at the very start: "SQL_CHAR" becomes "CHAR", while a text with "SQL_"
    // further in stays whole.
    static const tavro_wstring s_prefix(L"SQL_");
    return (0 == in_name.Find(s_prefix, 0)) ? in_name.Substr(s_prefix.GetLength()) : in_name;
}

// Stripped once per row's constant rather than on every setup.
const tavro_wstring& StoredTypeName(const tavro_wstring* in_name)
{
    // Filled on the first call and unchanged afterwards. Keys are the addresses of the name
    // constants, not their text, so a lookup must pass the row's own pointer; an equal string
    // elsewhere is not found. The returned references stay valid because the map is never altered
    // or destroyed before program exit.
    static const std::map<const tavro_wstring*, tavro_wstring> s_storedNames = [] {
        std::map<const tavro_wstring*, tavro_wstring> names;
        for (const Defaults* row = SqlTypeDefaults::Begin(); row != SqlTypeDefaults::End(); ++row)
        {
            if (row->m_typeName)
            {
                names.emplace(row->m_typeName, StripSqlPrefix(*row->m_typeName));
            }
        }
        return names;
    }();
    // A null name, as in the row of code 0, was not entered and ends up as the empty text.
    const auto found = s_storedNames.find(in_name);
    return (found == s_storedNames.end()) ? EMPTY_WSTR : found->second;
}

void ApplyTexts(const Defaults& in_row, SqlTypeMetadata& io_metadata)
{
    // The table's texts live as long as the program: referred to, not copied.
    io_metadata.ShareTypeName(StoredTypeName(in_row.m_typeName));
    io_metadata.ShareLocalTypeName(Text(in_row.m_localTypeName));
    io_metadata.ShareCreateParams(Text(in_row.m_createParams));
    io_metadata.ShareLiteralPrefix(Text(in_row.m_literalPrefix));
    io_metadata.ShareLiteralSuffix(Text(in_row.m_literalSuffix));
}

void ApplySizes(const Defaults& in_row, SqlTypeMetadata& io_metadata)
{
    // The test must precede the cast, since -1 as a 32-bit unsigned size would be 4294967295. A
    // skipped size keeps its old value, which on a reset is the one from before.
    if (SqlTypeDefaults::KEEP != in_row.m_columnSize)
    {
        io_metadata.SetColumnSize(static_cast<uint32_t>(in_row.m_columnSize));
    }
    if (SqlTypeDefaults::KEEP != in_row.m_displaySize)
    {
        io_metadata.SetDisplaySize(static_cast<uint32_t>(in_row.m_displaySize));
    }
    if (SqlTypeDefaults::KEEP != in_row.m_octetLength)
    {
        io_metadata.SetOctetLength(static_cast<uint64_t>(in_row.m_octetLength));
    }
}

} // namespace

// With m_utilities null, GetUtilities looks for the singleton at each call, so it need not exist
// yet when the factory is built.
SqlTypeMetadataFactory::SqlTypeMetadataFactory()
    : m_utilities(nullptr),
      m_charEncoding(tavro_wstring::s_databaseCharEncoding),
      m_wcharEncoding(tavro_wstring::s_databaseWCharEncoding)
{
}

SqlTypeMetadataFactory::~SqlTypeMetadataFactory() = default;

// A hook result that is not null is returned as it is, without the standard set-up. Otherwise the
// new object is bound to this factory, which handles its sign changes from then on.
AutoPtr<SqlTypeMetadata> SqlTypeMetadataFactory::CreateNewSqlTypeMetadata(int16_t in_sqlType, bool in_isUnsigned,
                                                                          TDWBufferOwnership in_ownership)
{
    AutoPtr<SqlTypeMetadata> custom = CreateNewCustomSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership);
    if (!custom.IsNull())
    {
        return custom;
    }
    AutoPtr<SqlTypeMetadata> metadata(new SqlTypeMetadata(*this));
    SetupStandardMetadata(*metadata, in_sqlType, in_isUnsigned, in_ownership);
    return metadata;
}

void SqlTypeMetadataFactory::SetTypeDefaults(int16_t in_sqlType, SqlTypeMetadata& io_metadata)
{
    if (!SetCustomTypeDefaults(in_sqlType, io_metadata))
    {
        SetStandardTypeDefaults(in_sqlType, io_metadata);
    }
}

// An unchanged sign returns early, so neither the hook nor the dependent fields are touched.
void SqlTypeMetadataFactory::SetTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned)
{
    if (io_metadata.IsUnsigned() == in_isUnsigned)
    {
        return;
    }
    if (!SetCustomTypeSign(io_metadata, in_isUnsigned))
    {
        SetStandardTypeSign(io_metadata, in_isUnsigned);
    }
}

// A null result tells CreateNewSqlTypeMetadata to build standard metadata.
AutoPtr<SqlTypeMetadata> SqlTypeMetadataFactory::CreateNewCustomSqlTypeMetadata(int16_t, bool, TDWBufferOwnership)
{
    return AutoPtr<SqlTypeMetadata>();
}

// False means that nothing was done and the standard defaults still have to be applied.
bool SqlTypeMetadataFactory::SetCustomTypeDefaults(int16_t, SqlTypeMetadata&)
{
    return false;
}

bool SqlTypeMetadataFactory::SetCustomTypeSign(SqlTypeMetadata&, bool)
{
    return false;
}

bool SqlTypeMetadataFactory::GetStandardSignednessDefaults(int16_t)
{
    // Every standard type resets to signed, TINYINT included: the servers this
    // driver speaks to have a signed TINYINT, and a reset that made it
    // unsigned would turn a bound or fetched -1 into 255 or an overflow.
    return false;
}

// An instance set on this factory wins over the singleton. One of the two must exist before
// metadata is set up, as the interval code is looked up for every type.
const SqlDataTypeUtilities& SqlTypeMetadataFactory::GetUtilities() const
{
    const SqlDataTypeUtilities* sqlDataUtilities = m_utilities
                                                       ? m_utilities
                                                       : (SingletonWrapperT<SqlDataTypeUtilities>::HasInstance()
                                                              ? SingletonWrapperT<SqlDataTypeUtilities>::GetInstance()
                                                              : nullptr);
    TAVRO_ASSERT(sqlDataUtilities);
    return *sqlDataUtilities;
}

void SqlTypeMetadataFactory::ThrowTypeNotSupported(int16_t in_sqlType) const
{
    TAVROTHROW(SupportException(
        SupportError(QI_ERR_INVALID_SQL_TYPE),
        std::vector<LocalizableString>{LocalizableString(GetUtilities().GetStringForSqlType(in_sqlType)),
                                       LocalizableString(NumberConverter::ConvertInt16ToWString(in_sqlType))}));
}

// Serves both new and existing metadata, so it first clears what an earlier type may have left:
// user type, unbounded flag and type flags. An unknown code throws only after these fields and the
// type code have been overwritten.
void SqlTypeMetadataFactory::SetupStandardMetadata(SqlTypeMetadata& io_metadata, int16_t in_sqlType, bool in_isUnsigned,
                                                   TDWBufferOwnership in_ownership)
{
    io_metadata.SetSqlType(in_sqlType);
    io_metadata.SetVerboseType(in_sqlType);
    io_metadata.SetUserDataType(0);
    io_metadata.SetIsLengthUnbounded(false);
    io_metadata.ClearTypeFlags();
    // Gives the sign a known start without side effects. A later SetIsUnsigned(false) then counts
    // as a change, and SetIsUnsigned(true) as none.
    io_metadata.StoreIsUnsigned(true);

    const SqlDataTypeUtilities& utilities = GetUtilities();
    io_metadata.SetIntervalCode(utilities.GetIntervalCodeFromConciseType(in_sqlType));

    const Defaults* row = SqlTypeDefaults::Find(in_sqlType);
    if (nullptr == row)
    {
        ThrowTypeNotSupported(in_sqlType);
    }

    // Type and flags first: the precision setters check by them.
    io_metadata.SetTDWType(row->m_tdwType);
    io_metadata.SetTypeFlags(row->m_flags);
    io_metadata.SetNumPrecRadix(row->m_radix);
    io_metadata.SetEncoding(row->IsWide() ? m_wcharEncoding : m_charEncoding);
    // Only character and binary rows honour the argument; a caller asking for an attached buffer
    // with an integer type still gets an owned one.
    io_metadata.SetBufferOwnership(row->m_ownershipFromArgument ? in_ownership : TDW_BUFFER_OWNED);
    ApplyTexts(*row, io_metadata);
    ApplySizes(*row, io_metadata);
    if (row->m_verboseFromUtilities)
    {
        io_metadata.SetVerboseType(utilities.GetVerboseTypeFromConciseType(in_sqlType));
    }
    io_metadata.SetLengthOrIntervalPrecision(row->m_length);
    // Comes after ApplySizes because it sets the octet length of exact numerics, which their rows
    // leave open.
    io_metadata.SetPrecision(row->m_precision);
    io_metadata.SetScale(row->m_scale);

    switch (row->m_sign)
    {
    case SqlTypeDefaults::SIGN_FROM_ARGUMENT:
        // Called directly, not through SetTypeSign: the flag is already true, so an unsigned
        // request would return early there and leave the signed TDWType from the row.
        SetStandardTypeSign(io_metadata, in_isUnsigned);
        break;
    case SqlTypeDefaults::SIGN_SIGNED:
        io_metadata.SetIsUnsigned(false);
        break;
    case SqlTypeDefaults::SIGN_UNSIGNED:
        io_metadata.SetIsUnsigned(true);
        break;
    }
    // Comes last, when the flags it reads are in place.
    io_metadata.OnSqlTypeSet();
}

// Stores the flag for every type, but adjusts further fields for the four integer codes only.
// Column sizes change for BIGINT alone, as the other three have equally many digits in both
// variants.
void SqlTypeMetadataFactory::SetStandardTypeSign(SqlTypeMetadata& io_metadata, bool in_isUnsigned)
{
    io_metadata.StoreIsUnsigned(in_isUnsigned);
    switch (io_metadata.GetSqlType())
    {
    case SQL_INTEGER_CODE:
        io_metadata.SetTDWType(in_isUnsigned ? TDW_SQL_UINTEGER : TDW_SQL_SINTEGER);
        // 4294967295 has 10 characters, -2147483648 has 11 with its sign.
        io_metadata.SetDisplaySize(in_isUnsigned ? 10 : 11);
        io_metadata.ShareLocalTypeName(in_isUnsigned ? LTN_UINTEGER : LTN_SINTEGER);
        break;
    case SQL_SMALLINT_CODE:
        io_metadata.SetTDWType(in_isUnsigned ? TDW_SQL_USMALLINT : TDW_SQL_SSMALLINT);
        // 65535 takes 5 characters, -32768 takes 6.
        io_metadata.SetDisplaySize(in_isUnsigned ? 5 : 6);
        io_metadata.ShareLocalTypeName(in_isUnsigned ? LTN_USMALLINT : LTN_SSMALLINT);
        break;
    case SQL_TINYINT_CODE:
        io_metadata.SetTDWType(in_isUnsigned ? TDW_SQL_UTINYINT : TDW_SQL_STINYINT);
        // 255 takes 3 characters, -128 takes 4.
        io_metadata.SetDisplaySize(in_isUnsigned ? 3 : 4);
        io_metadata.ShareLocalTypeName(in_isUnsigned ? LTN_UTINYINT : LTN_STINYINT);
        break;
    case SQL_BIGINT_CODE:
        // The display size of 20 holds the sign or the twentieth digit.
        io_metadata.SetTDWType(in_isUnsigned ? TDW_SQL_UBIGINT : TDW_SQL_SBIGINT);
        // The largest values are 18446744073709551615 with 20 digits and 9223372036854775807 with
        // 19; the precision follows.
        io_metadata.SetColumnSize(in_isUnsigned ? 20 : 19);
        io_metadata.SetPrecision(in_isUnsigned ? 20 : 19);
        io_metadata.ShareLocalTypeName(in_isUnsigned ? LTN_UBIGINT : LTN_SBIGINT);
        break;
    default:
        break;
    }
}

void SqlTypeMetadataFactory::SetStandardTypeDefaults(int16_t in_sqlType, SqlTypeMetadata& io_metadata)
{
    // Read before the set-up, which overwrites all three with the row's values.
    const uint64_t length = io_metadata.GetLengthOrIntervalPrecision();
    const int16_t scale = io_metadata.GetScale();
    const int16_t precision = io_metadata.GetPrecision();

    // Passing the present ownership lets character and binary types keep it; a reset to any other
    // type makes the buffer owned.
    SetupStandardMetadata(io_metadata, in_sqlType, GetStandardSignednessDefaults(in_sqlType),
                          io_metadata.GetBufferOwnership());

    // Needs no null test, as the set-up has already thrown for a code without a row.
    const Defaults& row = *SqlTypeDefaults::Find(in_sqlType);
    // Kept values return through the setters, so the checks of the new type apply to them. A reset
    // to TIMESTAMP keeps the length but takes precision 6 from the row; one to an interval keeps
    // only the scale, so its leading digits go back to 2.
    if (0 != (row.m_keptOverReset & SqlTypeDefaults::KEEP_LENGTH))
    {
        io_metadata.SetLengthOrIntervalPrecision(length);
    }
    if (0 != (row.m_keptOverReset & SqlTypeDefaults::KEEP_PRECISION))
    {
        io_metadata.SetPrecision(precision);
    }
    if (0 != (row.m_keptOverReset & SqlTypeDefaults::KEEP_SCALE))
    {
        io_metadata.SetScale(scale);
    }
    // Code 0 has a row, so the set-up accepts it and new metadata can be made for it; only a reset
    // refuses it.
    if (TDW_SQL_NOTYPE == row.m_tdwType)
    {
        // No type has no defaults to reset to.
        ThrowTypeNotSupported(in_sqlType);
    }
}

} // namespace Support
} // namespace Tavro
