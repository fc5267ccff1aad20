#pragma once

#include "SQLEngine/DSIExtIndexColumn.h"
#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"
#include "Support/SharedObject.h"
#include "Support/tavro_wstring.h"

#include <vector>

namespace Tavro {
namespace SQLEngine {

class DSIExtResultSet;

// CREATE INDEX: the table creates the index unless it lists one of that
// name ("IndexAlreadyExists").
class ETCreateIndexStatement : public ETDDLStatement
{
public:
    // The table must not be null (an internal assertion).
    ETCreateIndexStatement(const Support::tavro_wstring& in_name, const std::vector<DSIExtIndexColumn>& in_columns,
                           const Support::tavro_wstring& in_type, bool in_isUnique,
                           const Support::SharedPtr<DSIExtResultSet>& in_table, DSIExtDataEngineContext* in_context);
    ~ETCreateIndexStatement() override;

    ET_DECLARE_NODE_OPERATIONS();

protected:
    void DoExecuteCurrentParamSet() override;

private:
    Support::tavro_wstring m_name;
    std::vector<DSIExtIndexColumn> m_columns;
    Support::tavro_wstring m_type;
    bool m_isUnique;
    Support::SharedPtr<DSIExtResultSet> m_table;
};

} // namespace SQLEngine
} // namespace Tavro
