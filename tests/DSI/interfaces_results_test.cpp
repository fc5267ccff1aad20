// The default bodies of the executor, result and column interfaces: walking
// results one by one, who owns them, row counts and the operations a driver
// must replace.
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IDataEngine.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/IWarningListener.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// A result of a given kind and row count; nothing else is asked of it.
class PlainResult : public IResult
{
public:
    PlainResult(DSIResultType in_type, bool in_hasRowCount, uint64_t in_rowCount)
        : m_type(in_type), m_hasRowCount(in_hasRowCount), m_rowCount(in_rowCount)
    {
    }

    using IResult::GetRowCount;

    uint64_t BulkFetch(uint64_t, const std::vector<IBulkProcessor*>&) override { return 0; }
    void CloseCursor() override {}
    void SetDataNeeded(uint16_t, bool) override {}
    bool GetDataNeeded(uint16_t) override { return true; }
    bool RetrieveData(uint16_t, SqlData*, int64_t, int64_t) override { return false; }
    void MarkCell(uint16_t) override {}
    DSIResultType GetResultType() override { return m_type; }
    bool HasRowCount() override { return m_hasRowCount; }
    IColumns* GetSelectColumns() override { return reinterpret_cast<IColumns*>(&m_columnsMarker); }
    bool IsBulkFetchSupported(std::set<uint32_t>&) override { return false; }
    void SetCursorType(DSICursorType) override {}
    void SetFetchRowsetSize(uint64_t) override {}
    bool Move(DSIDirection, int64_t) override { return false; }

    int m_columnsMarker = 0;

private:
    DSIResultType m_type;
    bool m_hasRowCount;
    uint64_t m_rowCount;

public:
    // A result with a row count answers it; the default raises for the others.
    uint64_t GetRowCount() override { return m_hasRowCount ? m_rowCount : IResult::GetRowCount(); }
};

// A sequence of results that records its own destruction.
class ListedResults : public IResults
{
public:
    ListedResults(std::vector<IResult*> in_results, bool* out_destroyed)
        : m_results(std::move(in_results)), m_position(0), m_destroyed(out_destroyed)
    {
    }
    ~ListedResults() override
    {
        if (m_destroyed)
        {
            *m_destroyed = true;
        }
    }

    IResult* GetCurrentResult() override { return m_position < m_results.size() ? m_results[m_position] : nullptr; }
    uint16_t GetResultsCount() override { return static_cast<uint16_t>(m_results.size()); }
    bool Next() override
    {
        if (m_position + 1 >= m_results.size())
        {
            m_position = m_results.size();
            return false;
        }
        ++m_position;
        return true;
    }
    void Reset() override { m_position = 0; }

private:
    std::vector<IResult*> m_results;
    size_t m_position;
    bool* m_destroyed;
};

// An executor that only hands out its results.
class ResultsExecutor : public IQueryExecutor
{
public:
    explicit ResultsExecutor(IResults* in_results) : m_results(in_results) {}

    using IQueryExecutor::GetResults;

    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(IParameterManager*) override {}
    void PushParamData(uint64_t, IParameterSource*) override {}
    void FinalizePushedParamData() override {}
    void Execute(IWarningListener*, IParameterSetIter*, IParameterSetIter*, IParameterSetStatusSet*) override {}
    IResults* GetResults() override { return m_results; }
    uint16_t GetNumParams() override { return 0; }

private:
    IResults* m_results;
};

// Walking does not use the listener or the parameter objects; any reference
// will do.
template <class T>
T& Unused()
{
    alignas(std::max_align_t) static char storage[64];
    return *reinterpret_cast<T*>(storage);
}

IResult* NextOf(IQueryExecutor::Results& io_results)
{
    return io_results.Next(Unused<IWarningListener>(), Unused<IParameterSetIter>(), Unused<IParameterSetStatusSet>());
}

} // namespace

TEST(IQueryExecutorDefaultsTest, WalkingTwoResultsYieldsTheFirstThenTheSecondThenNone)
{
    PlainResult first(ROW_COUNT, true, 3);
    PlainResult second(RESULT_SET, false, 0);
    ListedResults results({&first, &second}, nullptr);
    ResultsExecutor executor(&results);

    IQueryExecutor::Result code = static_cast<IQueryExecutor::Result>(7);
    AutoPtr<IQueryExecutor::Results> walker = executor.GetResults(code);
    EXPECT_EQ(IQueryExecutor::RESULT_FROM_PARAMETER_STATUSES, code);

    uint64_t count = 0;
    ASSERT_TRUE(walker->GetResultsCount(count));
    EXPECT_EQ(2u, count);
    uint64_t sourceSet = 99;
    EXPECT_FALSE(walker->GetSourceParameterSet(sourceSet));
    EXPECT_EQ(99u, sourceSet);

    EXPECT_EQ(&first, NextOf(*walker));
    EXPECT_EQ(&second, NextOf(*walker));
    EXPECT_EQ(nullptr, NextOf(*walker));
}

