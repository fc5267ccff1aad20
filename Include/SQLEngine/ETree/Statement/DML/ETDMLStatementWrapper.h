#pragma once

#include "DSI/IResult.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "Support/AutoPtr.h"
#include "Support/Tavro.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tavro {
namespace SQLEngine {

// A row-count statement over one row-modifying operation, which holds all
// the data. It runs the operation coalesced and without requested columns,
// so one DML batch spans the execution and no result comes back.
template <class T>
class ETDMLStatementWrapper : public ETRowCountStatement, public T
{
public:
    // An open execution is ended first; its errors go unreported, as a
    // destructor cannot raise them.
    ~ETDMLStatementWrapper() override
    {
        try
        {
            EndExecution();
        }
        catch (...)
        {
        }
    }

    size_t GetChildCount() const override { return T::GetChildCount(); }
    ETNode* GetChild(size_t in_index) override { return T::GetChild(in_index); }
    bool GetRowCount(uint64_t& out_rowCount) override
    {
        out_rowCount = T::GetRowCount();
        return true;
    }

protected:
    explicit ETDMLStatementWrapper(typename T::Params in_params) : T(AsRowCountParams(std::move(in_params))) {}

    void DoBeginExecution(uint64_t in_numParamSets) override { T::DoBeginExecution(in_numParamSets); }
    void DoExecuteCurrentParamSet() override
    {
        Support::AutoPtr<DSI::IResult> result = T::DoExecuteCurrentParamSet();
        TAVRO_ASSERT(result.IsNull());
    }
    void DoEndExecution() override
    {
        Support::AutoPtr<DSI::IResult> result = T::DoEndExecution();
        TAVRO_ASSERT(result.IsNull());
    }

private:
    static typename T::Params AsRowCountParams(typename T::Params in_params)
    {
        in_params.m_isCoalesced = true;
        in_params.m_requestedColumns.clear();
        return in_params;
    }
};

// A modified-rows statement over one row-modifying operation: the
// operation's coalesce flag is the statement's, and its batch results are
// handed on unchanged.
template <class T>
class ETModifiedRowsStatementWrapper : public ETModifiedRowsStatement, public T
{
public:
    // An open execution is ended first and its result dropped; its errors go
    // unreported, as a destructor cannot raise them.
    ~ETModifiedRowsStatementWrapper() override
    {
        try
        {
            Support::AutoPtr<DSI::IResult> dropped = EndExecution();
        }
        catch (...)
        {
        }
    }

    size_t GetChildCount() const override { return T::GetChildCount(); }
    ETNode* GetChild(size_t in_index) override { return T::GetChild(in_index); }
    const std::vector<uint16_t>& GetReturnedColumns() const override { return T::GetRequestedColumns(); }

protected:
    explicit ETModifiedRowsStatementWrapper(typename T::Params in_params)
        : ETModifiedRowsStatement(in_params.m_isCoalesced), T(std::move(in_params))
    {
    }

    void DoBeginExecution(uint64_t in_numParamSets) override { T::DoBeginExecution(in_numParamSets); }
    Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet() override { return T::DoExecuteCurrentParamSet(); }
    Support::AutoPtr<DSI::IResult> DoEndExecution() override { return T::DoEndExecution(); }
};

} // namespace SQLEngine
} // namespace Tavro
