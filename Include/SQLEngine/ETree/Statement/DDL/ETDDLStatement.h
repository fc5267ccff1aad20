#pragma once

#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

#include <cstddef>
#include <cstdint>

namespace Tavro {
namespace SQLEngine {

class DSIExtDataEngineContext;
class DSIExtSqlDataEngine;
class TableSpecification;

// The base of the statements that define tables and indexes. They ask the
// driver's data engine or table to do the work, after turning the usual
// conflicts into SQL errors; each parameter set repeats it, so a second set
// of a CREATE finds what the first made. Beginning and ending an execution
// do nothing, and they have no children and, as a rule, no row count.
class ETDDLStatement : public ETRowCountStatement
{
public:
    ~ETDDLStatement() override;

    size_t GetChildCount() const override { return 0; }
    // Any index raises the invalid-argument error.
    ETNode* GetChild(size_t in_index) override;
    bool GetRowCount(uint64_t& out_rowCount) override;

protected:
    // The context must not be null (an internal assertion).
    explicit ETDDLStatement(DSIExtDataEngineContext* in_context);

    void DoBeginExecution(uint64_t in_numParamSets) override;
    void DoEndExecution() override;

    DSIExtDataEngineContext& GetContext() const { return *m_context; }
    DSIExtSqlDataEngine& GetDataEngine() const;
    // "TableOrViewAlreadyExists" naming the table when the data engine has it.
    void CheckTableDoesNotExist(const TableSpecification& in_specification) const;

private:
    DSIExtDataEngineContext* m_context;
};

} // namespace SQLEngine
} // namespace Tavro
