#pragma once

#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"
#include "Support/SharedObject.h"

namespace Tavro {
namespace SQLEngine {

// CREATE TABLE: the data engine creates the table the statement describes
// (its name, columns and options) unless it already has one of that name. The test and the creation are two
// calls, with nothing held between them.
class ETCreateTableStatement : public ETDDLStatement
{
public:
    // A null table description raises the invalid-argument error.
    ETCreateTableStatement(DSIExtDataEngineContext* in_context,
                           Support::SharedPtr<TableSpecification> in_specification);
    ~ETCreateTableStatement() override;

    ET_DECLARE_NODE_OPERATIONS();

protected:
    void DoExecuteCurrentParamSet() override;

private:
    Support::SharedPtr<TableSpecification> m_specification;
};

} // namespace SQLEngine
} // namespace Tavro
