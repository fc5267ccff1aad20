/*
 * Builds the value expression tree for one parse node. The Visit methods dispatch on the node:
 * non-terminals through the table in FindValueKind, flags through a switch, the rest directly to a
 * Build method, and the result is left in m_nodePtr. Operands are built by fresh builders over the
 * same query scope, so a nested build can't overwrite the result of the outer one. The data
 * source's coercion handler, where there is one, influences the types of literals, arithmetic,
 * negation and aggregates.
 */
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Boolean/AEBooleanExprBuilder.h"
#include "SQLEngine/AEBuilder/Relational/AERelationalExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AECaseExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AENativeValueExprBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSFlagParseNode.h"
#include "SQLEngine/Parser/PSIdentifierParseNode.h"
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"
#include "SQLEngine/Parser/PSLiteralParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParameterParseNode.h"
#include "Support/NumberConverter.h"

#include <sqlext.h>

#include <vector>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEValueExprBuilder";

using Value = Support::SharedPtr<AEValueExpr>;

// A literal as the parser read it; an integer one typed as the data source
// types integer literals where it says, so that an expression over it is
// described as the data source computes it.
Value MakeLiteral(ICoercionHandler* in_handler, PSLiteralType in_literalType, const Support::tavro_wstring& in_text,
                  bool in_isWide, bool in_isUnsigned)
{
    // Only unsigned integer texts are converted to a number; a decimal or string literal never
    // reaches the conversion. The handler is given the value, so its answer may depend on the size
    // of the number. Zero, whether from the handler or for want of one, means that the literal
    // keeps the type its literal kind gives it.
    const int16_t sqlType =
        ((PS_LT_UNSIGNED_INT == in_literalType) && (nullptr != in_handler))
            ? in_handler->GetIntegerLiteralType(Support::NumberConverter::ConvertWStringToUInt64(in_text, true))
            : int16_t(0);
    if (0 == sqlType)
    {
        return Value(new AELiteral(in_literalType, in_text, in_isWide, in_isUnsigned));
    }
    // The data source's integer literal is signed, as its integer types are.
    AELiteral* literal = new AELiteral(in_literalType, in_text, in_isWide, false);
    // The shared pointer takes ownership before the type is updated, so the node is released if
    // the update throws.
    Value value(literal);
    literal->UpdateSqlType(sqlType);
    return value;
}

} // namespace

// A non-terminal kind and how it is built; the detail is the aggregate or
// the literal kind when the build needs one.
struct AEValueExprBuilder::ValueKind
{
    PSNonTerminalType m_kind;
    // A plain function pointer, so the lambdas assigned to it can't capture anything: the builder
    // they work on is passed in at the call.
    void (*m_build)(AEValueExprBuilder& io_builder, PSNonTerminalParseNode* in_node, int32_t in_detail);
    int32_t m_detail;
};

