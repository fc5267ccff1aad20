// The outcome of converting one value when the conversion did not simply
// succeed: a warning (string or fractional truncation) or an error. A
// converter reports success by returning no outcome. Every outcome comes from
// a fixed set of shared outcomes: the MAKE_ forms hand out the shared object
// itself (never deleted, immutable, readable from any thread), the other
// forms a new copy owned by the caller. Check turns an outcome into a
// diagnostic for an IWarningListener, or raises it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/DiagState.h"
#include "Support/SQLState.h"
#include "Support/tavro_wstring.h"

#include <cstdint>

namespace Tavro {
namespace Support {

class IWarningListener;

enum ConversionState : int32_t
{
    CONV_LOGIC_ERROR = 0,
    CONV_INVALID_DATETIME_FORMAT = 1,
    CONV_INVALID_DATETIME_VALUE = 2,
    CONV_DATETIME_FIELD_OVERFLOW = 3,
    CONV_INVALID_DATA = 4,
    CONV_NUMERIC_OUT_OF_RANGE = 5,
    CONV_INVALID_MULTI_FIELD_INTERVAL = 6,
    CONV_STRING_TRUNCATION = 7,
    CONV_STRING_TRUNCATION_ERR = 8,
    CONV_FRACTIONAL_TRUNCATION = 9,
    CONV_INTERVAL_FIELD_OVERFLOW = 10,
    CONV_INVALID_CHAR_VAL_FOR_CAST = 11,
    CONV_OUT_OF_MEMORY = 12,
    CONV_INDICATOR_VAR_NOT_SUPPLIED = 13,
    /// Check raises "DataConvAlgorithmError" whatever the throw flag says.
    CONV_RETRIEVAL_ERROR = 14,
    /// An error with the outcome's own SQLSTATE.
    CONV_CUSTOM_STATE = 15,
    /// Decided by a derived class's CheckCustom.
    CONV_CUSTOM_CHECK = 16
};

/// The side of a numeric or interval overflow.
enum TypeConversionOverflowSpecifier : int32_t
{
    CONV_OVERFLOW_TOO_LARGE = 0,
    CONV_OVERFLOW_TOO_SMALL = 1,
    CONV_OVERFLOW_INVALID = 2
};

/// The side of a fractional truncation.
enum TypeConversionFractionalTruncationSpecifier : int32_t
{
    CONV_TRUNCATION_ROUNDED_UP = 0,
    CONV_TRUNCATION_ROUNDED_DOWN = 1,
    CONV_TRUNCATION_INVALID = 2
};

class ConversionResult
{
public:
    /// Selects the copy constructor that also copies CONV_CUSTOM_CHECK
    /// outcomes, for derived classes that clone themselves.
    struct AllowCustomCheck
    {
    };

    ConversionResult(const tavro_wstring& in_messageKey, int32_t in_componentId, ConversionState in_state,
                     TypeConversionOverflowSpecifier in_overflow = CONV_OVERFLOW_INVALID,
                     TypeConversionFractionalTruncationSpecifier in_truncation = CONV_TRUNCATION_INVALID,
                     bool in_isPreformatted = false);

    /// An error of state CONV_CUSTOM_STATE with its own SQLSTATE.
    ConversionResult(const tavro_wstring& in_messageKey, int32_t in_componentId, const SQLState& in_customSqlState);

    /// Copying an outcome of state CONV_CUSTOM_CHECK ends the process: the
    /// copy would lose the derived class's check.
    ConversionResult(const ConversionResult& in_other);
    ConversionResult(const ConversionResult& in_other, AllowCustomCheck);
    ConversionResult& operator=(const ConversionResult&) = delete;

    virtual ~ConversionResult();

    /// A new copy owned by the caller.
    virtual AutoPtr<ConversionResult> Clone() const;

    /// Posts a warning to the listener and returns false (a warning is never
    /// raised). An error is raised as an ErrorException when in_throwOnError
    /// is set, else posted to the listener; either way the call returns true.
    /// Column and row are those of the value, 0 when unknown.
    bool Check(IWarningListener& in_listener, int32_t in_column, int64_t in_row, bool in_throwOnError) const;

