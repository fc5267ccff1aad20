#pragma once

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/SEFunctionNames.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/tavro_wstring.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace SQLEngine {

class AEValueExpr;
class AEValueList;
class DSIExtDataEngineContext;
class ICoercionHandler;
struct AEScalarFnCheck;
struct AEScalarFnRule;

// The argument kinds of the built-in functions: each names target SQL types,
// and an argument is of the kind when the driver's supported-conversion table
// converts its type to one of them.
enum SEFnArgType : uint8_t
{
    SE_FN_ARG_CHARACTER_STRING = 0,
    SE_FN_ARG_EXACT_NUMERIC = 1,
    SE_FN_ARG_APPROXIMATE_NUMERIC = 2,
    SE_FN_ARG_INTEGER = 3,
    SE_FN_ARG_DATE = 4,
    SE_FN_ARG_TIME = 5,
    SE_FN_ARG_DATETIME = 6,
    SE_FN_ARG_INTERVAL = 7,
    SE_FN_ARG_COUNT_OR_POSITION = 8,
    SE_FN_ARG_ANY = 9
};

// The argument-count checks of the built-in functions: an absent list counts
// as empty; a count outside the bound raises SE_ERR_INVALID_SCALAR_FN_ARG_COUNT
// with in_name.
void CheckNumArgs(const AEValueList* in_arguments, unsigned long in_count, const Support::tavro_wstring& in_name);
void CheckMinNumArgs(const AEValueList* in_arguments, unsigned long in_count, const Support::tavro_wstring& in_name);
void CheckMaxNumArgs(const AEValueList* in_arguments, unsigned long in_count, const Support::tavro_wstring& in_name);

// Whether the text is one of the nine interval keywords of TIMESTAMPADD and
// TIMESTAMPDIFF ("SQL_TSI_FRAC_SECOND" ... "SQL_TSI_YEAR"), in any letter case.
bool ValidateIntervalType(const Support::tavro_wstring& in_text);

// The metadata of an operand, looked through a unary minus; not owned.
Support::SqlTypeMetadata* GetOperandMetadata(AEValueExpr* in_operand);
DSI::DSIColumnMetadata* GetOperandColumnMetadata(AEValueExpr* in_operand);
// A literal, or a unary minus over a literal.
bool HasDirectLiteralChild(AEValueExpr* in_operand);
// The SQL type and length of an operand's metadata (through a unary minus);
// a dynamic parameter counts as CHAR(255), since it is bound as text.
void GetTypeAndLength(AEValueExpr* in_operand, int16_t& out_sqlType, uint64_t& out_length);

// The value of a literal operand (under a unary minus, the negated value of
// its child), read strictly. A text that is no number raises
// SE_ERR_SCALAR_FN_LITERAL_ERROR (double) or
// SE_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR (integer) with the literal's text,
// without the sign under a unary minus.
double GetDoubleLiteralValue(AEValueExpr* in_operand);
int32_t GetIntegerLiteralValue(AEValueExpr* in_operand);
// The timestamp of a literal operand; the timestamp parse errors pass
// through, and under a unary minus an invalid value raises
// QI_ERR_INVALID_TIMESTAMP_FORMAT with "-" and the child's text.
Support::TDWTimestamp GetTimestampLiteralValue(AEValueExpr* in_operand);

// New string metadata for a value of in_length characters: VARCHAR or
// LONGVARCHAR for a narrow character type, WVARCHAR or WLONGVARCHAR
// otherwise (a type that is no character type gets 256 characters); the long
// form from 4098 characters on.
Support::AutoPtr<Support::SqlTypeMetadata> CreateStringMetadata(int16_t in_sqlType, uint64_t in_length);
// A numeric operand's own type (cloned), DOUBLE for a dynamic parameter or
// any other type.
Support::AutoPtr<Support::SqlTypeMetadata> CreateNumericMetadata(AEValueExpr* in_operand);

// CAST and CONVERT to in_sqlType: the result, its column metadata for
// character results, and the expected value and type-name arguments.
void MakeConversionMetadata(int16_t in_sqlType, AEValueList* in_arguments,
                            Support::AutoPtr<Support::SqlTypeMetadata>& out_resultType,
                            Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                            std::vector<Support::SqlTypeMetadata*>& out_expectedArgMetadata);

// The metadata rules of the engine's scalar functions: the result type, the
// result's column metadata and the type expected of each argument, and the
// checks of a call's argument count, argument kinds and literal arguments.
class AEScalarFnMetadataFactory
{
public:
    // The three outputs must be empty on entry; the caller owns what they
    // receive (nothing is left in them when the call raises). An id outside the built-in functions raises
    // SE_ERR_INVALID_SCALAR_FN_NAME with the written name, which also names
    // LCASE, LOWER, UCASE and UPPER in their argument-count error.
    static void MakeNewMetadata(DSIExtDataEngineContext* in_context, const Support::tavro_wstring& in_name,
                                SEScalarFnID in_functionId, AEValueList* in_arguments,
                                Support::AutoPtr<Support::SqlTypeMetadata>& out_resultType,
                                Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                std::vector<Support::SqlTypeMetadata*>& out_expectedArgMetadata);

    // Raises the engine error of the first violation of the call's argument
    // count, then argument kinds in position order (tried through the
    // driver's supported-conversion table), then literal arguments in
    // position order, then the function's domain check.
    static void ValidateMetadata(DSIExtDataEngineContext* in_context, const Support::tavro_wstring& in_name,
                                 SEScalarFnID in_functionId, AEValueList* in_arguments);

    // The argument checks of the numeric functions, applied to literal
    // arguments when the tree is built and to every row's values when the
    // engine evaluates the function; inline and allocation-free because they
    // run per value. Each raises SE_ERR_SCALAR_FN_DOMAIN_ERROR with the
    // function's name (MOD: SE_ERR_DIVISION_BY_ZERO) and returns otherwise.
    // The comparisons are exact, -0.0 counts as 0, and a NaN fails no
    // comparison, so it passes every check but POWER's fractional exponent.
    static void ValidateACosArgs(double in_value)
    {
        if ((in_value < -1.0) || (in_value > 1.0))
        {
            ThrowDomainError(SE_FN_ACOS);
        }
    }
    static void ValidateASinArgs(double in_value)
    {
        if ((in_value < -1.0) || (in_value > 1.0))
        {
            ThrowDomainError(SE_FN_ASIN);
        }
    }
    static void ValidateATan2Args(double in_y, double in_x)
    {
        if ((0.0 == in_y) && (0.0 == in_x))
        {
            ThrowDomainError(SE_FN_ATAN2);
        }
    }
    static void ValidateCotArgs(double in_value)
    {
        if (0.0 == in_value)
        {
            ThrowDomainError(SE_FN_COT);
        }
    }
    static void ValidateLogArgs(double in_value)
    {
        if (in_value <= 0.0)
        {
            ThrowDomainError(SE_FN_LOG);
        }
    }
    static void ValidateLog10Args(double in_value)
    {
        if (in_value <= 0.0)
        {
            ThrowDomainError(SE_FN_LOG10);
        }
    }
    static void ValidateSqrtArgs(double in_value)
    {
        if (in_value < 0.0)
        {
            ThrowDomainError(SE_FN_SQRT);
        }
    }
    // A zero base with a negative exponent, or a negative base with an
    // exponent whose fractional part is not 0 (a NaN exponent's is NaN).
    template <class Exponent>
    static void ValidatePowerArgs(double in_base, Exponent in_exponent)
    {
        const double exponent = static_cast<double>(in_exponent);
        if ((0.0 == in_base) && (exponent < 0.0))
        {
            ThrowDomainError(SE_FN_POWER);
        }
        if ((in_base < 0.0) && HasFractionalPart(exponent))
        {
            ThrowDomainError(SE_FN_POWER);
        }
    }
    static void ValidateModArgs(double in_divisor)
    {
        if (0.0 == in_divisor)
        {
            ThrowDivisionByZero();
        }
    }
    static void ValidateModArgs(const Support::TDWExactNumericType& in_divisor)
    {
        if (in_divisor.IsZero())
        {
            ThrowDivisionByZero();
        }
    }

private:
    explicit AEScalarFnMetadataFactory(DSIExtDataEngineContext* in_context) : m_context(in_context) {}

    using TypeHolder = Support::AutoPtr<Support::SqlTypeMetadata>;
    using ColumnHolder = Support::AutoPtr<DSI::DSIColumnMetadata>;
    using ExpectedTypes = std::vector<Support::SqlTypeMetadata*>;

    void MakeNewMetadata(const Support::tavro_wstring& in_name, SEScalarFnID in_functionId, AEValueList* in_arguments,
                         TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                         ExpectedTypes& out_expectedArgMetadata);
    // The functions whose three outputs follow from their table row alone.
    void MakeNewMetadataFromRule(const AEScalarFnRule& in_rule, AEValueList* in_arguments, TypeHolder& out_resultType,
                                 ColumnHolder& out_columnMetadata, ExpectedTypes& out_expectedArgMetadata);
    TypeHolder MakeRuleResult(const AEScalarFnRule& in_rule, AEValueList* in_arguments);
    TypeHolder MakeRuleArgument(const AEScalarFnRule& in_rule, size_t in_position, AEValueList* in_arguments);

    void MakeNewMetadataConcat(AEValueList* in_arguments, TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                               ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataInsert(AEValueList* in_arguments, TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                               ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataLocate(AEValueList* in_arguments, TypeHolder& out_resultType,
                               ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataReplace(AEValueList* in_arguments, TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                                ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataExtract(AEValueList* in_arguments, TypeHolder& out_resultType,
                                ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataTimestampAdd(AEValueList* in_arguments, TypeHolder& out_resultType,
                                     ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataTimestampDiff(AEValueList* in_arguments, TypeHolder& out_resultType,
                                      ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataMod(AEValueList* in_arguments, TypeHolder& out_resultType,
                            ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataIfNull(AEValueList* in_arguments, TypeHolder& out_resultType,
                               ColumnHolder& out_columnMetadata, ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataExtreme(AEValueList* in_arguments, TypeHolder& out_resultType, ColumnHolder& out_columnMetadata,
                                ExpectedTypes& out_expectedArgMetadata);
    void MakeNewMetadataCast(SEScalarFnID in_functionId, AEValueList* in_arguments, TypeHolder& out_resultType,
                             ColumnHolder& out_columnMetadata, ExpectedTypes& out_expectedArgMetadata);

    // The driver's coercion of two string operands, or the engine's table
    // of boolean-expression types (lookup code 4) when the driver has none.
    // The argument checks. A validator is either the check table's row or a
    // function's own form.
    void ValidateMetadata(const Support::tavro_wstring& in_name, SEScalarFnID in_functionId, AEValueList* in_arguments);
    void ValidateFromCheck(const AEScalarFnCheck& in_check, AEValueList* in_arguments);
    void ValidateKinds(const AEScalarFnCheck& in_check, AEValueList* in_arguments);
    void ValidateExtract(AEValueList* in_arguments);
    void ValidatePower(AEValueList* in_arguments);
    void ValidateIfNull(AEValueList* in_arguments);
    void ValidateCast(SEScalarFnID in_functionId, AEValueList* in_arguments);
    // Raises SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN with the type's name, the
    // position and the function's name when the table converts in_sqlType to
    // none of the kind's targets.
    void ValidateArgumentType(SEScalarFnID in_functionId, int16_t in_sqlType, SEFnArgType in_kind,
                              uint16_t in_position);
    bool IsSupportedConversion(int16_t in_sourceType, int16_t in_targetType) const;
    // CAST's target from driver, SQL-92 or ODBC names; CONVERT's from ODBC
    // names only.
    int16_t GetConversionTargetType(SEScalarFnID in_functionId, const Support::tavro_wstring& in_typeName) const;

    // Whether the fractional part std::modf would split off is not 0 (NaN for
    // a NaN), without modf's library call: from 2^52 on every double is
    // integral, an infinity too.
    static bool HasFractionalPart(double in_value)
    {
        const double magnitude = std::fabs(in_value);
        if (!(magnitude < 4503599627370496.0))
        {
            return magnitude != magnitude;
        }
        return in_value != static_cast<double>(static_cast<int64_t>(in_value));
    }

    // Out of line, so that the inline checks stay small.
    [[noreturn]] static void ThrowDomainError(SEScalarFnID in_functionId);
    [[noreturn]] static void ThrowDivisionByZero();

    int16_t CoerceStringOperands(AEValueExpr* in_left, AEValueExpr* in_right);
    // The driver's coercion handler; null when the context offers none.
    ICoercionHandler* GetCoercionHandler() const;
    uint64_t GetCatalogNameLength() const;
    bool IsPowerExponentDouble() const;

    DSIExtDataEngineContext* m_context;
};

} // namespace SQLEngine
} // namespace Tavro