// Looks the kind up in a table that is built on the first call and lives as long as the program,
// so the returned pointer stays valid. A kind without a row gives null, which the caller turns
// into an error. To support a new kind, add a row; if it shares the arithmetic function,
// BuildBinaryArithmetic needs a case for it as well.
const AEValueExprBuilder::ValueKind* AEValueExprBuilder::FindValueKind(PSNonTerminalType in_kind)
{
    using Builder = AEValueExprBuilder;
    using Node = PSNonTerminalParseNode*;
    const auto booleanValue = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildBooleanValue(in_node); };
    const auto arithmetic = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildBinaryArithmetic(in_node); };
    const auto minus = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildUnaryMinusSign(in_node); };
    const auto plus = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildUnaryPlusSign(in_node); };
    const auto aggregate = [](Builder& io_builder, Node in_node, int32_t in_detail) {
        io_builder.BuildAggrFunction(static_cast<SEAggrFunctionID>(in_detail), in_node);
    };
    const auto count = [](Builder& io_builder, Node in_node, int32_t) {
        // COUNT(*) has the star as its only child, while COUNT(x) has the set quantifier as child
        // 0 and the argument as child 1. Child 0 is therefore null for a COUNT(x) without a
        // quantifier, and must be tested before its type is read.
        PSParseNode* argument = (0 == in_node->GetChildCount()) ? nullptr : in_node->GetChild(0);
        const bool isStar = (nullptr != argument) && (PS_DT_IDENTIFIER == argument->GetDataType()) &&
                            (Support::tavro_wstring("*") == argument->ToString());
        io_builder.BuildAggrFunction(isStar ? SE_FUNCT_COUNT_STAR : SE_FUNCT_COUNT, in_node);
    };
    const auto literal = [](Builder& io_builder, Node in_node, int32_t in_detail) {
        io_builder.BuildDatetimeOrGUIDLiteral(in_node, static_cast<PSLiteralType>(in_detail));
    };
    const auto column = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildColumn(in_node); };
    const auto subquery = [](Builder& io_builder, Node in_node, int32_t) { io_builder.BuildSubQuery(in_node); };
    const auto call = [](Builder& io_builder, Node in_node, int32_t) {
        io_builder.m_nodePtr = AEScalarOrAggrFnBuilder(io_builder.m_queryScope).Build(in_node);
    };
    const auto native = [](Builder& io_builder, Node in_node, int32_t) {
        io_builder.m_nodePtr = AENativeValueExprBuilder(io_builder.m_queryScope).Build(in_node);
    };
    const auto caseForm = [](Builder& io_builder, Node in_node, int32_t) {
        io_builder.m_nodePtr = AECaseExprBuilder(io_builder.m_queryScope).Build(in_node);
    };

    // Rows with detail 0 belong to functions that ignore it. Query forms, including a bare table
    // name and joins, all go to BuildSubQuery, which checks that the result can serve as a single
    // value.
    static const ValueKind VALUE_KINDS[] = {
        {PS_NT_AND, booleanValue, 0},
        {PS_NT_OR, booleanValue, 0},
        {PS_NT_NOT, booleanValue, 0},
        {PS_NT_BETWEEN, booleanValue, 0},
        {PS_NT_EQUALS_OP, booleanValue, 0},
        {PS_NT_NOT_EQUALS_OP, booleanValue, 0},
        {PS_NT_LESS_THAN_OP, booleanValue, 0},
        {PS_NT_LESS_THAN_OR_EQUALS_OP, booleanValue, 0},
        {PS_NT_GREATER_THAN_OP, booleanValue, 0},
        {PS_NT_GREATER_THAN_OR_EQUALS_OP, booleanValue, 0},
        {PS_NT_IN, booleanValue, 0},
        {PS_NT_LIKE, booleanValue, 0},
        {PS_NT_EXISTS, booleanValue, 0},
        {PS_NT_NULL, booleanValue, 0},
        {PS_NT_QUANTIFIED_COMPARISON_PREDICATE, booleanValue, 0},
        {PS_NT_BINARY_PLUS_SIGN, arithmetic, 0},
        {PS_NT_CONCAT_SIGN, arithmetic, 0},
        {PS_NT_BINARY_MINUS_SIGN, arithmetic, 0},
        {PS_NT_MULTIPLICATION_SIGN, arithmetic, 0},
        {PS_NT_DIVISION_SIGN, arithmetic, 0},
        {PS_NT_UNARY_MINUS_SIGN, minus, 0},
        {PS_NT_UNARY_PLUS_SIGN, plus, 0},
        {PS_NT_AVG, aggregate, SE_FUNCT_AVG},
        {PS_NT_MAX, aggregate, SE_FUNCT_MAX},
        {PS_NT_MIN, aggregate, SE_FUNCT_MIN},
        {PS_NT_STDDEV, aggregate, SE_FUNCT_STDDEV},
        {PS_NT_STDDEV_POP, aggregate, SE_FUNCT_STDDEV_POP},
        {PS_NT_SUM, aggregate, SE_FUNCT_SUM},
        {PS_NT_VAR, aggregate, SE_FUNCT_VARIANCE},
        {PS_NT_VAR_POP, aggregate, SE_FUNCT_VARIANCE_POP},
        {PS_NT_COUNT, count, 0},
        {PS_NT_DATE_LITERAL, literal, PS_LT_DATE},
        {PS_NT_TIME_LITERAL, literal, PS_LT_TIME},
        {PS_NT_TIMESTAMP_LITERAL, literal, PS_LT_TIMESTAMP},
        {PS_NT_GUID_LITERAL, literal, PS_LT_GUID},
        {PS_NT_COLUMN_REFERENCE, column, 0},
        {PS_NT_SEARCHED_CASE, caseForm, 0},
        {PS_NT_SIMPLE_CASE, caseForm, 0},
        {PS_NT_NULLIF, caseForm, 0},
        {PS_NT_COALESCE, caseForm, 0},
        {PS_NT_IF, caseForm, 0},
        {PS_NT_SCALAR_OR_AGGR_FN, call, 0},
        {PS_NT_NATIVE_VALUE, native, 0},
        {PS_NT_SELECT_STATEMENT, subquery, 0},
        {PS_NT_SORTED_SELECT_STATEMENT, subquery, 0},
        {PS_NT_UNION, subquery, 0},
        {PS_NT_UNION_ALL, subquery, 0},
        {PS_NT_EXCEPT, subquery, 0},
        {PS_NT_EXCEPT_ALL, subquery, 0},
        // An intersection yields one column as surely as a union does.
        {PS_NT_INTERSECT, subquery, 0},
        {PS_NT_INTERSECT_ALL, subquery, 0},
        {PS_NT_TABLE_VALUE_LIST, subquery, 0},
        {PS_NT_TABLE_NAME, subquery, 0},
        {PS_NT_CROSS_JOIN, subquery, 0},
        {PS_NT_INNER_JOIN, subquery, 0},
        {PS_NT_LEFT_OUTER_JOIN, subquery, 0},
        {PS_NT_FULL_OUTER_JOIN, subquery, 0},
    };
    return FindByKind(VALUE_KINDS, in_kind);
}

