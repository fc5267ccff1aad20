/*
 * Turns the parse node of a function call into a value expression and leaves it in m_nodePtr. A
 * call with a set quantifier goes straight to the driver's aggregates; another call is offered to
 * the driver as a scalar function, then, with one argument, as an aggregate, and is looked up
 * among the built-in functions last. Built-in names resolve through a table made on first use,
 * which also picks an id by argument count. Arguments are built before the node that owns them,
 * because result metadata and driver notification both work from the built arguments. The query
 * scope given at construction supplies the data engine and the column context for all of this.
 */
#include "SQLEngine/AEBuilder/Value/AEScalarOrAggrFnBuilder.h"
#include "Support/NameCase.h"

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AEBuilder/AEParseShape.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AECustomAggregateFn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtAggregateFunction.h"
#include "SQLEngine/DSIExtScalarFunction.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/NumberCast.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SharedPtr;
using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/Value/AEScalarOrAggrFnBuilder";

using Value = SharedPtr<AEValueExpr>;
using NameKey = std::basic_string<UChar>;

// What one canonical name stands for: one function whatever the count, or
// one variant per argument count.
struct FunctionName
{
    // One id that applies at exactly m_count arguments.
    struct Variant
    {
        unsigned long m_count;
        SEScalarFnID m_id;
    };

    // Set by entries without a count; keeps SE_FN_NOT_BUILT_IN when the name has counted variants
    // only, which VariantFor relies on.
    SEScalarFnID m_plainId = SE_FN_NOT_BUILT_IN;
    // Room for two counted variants per name. A function list that gives a name a third one needs
    // a larger array here and a new bound in AddFunctionName.
    Variant m_variants[2] = {};
    size_t m_variantCount = 0;
    // Kept for the error on a wrong argument count, which therefore shows the table's spelling and
    // not the caller's.
    tavro_wstring m_name;
};

// Copies the units, so the key doesn't depend on the life of the string. A null buffer gives the
// empty key.
NameKey KeyOf(const tavro_wstring& in_upperName)
{
    const UChar* units = in_upperName.GetConstBuffer();
    return (nullptr == units) ? NameKey() : NameKey(units, static_cast<size_t>(in_upperName.GetLength()));
}

// Files an id under a name; a negative in_variantCount means the id doesn't depend on the count.
// Calls with the same name merge into one entry: a later plain id replaces an earlier one, while
// counted variants add up. With (name, P, -1) and (name, A, 1) the entry ends with plain id P and
// the variant {1, A}.
void AddFunctionName(std::unordered_map<NameKey, FunctionName>& io_names, const tavro_wstring& in_name,
                     SEScalarFnID in_id, int in_variantCount)
{
    FunctionName& entry = io_names[KeyOf(in_name)];
    entry.m_name = in_name;
    if (in_variantCount < 0)
    {
        entry.m_plainId = in_id;
        return;
    }
    TAVRO_ASSERT(entry.m_variantCount < 2);
    entry.m_variants[entry.m_variantCount++] = {static_cast<unsigned long>(in_variantCount), in_id};
}

// Every built-in name once, upper case, hashed: a look-up is one hash and
// one comparison whatever the number of functions.
const std::unordered_map<NameKey, FunctionName>& FunctionNames()
{
    // A function-local static is initialised once, even with concurrent first calls, and is only
    // read afterwards, so look-ups need no lock.
    static const std::unordered_map<NameKey, FunctionName> NAMES = [] {
        std::unordered_map<NameKey, FunctionName> names;
#define AE_ADD_FUNCTION_NAME(value, enumerator, constant, count) \
    AddFunctionName(names, constant.Get(), enumerator, count);
// List entries without a name of their own go under SE_EXTRACT_STR as plain ids.
#define AE_ADD_UNNAMED_FUNCTION(value, enumerator) AddFunctionName(names, SE_EXTRACT_STR.Get(), enumerator, -1);
        SE_SCALAR_FN_LIST(AE_ADD_FUNCTION_NAME, AE_ADD_UNNAMED_FUNCTION)
#undef AE_ADD_UNNAMED_FUNCTION
#undef AE_ADD_FUNCTION_NAME
        // CURTIME with a precision, as applications write it, is
        // CURRENT_TIME with that precision.
        AddFunctionName(names, SE_CURTIME_STR.Get(), SE_FN_CURRENT_TIME1, 1);
        return names;
    }();
    return NAMES;
}

