#include "SQLEngine/AETree/Statement/AEQuery.h"

#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"

namespace Tavro {
namespace SQLEngine {

void AEQuery::AcceptVisitor(AENodeVisitor& in_visitor)
{
    in_visitor.VisitQuery(this);
}

Support::AutoPtr<AENode> AEQuery::Clone() const
{
    Support::AutoPtr<AENode> copy(new AEQuery(*this));
    AECloneValidator validator;
    validator.Validate(copy.Get());
    return copy;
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
