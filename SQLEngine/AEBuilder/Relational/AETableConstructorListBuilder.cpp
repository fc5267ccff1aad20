/*
 * Turns a VALUES list into one-row AETableConstructor nodes joined by UNION ALL. The row count and
 * the width of the rows are checked before a node is built, so a malformed list fails early. The
 * unions lean to the left, and a list of one row yields its table constructor with no union around
 * it.
 */
#include "SQLEngine/AEBuilder/Relational/AETableConstructorListBuilder.h"

#include "SQLEngine/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEBuilder/Value/AERowValueListBuilder.h"
#include "SQLEngine/AETree/Relational/AESetOperation.h"
#include "SQLEngine/AETree/Relational/AETableConstructor.h"
#include "SQLEngine/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSParserException.h"
#include "SQLEngine/SESqlEngineException.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const SOURCE_PATH = "AEBuilder/Relational/AETableConstructorListBuilder";

// The parser's refusal of a tree too deep, with the list for the statement
// whose text the builder does not have.
[[noreturn]] void RefuseTooManyRows(size_t in_rowCount)
{
    PSErrorInfo info;
    info.m_isError = true;
    info.m_hasMessage = true;
    info.m_messageText = Support::tavro_wstring(L"memory exhausted");
    // The second parameter stands in for the statement text: a count of 70000 gives "VALUES list
    // of 70000 rows".
    throw PSParserException(
        info, Support::tavro_wstring(L"ParsingFailure"),
        {info.m_messageText, Support::tavro_wstring("VALUES list of " + std::to_string(in_rowCount) + " rows")});
}

} // namespace

AETableConstructorListBuilder::AETableConstructorListBuilder(Support::SharedPtr<AEQueryScope> in_queryScope)
    : m_queryScope(std::move(in_queryScope))
{
    if (m_queryScope.IsNull())
    {
        SETHROW_INVALID_ARG_IN(SOURCE_PATH);
    }
}

AETableConstructorListBuilder::~AETableConstructorListBuilder() = default;

void AETableConstructorListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* in_node)
{
    TAVRO_ASSERT(in_node && (PS_NT_TABLE_VALUE_LIST == in_node->GetNonTerminalType()));
    const size_t rowCount = in_node->GetChildCount();
    // Each row after the first adds a level of nesting, n rows giving n - 1 unions, so limiting
    // the rows limits the depth of the tree. Testing this first also spares the width scan over an
    // oversized list.
    if (rowCount > MAX_ROW_COUNT)
    {
        RefuseTooManyRows(rowCount);
    }
    // An empty list has no first row, which both the width check and the first table constructor
    // below read.
    if (0 == rowCount)
    {
        SETHROW_INVALID_PT_IN(SOURCE_PATH);
    }
    // The first row sets the width for the others. For (1, 2), (3, 4), (5) the width is 2, and the
    // loop throws at index 2, where the row has one value.
    const size_t width = in_node->GetChild(0)->GetChildCount();
    for (size_t row = 1; row < rowCount; ++row)
    {
        if (in_node->GetChild(row)->GetChildCount() != width)
        {
            SETHROW(SE_ERR_TABLE_VALUE_CONSTRUCTOR_ROWS_INCONSISTENT_CARDINALITY);
        }
    }
    DSIExtCustomBehaviorProvider* behaviours = m_queryScope->GetDataEngine().GetContext()->GetCustomBehaviorProvider();
    TAVRO_ASSERT(behaviours);
    ICoercionHandler* handler = behaviours->GetCoercionHandler();
    AERowValueListBuilder rows(m_queryScope);
    Support::AutoPtr<AERelationalExpr> result(new AETableConstructor(rows.Build(in_node->GetChild(0))));
    for (size_t row = 1; row < rowCount; ++row)
    {
        Support::AutoPtr<AERelationalExpr> next(new AETableConstructor(rows.Build(in_node->GetChild(row))));
        // Three rows become Union(Union(r0, r1), r2), which keeps them in written order from left
        // to right. The final true asks for ALL: without it equal rows such as (1), (1) would
        // collapse into one.
        result = Support::AutoPtr<AERelationalExpr>(new AEUnion(handler, std::move(result), std::move(next), true));
    }
    m_nodePtr = std::move(result);
}

} // namespace SQLEngine
} // namespace Tavro