AEValueExprBuilder::AEValueExprBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    // The scope is needed even for a plain literal, since the data engine context is reached
    // through it.
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEValueExprBuilder::~AEValueExprBuilder() = default;

DSIExtDataEngineContext* AEValueExprBuilder::GetContext() const
{
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    TAVRO_ASSERT(context);
    return context;
}

// Null is an ordinary answer here: the data source may have no behaviour provider, or a provider
// without a handler. Code in this builder that calls the handler tests for null first, and
// otherwise passes the pointer on as it is.
ICoercionHandler* AEValueExprBuilder::GetCoercionHandler() const
{
    DSIExtCustomBehaviorProvider* behaviours = GetContext()->GetCustomBehaviorProvider();
    return (nullptr == behaviours) ? nullptr : behaviours->GetCoercionHandler();
}

void AEValueExprBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    const ValueKind* kind = FindValueKind(in_node->GetNonTerminalType());
    if (nullptr == kind)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    kind->m_build(*this, in_node, kind->m_detail);
}

void AEValueExprBuilder::VisitFlagParseNode(PSFlagParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    switch (in_node->GetFlagValue())
    {
    case PS_FLAG_NULL:
        BuildNull(in_node);
        return;
    case PS_FLAG_DEFAULT:
        BuildDefault(in_node);
        return;
    case PS_FLAG_USER:
        // USER is accepted only as a childless value node. Any other shape leaves the switch and
        // raises the same error as an unknown flag.
        if ((PS_NT_VALUE == in_node->GetNonTerminalType()) && (0 == in_node->GetChildCount()))
        {
            BuildUser();
            return;
        }
        break;
    default:
        break;
    }
    SETHROW_INVALID_PT_IN(SOURCE_PATH);
}

void AEValueExprBuilder::VisitIdentifierParseNode(PSIdentifierParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildIdentifier(in_node);
}

void AEValueExprBuilder::VisitParameterParseNode(PSParameterParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildParameter(in_node);
}

void AEValueExprBuilder::VisitLiteralParseNode(PSLiteralParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildLiteral(in_node);
}

void AEValueExprBuilder::VisitIntervalLiteralParseNode(PSIntervalLiteralParseNode* in_node)
{
    TAVRO_ASSERT(in_node);
    BuildIntervalLiteral(in_node);
}

