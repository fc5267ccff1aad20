// A concrete execution context for the tests of the base record.
#pragma once

#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include <string>

namespace DriverTest
{

// Hands its arguments to the base unchanged and supplies the statement text, so that a context can
// be built without a real query.
class TestExecutionContext : public Tavro::Drune::DruneQueryExecutionContext
{
public:
    TestExecutionContext(const Tavro::Drune::DruneStatement* in_statement, const std::atomic<bool>& in_cancelFlag,
                         bool in_isExecuteOnly, Tavro::Drune::_DruneResultSetSchema* in_schema,
                         const std::string* in_untranslatedQuery)
        : DruneQueryExecutionContext(in_statement, in_cancelFlag, in_isExecuteOnly, in_schema,
                                     in_untranslatedQuery)
    {
    }

    // Returns a reference to the member, which is valid only as long as the context lives.
    const std::string& GetStatement() const override { return m_statementText; }

private:
    // Fixed, and independent of the untranslated query given to the constructor.
    std::string m_statementText = "SELECT 1";
};

} // namespace DriverTest