// The id of a name with variants for the count. A variant without a count
// of its own in the list (CURRENT_TIME, CURRENT_TIMESTAMP) is the call
// without arguments.
SEScalarFnID VariantFor(const FunctionName& in_entry, unsigned long in_count)
{
    for (size_t index = 0; index < in_entry.m_variantCount; ++index)
    {
        // Only an exact count matches. For an entry with plain id P and the variant {1, A}, one
        // argument gives A, none gives P, and two end in the error below.
        if (in_count == in_entry.m_variants[index].m_count)
        {
            return in_entry.m_variants[index].m_id;
        }
    }
    // Comes after the loop so that a variant listed for zero arguments takes precedence over the
    // plain id.
    if ((0 == in_count) && (SE_FN_NOT_BUILT_IN != in_entry.m_plainId))
    {
        return in_entry.m_plainId;
    }
    // The name is known here, so a wrong count is an error and not SE_FN_NOT_BUILT_IN.
    SETHROW(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, in_entry.m_name);
}

// These two functions take a type name as second argument and plain numbers after it, so their
// arguments are built differently.
bool IsConversion(SEScalarFnID in_functionId)
{
    return (SE_FN_CAST == in_functionId) || (SE_FN_CONVERT == in_functionId);
}

size_t CountListed(PSParseNode* in_arguments)
{
    return IsNull(in_arguments) ? 0 : in_arguments->GetChildCount();
}

// A length, precision or scale of CAST or CONVERT is an unsigned integer as
// written; checked before any argument is built.
void CheckNodeContainsPositiveInteger(PSParseNode* in_node, SEScalarFnID in_functionId)
{
    TAVRO_ASSERT(in_node);
    const bool isUnsignedInteger =
        (PS_DT_LITERAL == in_node->GetDataType()) && (PS_LT_UNSIGNED_INT == in_node->GetLiteralType());
    // The literal's type alone isn't enough: text with a minus sign is refused too. So 10 and 0
    // pass, while -5 throws.
    if (isUnsignedInteger && (in_node->ToString().Find(tavro_wstring("-")) < 0))
    {
        return;
    }
    // SETHROW leaves the function, so the cases need no break. Callers come here only for CAST and
    // CONVERT.
    switch (in_functionId)
    {
    case SE_FN_CONVERT:
        SETHROW(SE_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT, in_node->ToString(), SE_CONVERT_STR.Get());
    case SE_FN_CAST:
        SETHROW(SE_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT, in_node->ToString(), SE_CAST_STR.Get());
    default:
        TAVRO_ABORT_INVALID_ENUM(in_functionId);
    }
}

// The types of the built arguments, borrowed, in argument order.
std::vector<Support::SqlTypeMetadata*> ArgumentTypes(AEValueList* in_arguments)
{
    // The pointers belong to the argument nodes, so the vector must not be used after the list is
    // gone. An absent list gives an empty vector.
    std::vector<Support::SqlTypeMetadata*> types;
    const size_t count = (nullptr == in_arguments) ? 0 : in_arguments->GetChildCount();
    types.reserve(count);
    for (size_t index = 0; index < count; ++index)
    {
        types.push_back(in_arguments->GetChild(index)->GetMetadata());
    }
    return types;
}

} // namespace

AEScalarOrAggrFnBuilder::AEScalarOrAggrFnBuilder(SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    // Checked once here because the build methods use the scope without testing it.
    TAVRO_ASSERT(!m_queryScope.IsNull());
}

AEScalarOrAggrFnBuilder::~AEScalarOrAggrFnBuilder() = default;

