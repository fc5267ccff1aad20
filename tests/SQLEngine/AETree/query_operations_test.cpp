// Query operations: finding a result column by name, the column lists that
// describe a result, and the holders in them that pass every question on.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/AETree/AEColumnHolder.h"
#include "SQLEngine/AETree/AEQueryOperation.h"
#include "Support/IHasher.h"

#include "ae_tree_testing.h"
#include "engine_testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace AETreeTesting;
using FerrowTest::Parameters;
using FerrowTest::Raised;
using Tavro::DSI::IColumn;

namespace {

// It only has to exist, so that CreateHasher can return something that is not null; its hash is
// the same for any input.
class TestHasher : public Tavro::Support::IHasher
{
public:
    uint64_t Hash(const unsigned char*, unsigned int) override { return 0; }
    void Seed(unsigned int) override {}
};

// A column that answers with values of its own and records every call it
// receives, with its argument where it has one.
class RecordingColumn : public IColumn
{
public:
    // The name is the one answer that varies, which lets a test tell by name which column a list
    // or holder stands for.
    explicit RecordingColumn(std::string in_name) : m_name(std::move(in_name)) {}

    // The comma operator records the call first and then yields the answer, here and in the
    // getters below.
    uint32_t GetColumnSize() override { return Record("GetColumnSize"), 17; }
    Tavro::DSI::DSISearchable GetSearchable() override { return Record("GetSearchable"), Tavro::DSI::DSI_PRED_CHAR; }
    void GetLabel(tavro_wstring& out_label) override { Record("GetLabel"), out_label = tavro_wstring("label"); }
    tavro_wstring GetBaseName() override { return Record("GetBaseName"), tavro_wstring("base"); }
    void GetName(tavro_wstring& out_name) override { Record("GetName"), out_name = tavro_wstring(m_name); }
    tavro_wstring GetBaseTableName() override { return Record("GetBaseTableName"), tavro_wstring("baseTable"); }
    void GetTableName(tavro_wstring& out_name) override { Record("GetTableName"), out_name = tavro_wstring("t"); }
    void GetCatalogName(tavro_wstring& out_name) override { Record("GetCatalogName"), out_name = tavro_wstring("c"); }
    void GetSchemaName(tavro_wstring& out_name) override { Record("GetSchemaName"), out_name = tavro_wstring("s"); }
    // Never read through: the holder only has to hand the same address on.
    Tavro::Support::SqlTypeMetadata* GetMetadata() override
    {
        // The address of a member differs for each column, so it shows which column answered.
        return Record("GetMetadata"), reinterpret_cast<Tavro::Support::SqlTypeMetadata*>(&m_typeToken);
    }
    Tavro::DSI::DSIColumnMetadata* GetColumnMetadata() override { return Record("GetColumnMetadata"), &m_metadata; }
    Tavro::DSI::DSIColumnUpdatable GetUpdatable() override { return Record("GetUpdatable"), Tavro::DSI::DSI_WRITE; }
    // The logger is only remembered for comparison and never called, so a test may pass a pointer
    // that is no real logger.
    void LogColumn(Tavro::Support::ILogger* in_log) override { m_loggedTo = in_log, Record("LogColumn"); }
    bool IsAutoUnique() override { return Record("IsAutoUnique"), true; }
    bool IsCaseSensitive() override { return Record("IsCaseSensitive"), true; }
    Tavro::DSI::DSINullable IsNullable() override { return Record("IsNullable"), Tavro::DSI::DSI_NO_NULLS; }
    bool IsUnnamed() override { return Record("IsUnnamed"), true; }
    bool IsSortable() override { return Record("IsSortable"), true; }
    Tavro::DSI::DSICollatingCoercibility GetCollatingCoercibility() override
    {
        return Record("GetCollatingCoercibility"), Tavro::DSI::DSICollatingCoercibility(3);
    }
    SharedPtr<Tavro::DSI::ICollation> GetCollation() override { return Record("GetCollation"), m_collation; }
    AutoPtr<Tavro::Support::IHasher> CreateHasher(uint32_t in_seed) override
    {
        // The seed becomes part of the record, since the hasher returned does not reveal it.
        Record("CreateHasher:" + std::to_string(in_seed));
        return AutoPtr<Tavro::Support::IHasher>(new TestHasher());
    }

    std::vector<std::string> m_calls;
    Tavro::Support::ILogger* m_loggedTo = nullptr;
    // The column keeps a collation of its own, so a test can check that the same object comes back
    // through the holder.
    SharedPtr<Tavro::DSI::ICollation> m_collation{new Tavro::DSI::DSIBinaryCollation()};
    Tavro::DSI::DSIColumnMetadata m_metadata{SharedPtr<Tavro::DSI::ICollation>()};

private:
    void Record(const std::string& in_call) { m_calls.push_back(in_call); }