void AEValueExprBuilder::BuildBinaryArithmetic(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 2, 2, SOURCE_PATH);
    // The left operand is built in a statement of its own before the right one. Building a
    // parameter registers it with the context, so this order is also the order in which the
    // operands' markers are listed.
    Value left = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(0));
    Value right = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(1));
    ICoercionHandler* handler = GetCoercionHandler();
    switch (in_node->GetNonTerminalType())
    {
    case PS_NT_BINARY_PLUS_SIGN:
        // Whether an addition joins strings is for the addition's operand types.
        m_nodePtr = Value(new AEAdd(handler, left, right));
        return;
    case PS_NT_CONCAT_SIGN:
    {
        // "||" joins texts whatever its operands were typed as so far: its
        // markers are text, and it is never sent or run as a sum.
        TypeUntypedValueAsText(*left);
        TypeUntypedValueAsText(*right);
        AEAdd* concatenation = new AEAdd(handler, left, right);
        m_nodePtr = Value(concatenation);
        // Addition and "||" share the AEAdd node, and this mark is what tells them apart. It is
        // set after m_nodePtr owns the node.
        concatenation->SetIsConcatenation();
        return;
    }
    case PS_NT_BINARY_MINUS_SIGN:
        m_nodePtr = Value(new AESubtract(handler, left, right));
        return;
    case PS_NT_MULTIPLICATION_SIGN:
        m_nodePtr = Value(new AEMultiply(handler, left, right));
        return;
    case PS_NT_DIVISION_SIGN:
        m_nodePtr = Value(new AEDivide(handler, left, right));
        return;
    default:
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
}

// Builds the operand of a unary plus or minus. A literal directly under the sign is made here and
// not by BuildLiteral, because it must be marked as signed: for -5, the 5 is created with the
// unsigned flag false, whereas a 5 standing alone gets true. Any other operand takes the normal
// route through a new builder.
Value AEValueExprBuilder::BuildSignedOperand(PSNonTerminalParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    PSParseNode* operand = in_node->GetChild(0);
    if (PS_DT_LITERAL == operand->GetDataType())
    {
        // NULL has a node class of its own, so it must be caught before MakeLiteral, which would
        // wrap it in an AELiteral.
        if (PS_LT_NULL == operand->GetLiteralType())
        {
            return Value(new AENull());
        }
        return MakeLiteral(GetCoercionHandler(), operand->GetLiteralType(), operand->ToString(),
                           GetContext()->IsDriverUnicode(), false);
    }
    return AEValueExprBuilder(m_queryScope).Build(operand);
}

void AEValueExprBuilder::BuildUnaryMinusSign(PSNonTerminalParseNode* in_node)
{
    Value operand = BuildSignedOperand(in_node);
    // A marker's type is settled by its parent later: the negation of one
    // stays described by it.
    ICoercionHandler* handler = GetCoercionHandler();
    Support::AutoPtr<Support::SqlTypeMetadata> type;
    // The handler is asked only when the operand already has a type to go by, which leaves out
    // operands with markers and NULL.
    if ((nullptr != handler) && !operand->HasDynamicParameter() && !operand->IsNullValue())
    {
        type = handler->CoerceNegateType(operand->GetMetadata());
        // A type is handed to AENegate only when the negation changes it. If the handler answers
        // SQL_BIGINT for an SQL_INTEGER operand, the type is kept; if it answers SQL_INTEGER, it
        // is dropped and a null type is passed. Only the SQL type number is compared, so a
        // difference in length or scale alone doesn't count.
        if (!type.IsNull() && (type->GetSqlType() == operand->GetReadOnlyMetadata()->GetSqlType()))
        {
            type = Support::AutoPtr<Support::SqlTypeMetadata>();
        }
    }
    m_nodePtr = Value(new AENegate(std::move(operand), std::move(type)));
}

// A plus sign leaves no node of its own: +x builds the same tree as x, and +5 is the literal 5
// marked as signed.
void AEValueExprBuilder::BuildUnaryPlusSign(PSNonTerminalParseNode* in_node)
{
    m_nodePtr = BuildSignedOperand(in_node);
}

