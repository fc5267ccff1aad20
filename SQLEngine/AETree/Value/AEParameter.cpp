#include "SQLEngine/AETree/Value/AEParameter.h"

#include "../AETypeUtilities.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/Value/AEAdd.h"
#include "SQLEngine/AETree/Statement/AEDmlStatements.h"
#include "SQLEngine/AETree/Value/AECaseValues.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "DSI/DSIParameterLengths.h"
#include "DSI/IParameterMetadata.h"
#include "SQLEngine/DSIExtCoercionHandler.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberCast.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace Tavro {
namespace SQLEngine {

using Support::SqlTypeMetadata;

namespace {

constexpr const char* PARAMETER_SOURCE_PATH = "AETree/Value/AEParameter";

uint32_t ConnectionLength(DSIExtDataEngineContext& in_context, DSI::DSIConnPropertyKey in_key)
{
    const Support::AttributeData* value = in_context.GetProperty(in_key);
    return value ? value->GetUInt32Value() : 0;
}

bool IsSwitchOn(DSIExtDataEngineContext& in_context, DSIExtDataEnginePropertyKey in_key)
{
    const Support::tavro_wstring* value = in_context.GetProperty(in_key)->GetWStringValue();
    return value && (*value == Support::tavro_wstring("Y"));
}

// The position of the node among the children of the parent, by identity.
bool FindChild(const AENode& in_parent, const AENode* in_node, size_t& out_position)
{
    for (size_t i = 0; i < in_parent.GetChildCount(); ++i)
    {
        if (in_parent.GetChild(i) == in_node)
        {
            out_position = i;
            return true;
        }
    }
    return false;
}

SqlTypeMetadata* MetadataOf(AENode* in_node)
{
    return in_node->GetAsValueExpr()->GetMetadata();
}

// A type found for a marker: a copy, since a common type is made anew.
using FoundType = Support::AutoPtr<SqlTypeMetadata>;

FoundType CopyOf(const SqlTypeMetadata* in_type)
{
    return in_type ? AEUtils::CloneMetadata(in_type) : FoundType();
}

bool IsFixedTextType(const SqlTypeMetadata& in_type)
{
    return (SQL_CHAR == in_type.GetSqlType()) || (SQL_WCHAR == in_type.GetSqlType());
}

// A text literal is as long as it is written, and says nothing of the length
// of the value a marker beside it takes (COALESCE(?, 'none') takes any
// name): such a marker is varying text described as taking any length, as
// the data source's text without a declared length is (a client binding by
// the description may then send a value longer than the literal).
FoundType VaryingText(int16_t in_varyingType)
{
    FoundType varying =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_varyingType, false, Support::TDW_BUFFER_OWNED);
    varying->SetLengthOrIntervalPrecision(DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH);
    varying->SetOctetLength(DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH);
    return varying;
}

FoundType VaryingText(const SqlTypeMetadata& in_literalType)
{
    return VaryingText((SQL_WCHAR == in_literalType.GetSqlType()) ? SQL_WVARCHAR : SQL_VARCHAR);
}

bool IsTextLiteral(AENode* in_node)
{
    return (AE_NT_VX_LITERAL == in_node->GetNodeType()) && IsFixedTextType(*MetadataOf(in_node));
}

// The type a marker takes from a value beside it.
FoundType TypeOfOperand(AENode* in_node)
{
    return IsTextLiteral(in_node) ? VaryingText(*MetadataOf(in_node)) : CopyOf(MetadataOf(in_node));
}

// The marker a value stands for: a marker, or a negated one.
const AEParameter* MarkerOf(const AENode* in_value)
{
    if (!AEUtils::IsDynamicParameter(in_value))
    {
        return nullptr;
    }
    const AENode* marker = (AE_NT_VX_NEGATE == in_value->GetNodeType()) ? in_value->GetChild(0) : in_value;
    return static_cast<const AEParameter*>(marker);
}

// Whether two values stand for the same written marker: the rewrites of
// COALESCE and NULLIF build a marker's operand twice.
bool IsSameMarker(const AENode* in_value, const AENode* in_other)
{
    const AEParameter* marker = MarkerOf(in_value);
    const AEParameter* other = MarkerOf(in_other);
    return marker && other && (marker->GetIndex() == other->GetIndex());
}

bool IsCase(const AENode* in_node)
{
    return (AE_NT_VX_SEARCHEDCASE == in_node->GetNodeType()) || (AE_NT_VX_SIMPLECASE == in_node->GetNodeType());
}

// The THEN and ELSE values of a CASE, searched or simple.
template <class Case>
std::vector<AENode*> ReturnedValues(const Case& in_case)
{
    std::vector<AENode*> values;
    const AEValueList& clauses = *in_case.GetWhenClauseList();
    for (size_t i = 0; i < clauses.GetChildCount(); ++i)
    {
        values.push_back(const_cast<AEValueExpr*>(clauses.GetChild(i))->GetChild(1));
    }
    if (in_case.HasElseClause())
    {
        values.push_back(in_case.GetElseClause());
    }
    return values;
}

std::vector<AENode*> ReturnedValuesOfCase(AENode* in_case)
{
    AEValueExpr& value = *in_case->GetAsValueExpr();
    return (AE_NT_VX_SEARCHEDCASE == in_case->GetNodeType()) ? ReturnedValues(*value.GetAsSearchedCase())
                                                             : ReturnedValues(*value.GetAsSimpleCase());
}

bool IsUntypedValue(AENode* in_value);

// A function whose argument types are its arguments' own, which returns one
// of them: IFNULL, GREATEST and LEAST.
bool PassesAnArgumentOn(const AENode* in_node)
{
    if (AE_NT_VX_SCALAR_FN != in_node->GetNodeType())
    {
        return false;
    }
    const SEScalarFnID function = const_cast<AENode*>(in_node)->GetAsValueExpr()->GetAsScalarFn()->GetScalarFnID();
    return (SE_FN_IFNULL == function) || (SE_FN_GREATEST == function) || (SE_FN_LEAST == function);
}

bool AreUntypedOrNull(const AENode& in_list)
{
    for (size_t i = 0; i < in_list.GetChildCount(); ++i)
    {
        AENode* value = const_cast<AENode*>(in_list.GetChild(i));
        if ((AE_NT_VX_NULL != value->GetNodeType()) && !IsUntypedValue(value))
        {
            return false;
        }
    }
    return true;
}

// NULLIF(a, b) as CASE WHEN a = b THEN NULL ELSE a END: the comparison, when
// the CASE has that shape.
AENode* NullIfComparison(AENode* in_case)
{
    if (AE_NT_VX_SEARCHEDCASE != in_case->GetNodeType())
    {
        return nullptr;
    }
    const AESearchedCase& searched = *in_case->GetAsValueExpr()->GetAsSearchedCase();
    const AEValueList& clauses = *searched.GetWhenClauseList();
    if (!searched.HasElseClause() || (1 != clauses.GetChildCount()))
    {
        return nullptr;
    }
    AENode* clause = const_cast<AEValueExpr*>(clauses.GetChild(0));
    AENode* condition = clause->GetChild(0);
    if ((AE_NT_BX_COMPARISON != condition->GetNodeType()) || (AE_NT_VX_NULL != clause->GetChild(1)->GetNodeType()))
    {
        return nullptr;
    }
    AENode* compared = condition->GetChild(0);
    if ((AE_NT_VALUELIST != compared->GetNodeType()) || (1 != compared->GetChildCount()) ||
        !IsSameMarker(compared->GetChild(0), searched.GetElseClause()))
    {
        return nullptr;
    }
    return condition;
}

// Whether the operand of a comparison, a list of one value, gives no type.
bool IsUntypedOperand(AENode* in_operand)
{
    return (AE_NT_VALUELIST == in_operand->GetNodeType()) && (1 == in_operand->GetChildCount()) &&
           IsUntypedValue(in_operand->GetChild(0));
}

// Whether a value gives no type of its own, its type coming from where it
// stands: a marker (negated or not), IFNULL, GREATEST or LEAST of such
// values and NULLs, or a CASE (COALESCE and NULLIF among them) whose every
// THEN and ELSE value is such a value or NULL, and, for NULLIF, whose
// compared operand is one too. No value's type is asked,
// so that values looking at each other cannot recurse.
bool IsUntypedValue(AENode* in_value)
{
    if (AEUtils::IsDynamicParameter(in_value))
    {
        return true;
    }
    if (PassesAnArgumentOn(in_value))
    {
        return AreUntypedOrNull(*in_value->GetAsValueExpr()->GetAsScalarFn()->GetArguments());
    }
    if (!IsCase(in_value))
    {
        return false;
    }
    for (AENode* returned : ReturnedValuesOfCase(in_value))
    {
        if ((AE_NT_VX_NULL != returned->GetNodeType()) && !IsUntypedValue(returned))
        {
            return false;
        }
    }
    AENode* comparison = NullIfComparison(in_value);
    return (nullptr == comparison) || IsUntypedOperand(comparison->GetChild(1));
}

// The type the THEN and ELSE values of a CASE that are no markers agree on:
// their common type, as the CASE unites them. A NULL determines no type. No
// untyped value is ever asked, so that markers looking at each other cannot
// recurse.
template <class Case>
FoundType CommonNonParameterType(const Case& in_case)
{
    std::vector<AEValueExpr*> values;
    const AEValueList& clauses = *in_case.GetWhenClauseList();
    for (size_t i = 0; i < clauses.GetChildCount(); ++i)
    {
        values.push_back(const_cast<AEValueExpr*>(clauses.GetChild(i))->GetChild(1)->GetAsValueExpr());
    }
    if (in_case.HasElseClause())
    {
        values.push_back(in_case.GetElseClause());
    }
    std::vector<AEValueExpr*> typedValues;
    std::vector<DSI::IColumn*> typed;
    for (AEValueExpr* value : values)
    {
        if (IsUntypedValue(value) || (AE_NT_VX_NULL == value->GetNodeType()))
        {
            continue;
        }
        typedValues.push_back(value);
        typed.push_back(value);
    }
    if (typed.empty())
    {
        return FoundType();
    }
    if (1 == typed.size())
    {
        return TypeOfOperand(typedValues.front());
    }
    FoundType common;
    Support::AutoPtr<DSI::DSIColumnMetadata> column;
    AEMetadataUtils::CoerceMetadataForUnion(*in_case.GetCoercionHandler(), typed, common, column);
    const bool allTextLiterals =
        std::all_of(typedValues.begin(), typedValues.end(), [](AEValueExpr* in_value) { return IsTextLiteral(in_value); });
    return (allTextLiterals && IsFixedTextType(*common)) ? VaryingText(*common) : std::move(common);
}

FoundType SiblingMetadata(AENode* in_current, AENode* in_previous);
FoundType ContextOfValue(AENode* in_value);

// The type of a CASE's values: the one its typed values agree on, else the
// one where the CASE stands gives (a comparison's other operand, the
// function or the column it fills).
FoundType CommonNonParameterTypeOfCase(AENode* in_case)
{
    AEValueExpr& value = *in_case->GetAsValueExpr();
    FoundType common = (AE_NT_VX_SEARCHEDCASE == in_case->GetNodeType())
                           ? CommonNonParameterType(*value.GetAsSearchedCase())
                           : CommonNonParameterType(*value.GetAsSimpleCase());
    return common.IsNull() ? ContextOfValue(in_case) : std::move(common);
}

// NULLIF(a, b) is CASE WHEN a = b THEN NULL ELSE a END: when a is a marker,
// its ELSE copy is typed as its compared copy, by b. The compared copy is
// asked: it looks at the comparison only, never at this CASE.
FoundType NullIfOperandType(AESearchedCase& in_case, AENode* in_elseValue)
{
    AENode* comparison = NullIfComparison(&in_case);
    if ((nullptr == comparison) || (in_case.GetElseClause() != in_elseValue))
    {
        return FoundType();
    }
    return CopyOf(MetadataOf(comparison->GetChild(0)->GetChild(0)));
}

// The CASE a WHEN clause belongs to: its list's parent.
AENode* OwningCase(AENode* in_clause)
{
    AENode* list = in_clause->GetParent();
    return list ? list->GetParent() : nullptr;
}

// The data source's text of any length, as "||" and a text function take.
FoundType TextOfAnyLength(ICoercionHandler* in_handler)
{
    return VaryingText(in_handler ? in_handler->GetTextOfAnyLengthType() : int16_t(SQL_VARCHAR));
}

bool IsConcatenation(AENode* in_node)
{
    return (AE_NT_VX_ADD == in_node->GetNodeType()) &&
           static_cast<AEAdd*>(in_node->GetAsValueExpr())->IsConcatenation();
}

// NULLIF compares two values nothing beside them types: the place of the
// NULLIF types them.
FoundType ContextOfNullIf(AENode* in_comparison)
{
    AENode* clause = in_comparison->GetParent();
    AENode* list = clause ? clause->GetParent() : nullptr;
    AENode* owner = list ? list->GetParent() : nullptr;
    if (owner && (AE_NT_VX_SEARCHEDWHEN == clause->GetNodeType()) && (NullIfComparison(owner) == in_comparison))
    {
        return ContextOfValue(owner);
    }
    return FoundType();
}

FoundType OtherOperand(AENode* in_current, AENode* in_previous)
{
    if (IsConcatenation(in_current))
    {
        return TextOfAnyLength(in_current->GetAsValueExpr()->GetAsBinaryValueExpr()->GetCoercionHandler());
    }
    AENode* other = in_current->GetChild(0);
    TAVRO_ASSERT(other);
    if (other == in_previous)
    {
        other = in_current->GetChild(1);
        TAVRO_ASSERT(other);
    }
    FoundType found;
    if (AE_NT_VALUELIST == other->GetNodeType())
    {
        found = SiblingMetadata(other, in_current);
    }
    else if (!IsUntypedValue(other))
    {
        found = TypeOfOperand(other);
    }
    if (found.IsNull() && (AE_NT_BX_COMPARISON == in_current->GetNodeType()))
    {
        return ContextOfNullIf(in_current);
    }
    return found;
}

FoundType NoSibling(AENode*, AENode*)
{
    return FoundType();
}

FoundType SearchParent(AENode* in_current, AENode*)
{
    return SiblingMetadata(in_current->GetParent(), in_current);
}

FoundType SearchedCaseRule(AENode* in_current, AENode* in_previous)
{
    FoundType compared = NullIfOperandType(*in_current->GetAsValueExpr()->GetAsSearchedCase(), in_previous);
    return compared.IsNull() ? CommonNonParameterTypeOfCase(in_current) : std::move(compared);
}

FoundType SearchedWhenRule(AENode* in_current, AENode*)
{
    AENode* owner = OwningCase(in_current);
    return owner ? CommonNonParameterTypeOfCase(owner) : FoundType();
}

// The type the WHEN values of a simple CASE are compared in, for its case
// operand: varying text when they are all text literals.
FoundType WhenValuesType(AESimpleCase& in_case)
{
    const AEValueList& clauses = *in_case.GetWhenClauseList();
    bool allTextLiterals = 0 < clauses.GetChildCount();
    for (size_t i = 0; allTextLiterals && (i < clauses.GetChildCount()); ++i)
    {
        allTextLiterals = IsTextLiteral(const_cast<AEValueExpr*>(clauses.GetChild(i))->GetChild(0));
    }
    const SqlTypeMetadata* compared = in_case.GetWhenClauseMetadata();
    return (allTextLiterals && compared && IsFixedTextType(*compared)) ? VaryingText(*compared) : CopyOf(compared);
}

FoundType SimpleCaseRule(AENode* in_current, AENode* in_previous)
{
    AESimpleCase& simpleCase = *in_current->GetAsValueExpr()->GetAsSimpleCase();
    if ((3 == simpleCase.GetChildCount()) && (simpleCase.GetElseClause() == in_previous))
    {
        return CommonNonParameterTypeOfCase(in_current);
    }
    return WhenValuesType(simpleCase);
}

FoundType SimpleWhenRule(AENode* in_current, AENode* in_previous)
{
    AENode* owner = OwningCase(in_current);
    if (nullptr == owner)
    {
        return FoundType();
    }
    if (in_current->GetChild(0) == in_previous)
    {
        return TypeOfOperand(owner->GetAsValueExpr()->GetAsSimpleCase()->GetCaseOperand());
    }
    return CommonNonParameterTypeOfCase(owner);
}

// COALESCE(x, ...) is CASE WHEN NOT (x IS NULL) THEN x ...: when x is a
// marker, its tested copy is typed as its returned copy, by the other
// arguments. The returned copy is asked: it looks at the CASE's values
// only, never at the conditions.
FoundType CoalesceOperandType(AENode* in_nullTest, AENode* in_tested)
{
    AENode* condition = in_nullTest;
    AENode* above = condition->GetParent();
    if (above && (AE_NT_BX_NOT == above->GetNodeType()))
    {
        condition = above;
        above = above->GetParent();
    }
    if ((nullptr == above) || (AE_NT_VX_SEARCHEDWHEN != above->GetNodeType()) || (above->GetChild(0) != condition))
    {
        return FoundType();
    }
    AENode* returned = above->GetChild(1);
    if (IsSameMarker(returned, in_tested))
    {
        return CopyOf(MetadataOf(returned));
    }
    // A tested CASE of markers (COALESCE(NULLIF(?, ?), ...)): its copy
    // returned takes the type of where it stands.
    return (IsUntypedValue(in_tested) && IsUntypedValue(returned)) ? ContextOfValue(returned) : FoundType();
}

FoundType ValueListRule(AENode* in_current, AENode* in_previous)
{
    AENode* parent = in_current->GetParent();
    const AENodeType parentType = parent ? parent->GetNodeType() : AE_NT_VALUELIST;
    const bool isResultList = parent && ((AE_NT_RX_AGGREGATE == parentType) || (AE_NT_RX_PROJECT == parentType) ||
                                         (AE_NT_RX_SELECT == parentType));
    if (!isResultList)
    {
        for (size_t i = 0; i < in_current->GetChildCount(); ++i)
        {
            AENode* child = in_current->GetChild(i);
            if ((child != in_previous) && !IsUntypedValue(child))
            {
                return TypeOfOperand(child);
            }
        }
    }
    if ((nullptr == parent) || (parent == in_previous))
    {
        return FoundType();
    }
    if ((AE_NT_BX_COMPARISON == parentType) || (AE_NT_BX_IN == parentType))
    {
        return SiblingMetadata(parent, in_current);
    }
    if ((AE_NT_BX_NULL == parentType) && (1 == in_current->GetChildCount()))
    {
        return CoalesceOperandType(parent, in_previous);
    }
    return FoundType();
}

FoundType SetClauseRule(AENode* in_current, AENode*)
{
    return CopyOf(MetadataOf(in_current->GetChild(0)));
}

using SiblingRule = FoundType (*)(AENode* in_current, AENode* in_previous);

struct SiblingRuleEntry
{
    AENodeType m_nodeType;
    SiblingRule m_rule;
};

// Where a marker's type comes from, by the kind of node the search stands on.
constexpr SiblingRuleEntry SIBLING_RULES[] = {
    {AE_NT_BX_COMPARISON, OtherOperand},
    {AE_NT_BX_IN, OtherOperand},
    {AE_NT_BX_LIKE, OtherOperand},
    {AE_NT_VX_ADD, OtherOperand},
    {AE_NT_VX_DIVIDE, OtherOperand},
    {AE_NT_VX_MULTIPLY, OtherOperand},
    {AE_NT_VX_SUBTRACT, OtherOperand},
    {AE_NT_RX_SUBQUERY, NoSibling},
    {AE_NT_RX_TOP, NoSibling},
    {AE_NT_VX_AGGR_FN, NoSibling},
    {AE_NT_VX_CUSTOM_AGGR_FN, NoSibling},
    {AE_NT_TOPNSORT, NoSibling},
    {AE_NT_VX_NEGATE, SearchParent},
    {AE_NT_VX_RENAME, SearchParent},
    {AE_NT_VX_SEARCHEDCASE, SearchedCaseRule},
    {AE_NT_VX_SEARCHEDWHEN, SearchedWhenRule},
    {AE_NT_VX_SIMPLECASE, SimpleCaseRule},
    {AE_NT_VX_SIMPLEWHEN, SimpleWhenRule},
    {AE_NT_VALUELIST, ValueListRule},
    {AE_NT_SETCLAUSE, SetClauseRule},
};

// A node without parent has no sibling: a marker can be asked for its type
// before it is put into any list (a PASSING value written without a type).
FoundType SiblingMetadata(AENode* in_current, AENode* in_previous)
{
    TAVRO_ASSERT(in_previous);
    if (nullptr == in_current)
    {
        return FoundType();
    }
    const AENodeType type = in_current->GetNodeType();
    const SiblingRuleEntry* entry = std::find_if(std::begin(SIBLING_RULES), std::end(SIBLING_RULES),
                                                 [type](const SiblingRuleEntry& e) { return e.m_nodeType == type; });
    if (std::end(SIBLING_RULES) == entry)
    {
        AETHROW_INVALID_AET();
    }
    return entry->m_rule(in_current, in_previous);
}

bool IsFunctionCall(const AENode* in_node)
{
    const AENodeType type = in_node->GetNodeType();
    return (AE_NT_VX_CAST_FN == type) || (AE_NT_VX_CUSTOM_SCALAR_FN == type) || (AE_NT_VX_SCALAR_FN == type);
}

// The type a function expects of the argument at the value's position; null
// where it declares none.
const SqlTypeMetadata* ExpectedArgumentType(AENode& in_function, const AEValueList& in_arguments,
                                            const AENode* in_value)
{
    size_t position = 0;
    if (!FindChild(in_arguments, in_value, position))
    {
        return nullptr;
    }
    AEValueExpr& function = *in_function.GetAsValueExpr();
    if (AE_NT_VX_CUSTOM_SCALAR_FN == in_function.GetNodeType())
    {
        const std::vector<SqlTypeMetadata*>& types = function.GetAsCustomScalarFn()->GetExpectedArgMetadata();
        return (position < types.size()) ? types[position] : nullptr;
    }
    const Support::AutoVector<SqlTypeMetadata>& types = function.GetAsScalarFn()->GetExpectedArgMetadata();
    return (position < types.size()) ? types[position] : nullptr;
}

bool HasSiblingRule(const AENode& in_node)
{
    const AENodeType type = in_node.GetNodeType();
    return std::any_of(std::begin(SIBLING_RULES), std::end(SIBLING_RULES),
                       [type](const SiblingRuleEntry& e) { return e.m_nodeType == type; });
}

// The type the place of an untyped value (a CASE of markers) gives it: an
// argument takes what its function expects (text of any length for text),
// any other value what the rules of its parent give. A place the rules do
// not read gives none.
FoundType ContextOfValue(AENode* in_value)
{
    AENode* parent = in_value->GetParent();
    if ((nullptr == parent) || !HasSiblingRule(*parent))
    {
        return FoundType();
    }
    AENode* owner = (AE_NT_VALUELIST == parent->GetNodeType()) ? parent->GetParent() : nullptr;
    if (owner && IsFunctionCall(owner))
    {
        const SqlTypeMetadata* expected = ExpectedArgumentType(*owner, *parent->GetAsValueList(), in_value);
        if ((nullptr == expected) || !expected->IsAnyCharacterType())
        {
            return CopyOf(expected);
        }
        return VaryingText(GetSqlTypeUtilities().IsWideCharacterType(expected->GetSqlType()) ? SQL_WVARCHAR
                                                                                             : SQL_VARCHAR);
    }
    return SiblingMetadata(parent, in_value);
}

// Whether the value is an operand of arithmetic (not of "||"), through the
// CASE values, lists and names around it: a marker nothing else types is
// then a number.
bool StandsInArithmetic(AENode& in_value)
{
    for (AENode* parent = in_value.GetParent(); parent; parent = parent->GetParent())
    {
        switch (parent->GetNodeType())
        {
        case AE_NT_VX_SEARCHEDCASE:
        case AE_NT_VX_SIMPLECASE:
        case AE_NT_VX_SEARCHEDWHEN:
        case AE_NT_VX_SIMPLEWHEN:
        case AE_NT_VX_RENAME:
        case AE_NT_VALUELIST:
            continue;
        case AE_NT_VX_ADD:
            return !IsConcatenation(parent);
        case AE_NT_VX_SUBTRACT:
        case AE_NT_VX_MULTIPLY:
        case AE_NT_VX_DIVIDE:
        case AE_NT_VX_NEGATE:
        case AE_NT_VX_AGGR_FN:
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool IsResultList(const AENode* in_node)
{
    const AENode* parent = in_node->GetParent();
    if ((AE_NT_VALUELIST != in_node->GetNodeType()) || (nullptr == parent))
    {
        return false;
    }
    const AENodeType type = parent->GetNodeType();
    return (AE_NT_RX_AGGREGATE == type) || (AE_NT_RX_PROJECT == type) || (AE_NT_RX_SELECT == type);
}

// Whether the marker's value is a column of a result as it stands: selected
// or renamed.
bool StandsAsResultValue(AENode& in_marker)
{
    AENode* value = &in_marker;
    AENode* parent = value->GetParent();
    while (parent && (AE_NT_VX_RENAME == parent->GetNodeType()))
    {
        value = parent;
        parent = value->GetParent();
    }
    return parent && IsResultList(parent);
}

// The markers a value of no type of its own gives its value through (its
// THEN and ELSE markers, the arguments IFNULL returns, the operands NULLIF
// compares), by number.
void CollectPassedMarkers(AENode* in_value, std::set<uint16_t>& io_numbers)
{
    if (AEUtils::IsDynamicParameter(in_value))
    {
        io_numbers.insert(MarkerOf(in_value)->GetIndex());
        return;
    }
    std::vector<AENode*> passed;
    if (PassesAnArgumentOn(in_value))
    {
        AEValueList& arguments = *in_value->GetAsValueExpr()->GetAsScalarFn()->GetArguments();
        for (size_t i = 0; i < arguments.GetChildCount(); ++i)
        {
            passed.push_back(arguments.GetChild(i));
        }
    }
    else if (IsCase(in_value))
    {
        passed = ReturnedValuesOfCase(in_value);
        if (AENode* comparison = NullIfComparison(in_value))
        {
            passed.push_back(comparison->GetChild(1)->GetChild(0));
        }
    }
    for (AENode* value : passed)
    {
        if (AE_NT_VX_NULL != value->GetNodeType())
        {
            CollectPassedMarkers(value, io_numbers);
        }
    }
}

// Types the CASEs and functions of the value again, inner ones first.
void RetypePassingValues(AENode& io_value)
{
    for (size_t i = 0; i < io_value.GetChildCount(); ++i)
    {
        if (AENode* child = io_value.GetChild(i))
        {
            RetypePassingValues(*child);
        }
    }
    if (AE_NT_VX_SEARCHEDCASE == io_value.GetNodeType())
    {
        io_value.GetAsValueExpr()->GetAsSearchedCase()->Retype();
    }
    else if (AE_NT_VX_SIMPLECASE == io_value.GetNodeType())
    {
        io_value.GetAsValueExpr()->GetAsSimpleCase()->Retype();
    }
}

} // namespace

namespace {

// The markers a CASE, COALESCE, NULLIF or IFNULL of markers and NULLs passes
// on, every copy of them; none for any other value (a marker alone among
// them: it types itself where it stands).
std::vector<AEParameter*> PassedMarkers(AEValueExpr& io_value)
{
    std::vector<AEParameter*> markers;
    if ((AE_NT_VX_PARAMETER == io_value.GetNodeType()) || !IsUntypedValue(&io_value))
    {
        return markers;
    }
    std::set<uint16_t> numbers;
    CollectPassedMarkers(&io_value, numbers);
    for (AETreeWalker walker(&io_value); walker.HasMore();)
    {
        AENode* node = walker.GetNext();
        if ((AE_NT_VX_PARAMETER == node->GetNodeType()) &&
            (0 != numbers.count(node->GetAsValueExpr()->GetAsParameter()->GetIndex())))
        {
            markers.push_back(node->GetAsValueExpr()->GetAsParameter());
        }
    }
    return markers;
}

} // namespace

void TypeUntypedValueAsText(AEValueExpr& io_value)
{
    const std::vector<AEParameter*> markers = PassedMarkers(io_value);
    for (AEParameter* marker : markers)
    {
        if (!marker->HasBoundType())
        {
            marker->TypeAsTextOfAnyLength();
        }
    }
    if (!markers.empty())
    {
        RetypePassingValues(io_value);
    }
}

void RetypeUntypedValueInPlace(AEValueExpr& io_value)
{
    const std::vector<AEParameter*> markers = PassedMarkers(io_value);
    bool isForgotten = false;
    for (AEParameter* marker : markers)
    {
        isForgotten = !marker->ForgetInferredType().IsNull() || isForgotten;
    }
    if (!isForgotten)
    {
        return;
    }
    for (AEParameter* marker : markers)
    {
        marker->GetMetadata();
    }
    RetypePassingValues(io_value);
}

AEParameter::AEParameter(uint16_t in_index, bool in_useDefaultValue, DSIExtDataEngineContext* in_context)
    : m_parameterType(DSI::DSI_PARAM_INPUT),
      m_inputData(nullptr),
      m_outputData(nullptr),
      m_index(in_index),
      m_inputDataLength(0),
      m_maxCharLiteralLength(0),
      m_maxBinaryLiteralLength(0),
      m_nullable(DSI::DSI_NULLABLE),
      m_hasDefaultValue(false),
      m_useDefaultValue(in_useDefaultValue),
      m_valueVariesDuringExecution(false),
      m_isWideningOn(true),
      m_hasBoundType(false),
      m_isTypeProvisional(false),
      m_isTypeSettled(false),
      m_isStatementWhole(false),
      m_describesTextOfAnyLength(false),
      m_coercionHandler(nullptr)
{
    TAVRO_ASSERT(in_context && "in_deContext");
    if ((0 == in_index) || (IsStaticDefault() && !in_useDefaultValue))
    {
        SETHROW_INVALID_ARG_IN(PARAMETER_SOURCE_PATH);
    }
    SetHasDynamicParameter(true);
    m_maxBinaryLiteralLength = ConnectionLength(*in_context, DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN);
    m_maxCharLiteralLength = ConnectionLength(*in_context, DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN);
    m_isWideningOn = IsSwitchOn(*in_context, DSIEXT_ENGINE_PARAM_LENGTH_FROM_LITERAL_LIMITS);
    DSIExtCustomBehaviorProvider* behaviours = in_context->GetCustomBehaviorProvider();
    m_coercionHandler = behaviours ? behaviours->GetCoercionHandler() : nullptr;
}

AE_DEFINE_NODE_OPERATIONS(AEParameter, AE_NT_VX_PARAMETER, VisitParameter)

void AEParameter::InitializeColumnMetadata(DSI::DSIColumnMetadata& io_columnMetadata)
{
    io_columnMetadata.m_collatingCoercibility = static_cast<DSI::DSICollatingCoercibility>(0);
}

bool AEParameter::UseDefaultValue() const
{
    if (m_valueVariesDuringExecution)
    {
        SETHROW(SE_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN);
    }
    return m_useDefaultValue;
}

const void* AEParameter::GetInputData(uint32_t& out_length) const
{
    if (m_valueVariesDuringExecution)
    {
        SETHROW(SE_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN);
    }
    out_length = m_inputDataLength;
    return m_inputData;
}

void AEParameter::SetInputData(const void* in_data, uint32_t in_length)
{
    m_inputData = in_data;
    m_inputDataLength = in_length;
}

bool AEParameter::IsEqual(const AENode* in_another) const
{
    TAVRO_ASSERT(in_another && "in_another");
    if (AE_NT_VX_PARAMETER != in_another->GetNodeType())
    {
        return false;
    }
    const AEParameter& other = static_cast<const AEParameter&>(*in_another);
    return (m_index == other.m_index) && (m_parameterType == other.m_parameterType);
}

SqlTypeMetadata* AEParameter::GetMetadata()
{
    if (m_isTypeProvisional && !IsArgumentOfCallInBuilding())
    {
        // The call is there now: it says what the marker takes. The rules
        // that typed the call's result read the provisional type and kept
        // none of it.
        AEValueExpr::SetMetadata(Support::AutoPtr<SqlTypeMetadata>());
        m_isTypeProvisional = false;
    }
    if (nullptr == GetOwnMetadata())
    {
        InitializeMetadata();
        m_isTypeProvisional = IsArgumentOfCallInBuilding();
    }
    return GetOwnMetadata();
}

// A function's arguments are built, and its result typed from them, before
// the call node exists to type a marker among them.
bool AEParameter::IsArgumentOfCallInBuilding() const
{
    const AENode* list = GetParent();
    return list && (AE_NT_VALUELIST == list->GetNodeType()) && (nullptr == list->GetParent());
}

void AEParameter::SetMetadata(Support::AutoPtr<SqlTypeMetadata> in_metadata)
{
    if (in_metadata.IsNull())
    {
        SETHROW_INVALID_ARG_IN(PARAMETER_SOURCE_PATH);
    }
    const uint64_t length = in_metadata->GetLengthOrIntervalPrecision();
    if (in_metadata.Get() != GetOwnMetadata())
    {
        AEValueExpr::SetMetadata(std::move(in_metadata));
    }
    else
    {
        in_metadata.Detach();
    }
    m_hasBoundType = true;
    m_isTypeProvisional = false;
    // A result column of text of any length keeps the size it was described
    // with when the application binds text: what SQLPrepare described is
    // what SQLExecute describes, whatever length each execution binds.
    m_describesTextOfAnyLength = m_describesTextOfAnyLength && GetOwnMetadata()->IsAnyCharacterType();
    if (!m_describesTextOfAnyLength)
    {
        GetOwnColumnMetadata().m_charOrBinaryLength =
            Support::tavro_number_cast_throw<uint32_t>(length, __func__, PARAMETER_SOURCE_PATH, __LINE__);
    }
}

void AEParameter::InitializeMetadata()
{
    TAVRO_ASSERT(nullptr == GetOwnMetadata() && "m_typeMetadata.IsNull()");
    if (InitializeFromArgumentList())
    {
        return;
    }
    AENode* parent = GetParent();
    if (parent && (AE_NT_RX_TOP == parent->GetNodeType()))
    {
        AdoptNewType(static_cast<AETop*>(parent)->IsPercent() ? SQL_DOUBLE : SQL_BIGINT, true);
        return;
    }
    InitializeFromPlace(SiblingMetadata(parent, this));
}

void AEParameter::InitializeFromPlace(const Support::AutoPtr<SqlTypeMetadata>& in_found)
{
    if (!in_found.IsNull())
    {
        Adopt(*in_found, true, in_found->GetLengthOrIntervalPrecision(), in_found->GetOctetLength());
        return;
    }
    // Nothing types the marker: a selected one, or once the statement is
    // whole one outside arithmetic, is text of any length, which every
    // client can bind whatever it holds. While the statement is built, a
    // CASE of markers has no place yet to type them: the number stands until
    // the whole statement types them again.
    if (StandsAsResultValue(*this) || (m_isStatementWhole && !StandsInArithmetic(*this)))
    {
        AdoptTextOfAnyLength();
        return;
    }
    AdoptNewType(SQL_INTEGER, false);
}

Support::AutoPtr<SqlTypeMetadata> AEParameter::ForgetTypeForWholeStatement()
{
    m_isStatementWhole = true;
    return ForgetInferredType();
}

Support::AutoPtr<SqlTypeMetadata> AEParameter::ForgetInferredType()
{
    if (m_hasBoundType || m_isTypeSettled || (nullptr == GetOwnMetadata()))
    {
        return Support::AutoPtr<SqlTypeMetadata>();
    }
    Support::AutoPtr<SqlTypeMetadata> inferred = AEUtils::CloneMetadata(GetOwnMetadata());
    AEValueExpr::SetMetadata(Support::AutoPtr<SqlTypeMetadata>());
    m_isTypeProvisional = false;
    return inferred;
}

// The marker is an argument of a function or a value of an INSERT row.
bool AEParameter::InitializeFromArgumentList()
{
    AENode* list = GetParent();
    AENode* owner = (list && (AE_NT_VALUELIST == list->GetNodeType())) ? list->GetParent() : nullptr;
    if (nullptr == owner)
    {
        return false;
    }
    switch (owner->GetNodeType())
    {
    case AE_NT_VX_CAST_FN:
    case AE_NT_VX_CUSTOM_SCALAR_FN:
    case AE_NT_VX_SCALAR_FN:
        InitializeFunctionArgument(*owner, *list->GetAsValueList());
        return true;
    case AE_NT_RX_PROCEDURE:
    {
        const AEProcedure& procedure = static_cast<const AEProcedure&>(*owner->GetAsRelationalExpr());
        size_t position = 0;
        if (!FindChild(*list->GetAsValueList(), this, position) || (nullptr == procedure.GetProcedure()))
        {
            AETHROW_INVALID_AET();
        }
        TypeAsProcedureArgument(position, procedure.HasReturnValue(), *procedure.GetProcedure(),
                                procedure.GetExpectedArgMetadata());
        return true;
    }
    case AE_NT_RX_TABLECONSTRUCTOR:
    case AE_NT_RX_INSERTIONTABLE:
    {
        AENode* statement = owner->GetParent();
        if (statement && (AE_NT_STMT_INSERT == statement->GetNodeType()))
        {
            InitializeInsertParameter(*statement->GetAsStatement(), *list->GetAsValueList());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void AEParameter::InitializeFunctionArgument(AENode& in_function, const AEValueList& in_arguments)
{
    // IFNULL(?, ?) expects what its arguments are: where it stands says.
    if (IsUntypedValue(&in_function))
    {
        InitializeFromPlace(ContextOfValue(&in_function));
        return;
    }
    size_t position = 0;
    if (!in_arguments.FindNode(this, 0, in_arguments.GetChildCount(), position))
    {
        SETHROW_LOGIC_ERROR_IN(PARAMETER_SOURCE_PATH);
    }
    AEValueExpr& function = *in_function.GetAsValueExpr();
    const SqlTypeMetadata* expected = nullptr;
    if (AE_NT_VX_CUSTOM_SCALAR_FN == in_function.GetNodeType())
    {
        const std::vector<SqlTypeMetadata*>& types = function.GetAsCustomScalarFn()->GetExpectedArgMetadata();
        expected = (position < types.size()) ? types[position] : nullptr;
    }
    else
    {
        const Support::AutoVector<SqlTypeMetadata>& types = function.GetAsScalarFn()->GetExpectedArgMetadata();
        expected = (position < types.size()) ? types[position] : nullptr;
    }
    // An argument the function declares no type for: the argument-count
    // checks should have refused the call.
    if (nullptr == expected)
    {
        AETHROW_INVALID_AET();
    }
    Adopt(*expected, false, expected->GetLengthOrIntervalPrecision(), expected->GetOctetLength());
}

void AEParameter::TypeAsProcedureArgument(size_t in_position, bool in_isWrittenWithReturnValue,
                                          DSIExtProcedure& in_procedure,
                                          const std::vector<SqlTypeMetadata*>& in_expected)
{
    const bool isDeclaredWithReturnValue = in_procedure.HasReturnValue();
    if (in_isWrittenWithReturnValue && (0 == in_position) && !isDeclaredWithReturnValue)
    {
        AdoptNewType(SQL_INTEGER, false);
        m_parameterType = DSI::DSI_PARAM_OUTPUT;
        return;
    }
    // The written return-value marker and the declared return value shift
    // the position by one where only one of them is there.
    size_t declared = in_position;
    if (in_isWrittenWithReturnValue && !isDeclaredWithReturnValue)
    {
        declared = in_position - 1;
    }
    else if (!in_isWrittenWithReturnValue && isDeclaredWithReturnValue)
    {
        declared = in_position + 1;
    }
    const std::vector<DSI::IParameterMetadata*>* parameters = in_procedure.GetParameters();
    if ((nullptr == parameters) || (declared >= parameters->size()) || (declared >= in_expected.size()) ||
        (nullptr == in_expected[declared]))
    {
        AETHROW_INVALID_AET();
    }
    const SqlTypeMetadata& expected = *in_expected[declared];
    Adopt(expected, false, expected.GetLengthOrIntervalPrecision(), expected.GetOctetLength());
    DSI::IParameterMetadata& parameter = *(*parameters)[declared];
    m_parameterType = parameter.GetParameterType();
    m_hasDefaultValue = parameter.HasDefaultValue();
    if (!parameter.IsUnnamed())
    {
        DSI::DSIColumnMetadata& column = GetOwnColumnMetadata();
        column.m_name = parameter.GetName();
        column.m_unnamed = false;
    }
}

void AEParameter::InitializeInsertParameter(AEStatement& in_insert, const AEValueList& in_row)
{
    size_t position = 0;
    const bool isFound = FindChild(in_row, this, position);
    TAVRO_ASSERT(isFound);
    static_cast<void>(isFound);
    TypeAsInsertTarget(*in_insert.GetAsInsert(), position);
}

void AEParameter::TypeAsInsertTarget(AEInsert& in_insert, size_t in_position)
{
    AEValueList& listed = *in_insert.GetInsertColumns();
    if (0 != listed.GetChildCount())
    {
        TAVRO_ASSERT((in_position < listed.GetChildCount()) && "col");
        AEColumn& column = *listed.GetChild(in_position)->GetAsColumn();
        const uint32_t size = column.GetColumnSize();
        m_nullable = column.GetColumnMetadata()->m_nullable;
        Adopt(*column.GetMetadata(), true, size, size);
        m_isTypeSettled = true;
        return;
    }
    AETable& table = *in_insert.GetLeftOperand();
    TAVRO_ASSERT((in_position < table.GetColumnCount()) && "col");
    DSI::IColumn& column = *table.GetColumn(static_cast<uint16_t>(in_position));
    m_nullable = column.GetColumnMetadata()->m_nullable;
    const uint32_t size = column.GetColumnSize();
    Adopt(*column.GetMetadata(), true, size, size);
    m_isTypeSettled = true;
}

void AEParameter::Adopt(const SqlTypeMetadata& in_source, bool in_widen, uint64_t in_length, uint64_t in_octetLength)
{
    Support::AutoPtr<SqlTypeMetadata> adopted =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_source.GetSqlType(), in_source.IsUnsigned(), Support::TDW_BUFFER_OWNED);
    // The data store's own kind of the type goes along: it tells a text
    // column of a declared length (a server's VARCHAR(n)) from one of none.
    adopted->SetUserDataType(in_source.GetUserDataType());
    adopted->SetPrecision(in_source.GetPrecision());
    adopted->SetScale(in_source.GetScale());
    uint64_t length = in_length;
    uint64_t octetLength = in_octetLength;
    if (in_widen)
    {
        const Support::SqlDataTypeUtilities& utilities = GetSqlTypeUtilities();
        const int16_t type = in_source.GetSqlType();
        const bool isBinary = utilities.IsBinaryType(type);
        if (m_coercionHandler && m_coercionHandler->TakesTextOfAnyLength(in_source))
        {
            // Its length is what results are described with, not a limit
            // on the values a marker of it takes.
            length = DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH;
            octetLength = DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH;
        }
        else if (utilities.IsWideCharacterType(type))
        {
            length = m_isWideningOn ? std::max<uint64_t>(length, m_maxCharLiteralLength) : length;
            octetLength = length * Support::EncodingInfo::GetNumBytesInCodeUnit(adopted->GetEncoding());
        }
        else if ((utilities.IsCharacterType(type) || isBinary) && m_isWideningOn)
        {
            const uint32_t limit = isBinary ? m_maxBinaryLiteralLength : m_maxCharLiteralLength;
            length = std::max<uint64_t>(length, limit);
            octetLength = std::max<uint64_t>(octetLength, limit);
        }
        else if (utilities.IsIntervalType(type))
        {
            length = in_source.GetLengthOrIntervalPrecision();
        }
    }
    else
    {
        length = in_source.GetLengthOrIntervalPrecision();
        octetLength = in_source.GetOctetLength();
    }
    adopted->SetLengthOrIntervalPrecision(length);
    adopted->SetOctetLength(octetLength);
    TakeInferredType(std::move(adopted));
}

void AEParameter::TypeAsTextOfAnyLength()
{
    AdoptTextOfAnyLength();
    m_isTypeSettled = true;
}

// The data source's own text type (the wide one where it describes text so).
void AEParameter::AdoptTextOfAnyLength()
{
    TakeInferredType(TextOfAnyLength(m_coercionHandler));
}

void AEParameter::AdoptNewType(int16_t in_sqlType, bool in_isUnsigned)
{
    TakeInferredType(
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED));
}

// A type given where the marker stands is settled, unless GetMetadata finds
// the marker's call still in building.
void AEParameter::TakeInferredType(Support::AutoPtr<SqlTypeMetadata> in_type)
{
    // Text of any length has no length to describe a result column with:
    // the data source's text column size describes it.
    m_describesTextOfAnyLength = in_type->IsAnyCharacterType() &&
                                 (DSI::DSI_UNBOUNDED_TEXT_PARAMETER_LENGTH == in_type->GetLengthOrIntervalPrecision());
    // What holds a value over it (a sort's cell, a function's result) keeps
    // each value whole, as it will once text is bound to it.
    if (m_describesTextOfAnyLength)
    {
        in_type->SetIsLengthUnbounded(true);
    }
    AEValueExpr::SetMetadata(std::move(in_type));
    m_isTypeProvisional = false;
    if (m_describesTextOfAnyLength)
    {
        const uint32_t size = m_coercionHandler ? m_coercionHandler->GetTextOfAnyLengthColumnSize() : 0;
        GetOwnColumnMetadata().m_charOrBinaryLength = (0 < size) ? size : m_maxCharLiteralLength;
    }
}

} // namespace SQLEngine
} // namespace Tavro
