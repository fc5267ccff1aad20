#pragma once

#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

class DSIExtResultSet;

// DROP INDEX: the table drops the index of that name it lists; an unknown
// name is "IndexNotFound".
class ETDropIndexStatement : public ETDDLStatement
{
public:
    // The table must not be null (an internal assertion).
    ETDropIndexStatement(const Support::tavro_wstring& in_name, Support::SharedPtr<DSIExtResultSet> in_table,
                         DSIExtDataEngineContext* in_context);
    ~ETDropIndexStatement() override;

    ET_DECLARE_NODE_OPERATIONS();

protected:
    void DoExecuteCurrentParamSet() override;

private:
    Support::tavro_wstring m_name;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

} // namespace SQLEngine
} // namespace Tavro
