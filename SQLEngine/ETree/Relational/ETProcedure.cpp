/*
 * Runs a stored procedure as a relational node and gives access to its results one at a time. Open
 * opens the arguments, lets Execute match them to the procedure's parameters, sets the cursor type
 * on the result sets and takes the first result. Moves and cell reads then go to m_currentResult,
 * which MoveToNextResult advances and Reset sets back to the first. Rows cannot be found again by
 * bookmark.
 */
#include "SQLEngine/ETree/Relational/ETProcedure.h"

#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/DSIExtParameterValue.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/Value/ETParameter.h"
#include "SQLEngine/ETree/Value/ETValueList.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE = "ETree/Relational/ETProcedure";

// An argument the procedure takes its default for: the DEFAULT keyword, or
// a parameter marker bound to the default.
bool IsDefaultArgument(ETValueExpr& in_argument)
{
    // Only a parameter node is asked for IsDefaultValue, since the cast is valid for that node
    // type alone.
    switch (in_argument.GetNodeType())
    {
    case ET_NT_VX_DEFAULT:
        return true;
    case ET_NT_VX_PARAMETER:
        return static_cast<ETParameter&>(in_argument).IsDefaultValue();
    default:
        return false;
    }
}

// The part and its dot, or nothing for an empty part.
Support::tavro_wstring QualifierPart(const Support::tavro_wstring& in_part)
{
    return in_part.IsEmpty() ? in_part : in_part + Support::tavro_wstring(".");
}

} // namespace

ETProcedure::ETProcedure(DSIExtProcedure* in_procedure,
                         const std::vector<Support::SqlTypeMetadata*>& in_expectedArgMetadata,
                         Support::AutoPtr<ETValueList> in_arguments, bool in_hasReturnValue)
    : m_procedure(in_procedure),
      m_expectedArgMetadata(in_expectedArgMetadata),
      m_arguments(std::move(in_arguments)),
      m_currentResult(nullptr),
      m_isExecuted(false),
      m_hasReturnValue(in_hasReturnValue)
{
    if ((nullptr == m_procedure) || m_arguments.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE);
    }
}

ETProcedure::~ETProcedure() = default;

void ETProcedure::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitProcedure(this);
}

ETNodeType ETProcedure::GetNodeType() const
{
    return ET_NT_RX_PROCEDURE;
}

// "ETProcedure: catalog.schema.procedure", an empty part left out with its
// dot.
Support::tavro_wstring ETProcedure::GetLogString() const
{
    // With no catalog, schema S and procedure P the text is "ETProcedure: S.P".
    Support::tavro_wstring catalog;
    Support::tavro_wstring schema;
    Support::tavro_wstring name;
    m_procedure->GetCatalogName(catalog);
    m_procedure->GetSchemaName(schema);
    m_procedure->GetProcedureName(name);
    return Support::tavro_wstring("ETProcedure: ") + QualifierPart(catalog) + QualifierPart(schema) + name;
}

size_t ETProcedure::GetChildCount() const
{
    TAVRO_ASSERT(!m_arguments.IsNull());
    return m_arguments->GetChildCount();
}

ETNode* ETProcedure::GetChild(size_t in_index)
{
    TAVRO_ASSERT(!m_arguments.IsNull());
    return m_arguments->GetChild(in_index);
}

void ETProcedure::Close()
{
    // Nothing is closed unless Open ran to its end, and a second Close has no effect.
    if (!m_isExecuted)
    {
        return;
    }
    m_arguments->Close();
    m_procedure->Close();
    m_isExecuted = false;
    m_currentResult = nullptr;
}

bool ETProcedure::IsOpen()
{
    return m_isExecuted;
}

// Goes back to the first result without executing the procedure again.
void ETProcedure::Reset()
{
    m_arguments->Reset();
    TakeFirstResult();
}

void ETProcedure::Open(const Context& in_context)
{
    if (m_isExecuted)
    {
        return;
    }
    m_arguments->Open();
    Execute();
    SetCursorTypeOfResultSets(in_context.m_cursorType);
    // A null current result tells MoveToNextResult to take the first result instead of stepping
    // past it.
    m_currentResult = nullptr;
    MoveToNextResult();
    m_isExecuted = true;
}

// Steps only when a result is already held, so the first call after Open clears m_currentResult
// returns the first result. False means that there is no current result, and the methods that need
// one then throw.
bool ETProcedure::MoveToNextResult()
{
    TAVRO_ASSERT(NULL != m_procedure);
    DSI::IResults* results = m_procedure->GetResults();
    TAVRO_ASSERT(NULL != results);
    if (nullptr != m_currentResult)
    {
        results->Next();
    }
    m_currentResult = results->GetCurrentResult();
    return nullptr != m_currentResult;
}

// Gives what to add to a parameter's index to find its argument. It is 0 when the procedure
// returns a value and the call takes it, or when neither is so; the two mixed cases shift by one.
int64_t ETProcedure::ArgumentOffset()
{
    const bool procedureReturns = m_procedure->HasReturnValue();
    if (procedureReturns && !m_hasReturnValue)
    {
        // The return value is produced but not delivered: parameter 0 has
        // no argument.
        return -1;
    }
    // A placeholder the procedure does not fill stands before the arguments
    // of the parameters.
    return (m_hasReturnValue && !procedureReturns) ? 1 : 0;
}