    std::string m_name;
    char m_typeToken = 0;
};

// A relation over columns of the given names.
class TestRelation : public AETerminalExprT<AERelationalExpr>
{
public:
    explicit TestRelation(const std::vector<std::string>& in_names)
    {
        for (const std::string& name : in_names)
        {
            // Shared ownership makes the relation copyable, which Clone needs.
            m_columns.push_back(std::make_shared<RecordingColumn>(name));
        }
    }

    void AcceptVisitor(AENodeVisitor& in_visitor) override { in_visitor.DefaultVisit(this); }
    // The copy shares the columns with the original, their recorded calls included.
    AutoPtr<AENode> Clone() const override { return AutoPtr<AENode>(new TestRelation(*this)); }
    AENodeType GetNodeType() const override { return AE_NT_RX_DUMMYTABLE; }
    tavro_wstring GetLogString() const override { return tavro_wstring("TestRelation"); }
    uint16_t GetColumnCount() const override { return static_cast<uint16_t>(m_columns.size()); }
    // The relation keeps ownership of the column, and an index past the end throws instead of
    // returning null.
    IColumn* GetColumn(uint16_t in_index) const override { return m_columns.at(in_index).get(); }
    void SetDataNeeded(uint16_t, bool) override {}

    std::vector<std::shared_ptr<RecordingColumn>> m_columns;
};

// The result and the output index become one value to compare: the index if found, otherwise
// nothing. Starting at 999 means that a match reported without setting the index equals no
// expected position. Exceptions pass through to the caller.
std::optional<size_t> Found(const AEQueryOperation& in_operation, const char* in_name, bool in_caseSensitive)
{
    uint16_t index = 999;
    if (in_operation.FindColumn(tavro_wstring(in_name), index, in_caseSensitive))
    {
        return index;
    }
    return std::nullopt;
}

} // namespace

TEST(QueryOperationTest, FindColumnScansEveryColumnForASecondMatch)
{
    // The names "a" and "A" differ only in case: with case they are two separate matches at 1 and
    // 2, without case they are ambiguous.
    const TestRelation relation({"x", "a", "A", "y"});
    EXPECT_EQ(1u, Found(relation, "a", true));
    EXPECT_EQ(2u, Found(relation, "A", true));
    // Ignoring case works when a single column matches: "Y" finds "y" at 3.
    EXPECT_EQ(3u, Found(relation, "Y", false));
    EXPECT_EQ(std::nullopt, Found(relation, "z", false));
    // Ignoring case, the second match raises with its own name.
    const auto ambiguous = Raised([&] { Found(relation, "a", false); });
    ASSERT_TRUE(ambiguous);
    EXPECT_EQ("NonUniqueColRef", ambiguous->GetMessageKeyOrText().GetAsUTF8());
    // The scan meets "a" at 1 and then "A" at 2, and the error names the latter.
    EXPECT_EQ("A", Parameters(*ambiguous));
    // Even when the first match came early.
    const auto early = Raised([&] { Found(TestRelation({"n", "x", "y", "N"}), "n", false); });
    ASSERT_TRUE(early);
    // The matches stand first and last, so a search that returned at the first one would report 0
    // and miss the ambiguity.
    EXPECT_EQ("N", Parameters(*early));

    // An empty name is a wrong argument, not a name that is not found. A relation without columns,
    // on the other hand, simply finds nothing.
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidArgumentException>([&] { Found(relation, "", true); }));
    EXPECT_EQ(std::nullopt, Found(TestRelation({}), "a", true));
}

TEST(QueryOperationTest, ResultColumnsStandForTheOperationsColumns)
{
    const TestRelation relation({"c0", "c1", "c2"});
    {
        // The lists live in this inner block so that they are destroyed before the relation's
        // columns are used again below.
        AutoPtr<Tavro::DSI::DSIResultSetColumns> all = relation.CreateResultSetColumns();
        ASSERT_EQ(3, all->GetColumnCount());
        tavro_wstring name;
        all->GetColumn(1)->GetName(name);
        EXPECT_EQ("c1", name.GetAsUTF8());

        // The given positions choose the columns, their order and their repetition: {2, 0, 2}
        // yields c2, c0, c2, so one column can be listed twice.
        AutoPtr<Tavro::DSI::DSIResultSetColumns> listed = relation.CreateResultSetColumns({2, 0, 2});
        ASSERT_EQ(3, listed->GetColumnCount());
        for (const auto& [position, expected] : std::vector<std::pair<uint16_t, const char*>>{{0, "c2"}, {1, "c0"},
                                                                                             {2, "c2"}})
        {
            listed->GetColumn(position)->GetName(name);
            EXPECT_EQ(expected, name.GetAsUTF8());
        }
        // An operation without columns gives an empty list, not a null one.
        EXPECT_EQ(0, TestRelation({}).CreateResultSetColumns()->GetColumnCount());
    }
    // The lists deleted their holders only: the columns still answer.
    tavro_wstring name;
    relation.GetColumn(2)->GetName(name);
    EXPECT_EQ("c2", name.GetAsUTF8());
}

