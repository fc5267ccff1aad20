/*
 * Describes how a data conversion ended and turns that outcome into a posted warning, a posted
 * error or a thrown exception. A converter takes an outcome from a static factory, either as a
 * reference to an instance shared by the whole process or as a copy it owns. Check then picks a
 * route from the conversion state: numeric out of range, custom SQLSTATE, custom check, or the
 * mapping in DiagStateOf. Errors are thrown or posted depending on in_throwOnError, while string
 * and fractional truncation are posted as warnings whatever that flag says. A preformatted result
 * carries finished text in m_messageKey instead of a key.
 */
#include "Support/TypedDataWrapper/ConversionResult.h"

#include "Support/Exceptions/InternalErrors.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/IWarningListener.h"
#include "Support/NumberConverter.h"
#include "Support/Tavro.h"

#include <vector>

namespace Tavro {
namespace Support {

namespace {

// A function-local static, so the key is ready whenever it is first asked for, even while
// SharedOutcomes is being built. Check and PositionedKey compare with this string to recognise an
// out-of-range outcome.
const tavro_wstring& NumericOutOfRangeKey()
{
    static const tavro_wstring s_key(L"NumericValOutOfRange");
    return s_key;
}

// The shared outcomes: built once, on first use, and never changed.
struct SharedOutcomes
{
    // Indexed through OverflowSide, so the initialisers must stay in enumerator order: too large,
    // too small, invalid.
    ConversionResult m_numericOutOfRange[3];
    // Indexed through TruncationSide, in the order rounded up, rounded down, invalid.
    ConversionResult m_fractionalTruncation[3];
    ConversionResult m_intervalFieldOverflow[3];
    ConversionResult m_datetimeFieldOverflow;
    ConversionResult m_stringTruncation;
    ConversionResult m_stringTruncationErr;
    // Both precision outcomes use the interval overflow state, so they are reported as
    // DIAG_INTERVAL_FIELD_OVERFLOW and only the message key tells them apart.
    ConversionResult m_invalidLeadingPrecision;
    ConversionResult m_invalidFractionalPrecision;
    ConversionResult m_invalidCharValForCast;
    ConversionResult m_invalidMultiFieldInterval;
    ConversionResult m_indicatorVarNotSupplied;

    SharedOutcomes()
        : m_numericOutOfRange{Overflow(NumericOutOfRangeKey(), CONV_NUMERIC_OUT_OF_RANGE, CONV_OVERFLOW_TOO_LARGE),
                              Overflow(NumericOutOfRangeKey(), CONV_NUMERIC_OUT_OF_RANGE, CONV_OVERFLOW_TOO_SMALL),
                              Overflow(NumericOutOfRangeKey(), CONV_NUMERIC_OUT_OF_RANGE, CONV_OVERFLOW_INVALID)},
          m_fractionalTruncation{Truncation(CONV_TRUNCATION_ROUNDED_UP), Truncation(CONV_TRUNCATION_ROUNDED_DOWN),
                                 Truncation(CONV_TRUNCATION_INVALID)},
          m_intervalFieldOverflow{
              Overflow(L"IntervalFieldOverflow", CONV_INTERVAL_FIELD_OVERFLOW, CONV_OVERFLOW_TOO_LARGE),
              Overflow(L"IntervalFieldOverflow", CONV_INTERVAL_FIELD_OVERFLOW, CONV_OVERFLOW_TOO_SMALL),
              Overflow(L"IntervalFieldOverflow", CONV_INTERVAL_FIELD_OVERFLOW, CONV_OVERFLOW_INVALID)},
          m_datetimeFieldOverflow(Plain(L"DatetimeFieldOverflow", CONV_DATETIME_FIELD_OVERFLOW)),
          m_stringTruncation(Plain(L"StrRightTrunc", CONV_STRING_TRUNCATION)),
          m_stringTruncationErr(Plain(L"StrRightTruncErr", CONV_STRING_TRUNCATION_ERR)),
          m_invalidLeadingPrecision(Plain(L"InvalidLeadingPrecision", CONV_INTERVAL_FIELD_OVERFLOW)),
          m_invalidFractionalPrecision(Plain(L"InvalidFractionalPrecision", CONV_INTERVAL_FIELD_OVERFLOW)),
          m_invalidCharValForCast(Plain(L"InvalidCharValForCast", CONV_INVALID_CHAR_VAL_FOR_CAST)),
          m_invalidMultiFieldInterval(Plain(L"InvalidMultiFieldIntervalConversion", CONV_INVALID_MULTI_FIELD_INTERVAL)),
          // Keyed in the ODBC layer's messages, so that the application sees
          // the message and not the bare key.
          m_indicatorVarNotSupplied(tavro_wstring(L"NullIndPtrNotSupplied"), ODBC_ERROR,
                                    CONV_INDICATOR_VAR_NOT_SUPPLIED)
    {
    }