// COUNT(*) has no argument to build or search for nested aggregates, so it is handled first and
// returns early. The other functions expect two children, the set quantifier and the argument.
void AEValueExprBuilder::BuildAggrFunction(SEAggrFunctionID in_function, PSNonTerminalParseNode* in_node)
{
    if (SE_FUNCT_COUNT_STAR == in_function)
    {
        AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
        Value countStar(new AECountStarAggrFunction());
        // Counting rows is as misplaced in WHERE or ON as any other aggregate.
        AESemantics::CheckAggrFnColRefs(countStar.Get(), m_queryScope.Get());
        m_nodePtr = countStar;
        return;
    }
    // The set quantifier of child 0 may be left out; the argument may not.
    if (!HasShape(in_node, 2, 0) || IsNull(in_node->GetChild(1)))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    Value argument = AEValueExprBuilder(m_queryScope).Build(in_node->GetChild(1));
    // The argument is built in full first because the check walks the finished tree: for
    // SUM(MAX(x)), MAX(x) is built without complaint as an argument, and the error is raised here
    // on behalf of SUM.
    if (AESemantics::FindSetFnsAndSubQueries(argument.Get()))
    {
        SETHROW(SE_ERR_NESTED_AGGR_FN_NOT_ALLOWED);
    }
    AESemantics::CheckAggrFnColRefs(argument.Get(), m_queryScope.Get());
    m_nodePtr = Value(
        new AEAggrFunction(in_function, AEUtils::GetSetQuantifier(in_node, 0), argument, GetCoercionHandler()));
}

// The literal kind comes from the table row that matched the node, not from the text child. The
// literal is built as written first, then possibly replaced by a timestamp, and finally given the
// data source's fraction digits.
void AEValueExprBuilder::BuildDatetimeOrGUIDLiteral(PSNonTerminalParseNode* in_node, PSLiteralType in_literalType)
{
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    // The literal node reads and checks the text when its type is asked for.
    m_nodePtr = Value(new AELiteral(in_literalType, in_node->GetChild(0)->ToString(), GetContext()->IsDriverUnicode(), true));
    ICoercionHandler* handler = GetCoercionHandler();
    if (PS_LT_TIME == in_literalType)
    {
        // A data source without TIME reads the time of day on a day of its
        // choosing; the literal is that timestamp, so that it is described,
        // computed and written as the data source then reads it.
        const Support::tavro_wstring day =
            (nullptr == handler) ? Support::tavro_wstring() : handler->GetTimeLiteralDate();
        // An empty day means that the data source keeps TIME as it is, so the literal stays a
        // time.
        if (!day.IsEmpty())
        {
            // The time of day is read back from the literal node just built, not from the parse
            // node. With a day D and the time 10:30:00, the new text is D, one space, then
            // 10:30:00. It must be complete before the next statement replaces that node.
            const Support::tavro_wstring timestamp =
                day + Support::tavro_wstring(L" ") + m_nodePtr->GetAsLiteral()->GetLiteralValue();
            m_nodePtr = Value(new AELiteral(PS_LT_TIMESTAMP, timestamp, GetContext()->IsDriverUnicode(), true));
        }
    }
    // A timestamp holds the data source's fraction digits, whatever the
    // literal writes.
    const int16_t digits = (nullptr == handler) ? int16_t(-1) : handler->GetTimestampFractionDigits();
    // Fetched only now because the node may have been replaced above; a pointer taken earlier
    // would refer to the released time literal. A time that became a timestamp therefore gets the
    // fraction digits too.
    AELiteral* literal = m_nodePtr->GetAsLiteral();
    // A negative count means that there is nothing to apply, while 0 is a real answer: the
    // timestamp then has no fraction digits.
    if ((digits >= 0) && (PS_LT_TIMESTAMP == literal->GetLiteralType()))
    {
        literal->UpdateSqlType(SQL_TYPE_TIMESTAMP, 0, digits);
    }
}

void AEValueExprBuilder::BuildDefault(PSFlagParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 0, 0, SOURCE_PATH);
    m_nodePtr = Value(new AEDefault());
}

void AEValueExprBuilder::BuildNull(PSFlagParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 0, 0, SOURCE_PATH);
    m_nodePtr = Value(new AENull());
}

void AEValueExprBuilder::BuildLiteral(PSLiteralParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 0, 0, SOURCE_PATH);
    // As in BuildSignedOperand, NULL must become an AENull before the general literal path is
    // taken.
    if (PS_LT_NULL == in_node->GetLiteralType())
    {
        m_nodePtr = Value(new AENull());
        return;
    }
    // A literal as the parser reads it has no sign: a minus is a node above it.
    m_nodePtr = MakeLiteral(GetCoercionHandler(), in_node->GetLiteralType(), in_node->ToString(),
                            GetContext()->IsDriverUnicode(), true);
}

