#include "SQLEngine/AETree/Value/AEAggrFunction.h"

#include "../AETypeUtilities.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

const char* const AGGR_FN_SOURCE_PATH = "AETree/Value/AEAggrFunction";

// The operand types the aggregates' rules tell apart.
enum OperandClass
{
    OC_CHARACTER,   // narrow or wide
    OC_BINARY,      // BINARY, VARBINARY
    OC_LONG_BINARY, // LONGVARBINARY
    OC_DATETIME,    // dates, times, timestamps
    OC_EXACT,       // DECIMAL, NUMERIC
    OC_NUMBER,      // integers, approximate numerics, BIT
    OC_INTERVAL,
    OC_OTHER,       // GUID and the rest
    OC_COUNT
};

// What an aggregate does with an operand of a class: Validate refuses it
// (whatever a coercion handler would say), the result rule refuses it (a
// handler's type is taken first), or a result rule types it.
enum Rule
{
    REFUSED_BY_VALIDATE,
    REFUSED_BY_RESULT,
    AVG_DECIMAL,
    SUM_DECIMAL,
    STATISTIC_DECIMAL,
    DOUBLE_RESULT,
    SAME_INTERVAL,
    UNSIGNED_BIGINT,
    OPERAND_COPY,
    NOT_AN_AGGREGATE
};

constexpr Rule V = REFUSED_BY_VALIDATE;
constexpr Rule R = REFUSED_BY_RESULT;
constexpr Rule C = OPERAND_COPY;
constexpr Rule N = NOT_AN_AGGREGATE;
constexpr Rule U = UNSIGNED_BIGINT;

// clang-format off
// Rows by SEAggrFunctionID, columns by OperandClass.
constexpr Rule RULES[][OC_COUNT] = {
    //              CHAR BIN LONGBIN DATETIME EXACT              NUMBER         INTERVAL       OTHER
    /* AVG */       {V,   V,  V,      V,       AVG_DECIMAL,       DOUBLE_RESULT, SAME_INTERVAL, R},
    /* COUNT */     {U,   U,  U,      U,       U,                 U,             U,             U},
    /* COUNT(*) */  {N,   N,  N,      N,       N,                 N,             N,             N},
    /* MAX */       {C,   C,  V,      C,       C,                 C,             C,             C},
    /* MIN */       {C,   C,  V,      C,       C,                 C,             C,             C},
    /* STDDEV */    {V,   V,  V,      V,       STATISTIC_DECIMAL, DOUBLE_RESULT, V,             V},
    /* STDDEV_POP */{V,   V,  V,      V,       STATISTIC_DECIMAL, DOUBLE_RESULT, V,             V},
    /* SUM */       {V,   V,  V,      V,       SUM_DECIMAL,       DOUBLE_RESULT, SAME_INTERVAL, R},
    /* VAR */       {V,   V,  V,      V,       STATISTIC_DECIMAL, DOUBLE_RESULT, V,             V},
    /* VAR_POP */   {V,   V,  V,      V,       STATISTIC_DECIMAL, DOUBLE_RESULT, V,             V},
};
// clang-format on

constexpr int32_t RULE_ROWS = static_cast<int32_t>(sizeof(RULES) / sizeof(RULES[0]));
static_assert(RULE_ROWS == SE_FUNCT_VARIANCE_POP + 1, "one row per aggregate identifier");

// The statistical aggregates' scale is that of a quotient by a 10-digit integer.
constexpr int16_t STATISTIC_DIVISOR_PRECISION = 10;
constexpr int16_t STATISTIC_PRECISION = 38;
// An average gains at most this many digits of scale.
constexpr int16_t AVG_EXTRA_DIGITS = 11;
// COUNT's column size: the digits of the largest unsigned BIGINT.
constexpr uint32_t COUNT_COLUMN_SIZE = 20;