    // Leaves both specifiers at the constructor's defaults, for outcomes that have no direction.
    static ConversionResult Plain(const tavro_wstring& in_key, ConversionState in_state)
    {
        return ConversionResult(in_key, SUPPORT_ERROR, in_state);
    }

    static ConversionResult Overflow(const tavro_wstring& in_key, ConversionState in_state,
                                     TypeConversionOverflowSpecifier in_side)
    {
        return ConversionResult(in_key, SUPPORT_ERROR, in_state, in_side);
    }

    // The constructor takes the overflow specifier before the truncation one, so a neutral value
    // has to fill that place.
    static ConversionResult Truncation(TypeConversionFractionalTruncationSpecifier in_side)
    {
        return ConversionResult(tavro_wstring(L"FractionalTrunc"), SUPPORT_ERROR, CONV_FRACTIONAL_TRUNCATION,
                                CONV_OVERFLOW_INVALID, in_side);
    }
};

// C++ initialises a function-local static once even when several threads arrive together, so
// callers need no lock. The references handed out stay valid until static destruction at program
// exit.
const SharedOutcomes& Shared()
{
    static const SharedOutcomes s_outcomes;
    return s_outcomes;
}

// Turns the enumerator into an array index. An enum variable can hold a cast value outside its
// enumerators, and without the range test that would read past the three entries.
size_t OverflowSide(TypeConversionOverflowSpecifier in_overflowInfo)
{
    if (in_overflowInfo < CONV_OVERFLOW_TOO_LARGE || in_overflowInfo > CONV_OVERFLOW_INVALID)
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"in_overflowInfo");
    }
    return static_cast<size_t>(in_overflowInfo);
}

// The same guard for the fractional truncation array; the invalid enumerator is accepted, because
// it has a slot of its own.
size_t TruncationSide(TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    if (in_fractionalTruncationInfo < CONV_TRUNCATION_ROUNDED_UP ||
        in_fractionalTruncationInfo > CONV_TRUNCATION_INVALID)
    {
        TAVROTHROW_INVALID_ARG_PARAM(L"in_fractionalTruncationInfo");
    }
    return static_cast<size_t>(in_fractionalTruncationInfo);
}

// Makes a separate heap object, so changes to it do not reach the shared instance. No shared
// outcome is in the CONV_CUSTOM_CHECK state, so the abort in the copy constructor is not met here.
AutoPtr<ConversionResult> Copy(const ConversionResult& in_shared)
{
    return AutoPtr<ConversionResult>(new ConversionResult(in_shared));
}

// Only 0 reads as "Unknown". A column arrives from an int32_t, so narrowing it back loses nothing.
tavro_wstring NumberOrUnknown(int64_t in_number, bool in_isColumn)
{
    if (0 == in_number)
    {
        return tavro_wstring(L"Unknown");
    }
    return in_isColumn ? NumberConverter::ConvertInt32ToWString(static_cast<int32_t>(in_number))
                       : NumberConverter::ConvertIntNativeToWString(static_cast<long>(in_number));
}

// The out-of-range key that fits what is known of the value's place: a
// column or a row below 1 is none. Other keys keep both parameters.
tavro_wstring PositionedKey(const tavro_wstring& in_key, int32_t in_column, int64_t in_row,
                            std::vector<tavro_wstring>& out_parameters)
{
    // A different key is returned unchanged and gets two parameters: column 0 and row 5 give
    // "Unknown" and "5".
    if (in_key != NumericOutOfRangeKey())
    {
        out_parameters = {NumberOrUnknown(in_column, true), NumberOrUnknown(in_row, false)};
        return in_key;
    }
    // The parameters must match the key chosen below, column first. Column 3 with row 12 keeps the
    // key and gives "3" and "12"; column 3 with row 0 gives NumericValOutOfRangeInColumn and just
    // "3"; with neither, the list stays empty.
    if (in_column > 0)
    {
        out_parameters.push_back(NumberConverter::ConvertInt32ToWString(in_column));
    }
    if (in_row > 0)
    {
        out_parameters.push_back(NumberConverter::ConvertIntNativeToWString(static_cast<long>(in_row)));
    }
    if (in_column > 0 && in_row > 0)
    {
        return in_key;
    }
    if (in_column > 0)
    {
        return tavro_wstring(L"NumericValOutOfRangeInColumn");
    }
    return tavro_wstring(in_row > 0 ? L"NumericValOutOfRangeInRow" : L"NumericValOutOfRangeNoPosition");
}

// The diagnostic state of each state Check maps; warnings are 7 and 9.
DiagState DiagStateOf(ConversionState in_state)
{
    switch (in_state)
    {
    case CONV_LOGIC_ERROR:
    case CONV_INVALID_DATA:
        return DIAG_GENERAL_ERROR;
    case CONV_INVALID_DATETIME_FORMAT:
    case CONV_INVALID_DATETIME_VALUE:
        return DIAG_INVALID_DATETIME_FORMAT;
    case CONV_DATETIME_FIELD_OVERFLOW:
        return DIAG_DATETIME_FIELD_OVERFLOW;
    // Check sends this state to CheckOutOfRange, which names the same diagnostic state itself, so
    // the two have to agree.
    case CONV_NUMERIC_OUT_OF_RANGE:
        return DIAG_NUMERIC_VAL_OUT_OF_RANGE;
    case CONV_INVALID_MULTI_FIELD_INTERVAL:
        return DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION;
    // This state and the next differ in severity too: CheckByState posts this one as a warning and
    // treats the other as an error.
    case CONV_STRING_TRUNCATION:
        return DIAG_STR_RIGHT_TRUNC_WARNING;
    case CONV_STRING_TRUNCATION_ERR:
        return DIAG_STR_RIGHT_TRUNC_ERR;
    case CONV_FRACTIONAL_TRUNCATION:
        return DIAG_FRACTIONAL_TRUNC;
    case CONV_INTERVAL_FIELD_OVERFLOW:
        return DIAG_INTERVAL_FIELD_OVERFLOW;
    case CONV_INVALID_CHAR_VAL_FOR_CAST:
        return DIAG_INVALID_CHAR_VAL_FOR_CAST;
    case CONV_OUT_OF_MEMORY:
        return DIAG_MEM_MGMT_ERR;
    case CONV_INDICATOR_VAR_NOT_SUPPLIED:
        return DIAG_INDICATOR_VAR_REQUIRED;
    // Covers states that are routed elsewhere, such as CONV_CUSTOM_STATE and CONV_RETRIEVAL_ERROR.
    // CheckByState aborts on DIAG_INVALID, so a new conversion state needs a case here or a route
    // of its own.
    default:
        return DIAG_INVALID;
    }
}

} // namespace

