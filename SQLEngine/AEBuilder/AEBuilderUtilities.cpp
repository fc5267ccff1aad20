#include "SQLEngine/AEBuilder/AEBuilderUtilities.h"

#include "DSI/DSIColumn.h"
#include "SQLEngine/AEBuilder/AEBuilderBaseT.h"
#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Exceptions/ProductException.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

using Support::tavro_wstring;

namespace {

const char* const SOURCE_PATH = "AEBuilder/AEBuilderUtilities";

bool IsNonTerminalOf(PSParseNode* in_node, PSNonTerminalType in_type)
{
    return (PS_DT_PARENT == in_node->GetDataType()) && (in_type == in_node->GetNonTerminalType());
}

bool IsIntervalDataType(PSParseNode* in_node)
{
    return PS_DT_INTERVAL_DATATYPE == in_node->GetDataType();
}

PSIntervalDataTypeParseNode& AsIntervalDataType(PSParseNode* in_node)
{
    return static_cast<PSIntervalDataTypeParseNode&>(*in_node);
}

Support::AutoPtr<Support::SqlTypeMetadata> NewType(int16_t in_sqlType)
{
    return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
        in_sqlType, false, Support::TDW_BUFFER_OWNED);
}

// The interval data-type node a PASSING type stands for: the node itself, or
// the one a data-type node holds (the parser's form), else none.
PSParseNode* PassingIntervalType(PSParseNode* in_typeNode)
{
    if (IsIntervalDataType(in_typeNode))
    {
        return in_typeNode;
    }
    if (IsNonTerminalOf(in_typeNode, PS_NT_DATA_TYPE) && IsIntervalDataType(in_typeNode->GetChild(0)))
    {
        return in_typeNode->GetChild(0);
    }
    return nullptr;
}

// The declared type of a PASSING definition. An interval type has no name to
// look up: it stands for its own SQL type and carries its two precisions.
Support::AutoPtr<Support::SqlTypeMetadata> DeclaredPassingType(PSParseNode* in_typeNode, AEValueExpr& in_value,
                                                               DSIExtDataEngineContext& in_context)
{
    if (IsNull(in_typeNode))
    {
        return in_value.GetMetadata()->Clone();
    }
    if (PSParseNode* intervalNode = PassingIntervalType(in_typeNode))
    {
        PSIntervalDataTypeParseNode& interval = AsIntervalDataType(intervalNode);
        Support::AutoPtr<Support::SqlTypeMetadata> type = NewType(interval.GetSqlType());
        type->SetLengthOrIntervalPrecision(interval.GetLeadingFieldPrecision());
        type->SetPrecision(static_cast<int16_t>(interval.GetFractionalSecondsPrecision()));
        return type;
    }
    if (!IsNonTerminalOf(in_typeNode, PS_NT_DATA_TYPE))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    tavro_wstring typeName;
    GetIdentifier(in_typeNode->GetChild(0), typeName);
    return NewType(in_context.GetSqlTypeForTypeName(typeName));
}

// PERCENT is a flag node; the null node stands for its absence.
bool IsPercent(PSParseNode* in_flagNode)
{
    TAVRO_ASSERT(in_flagNode);
    return !IsNull(in_flagNode) && (PS_FLAG_PERCENT == in_flagNode->GetFlagValue());
}

Support::SharedPtr<AEValueExpr> BuildCount(PSParseNode* in_countNode, Support::SharedPtr<AEQueryScope> in_queryScope)
{
    AEValueExprBuilder builder(std::move(in_queryScope));
    return builder.Build(in_countNode);
}

} // namespace

void AEBuilderUtilities::ReadDataType(PSParseNode* in_dataType, DSIExtDataEngineContext& in_context,
                                      tavro_wstring& out_typeName, std::vector<tavro_wstring>& out_parameters)
{
    TAVRO_ASSERT(in_dataType);
    if (!IsNonTerminalOf(in_dataType, PS_NT_DATA_TYPE) || (2 != in_dataType->GetChildCount()))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* nameNode = in_dataType->GetChild(0);
    if (IsIntervalDataType(nameNode))
    {
        PSIntervalDataTypeParseNode& interval = AsIntervalDataType(nameNode);
        out_parameters.push_back(tavro_wstring(std::to_string(interval.GetLeadingFieldPrecision())));
        out_parameters.push_back(tavro_wstring(std::to_string(interval.GetFractionalSecondsPrecision())));
        out_typeName = in_context.GetSqlDataTypeUtilities()->GetStringForSqlType(interval.GetSqlType());
        return;
    }
    GetIdentifier(nameNode, out_typeName);
    PSParseNode* attributes = in_dataType->GetChild(1);
    if (IsNull(attributes))
    {
        return;
    }
    for (size_t i = 0; i < attributes->GetChildCount(); ++i)
    {
        tavro_wstring parameter;
        GetIdentifier(attributes->GetChild(i), parameter);
        out_parameters.push_back(parameter);
    }
}

Support::tavro_wstring AEBuilderUtilities::GetCatalogSeparator(DSIExtDataEngineContext& in_context)
{
    const Support::AttributeData* value = in_context.GetProperty(DSI::DSI_CONN_CATALOG_NAME_SEPARATOR);
    const Support::tavro_wstring* text = value ? value->GetWStringValue() : nullptr;
    return text ? *text : Support::tavro_wstring(L"");
}