    /// Posts or raises this outcome as an error with the given state.
    void ProcessError(IWarningListener& in_listener, DiagState in_state, int32_t in_column, int64_t in_row,
                      bool in_throwOnError) const;
    /// The same with the outcome's own SQLSTATE; the state must be
    /// CONV_CUSTOM_STATE.
    void ProcessError(IWarningListener& in_listener, int32_t in_column, int64_t in_row, bool in_throwOnError) const;

    const tavro_wstring& GetMessageKey() const { return m_messageKey; }
    bool IsPreformatted() const { return m_isPreformatted; }
    int32_t GetComponentId() const { return m_componentId; }
    ConversionState GetConversionState() const { return m_conversionState; }
    TypeConversionOverflowSpecifier GetOverflowSpecifier() const { return m_overflowSpecifier; }
    TypeConversionFractionalTruncationSpecifier GetFractionalTruncationSpecifier() const
    {
        return m_fractionalTruncationSpecifier;
    }
    const SQLState& GetCustomSqlState() const { return m_customSqlState; }

    // The shared outcomes. A side outside 0 to 2 raises
    // "InvalidArgumentParam".
    static const ConversionResult& MAKE_NUMERIC_OUT_OF_RANGE(TypeConversionOverflowSpecifier in_overflowInfo);
    static const ConversionResult&
    MAKE_FRACTIONAL_TRUNCATION(TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo);
    static const ConversionResult& MAKE_INTERVAL_FIELD_OVERFLOW(TypeConversionOverflowSpecifier in_overflowInfo);
    static const ConversionResult& MAKE_DATETIME_FIELD_OVERFLOW();
    static const ConversionResult& MAKE_STRING_TRUNCATION();
    static const ConversionResult& MAKE_STRING_TRUNCATION_ERR();
    static const ConversionResult& MAKE_INVALID_LEADING_PRECISION();
    static const ConversionResult& MAKE_INVALID_FRACTIONAL_PRECISION();
    static const ConversionResult& MAKE_INVALID_CHAR_VAL_FOR_CAST();
    static const ConversionResult& MAKE_INDICATOR_VAR_NOT_SUPPLIED();

    // Copies of the shared outcomes, owned by the caller.
    static AutoPtr<ConversionResult> NUMERIC_OUT_OF_RANGE_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo);
    static AutoPtr<ConversionResult>
    FRACTIONAL_TRUNCATION_CONV_RESULT(TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo);
    static AutoPtr<ConversionResult>
    INTERVAL_FIELD_OVERFLOW_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo);
    static AutoPtr<ConversionResult> DATETIME_FIELD_OVERFLOW_CONV_RESULT();
    static AutoPtr<ConversionResult> STRING_TRUNCATION_CONV_RESULT();
    static AutoPtr<ConversionResult> INVALID_LEADING_PRECISION_CONV_RESULT();
    static AutoPtr<ConversionResult> INVALID_CHAR_VAL_FOR_CAST();
    static AutoPtr<ConversionResult> INVALID_MULTI_FIELD_INTERVAL_CONVERSION();

protected:
    /// The check of a CONV_CUSTOM_CHECK outcome; the base ends the process.
    virtual bool CheckCustom(IWarningListener& in_listener, int32_t in_column, int64_t in_row,
                             bool in_throwOnError) const;

private:
    void CopyFrom(const ConversionResult& in_other);
    bool CheckOutOfRange(IWarningListener& in_listener, int32_t in_column, int64_t in_row, bool in_throwOnError) const;
    bool CheckByState(IWarningListener& in_listener, int32_t in_column, int64_t in_row, bool in_throwOnError) const;
    void PostWarning(IWarningListener& in_listener, DiagState in_state, int32_t in_column, int64_t in_row) const;

    tavro_wstring m_messageKey;
    bool m_isPreformatted;
    int32_t m_componentId;
    ConversionState m_conversionState;
    TypeConversionOverflowSpecifier m_overflowSpecifier;
    TypeConversionFractionalTruncationSpecifier m_fractionalTruncationSpecifier;
    SQLState m_customSqlState;
};

} // namespace Support
} // namespace Tavro