TEST(QueryOperationTest, OnlySortsAreSorts)
{
    // The relation is not const, so that both the const and the non-const accessors can be called
    // on it.
    TestRelation relation({});
    const auto notSort = Raised([&] { relation.GetAsSort(); });
    ASSERT_TRUE(notSort);
    // Only the first 9 characters are compared, the length of "GetAsSort", because further
    // parameters may follow the method's name.
    EXPECT_EQ("GetAsSort", Parameters(*notSort).substr(0, 9));
    // Calling through a const reference selects the const form of GetAsTopNSort; the call on the
    // relation itself selects the other.
    const TestRelation& constant = relation;
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { constant.GetAsTopNSort(); }));
    EXPECT_TRUE(FerrowTest::RaisesA<SEInvalidOperationException>([&] { relation.GetAsTopNSort(); }));
}

TEST(ColumnHolderTest, EveryQuestionIsPassedOnWithItsAnswer)
{
    RecordingColumn column("n");
    RecordingColumn other("other");
    // The holder starts on another column and is then reset, so every answer below also shows that
    // Reset replaced the first one.
    AEColumnHolder holder(&other);
    holder.Reset(&column);
    tavro_wstring text;

    EXPECT_EQ(17u, holder.GetColumnSize());
    EXPECT_EQ(Tavro::DSI::DSI_PRED_CHAR, holder.GetSearchable());
    holder.GetLabel(text);
    EXPECT_EQ("label", text.GetAsUTF8());
    EXPECT_EQ("base", holder.GetBaseName().GetAsUTF8());
    holder.GetName(text);
    EXPECT_EQ("n", text.GetAsUTF8());
    EXPECT_EQ("baseTable", holder.GetBaseTableName().GetAsUTF8());
    holder.GetTableName(text);
    EXPECT_EQ("t", text.GetAsUTF8());
    holder.GetCatalogName(text);
    EXPECT_EQ("c", text.GetAsUTF8());
    holder.GetSchemaName(text);
    EXPECT_EQ("s", text.GetAsUTF8());
    // The column is asked directly as well as through the holder, which is why GetMetadata stands
    // twice in the expected record.
    EXPECT_EQ(column.GetMetadata(), holder.GetMetadata());
    EXPECT_EQ(&column.m_metadata, holder.GetColumnMetadata());
    EXPECT_EQ(Tavro::DSI::DSI_WRITE, holder.GetUpdatable());
    // This is the column's own address in the guise of a logger. It must only be passed on and
    // compared, never used to log.
    Tavro::Support::ILogger* const log = reinterpret_cast<Tavro::Support::ILogger*>(&column);
    holder.LogColumn(log);
    EXPECT_EQ(log, column.m_loggedTo);
    EXPECT_TRUE(holder.IsAutoUnique());
    EXPECT_TRUE(holder.IsCaseSensitive());
    EXPECT_EQ(Tavro::DSI::DSI_NO_NULLS, holder.IsNullable());
    EXPECT_TRUE(holder.IsUnnamed());
    EXPECT_TRUE(holder.IsSortable());
    EXPECT_EQ(3, static_cast<int>(holder.GetCollatingCoercibility()));
    // The expected collation is read from the member, not through the getter, so the column
    // records one call here and not two.
    EXPECT_EQ(column.m_collation.Get(), holder.GetCollation().Get());
    // The hasher is only checked for being there; that the seed 42 arrived is seen in the record.
    EXPECT_FALSE(holder.CreateHasher(42).IsNull());

    // The names stand in the order of the calls above, so a question added or moved there needs
    // the same change here.
    const std::vector<std::string> expected = {
        "GetColumnSize", "GetSearchable",   "GetLabel",          "GetBaseName",      "GetName",
        "GetBaseTableName", "GetTableName", "GetCatalogName",    "GetSchemaName",    "GetMetadata",
        "GetMetadata",   "GetColumnMetadata", "GetUpdatable",    "LogColumn",        "IsAutoUnique",
        "IsCaseSensitive", "IsNullable",    "IsUnnamed",         "IsSortable",       "GetCollatingCoercibility",
        "GetCollation",  "CreateHasher:42"};
    EXPECT_EQ(expected, column.m_calls);
    // The column held before the reset must not have been asked anything.
    EXPECT_TRUE(other.m_calls.empty());
}