// The custom SQLSTATE stays default-constructed, since reporting uses it only for
// CONV_CUSTOM_STATE.
ConversionResult::ConversionResult(const tavro_wstring& in_messageKey, int32_t in_componentId, ConversionState in_state,
                                   TypeConversionOverflowSpecifier in_overflow,
                                   TypeConversionFractionalTruncationSpecifier in_truncation, bool in_isPreformatted)
    : m_messageKey(in_messageKey),
      m_isPreformatted(in_isPreformatted),
      m_componentId(in_componentId),
      m_conversionState(in_state),
      m_overflowSpecifier(in_overflow),
      m_fractionalTruncationSpecifier(in_truncation)
{
}

// Giving a SQLSTATE fixes the state to CONV_CUSTOM_STATE, which makes Check report that SQLSTATE
// instead of one mapped by DiagStateOf. With the key NumericValOutOfRange, Check still adds the
// known column and row.
ConversionResult::ConversionResult(const tavro_wstring& in_messageKey, int32_t in_componentId,
                                   const SQLState& in_customSqlState)
    : m_messageKey(in_messageKey),
      m_isPreformatted(false),
      m_componentId(in_componentId),
      m_conversionState(CONV_CUSTOM_STATE),
      m_overflowSpecifier(CONV_OVERFLOW_INVALID),
      m_fractionalTruncationSpecifier(CONV_TRUNCATION_INVALID),
      m_customSqlState(in_customSqlState)
{
}