Support::AutoPtr<AETopNSort> AEBuilderUtilities::BuildTopNSortNode(PSNonTerminalParseNode* in_selLimitNode,
                                                                   Support::AutoPtr<AERelationalExpr> in_relExpr,
                                                                   Support::SharedPtr<AEQueryScope> in_queryScope)
{
    TAVRO_ASSERT(in_selLimitNode);
    TAVRO_ASSERT(!in_relExpr.IsNull());
    TAVRO_ASSERT(!in_queryScope.IsNull());
    const PSNonTerminalType kind = in_selLimitNode->GetNonTerminalType();
    if ((PS_NT_SELECT_LIMIT != kind) && (PS_NT_SELECT_LIMIT_SKIP != kind))
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    PSParseNode* first = in_selLimitNode->GetChild(0);
    PSParseNode* second = in_selLimitNode->GetChild(1);
    // The counts belong to no clause of the SELECT block.
    in_queryScope->SetCurrentClause(AE_QS_NONE);

    if (PS_NT_SELECT_LIMIT == kind)
    {
        Support::SharedPtr<AEValueExpr> top = BuildCount(first, in_queryScope);
        const bool isPercent = IsPercent(second);
        Support::AutoPtr<std::vector<SESortSpec>> sortSpecs = in_queryScope->TakeSortSpec();
        return Support::AutoPtr<AETopNSort>(new AETopNSort(std::move(in_relExpr), top, isPercent, std::move(sortSpecs),
                                                           in_queryScope->GetSelectItemCount()));
    }
    Support::SharedPtr<AEValueExpr> skip = BuildCount(first, in_queryScope);
    Support::SharedPtr<AEValueExpr> top = BuildCount(second, in_queryScope);
    Support::AutoPtr<std::vector<SESortSpec>> sortSpecs = in_queryScope->TakeSortSpec();
    return Support::AutoPtr<AETopNSort>(
        new AETopNSort(std::move(in_relExpr), skip, top, std::move(sortSpecs), in_queryScope->GetSelectItemCount()));
}

Support::AutoPtr<DSI::DSIResultSetColumn> AEBuilderUtilities::CreateColumn(PSParseNode* in_node,
                                                                           AEQueryScope& in_queryScope)
{
    TAVRO_ASSERT(in_node);
    const bool isDefinition = IsNonTerminalOf(in_node, PS_NT_COLUMN_DEFINITION);
    TAVRO_ASSERT(isDefinition || IsNonTerminalOf(in_node, PS_NT_RETURNING_CLAUSE));
    tavro_wstring columnName;
    PSParseNode* dataType = nullptr;
    if (isDefinition)
    {
        TAVRO_ASSERT(3 == in_node->GetChildCount());
        GetIdentifier(in_node->GetChild(0), columnName);
        dataType = in_node->GetChild(1);
    }
    else
    {
        dataType = in_node->GetChild(0);
    }
    DSIExtDataEngineContext& context = *in_queryScope.GetDataEngine().GetContext();
    tavro_wstring typeName;
    std::vector<tavro_wstring> parameters;
    ReadDataType(dataType, context, typeName, parameters);

    IColumnFactory* columnFactory = context.GetCustomBehaviorProvider()->GetColumnFactory();
    TAVRO_ASSERT(columnFactory);
    const tavro_wstring none("");
    return columnFactory->CreateColumn(none, none, none, columnName, typeName, parameters, DSI::DSI_NULLABLE_UNKNOWN);
}

void AEBuilderUtilities::BuildNativePassingClause(PSParseNode& in_passingClauseNode,
                                                  Support::SharedPtr<AEQueryScope> in_queryScope,
                                                  AEValueList& out_values,
                                                  Support::AutoVector<Support::SqlTypeMetadata>& out_types,
                                                  std::vector<tavro_wstring>& out_names)
{
    TAVRO_ASSERT(IsNonTerminalOf(&in_passingClauseNode, PS_NT_PASSING_CLAUSE_LIST));
    DSIExtDataEngineContext& context = *in_queryScope->GetDataEngine().GetContext();
    AEValueExprBuilder valueBuilder(in_queryScope);
    for (size_t i = 0; i < in_passingClauseNode.GetChildCount(); ++i)
    {
        PSParseNode* definition = in_passingClauseNode.GetChild(i);
        TAVRO_ASSERT(definition && IsNonTerminalOf(definition, PS_NT_PASSING_CLAUSE_DEFINITION) &&
                     (3 == definition->GetChildCount()));
        PSParseNode* nameNode = definition->GetChild(0);
        if (!IsNull(nameNode) && (PS_DT_IDENTIFIER != nameNode->GetDataType()))
        {
            SETHROW_INVALID_PT_IN(SOURCE_PATH);
        }
        tavro_wstring name("");
        GetIdentifier(nameNode, name);
        out_names.push_back(name);

        Support::SharedPtr<AEValueExpr> value = valueBuilder.Build(definition->GetChild(1));
        out_types.TakeOwnership(DeclaredPassingType(definition->GetChild(2), *value, context).Detach());
        out_values.AddNode(value);
    }
}

uint16_t AEBuilderUtilities::DecodeListPosition(const tavro_wstring& in_text, SESqlErrorType in_error)
{
    uint16_t position = 0;
    try
    {
        position = Support::NumberConverter::ConvertWStringToUInt16(in_text, true);
    }
    catch (const Support::NumberConversionException&)
    {
        // Beyond 16 bits no list entry can be meant.
        SETHROW(in_error);
    }
    if (0 == position)
    {
        SETHROW(in_error);
    }
    return static_cast<uint16_t>(position - 1);
}

} // namespace SQLEngine
} // namespace Tavro
