// The engine's own building of conditions and values: which execution node
// each algebraic condition or value becomes, in which order its children
// are materialized (always through the materializer's entry operations, so
// that a driver's overrides and the known-NULL shortcut reach every child),
// and where conversion nodes bring a child's values to the type its parent
// asks for.
#include "SQLEngine/Materializer/ETTavroMaterializer.h"

#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Boolean/AEBinaryBooleanExpr.h"
#include "SQLEngine/AETree/Boolean/AEBooleanNodes.h"
#include "SQLEngine/AETree/Boolean/AEBooleanTrue.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEExistsPredicate.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Boolean/AEOr.h"
#include "SQLEngine/AETree/Boolean/AEQuantifiedComparison.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AEBooleanValueExpr.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AEDivide.h"
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"
#include "SQLEngine/AETree/Value/AELeafValues.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEMultiply.h"
#include "SQLEngine/AETree/Value/AENativeValueExpr.h"
#include "SQLEngine/AETree/Value/AENegate.h"
#include "SQLEngine/AETree/Value/AENull.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AESubtract.h"
#include "SQLEngine/AETree/Value/AEUnaryValues.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtExecutorContext.h"
#include "SQLEngine/DSIExtNativeValueExpression.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/ETree/Boolean/ETAnd.h"
#include "SQLEngine/ETree/Boolean/ETBooleanTrue.h"
#include "SQLEngine/ETree/Boolean/ETExistsPredicate.h"
#include "SQLEngine/ETree/Relational/ETKeyedSelect.h"
#include "SQLEngine/Materializer/ETValueSetMaterializer.h"
#include "SQLEngine/ETree/Boolean/ETLikePredicate.h"
#include "SQLEngine/ETree/Boolean/ETNot.h"
#include "SQLEngine/ETree/Boolean/ETNullPredicate.h"
#include "SQLEngine/ETree/Boolean/ETOr.h"
#include "SQLEngine/ETree/ETBooleanExpr.h"
#include "SQLEngine/ETree/ETConvertFactory.h"
#include "SQLEngine/ETree/Value/ETConvert.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/ETValueExpr.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Value/AggregateFunctions/ETCountStarAggrFn.h"
#include "SQLEngine/ETree/Value/ETAggrFnFactory.h"
#include "SQLEngine/ETree/Value/ETBooleanValueExpr.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "SQLEngine/ETree/Value/ETDefault.h"
#include "SQLEngine/ETree/Value/ETLiteralFactory.h"
#include "SQLEngine/ETree/Value/ETNativeValueExpr.h"
#include "SQLEngine/ETree/Value/ETNull.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETScalarFnFactory.h"
#include "SQLEngine/ETree/Value/ETSearchedCase.h"
#include "SQLEngine/ETree/Value/ETSearchedWhenClause.h"
#include "SQLEngine/ETree/Value/ETSimpleCase.h"
#include "SQLEngine/ETree/Value/ETSimpleWhenClause.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/ETree/Value/ETValueSubQuery.h"
#include "SQLEngine/ETree/Value/ScalarFunctions/ETCustomFn.h"
#include "SQLEngine/Materializer/ETArithmeticExprMaterializer.h"
#include "SQLEngine/Materializer/ETComparisonMaterializer.h"
#include "SQLEngine/Materializer/ETDmlMaterializer.h"
#include "SQLEngine/Materializer/ETMaterializerContext.h"
#include "SQLEngine/Materializer/ETMaterializerUtils.h"
#include "SQLEngine/SEColumnNumbers.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Tavro {
namespace SQLEngine {

namespace {

// Names the source in the errors raised below: the invalid-tree exception of
// MaterializeNullPredicate and the logic errors of the two column operations.
const char* const SOURCE_PATH = "Materializer/ETTavroMaterializer";

// A keyed select whose rows nothing of its subquery reads gives them
// without moving its input to each. Not one with a condition of the outer
// row alone: only the outer rows passing it would be spared their visits,
// while every row's key bytes would be kept.
void GiveUnreadRowsUnvisited(ETMaterializer* in_materializer, AERelationalExpr* in_subquery)
{
    // The search starts from the algebraic subquery but yields an execution node, so both callers
    // come here after the subquery has been materialized. A null result means there is no such
    // select, and it has to be tested before the outer condition is asked for.
    ETKeyedSelect* keyed = ETValueSetMaterializer(in_materializer).KeyedSelectOfUnreadRows(in_subquery);
    if ((nullptr != keyed) && !keyed->HasOuterCondition())
    {
        keyed->GiveRowsUnvisited();
    }
}

} // namespace

// Builds a child in its own type first and then lets AddConversionNode bring it to in_type. The
// node is handed over and returned afterwards, so the caller gets whatever stands on top,
// conversion included. LIKE operands and CASE results go through here.
Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeConverted(AEValueExpr* in_node,
                                                                          Support::SqlTypeMetadata* in_type)
{
    Support::SharedPtr<ETValueExpr> node = MaterializeValueExpr(in_node);
    ETMaterializerUtils::AddConversionNode(in_node, in_type, node, GetExecutorContext()->GetWarningListener(), false);
    return node;
}

// Has the data engine context refresh the node's types. The custom function operations call it
// first, before they read anything else from the node. The method is const for the materializer,
// yet it changes io_node; a node with a dynamic parameter is left as it stands.
void ETTavroMaterializer::UpdateDriverTypes(AEValueExpr& io_node) const
{
    // A dynamic parameter is typed only once its value is known.
    if (!io_node.HasDynamicParameter())
    {
        io_node.UpdateMetadata(*GetExecutorContext()->GetDataEngineContext());
    }
}

bool ETTavroMaterializer::IsEmptyStringNull() const
{
    // Asked of the data engine context at each call and handed to the LIKE and NULL predicate
    // nodes when they are built, so both follow the same setting on whether '' counts as NULL.
    return GetExecutorContext()->GetDataEngineContext()->IsEmptyStringNull();
}

// ---- conditions

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeAnd(AEAnd* in_node)
{
    TAVRO_ASSERT(in_node);
    // The operands are built into locals, left before right, because C++ does not fix the order in
    // which constructor arguments are evaluated. Building them inside the ETAnd call would leave
    // the order of materialization to the compiler.
    Support::AutoPtr<ETBooleanExpr> left = MaterializeBooleanExpr(in_node->GetLeftOperand());
    Support::AutoPtr<ETBooleanExpr> right = MaterializeBooleanExpr(in_node->GetRightOperand());
    return Support::AutoPtr<ETBooleanExpr>(new ETAnd(std::move(left), std::move(right)));
}

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeOr(AEOr* in_node)
{
    TAVRO_ASSERT(in_node);
    // The same fixed order as for AND. Both sides are built even if one of them is constantly
    // true; no simplification takes place here.
    Support::AutoPtr<ETBooleanExpr> left = MaterializeBooleanExpr(in_node->GetLeftOperand());
    Support::AutoPtr<ETBooleanExpr> right = MaterializeBooleanExpr(in_node->GetRightOperand());
    return Support::AutoPtr<ETBooleanExpr>(new ETOr(std::move(left), std::move(right)));
}

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeNot(AENot* in_node)
{
    TAVRO_ASSERT(in_node);
    return Support::AutoPtr<ETBooleanExpr>(new ETNot(MaterializeBooleanExpr(in_node->GetOperand())));
}

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeBooleanTrue(AEBooleanTrue* in_node)
{
    TAVRO_ASSERT(in_node);
    // The execution node takes nothing from the algebraic one, so in_node is merely asserted.
    return Support::AutoPtr<ETBooleanExpr>(new ETBooleanTrue());
}

// Comparisons, IN and quantified comparisons.
#define ET_TAVRO_COMPARISON(Class, Operation)                                      \
    Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::Operation(Class* in_node) \
    {                                                                              \
        TAVRO_ASSERT(in_node);                                                     \
        return ETComparisonMaterializer(this).Materialize(in_node);                \
    }
// Each line defines one member function. The class name matters beyond the signature: the static
// type of in_node selects the Materialize overload. The helper is a temporary made for the one
// call and works on this materializer.
ET_TAVRO_COMPARISON(AEComparison, MaterializeComparison)
ET_TAVRO_COMPARISON(AEInPredicate, MaterializeInPredicate)
ET_TAVRO_COMPARISON(AEQuantifiedComparison, MaterializeQuantifiedComparison)
#undef ET_TAVRO_COMPARISON

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeExistsPredicate(AEExistsPredicate* in_node)
{
    TAVRO_ASSERT(in_node);
    // A subquery matched to the outer row on one equality is read once.
    Support::AutoPtr<ETBooleanExpr> membership = ETValueSetMaterializer(this).MaterializeExists(in_node);
    // A non-null result replaces the whole predicate, and the ordinary subquery below is then
    // never built. Null means the EXISTS does not have the required form, so the general path
    // follows.
    if (!membership.IsNull())
    {
        return membership;
    }
    Support::AutoPtr<ETRelationalExpr> subquery =
        MaterializeRelationalExpr(in_node->GetOperand()->GetAsRelationalExpr(), nullptr);
    // The subquery's ownership moves into the EXISTS node here. The two searches that follow
    // therefore start again from the algebraic node instead of the local variable.
    Support::AutoPtr<ETExistsPredicate> exists(new ETExistsPredicate(std::move(subquery)));
    // This search has to come after the subquery is built, since it looks for an execution node
    // belonging to it. The result is a plain pointer that is not released here.
    ETKeyedSelect* keyed = ETValueSetMaterializer(this).KeyedSelectGivingRows(in_node);
    if (nullptr != keyed)
    {
        // GiveUnreadRowsUnvisited passes over a select that has an outer condition, so for such a
        // select this is the one adjustment of the two that can apply.
        exists->DecideByOuterCondition(keyed);
    }
    GiveUnreadRowsUnvisited(this, in_node->GetOperand()->GetAsRelationalExpr());
    return Support::AutoPtr<ETBooleanExpr>(exists.Detach());
}

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeLikePredicate(AELikePredicate* in_node)
{
    TAVRO_ASSERT(in_node);
    // One type, the predicate's own, serves the value, the pattern and the escape character, so
    // the LIKE node receives all three in the same character representation and need not reconcile
    // them row by row.
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    Support::SharedPtr<ETValueExpr> value = MaterializeConverted(in_node->GetLeftOperand(), type);
    Support::SharedPtr<ETValueExpr> pattern = MaterializeConverted(in_node->GetRightOperand(), type);
    // Stays null when the predicate has no ESCAPE part, and the LIKE node is then constructed with
    // that null.
    Support::SharedPtr<ETValueExpr> escape;
    if (in_node->HasEscapeCharacter())
    {
        escape = MaterializeConverted(in_node->GetEscapeCharacter(), type);
    }
    return Support::AutoPtr<ETBooleanExpr>(
        new ETLikePredicate(in_node, IsEmptyStringNull(), std::move(value), std::move(pattern), std::move(escape)));
}

Support::AutoPtr<ETBooleanExpr> ETTavroMaterializer::MaterializeNullPredicate(AENullPredicate* in_node)
{
    TAVRO_ASSERT(in_node);
    AEValueList* operand = in_node->GetOperand();
    // The operand is a list, and exactly one entry is accepted: "a IS NULL" has a count of 1 and
    // passes, while "(a, b) IS NULL" has a count of 2 and throws. The null test comes first so
    // that the count is not asked of a missing list.
    if ((nullptr == operand) || (1 != operand->GetChildCount()))
    {
        // Row values are not supported; the path names this operation's source.
        TAVROTHROW(AEInvalidAetException(AE_EK_INVALID_AET, Support::LocalizableStringVecBuilder(2)
                                                                .AddParameter(SOURCE_PATH)
                                                                .AddParameter(std::to_string(__LINE__))
                                                                .GetParameters()));
    }
    // The operand is built without a conversion, because whether a value is NULL does not depend
    // on the type it is brought to.
    return Support::AutoPtr<ETBooleanExpr>(
        new ETNullPredicate(in_node->GetMetadata(), MaterializeValueExpr(operand->GetChild(0)), IsEmptyStringNull()));
}

// ---- arithmetic and aggregates

// The four binary operations, each with its operator.
#define ET_TAVRO_ARITHMETIC(Class, Operation, Operator)                            \
    Support::SharedPtr<ETValueExpr> ETTavroMaterializer::Operation(Class* in_node) \
    {                                                                              \
        TAVRO_ASSERT(in_node);                                                     \
        return ETArithmeticExprMaterializer(this).Materialize(in_node, Operator);  \
    }
// The four operations share one two-argument Materialize, so the operator constant tells it which
// calculation is meant. Class, operation name and operator in a line belong together and have to
// be changed together.
ET_TAVRO_ARITHMETIC(AEAdd, MaterializeAdd, SE_ARITH_ADDITION)
ET_TAVRO_ARITHMETIC(AESubtract, MaterializeSubtract, SE_ARITH_SUBTRACTION)
ET_TAVRO_ARITHMETIC(AEMultiply, MaterializeMultiply, SE_ARITH_MULTIPLICATION)
ET_TAVRO_ARITHMETIC(AEDivide, MaterializeDivide, SE_ARITH_DIVISION)
#undef ET_TAVRO_ARITHMETIC

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeNegate(AENegate* in_node)
{
    TAVRO_ASSERT(in_node);
    // Negation has a single operand and uses the one-argument overload, so no operator constant is
    // passed.
    return ETArithmeticExprMaterializer(this).Materialize(in_node);
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeAggrFunction(AEAggrFunction* in_node)
{
    TAVRO_ASSERT(in_node);
    // The operand is built in its own type; no conversion is added at this point. The factory also
    // receives in_node, from which it can tell which aggregate is wanted.
    Support::SharedPtr<ETValueExpr> operand = MaterializeValueExpr(in_node->GetOperand());
    DSIExtExecutorContext* context = GetExecutorContext();
    return ETAggrFnFactory::MakeNewAggrFn(in_node, std::move(operand), context->IsCanceled(), context);
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeCountStarAggrFunction(AECountStarAggrFunction* in_node)
{
    TAVRO_ASSERT(in_node);
    // COUNT(*) counts rows and has no operand to materialize, which is why it does not pass
    // through MaterializeAggrFunction, where an operand is built unconditionally.
    return Support::SharedPtr<ETValueExpr>(new ETCountStarAggrFn());
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeCustomAggregateFn(AECustomAggregateFn* in_node)
{
    TAVRO_ASSERT(in_node);
    // This operation ends in an error for every custom aggregate, so it has no return statement.
    UpdateDriverTypes(*in_node);
    // The engine evaluates no aggregate a driver defines.
    SETHROW(SE_ERR_CUSTOM_SET_FN_UNSUPP, in_node->GetAggrFnName());
}

// ---- functions

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeCustomScalarFn(AECustomScalarFn* in_node)
{
    TAVRO_ASSERT(in_node);
    // Has to precede the reading of the expected argument types below: the refresh may change
    // them, and the arguments are converted to whatever they are at that moment.
    UpdateDriverTypes(*in_node);
    // A function without arguments gets an empty list here, not a null one. MaterializeScalarFn
    // differs: there the list stays null.
    Support::AutoPtr<ETValueList> arguments(new ETValueList());
    if (in_node->HasArguments())
    {
        arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetArguments(),
                                                                       in_node->GetExpectedArgMetadata());
    }
    return Support::SharedPtr<ETValueExpr>(
        new ETCustomFn(Support::SharedPtr<DSIExtScalarFunction>(in_node->GetScalarFunction()), std::move(arguments)));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeScalarFn(AEScalarFn* in_node)
{
    TAVRO_ASSERT(in_node);
    const std::vector<Support::SqlTypeMetadata*>& expected = in_node->GetExpectedArgMetadata().GetVector();
    // CONVERT and CAST are settled in this branch and do not reach the scalar function factory.
    // Only the first argument is materialized; the target is taken from the first expected
    // argument type.
    if ((SE_FN_CONVERT == in_node->GetScalarFnID()) || (SE_FN_CAST == in_node->GetScalarFnID()))
    {
        AEValueExpr* argument = in_node->GetArguments()->GetChild(0);
        Support::SharedPtr<ETValueExpr> operand = MaterializeValueExpr(argument);
        Support::SqlTypeMetadata* own = argument->GetMetadata();
        TAVRO_ASSERT(!expected.empty());
        // A cast to the operand's own type is no cast; without a type
        // parameter the lengths do not matter.
        if ((own->GetSqlType() == expected[0]->GetSqlType()) &&
            (!in_node->HasConvertTypeParameter() || ETMaterializerUtils::IsMetadataEqual(*own, *expected[0], true)))
        {
            // Example: an INTEGER cast to INTEGER without a type parameter returns the operand
            // itself. VARCHAR(20) cast to VARCHAR(10) has equal SQL types but carries a type
            // parameter, so the fuller metadata comparison decides, and a difference there leads
            // on to the conversion below.
            return operand;
        }
        // The type passed to the factory is the one the operand delivers, not the target of the
        // cast. MaterializeNativeValue calls it in the same way.
        Support::SharedPtr<ETValueExpr> convert =
            ETConvertFactory::MakeNewConvertNode(own, std::move(operand), GetExecutorContext()->GetWarningListener());
        // A cast to a character type of a given length cuts what is longer;
        // to a fixed-length one it pads what is shorter with blanks.
        if (in_node->HasConvertTypeParameter() && expected[0]->IsAnyCharacterType())
        {
            // The second argument of SetLengthLimit is true for the two fixed-length types and
            // asks for padding. With a length of 4, 'abcdef' becomes 'abcd' for CHAR and VARCHAR
            // alike, while 'ab' gains two blanks for CHAR and stays 'ab' for VARCHAR.
            const Support::TDWType type = expected[0]->GetTDWType();
            // A static_cast is not checked at run time, so this line depends on the factory
            // returning an ETConvert or a class derived from it. Keep that in mind when the
            // factory gains a new kind of node.
            static_cast<ETConvert*>(convert.Get())
                ->SetLengthLimit(expected[0]->GetLengthOrIntervalPrecision(),
                                 (Support::TDW_SQL_CHAR == type) || (Support::TDW_SQL_WCHAR == type));
        }
        return convert;
    }
    // Remains null if the function has no arguments, and the factory is then called with that null
    // list.
    Support::AutoPtr<ETValueList> arguments;
    if (in_node->HasArguments())
    {
        arguments = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetArguments(), expected);
    }
    return ETScalarFnFactory::MakeNewScalarFn(in_node, GetExecutorContext()->GetDataEngineContext(),
                                              std::move(arguments));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeNativeValue(AENativeValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    // A reference to the node's own vector, not a copy. What the notification below changes in it
    // is therefore seen by the conversion of the parameters and by the native node.
    Support::AutoVector<Support::SqlTypeMetadata>& parameterTypes = in_node->GetParamMetadata();
    Support::AutoPtr<ETValueList> parameters(new ETValueList());
    if (in_node->HasParamsList())
    {
        if (in_node->GetParamList()->HasDynamicParameterExpr())
        {
            // Comes before the parameters are built, because their conversion nodes are chosen
            // from parameterTypes. Notifying afterwards would leave conversions aimed at the
            // earlier types.
            in_node->GetNativeValue()->NotifyParameterMetadata(parameterTypes, false);
        }
        parameters = ETMaterializerUtils::MaterializeConvertedValueList(this, in_node->GetParamList(),
                                                                        parameterTypes.GetVector());
    }
    Support::AutoPtr<ETNativeValueExpr> native(new ETNativeValueExpr(
        in_node->GetNativeValue(), parameterTypes.GetVector(), in_node->GetParamNames(), std::move(parameters)));
    Support::SqlTypeMetadata* type = in_node->GetMetadata();
    // The left side is called for its effect as well as its answer: it gives the native node the
    // chance to settle what it returns. The comparison runs only after it answers true, so the
    // expected metadata is not read otherwise.
    if (native->UpdateReturningMetadata(*type) &&
        !ETMaterializerUtils::IsMetadataEqual(*native->GetExpectedReturningMetadata(), *type, false))
    {
        // Fetched before the call below, and it has to stay so: Detach empties the pointer, and
        // C++ does not say which argument is evaluated first, so reading the type through native
        // inside that call could go through an empty pointer.
        Support::SqlTypeMetadata* delivered = native->GetExpectedReturningMetadata();
        return ETConvertFactory::MakeNewConvertNode(delivered, Support::SharedPtr<ETValueExpr>(native.Detach()),
                                                    GetExecutorContext()->GetWarningListener());
    }
    // Reached when the native expression reports no returning type of its own, or one equal to the
    // type the tree expects; no conversion is needed then.
    return Support::SharedPtr<ETValueExpr>(native.Detach());
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeBooleanValue(AEBooleanValueExpr* in_node)
{
    TAVRO_ASSERT(in_node);
    // Bridges the two kinds of nodes: the condition is built by the boolean entry operation and
    // wrapped so that it can stand where a value is expected.
    return Support::SharedPtr<ETValueExpr>(new ETBooleanValueExpr(MaterializeBooleanExpr(in_node->GetBooleanExpr())));
}

// ---- leaves

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeColumn(AEColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT((nullptr != in_node->GetNamedRelationalExpr()) ||
                 (nullptr != in_node->GetMaterializedRelationalExpr()));
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != in_node->GetColumnNum());
    // An execution relation recorded on the column itself takes precedence over the one reached
    // through the named relation. Either way the relation has to be built before the values that
    // read it, and a column reached too early ends in the logic error below.
    ETRelationalExpr* relation = in_node->GetMaterializedRelationalExpr();
    if ((nullptr == relation) && (nullptr != in_node->GetNamedRelationalExpr()))
    {
        relation = in_node->GetNamedRelationalExpr()->GetMaterializedExpr();
    }
    if (nullptr == relation)
    {
        // The relation the column reads has not been built yet.
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    // The column reference gets the relation as a plain pointer, and the outer flag tells it that
    // the column belongs to an enclosing query's row.
    return Support::SharedPtr<ETValueExpr>(new ETColumnRef(relation, in_node->GetColumnNum(), in_node->IsOuterRef()));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeProxyColumn(AEProxyColumn* in_node)
{
    TAVRO_ASSERT(in_node);
    TAVRO_ASSERT(SE_INVALID_COLUMN_NUMBER != in_node->GetColumnNum());
    TAVRO_ASSERT((nullptr != in_node->GetMaterializedRelationalExpr()) || (nullptr != in_node->GetRelationalExpr()));
    // Resolved in the same order as in MaterializeColumn: the directly recorded relation first,
    // then the one materialized for the algebraic relation.
    ETRelationalExpr* relation = in_node->GetMaterializedRelationalExpr();
    if ((nullptr == relation) && (nullptr != in_node->GetRelationalExpr()))
    {
        relation = in_node->GetRelationalExpr()->GetMaterializedExpr();
    }
    if (nullptr == relation)
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE_PATH);
    }
    // Unlike an ordinary column, a proxy column is always built as a reference that is not an
    // outer one.
    return Support::SharedPtr<ETValueExpr>(new ETColumnRef(relation, in_node->GetColumnNum(), false));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeDefault(AEDefault* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::SharedPtr<ETValueExpr> node(new ETDefault());
    // The algebraic node is given the plain pointer of the execution node, so that the node can be
    // found again later. The returned shared pointer carries the ownership.
    in_node->SetMaterializedExpr(node.Get());
    return node;
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeNull(AENull* in_node)
{
    TAVRO_ASSERT(in_node);
    return Support::SharedPtr<ETValueExpr>(new ETNull());
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeLiteral(AELiteral* in_node)
{
    TAVRO_ASSERT(in_node);
    // The literal's value and its type go to the factory together, since the same characters can
    // stand for different data: '12' as text and 12 as a number.
    return ETLiteralFactory::MakeNewLiteral(in_node->GetLiteralValue(), in_node->GetMetadata());
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeIntervalLiteral(AEIntervalLiteral* in_node)
{
    TAVRO_ASSERT(in_node);
    return ETLiteralFactory::MakeNewLiteral(in_node->GetLiteralValue(), in_node->GetMetadata());
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeParameter(AEParameter* in_node)
{
    TAVRO_ASSERT(in_node);
    // Settled before the statement is consulted, so no parameter data is created for a parameter
    // that stands for a default. Unlike in MaterializeDefault, the new node is not recorded on the
    // algebraic one.
    if (in_node->IsStaticDefault())
    {
        return Support::SharedPtr<ETValueExpr>(new ETDefault());
    }
    // Parameter data belongs to the statement being materialized, so the executor context must
    // have one set at this point; the assertion states that.
    AEStatement* statement = GetExecutorContext()->GetCurrentlyMaterializingStatement();
    TAVRO_ASSERT(statement);
    // One data object per parameter index: copies of a parameter (in a
    // filter rewritten for push-down) read the same value.
    return Support::SharedPtr<ETValueExpr>(new ETParameter(statement->GetOrCreateParameterData(in_node)));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeRename(AERename* in_node)
{
    TAVRO_ASSERT(in_node);
    // A rename leaves no node of its own in the execution tree: the result is the operand's node.
    return MaterializeValueExpr(in_node->GetOperand());
}

// ---- CASE

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeSearchedCase(AESearchedCase* in_node)
{
    TAVRO_ASSERT(in_node);
    // The clauses are values in a list, so each comes back to MaterializeSearchedWhenClause
    // through the entry operations, and all of them are built before the ELSE value.
    Support::AutoPtr<ETValueList> whenClauses = MaterializeValueList(in_node->GetWhenClauseList());
    Support::SharedPtr<ETValueExpr> elseResult;
    if (in_node->HasElseClause())
    {
        // ELSE is brought to the type of the whole CASE, as each THEN value is in its clause. In
        // "CASE WHEN c THEN 1 ELSE 2.5 END" with a decimal result type, the 1 is converted in the
        // clause and 2.5 is matched here. Without ELSE the pointer stays null.
        elseResult = MaterializeConverted(in_node->GetElseClause(), in_node->GetMetadata());
    }
    return Support::SharedPtr<ETValueExpr>(new ETSearchedCase(whenClauses.Detach(), std::move(elseResult)));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeSearchedWhenClause(AESearchedWhenClause* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETBooleanExpr> condition = MaterializeBooleanExpr(in_node->GetLeftOperand());
    // The target is the type of the enclosing CASE, not that of the THEN value, so that every
    // branch yields the same type.
    Support::SharedPtr<ETValueExpr> result = MaterializeConverted(in_node->GetThenValue(), CaseTypeOf(in_node));
    return Support::SharedPtr<ETValueExpr>(new ETSearchedWhenClause(condition.Detach(), std::move(result)));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeSimpleCase(AESimpleCase* in_node)
{
    TAVRO_ASSERT(in_node);
    Support::AutoPtr<ETValueList> whenClauses = MaterializeValueList(in_node->GetWhenClauseList());
    AEValueExpr* caseOperand = in_node->GetCaseOperand();
    // The operand is left in its own type, since each clause may call for a different comparison
    // type: against "WHEN 1" an integer may do, against "WHEN 2.5" a decimal. The lists of
    // comparison types are therefore passed to the case node together with the operand's type.
    Support::SharedPtr<ETValueExpr> operand = MaterializeValueExpr(caseOperand);
    Support::SharedPtr<ETValueExpr> elseResult;
    if (in_node->HasElseClause())
    {
        elseResult = MaterializeConverted(in_node->GetElseClause(), in_node->GetMetadata());
    }
    return Support::SharedPtr<ETValueExpr>(new ETSimpleCase(
        std::move(operand), whenClauses.Detach(), std::move(elseResult), this, caseOperand->GetMetadata(),
        in_node->GetComparisonMetadata().GetVector(), in_node->GetComparisonColumnMetadata().GetVector()));
}

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeSimpleWhenClause(AESimpleWhenClause* in_node)
{
    TAVRO_ASSERT(in_node);
    AEValueExpr* whenValue = in_node->GetWhenValue();
    // Built without MaterializeConverted, because the node's kind has to be examined before a
    // conversion is put on top of it.
    Support::SharedPtr<ETValueExpr> when = MaterializeValueExpr(whenValue);
    Support::SharedPtr<ETValueExpr> result = MaterializeConverted(in_node->GetThenValue(), CaseTypeOf(in_node));
    // NULL compares as UNKNOWN in any type.
    if (ET_NT_VX_NULL != when->GetNodeType())
    {
        // The WHEN value goes to the clause's comparison type, whereas the THEN value above went
        // to the result type of the CASE. The two are independent: text can be compared while a
        // number is returned.
        ETMaterializerUtils::AddConversionNode(whenValue, in_node->GetComparisonMetadata(), when,
                                               GetExecutorContext()->GetWarningListener(), false);
    }
    return Support::SharedPtr<ETValueExpr>(new ETSimpleWhenClause(std::move(when), std::move(result)));
}

// Climbs two levels, from the clause to its list and from the list to the CASE, for both kinds of
// WHEN clause. The clause must hang in its complete tree when it is materialized; putting another
// node between these levels would make this return the wrong type.
Support::SqlTypeMetadata* ETTavroMaterializer::CaseTypeOf(AEValueExpr* in_whenClause)
{
    // A WHEN clause stands in the CASE's list of clauses.
    AENode* list = in_whenClause->GetParent();
    TAVRO_ASSERT(list);
    AENode* caseNode = list->GetParent();
    TAVRO_ASSERT(caseNode);
    return caseNode->GetAsValueExpr()->GetMetadata();
}

// ---- subqueries

Support::SharedPtr<ETValueExpr> ETTavroMaterializer::MaterializeValueSubQuery(AEValueSubQuery* in_node)
{
    TAVRO_ASSERT(in_node);
    const bool isCorrelated = in_node->IsCorrelated();
    ETMaterializerContext* scopes = GetMaterializerContext();
    TAVRO_ASSERT(scopes);
    if (isCorrelated)
    {
        // Opened before the subquery is built, so that what is materialized for it falls under the
        // new scope. An uncorrelated subquery opens none and passes a null scope manager below.
        scopes->AddSubScope();
    }
    AERelationalExpr* operand = in_node->GetOperand();
    // A subquery used as a value must deliver exactly one column, so column 0 is the whole result.
    // It is marked as needed before the build, while the subquery's nodes can still take that into
    // account.
    TAVRO_ASSERT(1 == operand->GetColumnCount());
    operand->SetDataNeeded(0, true);
    // A fresh materializer on this one's scope tree builds the subquery.
    Support::AutoPtr<ETRelationalExpr> subquery = ETComparisonMaterializer(this).DoMaterialize(operand);
    MemScopeManager* scopeManager = isCorrelated ? scopes->GetScopeManager() : nullptr;
    // Takes over the built subquery. The type is that of the value expression, and the correlation
    // flag and the scope manager go together: the manager is non-null only if the flag is set.
    Support::AutoPtr<ETValueSubQuery> value(
        new ETValueSubQuery(std::move(subquery), in_node->GetMetadata(), isCorrelated, scopeManager));
    if (isCorrelated)
    {
        // A value decided by the outer row's keys alone (a correlated
        // aggregate, say) is computed once per key.
        ETKeyedSelect* keyed = ETValueSetMaterializer(this).KeyedSelectDecidingValue(in_node);
        if (nullptr != keyed)
        {
            // Applies to correlated subqueries alone. If, say, 1000 outer rows share 10 different
            // keys, the value is worked out 10 times instead of 1000. Without a deciding select
            // the node is left as constructed.
            value->KeepValuesByKeys(keyed, *GetExecutorContext());
        }
        GiveUnreadRowsUnvisited(this, operand);
    }
    Support::SharedPtr<ETValueExpr> node(value.Detach());
    // Leaves the algebraic node a plain pointer to the finished node, as MaterializeDefault does.
    // It is set last, after the node has passed from the AutoPtr to the shared pointer that owns
    // it.
    in_node->SetMaterializedExpr(node.Get());
    return node;
}

// ---- SET clauses

Support::SharedPtr<ETSetClause> ETTavroMaterializer::MaterializeSetClause(AESetClause* in_node)
{
    TAVRO_ASSERT(in_node);
    // SET clauses are left to the DML helper, a temporary that works on this materializer; the
    // result is a clause node, not a value.
    return ETDmlMaterializer(this).Materialize(in_node);
}

} // namespace SQLEngine
} // namespace Tavro
