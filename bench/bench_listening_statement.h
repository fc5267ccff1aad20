// A statement of the tests' catalog fixture with the warning listener every
// statement of the ODBC layer has, its memory reserved under a query
// time-out of 0: the benchmarks that prepare SQL text on the in-memory
// engine run their queries on it.
#pragma once

#include "QuietWarningListener.h"
#include "catalog_testing.h"

#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"

namespace FerrowBench {

class ListeningStatement : public FerrowTest::LoggedStatement
{
public:
    using LoggedStatement::LoggedStatement;
    Tavro::Support::IWarningListener* GetWarningListener() override { return &m_listener; }
    Tavro::Support::AttributeData* GetProperty(Tavro::DSI::DSIStmtPropertyKey in_key) override
    {
        return (Tavro::DSI::DSI_STMT_QUERY_TIMEOUT == in_key) ? m_queryTimeout.Get() : nullptr;
    }

private:
    FerrowTest::QuietWarningListener m_listener;
    Tavro::Support::AutoPtr<Tavro::Support::AttributeData> m_queryTimeout{
        Tavro::Support::AttributeData::MakeNewUIntNativeAttributeData(0)};
};

} // namespace FerrowBench