// A CONV_CUSTOM_CHECK result depends on a subclass's CheckCustom. Copying it into a plain
// ConversionResult would lose the override and make a later Check abort far from the cause, so the
// copy itself aborts.
ConversionResult::ConversionResult(const ConversionResult& in_other)
{
    if (CONV_CUSTOM_CHECK == in_other.m_conversionState)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "%s",
                    "Slicing a ConversionResult using CONV_CUSTOM_CHECK. Use ConversionResult(const "
                    "ConversionResult&, AllowCustomCheck) instead");
    }
    CopyFrom(in_other);
}

// The tag argument waives the abort, for a copy that still has its own CheckCustom, such as the
// base part of a subclass being copied.
ConversionResult::ConversionResult(const ConversionResult& in_other, AllowCustomCheck)
{
    CopyFrom(in_other);
}

// Both copy constructors rely on this list instead of member initialisers, so a new field must be
// added here or copies will not carry it.
void ConversionResult::CopyFrom(const ConversionResult& in_other)
{
    m_messageKey = in_other.m_messageKey;
    m_isPreformatted = in_other.m_isPreformatted;
    m_componentId = in_other.m_componentId;
    m_conversionState = in_other.m_conversionState;
    m_overflowSpecifier = in_other.m_overflowSpecifier;
    m_fractionalTruncationSpecifier = in_other.m_fractionalTruncationSpecifier;
    m_customSqlState = in_other.m_customSqlState;
}

ConversionResult::~ConversionResult() = default;

// Goes through the guarded copy constructor, so a CONV_CUSTOM_CHECK result that reaches this body
// aborts.
AutoPtr<ConversionResult> ConversionResult::Clone() const
{
    return AutoPtr<ConversionResult>(new ConversionResult(*this));
}

bool ConversionResult::CheckCustom(IWarningListener&, int32_t, int64_t, bool) const
{
    tavro_abort(__func__, __FILE__, __LINE__, "%s",
                "CONV_CUSTOM_CHECK set on a ConversionResult instance which did not override this method.");
}

// Returns true for an error and false for a warning; for CONV_CUSTOM_CHECK the override decides.
// With in_throwOnError set, an error leaves as an exception and there is no return value.
bool ConversionResult::Check(IWarningListener& in_listener, int32_t in_column, int64_t in_row,
                             bool in_throwOnError) const
{
    // A custom SQLSTATE with the standard out-of-range key must be caught before the general
    // custom branch, which would report the key without its column and row parameters.
    const bool customOutOfRange = CONV_CUSTOM_STATE == m_conversionState && m_messageKey == NumericOutOfRangeKey();
    if (CONV_NUMERIC_OUT_OF_RANGE == m_conversionState || customOutOfRange)
    {
        return CheckOutOfRange(in_listener, in_column, in_row, in_throwOnError);
    }
    if (CONV_CUSTOM_STATE == m_conversionState)
    {
        ProcessError(in_listener, in_column, in_row, in_throwOnError);
        return true;
    }
    if (CONV_CUSTOM_CHECK == m_conversionState)
    {
        return CheckCustom(in_listener, in_column, in_row, in_throwOnError);
    }
    return CheckByState(in_listener, in_column, in_row, in_throwOnError);
}

