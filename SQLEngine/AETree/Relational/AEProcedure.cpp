#include "SQLEngine/AETree/Relational/AEProcedure.h"

#include "DSI/IColumns.h"
#include "DSI/IParameterMetadata.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/AEBuilder/AEInvalidAetException.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Tavro {
namespace SQLEngine {

using Support::AutoPtr;
using Support::tavro_wstring;

namespace {

const char* const PROCEDURE_SOURCE_PATH = "AETree/Relational/AEProcedure";

bool IsOutput(DSI::DSIParameterType in_type)
{
    return (DSI::DSI_PARAM_OUTPUT == in_type) || (DSI::DSI_PARAM_RETURN_VALUE == in_type);
}

tavro_wstring Decimal(size_t in_value)
{
    return Support::NumberConverter::ConvertUInt64ToWString(static_cast<uint64_t>(in_value));
}

// The parameter's type as the description gives it.
AutoPtr<Support::SqlTypeMetadata> TypeOf(DSI::IParameterMetadata& in_description)
{
    AutoPtr<Support::SqlTypeMetadata> type =
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_description.GetSqlType(), in_description.IsUnsigned(), Support::TDW_BUFFER_OWNED);
    type->SetPrecision(in_description.GetPrecision());
    type->SetScale(in_description.GetScale());
    type->SetLengthOrIntervalPrecision(
        type->IsIntervalType() ? static_cast<uint64_t>(in_description.GetIntervalPrecision())
                               : static_cast<uint64_t>(in_description.GetLength()));
    type->SetEncoding(in_description.GetEncoding());
    return type;
}

} // namespace

AEProcedure::AEProcedure(Support::SharedPtr<DSIExtProcedure> in_procedure, AutoPtr<AEValueList> in_arguments,
                         bool in_hasReturnValue)
    : m_procedure(std::move(in_procedure)), m_hasReturnValue(in_hasReturnValue)
{
    if (!in_arguments.IsNull())
    {
        SetArguments(std::move(in_arguments));
    }
    InitializeExpectedArgMetadata();
    Validate();
}

AEProcedure::AEProcedure(const AEProcedure& in_other)
    : AERelationalExpr(in_other), m_procedure(in_other.m_procedure), m_hasReturnValue(in_other.m_hasReturnValue)
{
    if (!in_other.m_arguments.IsNull())
    {
        m_arguments = CloneNode(*in_other.m_arguments);
        m_arguments->SetParent(this);
    }
    InitializeExpectedArgMetadata();
}

AEProcedure::~AEProcedure() = default;

AE_DEFINE_NODE_OPERATIONS_BUT_LOG(AEProcedure, AE_NT_RX_PROCEDURE, VisitProcedure)

tavro_wstring AEProcedure::GetLogString() const
{
    return tavro_wstring("AEProcedure: ");
}

size_t AEProcedure::GetChildCount() const
{
    return m_arguments.IsNull() ? 0 : 1;
}

AENode* AEProcedure::GetChild(size_t in_index)
{
    return const_cast<AENode*>(static_cast<const AEProcedure*>(this)->GetChild(in_index));
}

const AENode* AEProcedure::GetChild(size_t in_index) const
{
    if (0 != in_index)
    {
        SETHROW_INVALID_ARG_IN(PROCEDURE_SOURCE_PATH);
    }
    return GetArguments();
}

void AEProcedure::GetDirectDependencies(std::vector<AENode*>& out_dependencies)
{
    if (!m_arguments.IsNull())
    {
        out_dependencies.push_back(m_arguments.Get());
    }
}

bool AEProcedure::HasArguments() const
{
    return !m_arguments.IsNull() && (m_arguments->GetChildCount() > 0);
}

AEValueList* AEProcedure::GetArguments() const
{
    if (m_arguments.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetArguments", PROCEDURE_SOURCE_PATH);
    }
    return m_arguments.Get();
}

DSIExtProcedure* AEProcedure::GetProcedure() const
{
    if (m_procedure.IsNull())
    {
        SETHROW_INVALID_OPR_IN("GetProcedure", PROCEDURE_SOURCE_PATH);
    }
    return m_procedure.Get();
}

DSI::IResult* AEProcedure::GetCurrentResult() const
{
    TAVRO_ASSERT(!m_procedure.IsNull());
    DSI::IResults* results = m_procedure->GetResults();
    TAVRO_ASSERT(results);
    return results->GetCurrentResult();
}

DSI::IColumns& AEProcedure::GetResultColumns() const
{
    DSI::IResult* result = GetCurrentResult();
    DSI::IColumns* columns = (nullptr == result) ? nullptr : result->GetSelectColumns();
    if (nullptr == columns)
    {
        AETHROW_INVALID_AET();
    }
    return *columns;
}

uint16_t AEProcedure::GetColumnCount() const
{
    return GetResultColumns().GetColumnCount();
}

DSI::IColumn* AEProcedure::GetColumn(uint16_t in_index) const
{
    return GetResultColumns().GetColumn(in_index);
}

void AEProcedure::SetDataNeeded(uint16_t, bool) {}