// Looks the name up without regard to case, through an upper-case copy. An empty or unknown name
// returns SE_FN_NOT_BUILT_IN, but a known name with variants throws when none fits the count, so
// callers must expect both outcomes.
SEScalarFnID AEScalarOrAggrFnBuilder::GetScalarFnID(const tavro_wstring& in_name, unsigned long in_argumentCount)
{
    if (in_name.IsEmpty())
    {
        return SE_FN_NOT_BUILT_IN;
    }
    tavro_wstring upperName(in_name);
    Support::NameToUpper(upperName);
    const std::unordered_map<NameKey, FunctionName>& names = FunctionNames();
    const auto found = names.find(KeyOf(upperName));
    if (names.end() == found)
    {
        return SE_FN_NOT_BUILT_IN;
    }
    const FunctionName& entry = found->second;
    // Without variants the count is ignored here, and a wrong one isn't noticed at this point.
    return (0 == entry.m_variantCount) ? entry.m_plainId : VariantFor(entry, in_argumentCount);
}

void AEScalarOrAggrFnBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SCALAR_OR_AGGR_FN == in_node->GetNonTerminalType()));
    TAVRO_ASSERT(in_node->GetChildCount() > 0);
    PSParseNode* function = in_node->GetChild(0);
    TAVRO_ASSERT(function);
    // This form has three children (name, quantifier, arguments) and must be split off before the
    // two-child assertion below.
    if (PS_NT_CUSTOM_AGGR == function->GetNonTerminalType())
    {
        BuildQuantifiedAggregate(function->GetAsNonTerminalParseNode());
        return;
    }
    TAVRO_ASSERT(2 == function->GetChildCount());
    PSParseNode* nameNode = function->GetChild(0);
    PSParseNode* arguments = function->GetChild(1);
    TAVRO_ASSERT(nameNode && arguments);
    const tavro_wstring& name = nameNode->ToString();
    const size_t count = CountListed(arguments);
    DSIExtSqlDataEngine& engine = m_queryScope->GetDataEngine();
    // The driver is asked before the built-in table, so its function wins over a built-in one of
    // the same name. The cast throws rather than cut off a count too large for 32 bits.
    SharedPtr<DSIExtScalarFunction> scalar = engine.OpenScalarFunction(
        name, Support::tavro_number_cast_throw<uint32_t>(count, __func__, __FILE__, __LINE__));
    if (!scalar.IsNull())
    {
        BuildCustomScalarFn(scalar, arguments);
        return;
    }
    // Aggregates are opened with one argument only, and ALL stands in because no quantifier was
    // written.
    if (1 == count)
    {
        SharedPtr<DSIExtAggregateFunction> aggregate = engine.OpenAggregateFunction(name, SE_SET_QUANTIFIER_ALL, 1);
        if (!aggregate.IsNull())
        {
            BuildCustomAggregateFn(aggregate, arguments);
            return;
        }
    }
    BuildScalarFn(in_node);
}

void AEScalarOrAggrFnBuilder::BuildQuantifiedAggregate(PSNonTerminalParseNode* in_function)
{
    TAVRO_ASSERT(in_function && (3 == in_function->GetChildCount()));
    const SESetQuantifier quantifier = AEUtils::GetSetQuantifier(in_function, 1);
    PSParseNode* arguments = in_function->GetChild(2);
    TAVRO_ASSERT(arguments && (1 == CountListed(arguments)));
    const tavro_wstring& name = in_function->GetChild(0)->ToString();
    SharedPtr<DSIExtAggregateFunction> aggregate =
        m_queryScope->GetDataEngine().OpenAggregateFunction(name, quantifier, 1);
    // No fallback to scalar functions here: with a quantifier the call can only be an aggregate.
    if (aggregate.IsNull())
    {
        SETHROW(SE_ERR_INVALID_SET_FN, name);
    }
    BuildCustomAggregateFn(aggregate, arguments);
}