OperandClass ClassOf(const SqlTypeMetadata& in_type)
{
    if (SQL_LONGVARBINARY == in_type.GetSqlType())
    {
        return OC_LONG_BINARY;
    }
    if (in_type.IsAnyCharacterType())
    {
        return OC_CHARACTER;
    }
    if (in_type.IsBinaryType())
    {
        return OC_BINARY;
    }
    if (in_type.IsDatetimeType())
    {
        return OC_DATETIME;
    }
    if (in_type.IsExactNumericType())
    {
        return OC_EXACT;
    }
    if (in_type.IsIntegerType() || in_type.IsApproximateNumericType() || (SQL_BIT == in_type.GetSqlType()))
    {
        return OC_NUMBER;
    }
    return in_type.IsIntervalType() ? OC_INTERVAL : OC_OTHER;
}

Rule RuleOf(SEAggrFunctionID in_function, const SqlTypeMetadata& in_operandType)
{
    if ((in_function < 0) || (in_function >= RULE_ROWS))
    {
        AETHROW_INVALID_AET();
    }
    const Rule rule = RULES[in_function][ClassOf(in_operandType)];
    if (NOT_AN_AGGREGATE == rule)
    {
        AETHROW_INVALID_AET();
    }
    return rule;
}

AutoPtr<SqlTypeMetadata> NewType(int16_t in_sqlType, bool in_isUnsigned = false)
{
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
        in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED);
}

AutoPtr<SqlTypeMetadata> NewDecimal(int16_t in_precision, int16_t in_scale)
{
    AutoPtr<SqlTypeMetadata> type = NewType(SQL_DECIMAL);
    type->SetPrecision(in_precision);
    type->SetScale(in_scale);
    return type;
}

AutoPtr<SqlTypeMetadata> NewInterval(const SqlTypeMetadata& in_operand)
{
    AutoPtr<SqlTypeMetadata> type = NewType(in_operand.GetSqlType());
    type->SetLengthOrIntervalPrecision(in_operand.GetLengthOrIntervalPrecision());
    type->SetPrecision(in_operand.GetPrecision());
    return type;
}

[[noreturn]] void RaiseInvalidOperand(const SqlTypeMetadata& in_operandType, const tavro_wstring& in_function)
{
    SETHROW(SE_ERR_INVALID_OPERAND_TYPE_FOR_SET_FN, GetSqlTypeUtilities().GetStringForSqlType(in_operandType.GetSqlType()),
            in_function);
}

// The engine's own result type of an aggregate over an operand type.
AutoPtr<SqlTypeMetadata> ResultTypeOf(Rule in_rule, const SqlTypeMetadata& in_operand, const tavro_wstring& in_function)
{
    const int16_t p = in_operand.GetPrecision();
    const int16_t s = in_operand.GetScale();
    switch (in_rule)
    {
    case AVG_DECIMAL:
    {
        const int16_t extra = std::min<int16_t>(AVG_EXTRA_DIGITS, static_cast<int16_t>(AEMetadataUtils::MAX_PRECISION - p));
        return NewDecimal(static_cast<int16_t>(p + extra), static_cast<int16_t>(s + extra));
    }
    case SUM_DECIMAL:
        return NewDecimal(AEMetadataUtils::MAX_PRECISION, s);
    case STATISTIC_DECIMAL:
        return NewDecimal(STATISTIC_PRECISION,
                          AEMetadataUtils::CalcScale(SE_OP_DIVIDE, p, STATISTIC_DIVISOR_PRECISION, s, 0));
    case DOUBLE_RESULT:
        return NewType(SQL_DOUBLE);
    case SAME_INTERVAL:
        return NewInterval(in_operand);
    case UNSIGNED_BIGINT:
        return NewType(SQL_BIGINT, true);
    case OPERAND_COPY:
        return AEUtils::CloneMetadata(&in_operand);
    default:
        RaiseInvalidOperand(in_operand, in_function);
    }
}

} // namespace

const tavro_wstring& AESetQuantifierText(SESetQuantifier in_setQuantifier, const char* in_sourcePath)
{
    static const tavro_wstring ALL_TEXT("ALL");
    static const tavro_wstring DISTINCT_TEXT("DISTINCT");
    switch (in_setQuantifier)
    {
    case SE_SET_QUANTIFIER_ALL:
        return ALL_TEXT;
    case SE_SET_QUANTIFIER_DISTINCT:
        return DISTINCT_TEXT;
    default:
        SETHROW_LOGIC_ERROR_IN(in_sourcePath);
    }
}