bool ConversionResult::CheckOutOfRange(IWarningListener& in_listener, int32_t in_column, int64_t in_row,
                                       bool in_throwOnError) const
{
    // PositionedKey may swap the key for another one, which only works on a key and not on
    // finished text.
    TAVRO_ASSERT(!this->m_isPreformatted);
    // The message names the column and the row of the value where they are
    // known; a conversion outside a result or a parameter set has neither.
    std::vector<tavro_wstring> parameters;
    const tavro_wstring key = PositionedKey(m_messageKey, in_column, in_row, parameters);
    // The two halves differ only in the SQLSTATE they report; key, parameters and position are the
    // same.
    if (CONV_CUSTOM_STATE == m_conversionState)
    {
        if (in_throwOnError)
        {
            TAVROTHROW(ErrorException(m_customSqlState, m_componentId, key, parameters, in_row, in_column));
        }
        // The listener and the exception take the row before the column, the reverse of this
        // method's own order. Both are integers, so a swap would still compile.
        in_listener.PostError(m_customSqlState, m_componentId, key, parameters, in_row, in_column);
        return true;
    }
    if (in_throwOnError)
    {
        TAVROTHROW(
            ErrorException(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, key, parameters, in_row, in_column));
    }
    in_listener.PostError(DIAG_NUMERIC_VAL_OUT_OF_RANGE, m_componentId, key, parameters, in_row, in_column);
    return true;
}

bool ConversionResult::CheckByState(IWarningListener& in_listener, int32_t in_column, int64_t in_row,
                                    bool in_throwOnError) const
{
    // in_throwOnError is not consulted for these two: the truncation is posted and the result is
    // false even when errors are to be thrown.
    if (CONV_STRING_TRUNCATION == m_conversionState || CONV_FRACTIONAL_TRUNCATION == m_conversionState)
    {
        PostWarning(in_listener, DiagStateOf(m_conversionState), in_column, in_row);
        return false;
    }
    // This state has no case in DiagStateOf, so it must be handled before the lookup, which would
    // otherwise lead to the abort below. It throws even when in_throwOnError is false.
    if (CONV_RETRIEVAL_ERROR == m_conversionState)
    {
        TAVROTHROW(SupportException(SupportError(QI_ERR_DATA_CONV_ALG_ERROR)));
    }
    const DiagState state = DiagStateOf(m_conversionState);
    if (DIAG_INVALID == state)
    {
        tavro_abort(__func__, __FILE__, __LINE__, "%s", "Should never get here.");
    }
    ProcessError(in_listener, state, in_column, in_row, in_throwOnError);
    return true;
}

// For preformatted text, -1 stands in place of the component id, as there is no key to look up
// among a component's messages.
void ConversionResult::PostWarning(IWarningListener& in_listener, DiagState in_state, int32_t in_column,
                                   int64_t in_row) const
{
    if (m_isPreformatted)
    {
        in_listener.PostPreformattedWarning(in_state, -1, m_messageKey, in_row, in_column);
    }
    else
    {
        in_listener.PostWarning(in_state, m_componentId, m_messageKey, in_row, in_column);
    }
}

// Reports under a diagnostic state already mapped by the caller. The throw flag and the
// preformatted flag together select one of four routes, and a throwing route never also posts to
// the listener.
void ConversionResult::ProcessError(IWarningListener& in_listener, DiagState in_state, int32_t in_column,
                                    int64_t in_row, bool in_throwOnError) const
{
    if (in_throwOnError)
    {
        if (m_isPreformatted)
        {
            TAVROTHROW(ErrorException(true, in_state, -1, m_messageKey, in_row, in_column));
        }
        TAVROTHROW(ErrorException(in_state, m_componentId, m_messageKey, in_row, in_column));
    }
    if (m_isPreformatted)
    {
        in_listener.PostPreformattedError(in_state, -1, m_messageKey, in_row, in_column);
    }
    else
    {
        in_listener.PostError(in_state, m_componentId, m_messageKey, in_row, in_column);
    }
}