void ETProcedure::Execute()
{
    TAVRO_ASSERT(!m_arguments.IsNull());
    TAVRO_ASSERT(m_procedure);
    const int64_t offset = ArgumentOffset();
    if (1 == offset)
    {
        ClearPlaceholderOutput();
    }
    const size_t argumentCount = m_arguments->GetChildCount();
    std::vector<DSIExtParameterValue> values;
    values.reserve(m_expectedArgMetadata.size());
    for (size_t i = 0; i < m_expectedArgMetadata.size(); ++i)
    {
        // With offset -1, parameter 0 has no argument and parameters 1 and 2 take arguments 0 and
        // 1. With offset 1, parameter 0 takes argument 1, behind the placeholder. The sum is
        // signed so that -1 can be told apart before the cast to size_t.
        const int64_t position = static_cast<int64_t>(i) + offset;
        if (position < 0)
        {
            // The undelivered return value still needs its entry, to keep the later values at
            // their parameters' indexes. It has no argument and is marked as default.
            values.emplace_back(m_expectedArgMetadata[i], nullptr, true);
            continue;
        }
        if (static_cast<size_t>(position) >= argumentCount)
        {
            // The arguments do not cover the parameters.
            SETHROW_LOGIC_ERROR_IN(SOURCE);
        }
        ETValueExpr* argument = m_arguments->GetNode(static_cast<size_t>(position));
        values.emplace_back(m_expectedArgMetadata[i], argument, IsDefaultArgument(*argument));
    }
    // The list is local, so the pointer is good only until this method returns.
    m_procedure->Execute(&values);
}

// The procedure returns nothing, so no value will arrive for the placeholder. Its output is set to
// null, as it would otherwise still show what it held before the call. A placeholder that is not a
// parameter, or has no output data, needs nothing.
void ETProcedure::ClearPlaceholderOutput()
{
    if (0 == m_arguments->GetChildCount())
    {
        return;
    }
    ETValueExpr* placeholder = m_arguments->GetNode(0);
    if (ET_NT_VX_PARAMETER != placeholder->GetNodeType())
    {
        return;
    }
    Support::SqlData* output = static_cast<ETParameter*>(placeholder)->GetOutputData();
    if (nullptr != output)
    {
        output->SetNull(true);
    }
}

void ETProcedure::SetCursorTypeOfResultSets(DSI::DSICursorType in_cursorType)
{
    DSI::IResults* results = m_procedure->GetResults();
    TAVRO_ASSERT(results);
    // The walk has to start at the first result to reach all the result sets; results of other
    // kinds are passed over.
    results->Reset();
    for (DSI::IResult* result = results->GetCurrentResult(); nullptr != result;
         result = results->Next() ? results->GetCurrentResult() : nullptr)
    {
        if (DSI::RESULT_SET == result->GetResultType())
        {
            result->SetCursorType(in_cursorType);
        }
    }
    // The walk ends behind the last result, so the results are rewound for Open, which takes the
    // first one next.
    results->Reset();
}

void ETProcedure::TakeFirstResult()
{
    DSI::IResults* results = m_procedure->GetResults();
    TAVRO_ASSERT(results);
    results->Reset();
    m_currentResult = results->GetCurrentResult();
}

// A missing result is reported as a logic error here, while CurrentResultFor reports an invalid
// operation with the caller's name for it.
DSI::IResult* ETProcedure::GetCurrentResult()
{
    if (nullptr == m_currentResult)
    {
        SETHROW_LOGIC_ERROR_IN(SOURCE);
    }
    return m_currentResult;
}

DSI::IResult& ETProcedure::CurrentResultFor(const char* in_operation) const
{
    if (nullptr == m_currentResult)
    {
        SETHROW_INVALID_OPR_IN(in_operation, SOURCE);
    }
    return *m_currentResult;
}

uint16_t ETProcedure::GetColumnCount()
{
    DSI::IColumns* columns = GetCurrentResult()->GetSelectColumns();
    // A result may have no column list, and then counts as having 0 columns.
    return (nullptr == columns) ? 0 : columns->GetColumnCount();
}

bool ETProcedure::GetDataNeeded(uint16_t in_column)
{
    return GetCurrentResult()->GetDataNeeded(in_column);
}

bool ETProcedure::GetRowCount(uint64_t& out_rowCount)
{
    return GetCurrentResult()->GetRowCount(out_rowCount);
}

bool ETProcedure::IsOffsetSupported()
{
    return false;
}

bool ETProcedure::RetrieveData(uint16_t in_column, ETDataRequest& io_request)
{
    return CurrentResultFor("RetrieveData")
        .RetrieveData(in_column, io_request.GetSqlData(), io_request.GetOffset(), io_request.GetMaxSize());
}

bool ETProcedure::MarkCell(uint16_t in_column)
{
    CurrentResultFor("MarkCell").MarkCell(in_column);
    return true;
}

bool ETProcedure::DoMove(const ETMoveRequest& in_request)
{
    return CurrentResultFor("DoMove").Move(in_request.m_direction, in_request.m_offset);
}

uint32_t ETProcedure::GetBookmarkSize()
{
    // Size 0 says that there are no bookmarks. ETKeyedSelect, for one, then filters the rows as
    // they pass and does not build a hash.
    return 0;
}

// Writes nothing, in keeping with the size of 0, so a caller must not expect its buffer to be
// filled.
void ETProcedure::GetBookmark(unsigned char*) {}

bool ETProcedure::GotoBookmark(const unsigned char*)
{
    return false;
}

} // namespace SQLEngine
} // namespace Tavro
