#include "AEValidatedCopy.h"
#include "SQLEngine/AETree/Statement/AEQuery.h"

#include "DSI/DSIResultSetColumns.h"

namespace Tavro {
namespace SQLEngine {

void AEQuery::AcceptVisitor(AENodeVisitor& in_visitor)
{
    in_visitor.VisitQuery(this);
}

Support::AutoPtr<AENode> AEQuery::Clone() const
{
    return ValidatedCopy(*this);
}

AENodeType AEQuery::GetNodeType() const
{
    return AE_NT_STMT_QUERY;
}

Support::tavro_wstring AEQuery::GetLogString() const
{
    return Support::tavro_wstring("AEQuery");
}

void AEQuery::Validate()
{
    GetOperand()->Validate();
}

const DSI::ExecutedSQLInfo& AEQuery::GetExecutedSQLInfo() const
{
    return DSI::ExecutedSQLInfo::SELECT_CURSOR;
}

Support::AutoPtr<DSI::DSIResultSetColumns> AEQuery::CreateResultSetColumns() const
{
    return GetOperand()->CreateResultSetColumns();
}

} // namespace SQLEngine
} // namespace Tavro
