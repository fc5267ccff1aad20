#pragma once

#include "SQLEngine/ETree/Statement/DDL/ETDDLStatement.h"
#include "Support/tavro_wstring.h"

namespace Tavro {
namespace SQLEngine {

// DROP TABLE: the data engine drops the table when it has it, with the
// unspecified drop option; a missing table is "TableOrViewNotFound".
class ETDropTableStatement : public ETDDLStatement
{
public:
    ETDropTableStatement(const Support::tavro_wstring& in_catalog, const Support::tavro_wstring& in_schema,
                         const Support::tavro_wstring& in_table, DSIExtDataEngineContext* in_context);
    ~ETDropTableStatement() override;

    ET_DECLARE_NODE_OPERATIONS();

protected:
    void DoExecuteCurrentParamSet() override;

private:
    Support::tavro_wstring m_catalog;
    Support::tavro_wstring m_schema;
    Support::tavro_wstring m_table;
};

} // namespace SQLEngine
} // namespace Tavro