AEAggrFunction::AEAggrFunction(SEAggrFunctionID in_functionId, SESetQuantifier in_setQuantifier,
                               Support::SharedPtr<AEValueExpr> in_operand, ICoercionHandler* in_coercionHandler)
    : m_functionID(in_functionId),
      m_functionStr(SEGetStringForAggrFn(in_functionId)),
      m_setQuantifier(in_setQuantifier),
      m_coercionHandler(in_coercionHandler)
{
    if (!in_operand.IsNull())
    {
        SetOperand(std::move(in_operand));
    }
    CheckOperandType();
    InitializeMetadata();
}

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEAggrFunction, AE_NT_VX_AGGR_FN, VisitAggrFunction)

tavro_wstring AEAggrFunction::GetLogString() const
{
    return tavro_wstring("AEAggrFunction: ") + m_functionStr + tavro_wstring(" ") +
           AESetQuantifierText(m_setQuantifier, AGGR_FN_SOURCE_PATH);
}

void AEAggrFunction::Validate()
{
    CheckOperandType();
    AEUnaryValueExpr::Validate();
}

void AEAggrFunction::CheckOperandType() const
{
    AEValueExpr* operand = GetOperand();
    if (nullptr != operand)
    {
        SqlTypeMetadata* operandType = operand->GetMetadata();
        TAVRO_ASSERT(operandType);
        if (REFUSED_BY_VALIDATE == RuleOf(m_functionID, *operandType))
        {
            RaiseInvalidOperand(*operandType, m_functionStr);
        }
    }
}

void AEAggrFunction::InitializeMetadata()
{
    AEValueExpr* operand = GetOperand();
    if (nullptr == operand)
    {
        SETHROW_INVALID_OPR_IN("InitializeMetadata", AGGR_FN_SOURCE_PATH);
    }
    SqlTypeMetadata* operandType = operand->GetMetadata();
    TAVRO_ASSERT(operandType);
    AutoPtr<SqlTypeMetadata> resultType;
    if (nullptr != m_coercionHandler)
    {
        resultType = m_coercionHandler->CoerceAggrFunctionType(m_functionID, operandType);
    }
    if (resultType.IsNull())
    {
        resultType = ResultTypeOf(RuleOf(m_functionID, *operandType), *operandType, m_functionStr);
    }
    SetMetadata(std::move(resultType));

    const DSI::DSIColumnMetadata& operandColumn = *operand->GetColumnMetadata();
    AutoPtr<DSI::DSIColumnMetadata> column = operandColumn.Clone();
    // The result is a computed value, of no table.
    column->m_unnamed = true;
    column->m_name.Clear();
    column->m_catalogName.Clear();
    column->m_schemaName.Clear();
    column->m_tableName.Clear();
    if (SE_FUNCT_COUNT == m_functionID)
    {
        column->m_charOrBinaryLength = COUNT_COLUMN_SIZE;
    }
    SetColumnMetadata(std::move(column));
    if (nullptr != m_coercionHandler)
    {
        m_coercionHandler->CoerceAggrFunctionColumnMetadata(m_functionID, operandColumn, &GetOwnColumnMetadata());
    }
}

bool AEAggrFunction::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another);
    if (AE_NT_VX_AGGR_FN != in_another->GetNodeType())
    {
        return false;
    }
    const AEAggrFunction* another = static_cast<const AEAggrFunction*>(in_another);
    return (m_functionID == another->m_functionID) && (m_setQuantifier == another->m_setQuantifier);
}

uint32_t AEAggrFunction::GetColumnSize()
{
    return GetOwnMetadata()->GetColumnSize(GetOwnColumnMetadata().m_charOrBinaryLength);
}

SqlTypeMetadata* AEAggrFunction::GetMetadata() { return GetOwnMetadata(); }
DSI::DSIColumnMetadata* AEAggrFunction::GetColumnMetadata() { return &GetOwnColumnMetadata(); }

AECountStarAggrFunction::AECountStarAggrFunction() { SetMetadata(NewType(SQL_BIGINT, false)); }

AE_DEFINE_NODE_OPERATIONS(AECountStarAggrFunction, AE_NT_VX_COUNTSTAR, VisitCountStarAggrFunction)

} // namespace SQLEngine
} // namespace Tavro