void AEProcedure::SetArguments(AutoPtr<AEValueList> in_arguments)
{
    if (HasArguments())
    {
        // The arguments are set once.
        if (in_arguments.IsNull())
        {
            SETHROW_INVALID_ARG_IN(PROCEDURE_SOURCE_PATH);
        }
        SETHROW_INVALID_OPR_IN("SetArguments", PROCEDURE_SOURCE_PATH);
    }
    m_arguments = std::move(in_arguments);
    if (!m_arguments.IsNull())
    {
        m_arguments->SetParent(this);
    }
}

void AEProcedure::InitializeExpectedArgMetadata()
{
    if (m_procedure.IsNull())
    {
        SETHROW_INVALID_OPR_IN("InitializeExpectedArgMetadata", PROCEDURE_SOURCE_PATH);
    }
    std::vector<DSI::IParameterMetadata*>* descriptions = m_procedure->GetParameters();
    if (nullptr == descriptions)
    {
        return;
    }
    TAVRO_ASSERT(m_expectedArgMetadata.empty());
    const size_t count = descriptions->size();
    m_expectedArgMetadata.DeleteResize(count, nullptr);
    for (DSI::IParameterMetadata* description : *descriptions)
    {
        const DSI::DSIParameterType kind = description->GetParameterType();
        const uint16_t number = description->GetParameterNumber();
        if (IsOutput(kind) && description->HasDefaultValue())
        {
            SETHROW(SE_ERR_INVALID_DEFAULT_PARAM, Decimal(number));
        }
        AutoPtr<Support::SqlTypeMetadata> type = TypeOf(*description);
        if ((DSI::DSI_PARAM_RETURN_VALUE == kind) && (0 != number))
        {
            SETHROW(SE_ERR_INVALID_RETURN_VALUE_INDEX);
        }
        if (number >= count)
        {
            SETHROW(SE_ERR_INVALID_PARAM_INDEX, Decimal(number));
        }
        if (nullptr != m_expectedArgMetadata[number])
        {
            SETHROW(SE_ERR_DUPLICATE_PARAM_INDEX, Decimal(number));
        }
        m_expectedArgMetadata.Reset(number, type.Detach());
    }
}

size_t AEProcedure::GetGivenArgumentCount() const
{
    if (!HasArguments())
    {
        return 0;
    }
    const size_t count = m_arguments->GetChildCount();
    return m_hasReturnValue ? count - 1 : count;
}

int32_t AEProcedure::GetArgumentOffset() const
{
    const bool isDeclared = m_procedure->HasReturnValue();
    if (m_hasReturnValue)
    {
        // Without a declared return value the marker stands before the
        // arguments of the parameters.
        return isDeclared ? 0 : 1;
    }
    return isDeclared ? -1 : 0;
}

void AEProcedure::Validate()
{
    DSIExtProcedure& procedure = *GetProcedure();
    const size_t given = GetGivenArgumentCount();
    const size_t declared = m_expectedArgMetadata.size();
    const size_t expected = (procedure.HasReturnValue() && (declared > 0)) ? declared - 1 : declared;
    if (given != expected)
    {
        tavro_wstring name;
        procedure.GetProcedureName(name);
        SETHROW(SE_ERR_INVALID_NUM_PROCEDURE_PARAMS, name, Decimal(expected), Decimal(given));
    }

    std::vector<DSI::IParameterMetadata*>* descriptions = procedure.GetParameters();
    const int32_t offset = GetArgumentOffset();
    const size_t count = (nullptr == descriptions) ? 0 : descriptions->size();
    for (size_t i = 0; i < count; ++i)
    {
        DSI::IParameterMetadata& description = *(*descriptions)[i];
        if (!m_hasReturnValue && (DSI::DSI_PARAM_RETURN_VALUE == description.GetParameterType()))
        {
            continue;
        }
        const int64_t position = static_cast<int64_t>(i) + offset;
        if ((position < 0) || (m_arguments.IsNull()) ||
            (static_cast<uint64_t>(position) >= m_arguments->GetChildCount()))
        {
            // Unreachable while the counts agree; it keeps the argument
            // list's bounds all the same.
            SETHROW_LOGIC_ERROR_IN(PROCEDURE_SOURCE_PATH);
        }
        ValidateArgument(description, static_cast<size_t>(position));
    }

    DSI::IResults* results = procedure.GetResults();
    if ((nullptr == results) || (1 != results->GetResultsCount()))
    {
        SETHROW(SE_ERR_INVALID_NUM_RESULT_SETS);
    }
    AERelationalExpr::Validate();
}

void AEProcedure::ValidateArgument(DSI::IParameterMetadata& in_description, size_t in_position) const
{
    AEValueExpr& argument = *m_arguments->GetChild(in_position);
    if (AE_NT_VX_PARAMETER == argument.GetNodeType())
    {
        const AEParameter& parameter = *argument.GetAsParameter();
        if (IsOutput(parameter.GetParameterType()))
        {
            return;
        }
        if (parameter.UseDefaultValue() && !in_description.HasDefaultValue())
        {
            SETHROW(SE_ERR_PARAM_HAS_NO_DEFAULT, Decimal(in_position + 1));
        }
        return;
    }
    if (IsOutput(in_description.GetParameterType()))
    {
        SETHROW(SE_ERR_INVALID_OUTPUT_PARAM, Decimal(in_position));
    }
}

} // namespace SQLEngine
} // namespace Tavro