// This overload reports under m_customSqlState, which only the SQLSTATE constructor fills, hence
// the assertion on the state. Otherwise it follows the same four routes as the overload above.
void ConversionResult::ProcessError(IWarningListener& in_listener, int32_t in_column, int64_t in_row,
                                    bool in_throwOnError) const
{
    TAVRO_ASSERT(CONV_CUSTOM_STATE == this->m_conversionState);
    if (in_throwOnError)
    {
        if (m_isPreformatted)
        {
            TAVROTHROW(ErrorException(true, m_customSqlState, -1, m_messageKey, in_row, in_column));
        }
        TAVROTHROW(ErrorException(m_customSqlState, m_componentId, m_messageKey, in_row, in_column));
    }
    if (m_isPreformatted)
    {
        in_listener.PostPreformattedError(m_customSqlState, -1, m_messageKey, in_row, in_column);
    }
    else
    {
        in_listener.PostError(m_customSqlState, m_componentId, m_messageKey, in_row, in_column);
    }
}

// Returns the shared instance without allocating. A specifier outside the enumerators throws in
// OverflowSide before the array is read.
const ConversionResult& ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Shared().m_numericOutOfRange[OverflowSide(in_overflowInfo)];
}

const ConversionResult&
ConversionResult::MAKE_FRACTIONAL_TRUNCATION(TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    return Shared().m_fractionalTruncation[TruncationSide(in_fractionalTruncationInfo)];
}

const ConversionResult& ConversionResult::MAKE_INTERVAL_FIELD_OVERFLOW(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Shared().m_intervalFieldOverflow[OverflowSide(in_overflowInfo)];
}

const ConversionResult& ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW()
{
    return Shared().m_datetimeFieldOverflow;
}

const ConversionResult& ConversionResult::MAKE_STRING_TRUNCATION()
{
    return Shared().m_stringTruncation;
}

const ConversionResult& ConversionResult::MAKE_STRING_TRUNCATION_ERR()
{
    return Shared().m_stringTruncationErr;
}

const ConversionResult& ConversionResult::MAKE_INVALID_LEADING_PRECISION()
{
    return Shared().m_invalidLeadingPrecision;
}

const ConversionResult& ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION()
{
    return Shared().m_invalidFractionalPrecision;
}

const ConversionResult& ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST()
{
    return Shared().m_invalidCharValForCast;
}

const ConversionResult& ConversionResult::MAKE_INDICATOR_VAR_NOT_SUPPLIED()
{
    return Shared().m_indicatorVarNotSupplied;
}

// This and the factories below allocate a new object on each call, for callers that need to own
// the result; the MAKE_ methods hand out the shared one.
AutoPtr<ConversionResult>
ConversionResult::NUMERIC_OUT_OF_RANGE_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Copy(MAKE_NUMERIC_OUT_OF_RANGE(in_overflowInfo));
}

AutoPtr<ConversionResult> ConversionResult::FRACTIONAL_TRUNCATION_CONV_RESULT(
    TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo)
{
    return Copy(MAKE_FRACTIONAL_TRUNCATION(in_fractionalTruncationInfo));
}

AutoPtr<ConversionResult>
ConversionResult::INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo)
{
    return Copy(MAKE_INTERVAL_FIELD_OVERFLOW(in_overflowInfo));
}

AutoPtr<ConversionResult> ConversionResult::DATETIME_FIELD_OVERFLOW_CONV_RESULT()
{
    return Copy(MAKE_DATETIME_FIELD_OVERFLOW());
}

AutoPtr<ConversionResult> ConversionResult::STRING_TRUNCATION_CONV_RESULT()
{
    return Copy(MAKE_STRING_TRUNCATION());
}

AutoPtr<ConversionResult> ConversionResult::INVALID_LEADING_PRECISION_CONV_RESULT()
{
    return Copy(MAKE_INVALID_LEADING_PRECISION());
}

// Returns an owned copy like its neighbours, although the name lacks their suffix.
AutoPtr<ConversionResult> ConversionResult::INVALID_CHAR_VAL_FOR_CAST()
{
    return Copy(MAKE_INVALID_CHAR_VAL_FOR_CAST());
}

// Copies straight from the shared struct, where the other owned copies go through their MAKE_
// method.
AutoPtr<ConversionResult> ConversionResult::INVALID_MULTI_FIELD_INTERVAL_CONVERSION()
{
    return Copy(Shared().m_invalidMultiFieldInterval);
}

} // namespace Support
} // namespace Tavro