void AEScalarOrAggrFnBuilder::BuildScalarFn(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_SCALAR_OR_AGGR_FN == in_node->GetNonTerminalType()));
    AE_REQUIRE_SHAPE(in_node, 1, 1, SOURCE_PATH);
    PSParseNode* function = in_node->GetChild(0);
    TAVRO_ASSERT(function->GetChildCount() > 1);
    PSParseNode* arguments = function->GetChild(1);
    TAVRO_ASSERT(arguments);
    const tavro_wstring name = function->GetChild(0)->ToString();
    // The count still includes a FORMAT text, which is taken off further down.
    const SEScalarFnID functionId = GetScalarFnID(name, CountListed(arguments));
    // The assertion above allows more than two children; CAST and CONVERT with more are refused as
    // a wrong argument count.
    if (IsConversion(functionId) && (2 != function->GetChildCount()))
    {
        SETHROW(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, ((SE_FN_CAST == functionId) ? SE_CAST_STR : SE_CONVERT_STR).Get());
    }

    // The FORMAT text of a CAST is the node's own, never an argument. It is
    // left out rather than taken out of the parse tree, so that a tree built
    // again (or a part of it built twice) keeps it.
    tavro_wstring format;
    size_t count = CountListed(arguments);
    if ((SE_FN_CAST == functionId) && (count > 0))
    {
        PSParseNode* last = arguments->GetChild(count - 1);
        if ((PS_DT_LITERAL == last->GetDataType()) && (PS_LT_FORMAT_TEMPLATE == last->GetLiteralType()))
        {
            format = AEUtils::StripCharFromEnds(last->ToString(), tavro_wstring("'"));
            // With three listed arguments, the last being the FORMAT text, count drops to 2.
            // Otherwise the text would sit at index 2, where BuildLeadingArguments demands an
            // unsigned integer, and the call would be refused.
            --count;
        }
    }

    AutoPtr<AEValueList> values = BuildLeadingArguments(arguments, count, functionId);
    DSIExtDataEngineContext* context = m_queryScope->GetDataEngine().GetContext();
    AutoPtr<Support::SqlTypeMetadata> resultType;
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata;
    std::vector<Support::SqlTypeMetadata*> expectedArguments;
    // Fills resultType, columnMetadata and expectedArguments from the built arguments, so it must
    // run before values is moved into the node.
    AEScalarFnMetadataFactory::MakeNewMetadata(context, name, functionId, values.Get(), resultType, columnMetadata,
                                               expectedArguments);
    AEScalarFn* call = (SE_FN_CAST == functionId)
                           ? new AECastFn(name, functionId, std::move(resultType), std::move(columnMetadata),
                                          std::move(values), expectedArguments, format)
                           : new AEScalarFn(name, functionId, std::move(resultType), std::move(columnMetadata),
                                            std::move(values), expectedArguments);
    // The node gets its owner before validation, so it isn't leaked if validation throws.
    m_nodePtr = Value(call);
    // Reads the arguments back from the call, since values was given away above.
    AEScalarFnMetadataFactory::ValidateMetadata(context, name, functionId, call->GetArguments());
}

AutoPtr<AEValueList> AEScalarOrAggrFnBuilder::BuildArguments(PSParseNode* in_arguments, SEScalarFnID in_functionId)
{
    TAVRO_ASSERT(in_arguments);
    return BuildLeadingArguments(in_arguments, CountListed(in_arguments), in_functionId);
}

// Builds the first in_count arguments, which lets BuildScalarFn leave out a trailing FORMAT text.
// A null list yields a null pointer, not an empty list; for any other list in_count must be at
// least 1, as the closing assertion requires.
AutoPtr<AEValueList> AEScalarOrAggrFnBuilder::BuildLeadingArguments(PSParseNode* in_arguments, size_t in_count,
                                                                    SEScalarFnID in_functionId)
{
    TAVRO_ASSERT(in_arguments && (in_count <= CountListed(in_arguments)));
    if (IsNull(in_arguments))
    {
        return AutoPtr<AEValueList>();
    }
    const size_t count = in_count;
    const bool isConversion = IsConversion(in_functionId);
    // For CAST or CONVERT, index 0 is the value, 1 the type name, and 2 and 3 the numbers. With
    // four arguments ending in 10 and 2, both numbers are checked; with three, only the one at
    // index 2.
    if (isConversion && (count > 2))
    {
        CheckNodeContainsPositiveInteger(in_arguments->GetChild(2), in_functionId);
        if (count > 3)
        {
            CheckNodeContainsPositiveInteger(in_arguments->GetChild(3), in_functionId);
        }
    }
    AutoPtr<AEValueList> values(new AEValueList());
    AEValueExprBuilder builder(m_queryScope);
    for (size_t index = 0; index < count; ++index)
    {
        PSParseNode* argument = in_arguments->GetChild(index);
        // The type name takes its own path because the parser may have read it as a column, which
        // must not be resolved as one.
        values->AddNode((isConversion && (1 == index)) ? BuildTypeNameArgument(argument, in_functionId)
                                                       : builder.Build(argument));
    }
    TAVRO_ASSERT(values->GetChildCount() > 0);
    return values;
}

