/*
 * Refers to one column of a relation by its number and passes reads and cell marking on to that
 * relation. The relation is held as a plain pointer that is not deleted here, so it has to outlive
 * the reference or be replaced through Rebind.
 */
#include "SQLEngine/ETree/Value/ETColumnRef.h"

#include "DSI/IColumn.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/Tavro.h"

#include <string>

namespace Tavro {
namespace SQLEngine {

namespace {

const char* const COLUMN_REF_PATH = "ETree/Value/ETColumnRef";

// The part followed by "." when it is not empty; empty qualifiers are left
// out with their separator.
void AppendQualifier(Support::tavro_wstring& io_text, const Support::tavro_wstring& in_part)
{
    if (!in_part.IsEmpty())
    {
        io_text += in_part;
        io_text += Support::tavro_wstring(".");
    }
}

} // namespace

ETColumnRef::ETColumnRef(ETRelationalExpr* in_relation, uint16_t in_columnNumber, bool in_isOuterReference)
    : m_relation(in_relation), m_columnNumber(in_columnNumber), m_isOuterReference(in_isOuterReference)
{
    // Checked once here, because the later calls use the relation without a test.
    if (nullptr == in_relation)
    {
        SETHROW_INVALID_ARG_IN(COLUMN_REF_PATH);
    }
}

void ETColumnRef::AcceptVisitor(ETNodeVisitor* in_visitor)
{
    TAVRO_ASSERT(in_visitor);
    in_visitor->VisitColumnRef(this);
}

ETNodeType ETColumnRef::GetNodeType() const
{
    return ET_NT_VX_COLUMN_REF;
}

Support::tavro_wstring ETColumnRef::GetLogString() const
{
    DSI::IColumn* column = m_relation->GetColumn(m_columnNumber);
    TAVRO_ASSERT(column);
    Support::tavro_wstring text;
    if (column->IsUnnamed())
    {
        // An unnamed column is told apart by its relation's log text and its number, ending for
        // example in " - column #2".
        text = m_relation->GetLogString();
        text += Support::tavro_wstring(" - column #");
        text += Support::tavro_wstring(std::to_string(m_columnNumber));
    }
    else
    {
        Support::tavro_wstring part;
        column->GetCatalogName(part);
        AppendQualifier(text, part);
        column->GetSchemaName(part);
        AppendQualifier(text, part);
        column->GetTableName(part);
        AppendQualifier(text, part);
        // The name comes last and without a separator: an empty catalog, schema S, table T and
        // name C give S.T.C.
        column->GetName(part);
        text += part;
    }
    return Support::tavro_wstring("ETColumnRef: ") + text;
}

ETNode* ETColumnRef::GetChild(size_t)
{
    // A column reference is a leaf, so asking for a child throws whatever the index.
    SETHROW_INVALID_OPR_IN("GetChild", COLUMN_REF_PATH);
}

bool ETColumnRef::MarkCell()
{
    return m_relation->MarkCell(m_columnNumber);
}

bool ETColumnRef::RetrieveData(ETDataRequest& io_request)
{
    return m_relation->RetrieveData(m_columnNumber, io_request);
}

void ETColumnRef::Rebind(ETRelationalExpr* in_relation, uint16_t in_columnNumber)
{
    TAVRO_ASSERT(in_relation);
    // Both change together, because a column number has a meaning only within its relation. The
    // outer reference flag keeps the value given at construction.
    m_relation = in_relation;
    m_columnNumber = in_columnNumber;
}

} // namespace SQLEngine
} // namespace Tavro