TEST(IQueryExecutorDefaultsTest, ResultsWithoutACurrentResultYieldNoneAtOnce)
{
    ListedResults empty({}, nullptr);
    ResultsExecutor executor(&empty);
    IQueryExecutor::Result code;
    AutoPtr<IQueryExecutor::Results> walker = executor.GetResults(code);
    EXPECT_EQ(nullptr, NextOf(*walker));

    ResultsExecutor withoutResults(nullptr);
    AutoPtr<IQueryExecutor::Results> none = withoutResults.GetResults(code);
    uint64_t count = 5;
    EXPECT_FALSE(none->GetResultsCount(count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(nullptr, NextOf(*none));
}

TEST(IQueryExecutorDefaultsTest, OnlyAWrappedResultsObjectIsDeletedWithItsWalker)
{
    bool executorsResultsDestroyed = false;
    ListedResults executorsResults({}, &executorsResultsDestroyed);
    {
        ResultsExecutor executor(&executorsResults);
        IQueryExecutor::Result code;
        AutoPtr<IQueryExecutor::Results> walker = executor.GetResults(code);
    }
    EXPECT_FALSE(executorsResultsDestroyed);

    bool wrappedDestroyed = false;
    {
        AutoPtr<IQueryExecutor::Results> walker =
            IQueryExecutor::WrapIResults(AutoPtr<IResults>(new ListedResults({}, &wrappedDestroyed)));
        EXPECT_FALSE(wrappedDestroyed);
    }
    EXPECT_TRUE(wrappedDestroyed);
}

TEST(IQueryExecutorDefaultsTest, PrepareMetadataIsTheColumnsOfAResultSetOnly)
{
    PlainResult resultSet(RESULT_SET, false, 0);
    ListedResults setResults({&resultSet}, nullptr);
    EXPECT_EQ(resultSet.GetSelectColumns(), ResultsExecutor(&setResults).GetPrepareMetadata());

    PlainResult rowCount(ROW_COUNT, true, 1);
    ListedResults countResults({&rowCount}, nullptr);
    EXPECT_EQ(nullptr, ResultsExecutor(&countResults).GetPrepareMetadata());

    ListedResults empty({}, nullptr);
    EXPECT_EQ(nullptr, ResultsExecutor(&empty).GetPrepareMetadata());
    EXPECT_EQ(nullptr, ResultsExecutor(nullptr).GetPrepareMetadata());
}

TEST(IQueryExecutorDefaultsTest, PushedParametersAreOffUnlessTheExecutorSaysOtherwise)
{
    ResultsExecutor executor(nullptr);
    EXPECT_EQ(0, executor.GetPushedParamMode());
    uint64_t set = 0;
    uint16_t parameter = 0;
    try
    {
        executor.GetNextPushedParamRequested(set, parameter);
        ADD_FAILURE() << "nothing raised";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ("InvalidOperation", e.GetMessageKeyOrText().GetAsUTF8());
        const std::vector<tavro_wstring>& params = e.GetMessageParams();
        ASSERT_EQ(3u, params.size());
        EXPECT_EQ("GetNextPushedParamRequested", params[0].GetAsUTF8());
        EXPECT_EQ("IQueryExecutor", params[1].GetAsUTF8());
        EXPECT_FALSE(params[2].IsEmpty());
    }
}

TEST(IResultDefaultsTest, RowCountIsReportedOnlyWhenKnown)
{
    const struct
    {
        bool hasRowCount;
        uint64_t rowCount;
        bool reported;
    } cases[] = {
        {true, 42, true},
        {true, 0, true},
        {true, IResult::ROW_COUNT_UNKNOWN, false},
        {false, 42, false},
    };
    for (const auto& c : cases)
    {
        PlainResult result(ROW_COUNT, c.hasRowCount, c.rowCount);
        uint64_t count = 777;
        EXPECT_EQ(c.reported, result.GetRowCount(count)) << c.rowCount;
        EXPECT_EQ(c.reported ? c.rowCount : 777u, count);
    }
}

TEST(IResultDefaultsTest, AResultWithoutARowCountRaisesWhenAskedForOne)
{
    PlainResult result(RESULT_SET, false, 0);
    try
    {
        result.GetRowCount();
        ADD_FAILURE() << "nothing raised";
    }
    catch (const InvalidOperationException& e)
    {
        ASSERT_FALSE(e.GetMessageParams().empty());
        EXPECT_EQ("GetRowCount()", e.GetMessageParams()[0].GetAsUTF8());
    }
}

TEST(IResultDefaultsTest, AResultNamesNoStatementUnlessItSaysSo)
{
    const PlainResult result(ROW_COUNT, true, 1);
    EXPECT_EQ(&ExecutedSQLInfo::UNKNOWN_STATEMENT, &result.GetExecutedSQLInfo());
    EXPECT_EQ(0, result.GetExecutedSQLInfo().GetCode());
}

namespace {

class NamedColumn : public IColumn
{
public:
    uint32_t GetColumnSize() override { return 0; }
    DSISearchable GetSearchable() override { return DSI_PRED_SEARCHABLE; }
    void GetLabel(tavro_wstring& out_label) override { out_label = L"label"; }
    void GetName(tavro_wstring& out_name) override { out_name = L"amount"; }
    void GetTableName(tavro_wstring& out_tableName) override { out_tableName = L"orders"; }
    void GetCatalogName(tavro_wstring& out_catalogName) override { out_catalogName = L""; }
    void GetSchemaName(tavro_wstring& out_schemaName) override { out_schemaName = L""; }
    SqlTypeMetadata* GetMetadata() override { return nullptr; }
    DSIColumnMetadata* GetColumnMetadata() override { return nullptr; }
    DSIColumnUpdatable GetUpdatable() override { return DSI_READ_ONLY; }
    void LogColumn(ILogger*) override {}
    bool IsAutoUnique() override { return false; }
    bool IsCaseSensitive() override { return false; }
    DSINullable IsNullable() override { return DSI_NULLABLE_UNKNOWN; }
    bool IsUnnamed() override { return false; }
    bool IsSortable() override { return true; }
    DSICollatingCoercibility GetCollatingCoercibility() override { return static_cast<DSICollatingCoercibility>(2); }
    // Collations and hashers are not built yet; no test of the interface asks.
    SharedPtr<ICollation> GetCollation() override { throw std::logic_error("no collation in this test"); }
    AutoPtr<IHasher> CreateHasher(uint32_t) override { throw std::logic_error("no hasher in this test"); }
};

} // namespace

TEST(IColumnDefaultsTest, BaseNamesAreTheColumnAndTableNames)
{
    NamedColumn column;
    EXPECT_EQ("amount", column.GetBaseName().GetAsUTF8());
    EXPECT_EQ("orders", column.GetBaseTableName().GetAsUTF8());
}

namespace {

// A data engine that implements neither form of Prepare.
class NonPreparingEngine : public IDataEngine
{
public:
    AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID, const std::vector<Variant>&, const tavro_wstring&,
                                           const tavro_wstring&, bool) override
    {
        return AutoPtr<IResult>();
    }
    void SetDirectExecute() override {}
    // Metadata sources are not built yet; no test of the interface asks.
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID, DSIMetadataRestrictions&,
                                                    const std::vector<DSIMetadataFilter*>&, const tavro_wstring&,
                                                    const tavro_wstring&, bool) override
    {
        throw std::logic_error("no metadata source in this test");
    }
    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID, DSIMetadataRestrictions&, const tavro_wstring&,
                                                    const tavro_wstring&, bool) override
    {
        throw std::logic_error("no metadata source in this test");
    }
    const CatalogFunctionHelper& GetCatalogFunctionHelper() const override
    {
        throw std::logic_error("no catalog helper in this test");
    }
    AutoPtr<IResult> GetMetadataResultImplementation(DSIMetadataTableID, DSIMetadataRestrictions&, DSIMetadataSource*,
                                                     std::vector<DSIOutputMetadataColumn*>&,
                                                     std::vector<DSIMetadataFilter*>&) override
    {
        return AutoPtr<IResult>();
    }
    bool IsODBCVersion3() override { return true; }
};

} // namespace

TEST(IDataEngineDefaultsDeathTest, AnEngineThatPreparesNothingEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NonPreparingEngine engine;
    EXPECT_DEATH(engine.Prepare(L"SELECT 1", true), "Not implemented");
    EXPECT_DEATH(engine.Prepare(L"SELECT 1"), "Not implemented");
}
