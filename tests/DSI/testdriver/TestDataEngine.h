// The test driver's data engine: what a prepared text becomes is up to the
// test (TestDriverScript::s_prepare), or, on a connection with the sample
// data, a sample statement; catalog functions run the base's pipeline (output
// columns, filtering) over scripted rows of text values (integers as their
// decimal text), or the sample tables', and what the ODBC layer asked for is
// recorded.
#pragma once

#include "DSI/DSIDataEngine.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIOutputMetadataColumnTag.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace FerrowTest {

class TestConnection;

/// One catalog call as the data engine received it.
struct TestMetadataCall
{
    Tavro::DSI::DSIMetadataTableID m_tableId;
    /// The arguments as text; "<null>" for a null one.
    std::vector<std::string> m_arguments;
    std::string m_escapeChar;
    std::string m_identifierQuoteChar;
    bool m_isMetadataId;
};

/// One row of a catalog result: text values by output column; a column
/// without an entry is NULL.
typedef std::map<Tavro::DSI::DSIOutputMetadataColumnTag, std::string> TestMetadataRow;

struct TestCatalogScript
{
    /// The rows of each catalog function; a function without an entry is
    /// not supported (HYC00).
    static std::map<Tavro::DSI::DSIMetadataTableID, std::vector<TestMetadataRow>> s_rows;
    /// Every catalog call, in order.
    static std::vector<TestMetadataCall> s_calls;
    /// Runs at the start of every catalog call when set, on the thread that
    /// makes the call, so that a test can hold it there.
    static std::function<void()> s_onCall;

    static void Reset();
};

class TestDataEngine : public Tavro::DSI::DSIDataEngine
{
public:
    explicit TestDataEngine(Tavro::DSI::IStatement* in_statement) : DSIDataEngine(in_statement) {}

    /// The script's executor; none scripted raises "not supported". The
    /// flag asks the executor to describe its own parameters.
    Tavro::Support::AutoPtr<Tavro::DSI::IQueryExecutor> Prepare(const Tavro::Support::tavro_wstring& in_sqlQuery,
                                                                bool in_flag) override;
    using DSIDataEngine::Prepare;

    /// Recorded, then the base's pipeline.
    Tavro::Support::AutoPtr<Tavro::DSI::IResult>
    MakeNewMetadataResult(Tavro::DSI::DSIMetadataTableID in_tableId,
                          const std::vector<Tavro::Support::Variant>& in_restrictions,
                          const Tavro::Support::tavro_wstring& in_escapeChar,
                          const Tavro::Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) override;

    /// The scripted rows of the function; "not supported" unscripted.
    Tavro::Support::AutoPtr<Tavro::DSI::DSIMetadataSource>
    MakeNewMetadataTable(Tavro::DSI::DSIMetadataTableID in_tableId,
                         Tavro::DSI::DSIMetadataRestrictions& in_restrictions,
                         const Tavro::Support::tavro_wstring& in_escapeChar,
                         const Tavro::Support::tavro_wstring& in_identifierQuoteChar, bool in_isMetadataId) override;
    using DSIDataEngine::MakeNewMetadataTable;

    /// Whether SetDirectExecute came before the preparation.
    bool IsDirectExecute() const { return m_isDirectExecute; }

private:
    /// The statement's connection when it has the sample data; null
    /// otherwise.
    TestConnection* SampleConnection() const;
};

} // namespace FerrowTest