void AEValueExprBuilder::BuildIntervalLiteral(PSIntervalLiteralParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 0, 0, SOURCE_PATH);
    m_nodePtr = Value(new AEIntervalLiteral(in_node->GetLiteralType(), in_node->ToString(),
                                            in_node->GetLeadingFieldPrecision(),
                                            in_node->GetFractionalSecondsPrecision()));
}

// An identifier node that arrives here on its own becomes a character literal holding its text,
// not a column. Columns come as PS_NT_COLUMN_REFERENCE nodes and go to BuildColumn.
void AEValueExprBuilder::BuildIdentifier(PSIdentifierParseNode* in_node)
{
    AE_REQUIRE_SHAPE(in_node, 0, 0, SOURCE_PATH);
    m_nodePtr = Value(new AELiteral(PS_LT_CHAR_STR, in_node->ToString(), GetContext()->IsDriverUnicode(), true));
}

void AEValueExprBuilder::BuildParameter(PSParameterParseNode* in_node)
{
    DSIExtDataEngineContext* context = GetContext();
    AEParameter* parameter = new AEParameter(in_node->GetIndex(), in_node->IsDefaultValue(), context);
    // Owned from here on, so the parameter is released if registration throws. The context is
    // given the raw pointer to the same node.
    m_nodePtr = Value(parameter);
    // A rewrite that repeats an operand builds its markers again (each
    // argument of COALESCE, the first of NULLIF): a marker written once is
    // listed once, and its other occurrences read what the listed one is
    // given. Static defaults share one number and are each listed.
    if (parameter->IsStaticDefault() || !context->IsParameterRegistered(parameter->GetIndex()))
    {
        context->AddParameter(parameter);
    }
}

void AEValueExprBuilder::BuildColumn(PSNonTerminalParseNode* in_node)
{
    m_nodePtr = AEColumnBuilder(m_queryScope).Build(in_node);
}

// Lets a condition stand where a value is expected, as in a select list item "a = b": the
// condition is built by the boolean builder and wrapped in a value node that takes ownership of
// it.
void AEValueExprBuilder::BuildBooleanValue(PSNonTerminalParseNode* in_node)
{
    Support::AutoPtr<AEBooleanExpr> condition = AEBooleanExprBuilder(m_queryScope).Build(in_node);
    m_nodePtr = Value(new AEBooleanValueExpr(std::move(condition)));
}

void AEValueExprBuilder::BuildSubQuery(PSNonTerminalParseNode* in_node)
{
    // The builder is a named object because it is asked again after the build: whether the query
    // is correlated is known only once its references have been resolved.
    AERelationalExprBuilder queries(m_queryScope, true);
    Support::AutoPtr<AERelationalExpr> query = queries.Build(in_node);
    Value subquery(new AEValueSubQuery(std::move(query), queries.IsQueryCorrelated()));
    // A value needs a single column, so a query such as SELECT a, b is refused here. The result is
    // stored only after the check has passed.
    AESemantics::RejectSQWithMultiExprs(subquery.Get());
    m_nodePtr = subquery;
}

// USER is built as a scalar function call without arguments. The factory fills in the result type,
// the column metadata and the expected arguments through the three variables passed last, so it
// must run before they are handed to the node.
void AEValueExprBuilder::BuildUser()
{
    const Support::tavro_wstring name("USER");
    Support::AutoPtr<Support::SqlTypeMetadata> resultType;
    Support::AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    std::vector<Support::SqlTypeMetadata*> expectedArguments;
    AEScalarFnMetadataFactory::MakeNewMetadata(GetContext(), name, SE_FN_USER, nullptr, resultType, columnMetadata,
                                               expectedArguments);
    // The argument list is a null pointer, not an empty list.
    m_nodePtr = Value(new AEScalarFn(name, SE_FN_USER, std::move(resultType), std::move(columnMetadata),
                                     Support::AutoPtr<AEValueList>(), expectedArguments));
}

} // namespace SQLEngine
} // namespace Tavro