// Reduces the second argument to the node that holds the type name and builds that. Literals and
// identifiers are used as they stand, a column reference is replaced by its name, and anything
// else throws the error of the function concerned.
Value AEScalarOrAggrFnBuilder::BuildTypeNameArgument(PSParseNode* in_argument, SEScalarFnID in_functionId)
{
    TAVRO_ASSERT(in_argument);
    const PSDataType kind = in_argument->GetDataType();
    PSParseNode* typeName = in_argument;
    if ((PS_DT_LITERAL != kind) && (PS_DT_IDENTIFIER != kind))
    {
        // A bare type name the parser read as a column is the column's name.
        if (!IsOfKind(in_argument, PS_NT_COLUMN_REFERENCE))
        {
            SETHROW((SE_FN_CONVERT == in_functionId) ? SE_ERR_INVALID_SECOND_ARG_FOR_CONVERT
                                                     : SE_ERR_INVALID_SECOND_ARG_FOR_CAST);
        }
        AE_REQUIRE_SHAPE(in_argument, 4, 0, SOURCE_PATH);
        // The last of the four children is the column's name, so the shape check must come first.
        typeName = in_argument->GetChild(3);
    }
    return AEValueExprBuilder(m_queryScope).Build(typeName);
}

void AEScalarOrAggrFnBuilder::BuildCustomScalarFn(SharedPtr<DSIExtScalarFunction> in_function,
                                                  PSParseNode* in_arguments)
{
    TAVRO_ASSERT(!in_function.IsNull() && in_arguments);
    // SE_FN_NOT_BUILT_IN keeps CAST and CONVERT handling off, so each argument is built as an
    // ordinary value.
    AutoPtr<AEValueList> values = BuildArguments(in_arguments, SE_FN_NOT_BUILT_IN);
    // The driver alone types its function and judges its arguments.
    in_function->NotifyArgumentMetadata(ArgumentTypes(values.Get()), true);
    m_nodePtr = Value(new AECustomScalarFn(in_function, std::move(values)));
}

// Shared by calls with and without a quantifier; the quantifier was already settled when the
// aggregate was opened.
void AEScalarOrAggrFnBuilder::BuildCustomAggregateFn(SharedPtr<DSIExtAggregateFunction> in_aggregate,
                                                     PSParseNode* in_arguments)
{
    TAVRO_ASSERT(!in_aggregate.IsNull() && in_arguments && (1 == CountListed(in_arguments)));
    Value operand = AEValueExprBuilder(m_queryScope).Build(in_arguments->GetChild(0));
    // Refuses an operand that contains a set function or a subquery, before its columns are
    // checked and before the driver hears of it.
    if (AESemantics::FindSetFnsAndSubQueries(operand.Get()))
    {
        SETHROW(SE_ERR_NESTED_AGGR_FN_NOT_ALLOWED);
    }
    // Checks the operand's column references against the query scope in which the aggregate
    // stands.
    AESemantics::CheckAggrFnColRefs(operand.Get(), m_queryScope.Get());
    in_aggregate->NotifyArgumentMetadata({operand->GetMetadata()}, true);
    m_nodePtr = Value(new AECustomAggregateFn(in_aggregate, operand));
}

} // namespace SQLEngine
} // namespace Tavro
