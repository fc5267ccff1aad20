// Column metadata, columns, and the column lists of results and catalog
// results.
#include "DSI/DSIBinaryCollation.h"
#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnsView.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMetadataColumns.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "ExceptionTesting.h"
#include "dsi_message_testing.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// A collation of another kind that happens to share the binary name.
class OtherCollation : public DSIBinaryCollation
{
public:
    // Overriding the type ID alone leaves the inherited name in place, so this collation and the
    // plain binary one differ in nothing but their ID.
    const TDWGuid& GetTypeID() const override
    {
        // The method returns a reference, so the ID has to outlive the call; a function-local
        // static is built once and stays.
        static const TDWGuid typeId("00000000-0000-0000-0000-000000000001", true);
        return typeId;
    }
};

// A column that counts its destruction.
class CountedColumn : public DSIResultSetColumn
{
public:
    // The counter is held by reference and must outlive the column, because the destructor still
    // writes to it.
    CountedColumn(AutoPtr<SqlTypeMetadata> in_type, AutoPtr<DSIColumnMetadata> in_metadata, int& io_destroyed)
        : DSIResultSetColumn(std::move(in_type), std::move(in_metadata)), m_destroyed(io_destroyed)
    {
    }
    // A list deletes its columns through IColumn pointers, so this count also shows that the
    // derived destructor is reached that way.
    ~CountedColumn() override { ++m_destroyed; }

private:
    // This refers to the fixture's counter, since a count kept inside the column would be gone
    // together with it.
    int& m_destroyed;
};

// Asks for the name through the IColumn interface, so the same helper serves columns taken from
// result lists, views and catalog lists. The column is only borrowed.
std::string NameOf(IColumn* in_column)
{
    tavro_wstring name;
    in_column->GetName(name);
    return name.GetAsUTF8();
}

// Gives the first message parameter of the ErrorException that the call raises. An exception
// without parameters gives an empty string, while a call that raises nothing gives a marker text,
// so the two outcomes can't be confused in a comparison. Exceptions of other types pass through to
// the test framework.
std::string ParameterOf(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const ErrorException& e)
    {
        // The list is checked for emptiness first because indexing an empty one is undefined.
        return e.GetMessageParams().empty() ? std::string() : e.GetMessageParams()[0].GetAsUTF8();
    }
    return "<nothing raised>";
}

// Supplies a type metadata factory and small column builders. The test framework builds a new
// fixture for each test, so encodings and the destruction count start afresh every time.
class ColumnsTest : public ::testing::Test
{
protected:
    ColumnsTest()
    {
        // The factory gets a pointer to a sibling member. The utilities are declared before the
        // factory, so they are built earlier and destroyed later than the factory that was given
        // them.
        m_factory.SetSqlDataTypeUtilities(&m_utilities);
        m_factory.SetCharEncoding(ENC_UTF_8);
        m_factory.SetWCharEncoding(ENC_UTF_16LE);
    }

    // Only the name is filled in; the remaining fields keep the defaults that
    // NewMetadataHasTheDocumentedDefaults checks.
    AutoPtr<DSIColumnMetadata> Metadata(const char* in_name)
    {
        AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
        metadata->m_name = in_name;
        return metadata;
    }

    // Returns a raw pointer that the caller owns. It must go to an owning list or into an AutoPtr,
    // otherwise the column leaks.
    IColumn* NewColumn(const char* in_name, int16_t in_sqlType = SQL_INTEGER)
    {
        return new DSIResultSetColumn(m_factory.CreateNewSqlTypeMetadata(in_sqlType), Metadata(in_name));
    }

    // Works like NewColumn, but the deletion of the column raises m_destroyed by one, which is how
    // the ownership test sees who deleted what.
    IColumn* NewCountedColumn(const char* in_name)
    {
        return new CountedColumn(m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER), Metadata(in_name), m_destroyed);
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
    int m_destroyed = 0;
};

} // namespace

TEST(DSIColumnMetadata, NewMetadataHasTheDocumentedDefaults)
{
    DSIColumnMetadata metadata;
    // Metadata made without a collation already has one, so callers may use m_collation without a
    // null check.
    EXPECT_EQ(std::string("BINARY"), metadata.m_collation->GetCollationName().GetAsUTF8());
    // These three start as null, not as empty text. The difference matters for the base names: a
    // null one makes the column fall back to its ordinary name, while an empty one is returned as
    // it is.
    EXPECT_TRUE(metadata.m_label.IsNull());
    EXPECT_TRUE(metadata.m_baseName.IsNull());
    EXPECT_TRUE(metadata.m_baseTableName.IsNull());
    // In contrast to the label and base names, these are present but empty from the start.
    for (const tavro_wstring* name :
         {&metadata.m_name, &metadata.m_tableName, &metadata.m_schemaName, &metadata.m_catalogName})
    {
        EXPECT_FALSE(name->IsNull());
        EXPECT_TRUE(name->IsEmpty());
    }
    EXPECT_EQ(DSI_NULLABLE_UNKNOWN, metadata.m_nullable);
    EXPECT_EQ(DSI_PRED_SEARCHABLE, metadata.m_searchable);
    EXPECT_EQ(DSI_READ_ONLY, metadata.m_updatable);
    EXPECT_EQ(2, static_cast<int32_t>(metadata.m_collatingCoercibility));
    EXPECT_EQ(0u, metadata.m_charOrBinaryLength);
    EXPECT_FALSE(metadata.m_autoUnique);
    EXPECT_FALSE(metadata.m_caseSensitive);
    EXPECT_TRUE(metadata.m_unnamed);
    EXPECT_TRUE(metadata.m_sortable);
    EXPECT_EQ(0, metadata.GetType());
}

TEST(DSIColumnMetadata, EqualityCoversCollationNullnessAndEveryField)
{
    DSIColumnMetadata metadata;
    metadata.m_name = L"ABC";
    // The copy constructor and Clone are both tried, so that neither can drop a field unnoticed.
    DSIColumnMetadata copy(metadata);
    AutoPtr<DSIColumnMetadata> clone = metadata.Clone();
    EXPECT_TRUE(metadata == copy);
    EXPECT_TRUE(metadata == *clone);
    // Copies share the collation object through its shared pointer; the collation itself isn't
    // duplicated.
    EXPECT_EQ(metadata.m_collation.Get(), copy.m_collation.Get());

    // The label goes from null to empty, and that alone must break equality, so a comparison that
    // treats the two alike would fail here.
    copy.m_label = L"";
    EXPECT_FALSE(metadata == copy);
    // Changing the clone leaves the source untouched, which is why the two now differ.
    clone->m_sortable = false;
    EXPECT_FALSE(metadata == *clone);

    DSIColumnMetadata onDefault(DSIColumnMetadata::GetDefaultCollation());
    DSIColumnMetadata onNull;
    // Metadata built without a collation and metadata built with the default one hold the very
    // same object, so the default is shared and not made anew each time.
    EXPECT_EQ(onDefault.m_collation.Get(), onNull.m_collation.Get());
    EXPECT_TRUE(onDefault == onNull);

    // A separate object of the same kind still compares equal, so equality can't rest on comparing
    // collation pointers.
    DSIColumnMetadata onAnotherBinary(SharedPtr<ICollation>(new DSIBinaryCollation()));
    EXPECT_TRUE(onAnotherBinary == onNull);
    // Here the name agrees but the type ID doesn't, and the result is unequal; comparing names
    // would not be enough.
    DSIColumnMetadata onOther(SharedPtr<ICollation>(new OtherCollation()));
    EXPECT_FALSE(onOther == onNull);
}

TEST_F(ColumnsTest, ColumnAnswersFromItsTwoParts)
{
    AutoPtr<DSIColumnMetadata> metadata = Metadata("ABC");
    metadata->m_tableName = L"T";
    metadata->m_label = L"label";
    metadata->m_nullable = DSI_NO_NULLS;
    metadata->m_updatable = DSI_WRITE;
    metadata->m_searchable = DSI_PRED_CHAR;
    metadata->m_caseSensitive = true;
    // The raw pointer is taken before the move empties the AutoPtr. It stays usable while the
    // column lives and lets the test change the metadata behind the column.
    DSIColumnMetadata* raw = metadata.Get();
    DSIResultSetColumn column(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR), std::move(metadata));

    tavro_wstring text;
    column.GetLabel(text);
    EXPECT_EQ(tavro_wstring(L"label"), text);
    // Neither base name has been set yet, so the column answers with the plain name ABC and the
    // table name T.
    EXPECT_EQ(tavro_wstring(L"ABC"), column.GetBaseName());
    EXPECT_EQ(tavro_wstring(L"T"), column.GetBaseTableName());
    // An empty base name counts as set: the column now returns empty text and no longer falls back
    // to ABC.
    raw->m_baseName = L"";
    raw->m_baseTableName = L"BT";
    EXPECT_TRUE(column.GetBaseName().IsEmpty());
    EXPECT_EQ(tavro_wstring(L"BT"), column.GetBaseTableName());

    EXPECT_EQ(raw, column.GetColumnMetadata());
    EXPECT_EQ(DSI_NO_NULLS, column.IsNullable());
    EXPECT_EQ(DSI_WRITE, column.GetUpdatable());
    EXPECT_EQ(DSI_PRED_CHAR, column.GetSearchable());
    EXPECT_TRUE(column.IsCaseSensitive());
    EXPECT_EQ(raw->m_collation.Get(), column.GetCollation().Get());

    // A character column whose length was never set.
    EXPECT_EQ(0u, column.GetColumnSize());
    // The column keeps no copy of the length. Writing 40 into the metadata changes the size it
    // reports on the next call.
    raw->m_charOrBinaryLength = 40;
    EXPECT_EQ(40u, column.GetColumnSize());
}

TEST_F(ColumnsTest, ColumnWithoutBothPartsIsAnInvalidArgumentAndLeaksNothing)
{
    // Detach gives up ownership before the constructor runs, so once the constructor raises, the
    // test has no pointer left with which to free the type.
    EXPECT_EQ("InvalidArgument",
              RaisedKey([&] { DSIColumn column(m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER).Detach(), nullptr); }));
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { DSIColumn column(nullptr, new DSIColumnMetadata()); }));
    // Both parts are present here, but the metadata lacks its collation, and that is refused as
    // well. The first message parameter tells which class complained.
    EXPECT_EQ("Client/DSIColumn", ParameterOf([&] {
                  AutoPtr<DSIColumnMetadata> noCollation(new DSIColumnMetadata());
                  noCollation->m_collation = nullptr;
                  DSIResultSetColumn column(m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER), std::move(noCollation));
              }));
}

TEST_F(ColumnsTest, LogColumnWritesNameAndType)
{
    FerrowTest::CollectingLogger log;
    AutoPtr<IColumn> column(NewColumn("ABC"));
    column->LogColumn(&log);
    const std::vector<std::string> lines = log.Lines("Trace");
    // The size is asserted before indexing, since a shorter log would otherwise be read past its
    // end.
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("\tName: ABC", lines[0]);
    EXPECT_EQ("\tType: INTEGER", lines[1]);
    // The death test runs the call in a child process and passes only if that process dies with a
    // message that contains in_log.
    EXPECT_DEATH(column->LogColumn(nullptr), "in_log");
}

TEST_F(ColumnsTest, OwningListDeletesItsColumnsAndABorrowingOneDoesNot)
{
    std::vector<IColumn*> columns{NewCountedColumn("A"), NewCountedColumn("B")};
    {
        // The borrowing list goes out of scope first. Its columns have to survive, because the
        // same pointers are handed to the owning list afterwards.
        DSIResultSetColumns borrowing(false);
        for (IColumn* column : columns)
        {
            borrowing.AddColumn(column);
        }
        EXPECT_EQ(2, borrowing.GetColumnCount());
    }
    EXPECT_EQ(0, m_destroyed);
    {
        DSIResultSetColumns owning(true);
        for (IColumn* column : columns)
        {
            owning.AddColumn(column);
        }
        // This overload takes an AutoPtr, so the column has an owner at every moment of the
        // handover.
        owning.AddColumn(AutoPtr<IColumn>(NewCountedColumn("C")));
    }
    // A and B were added as raw pointers and C as an AutoPtr; the owning list deletes all three,
    // and the borrowing one added nothing to the count.
    EXPECT_EQ(3, m_destroyed);
}

TEST_F(ColumnsTest, InsertAndRemoveKeepTheOrder)
{
    DSIResultSetColumns list(true);
    list.AddColumn(NewColumn("A"));
    list.AddColumn(NewColumn("B"));
    list.InsertColumn(NewColumn("first"), 0);
    // The list holds first, A and B at this point, so 7 lies past the end. Insertion then appends
    // at index 3 and doesn't raise.
    list.InsertColumn(NewColumn("last"), 7);
    ASSERT_EQ(4, list.GetColumnCount());
    EXPECT_EQ("first", NameOf(list.GetColumn(0)));
    EXPECT_EQ("A", NameOf(list.GetColumn(1)));
    EXPECT_EQ("last", NameOf(list.GetColumn(3)));

    // Removal hands the column back to the caller even though the list owns its columns, so the
    // result goes straight into an AutoPtr.
    AutoPtr<IColumn> removed(list.RemoveColumn(1));
    EXPECT_EQ("A", NameOf(removed.Get()));
    EXPECT_EQ(3, list.GetColumnCount());
    // B moves from index 2 to 1 when A leaves.
    EXPECT_EQ("B", NameOf(list.GetColumn(1)));
    // Three columns remain, so 3 is one past the last index. Removal raises for it, unlike
    // insertion, which tolerates a large index.
    EXPECT_EQ("InvalidColumnNum", RaisedKey([&] { list.RemoveColumn(3); }));

    list.RemoveAllColumns();
    EXPECT_EQ(0, list.GetColumnCount());
}

TEST_F(ColumnsTest, LookupByIndexAndName)
{
    DSIResultSetColumns list(true);
    list.AddColumn(NewColumn("X"));
    list.AddColumn(NewColumn("X"));
    list.AddColumn(NewColumn("Y"));
    // Two columns share the name X, and the lookup gives the lower index.
    EXPECT_EQ(0, list.GetColumnIndex(tavro_wstring(L"X")));
    EXPECT_EQ(2, list.GetColumnIndex(std::string("Y")));
    EXPECT_EQ(list.GetColumn(2), list.GetColumn(std::string("Y")));

    // Name lookup is case-sensitive: X exists, x doesn't.
    EXPECT_EQ("InvalidColumnName", RaisedKey([&] { list.GetColumnIndex(std::string("x")); }));
    EXPECT_EQ("x", ParameterOf([&] { list.GetColumn(tavro_wstring(L"x")); }));
    EXPECT_EQ("InvalidColumnNum", RaisedKey([&] { list.GetColumn(3); }));
    EXPECT_EQ("3", ParameterOf([&] { list.GetColumn(3); }));

    // Names are asked anew: a renamed column is found by its new name.
    list.GetColumn(2)->GetColumnMetadata()->m_name = L"Z";
    EXPECT_EQ(2, list.GetColumnIndex(std::string("Z")));
}

TEST_F(ColumnsTest, ViewExposesChosenColumnsInItsOrder)
{
    DSIResultSetColumns list(true);
    for (const char* name : {"A", "B", "C"})
    {
        list.AddColumn(NewColumn(name));
    }
    // The mapping lists column numbers of the underlying list in the order the view shows them:
    // position 0 is C and position 1 is A, while B stays hidden.
    DSIColumnsView view({2, 0}, list);
    EXPECT_EQ(2, view.GetColumnCount());
    EXPECT_EQ("C", NameOf(view.GetColumn(0)));
    EXPECT_EQ(0, view.GetMappedIndex(1));
    // The view reports a bad position as InvalidArgument, whereas the list itself uses
    // InvalidColumnNum.
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { view.GetColumn(2); }));

    DSIColumnsView empty({}, list);
    EXPECT_EQ(0, empty.GetColumnCount());
    // The mapping is checked during construction. The list has columns 0 to 2, so the entry 3 is
    // refused although 0 is valid.
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { DSIColumnsView bad({0, 3}, list); }));

    FerrowTest::CollectingLogger log;
    view.LogColumns(&log);
    EXPECT_EQ("\tName: C", log.Lines("Trace").at(0));
}

TEST_F(ColumnsTest, ViewMappingIsLimitedToColumnNumbersBelow65535)
{
    DSIResultSetColumns list(true);
    list.AddColumn(NewColumn("A"));
    // Every entry names column 0, so repeated entries are allowed and the length of the mapping
    // alone decides the outcome: 65534 entries pass and 65535 don't.
    EXPECT_EQ(65534, DSIColumnsView(std::vector<uint16_t>(65534, 0), list).GetColumnCount());
    EXPECT_EQ("InvalidArgument", RaisedKey([&] { DSIColumnsView(std::vector<uint16_t>(65535, 0), list); }));
}

TEST_F(ColumnsTest, CatalogColumnListHasOutputThenCustomColumns)
{
    // The AutoVectors own the columns, and the plain vectors only carry their pointers into the
    // list. The owners are declared before the list, so the columns outlive it.
    Tavro::Support::AutoVector<DSIOutputMetadataColumn> outputOwner;
    Tavro::Support::AutoVector<DSICustomMetadataColumn> customOwner;
    std::vector<DSIOutputMetadataColumn*> outputs;
    std::vector<DSICustomMetadataColumn*> customs;
    for (const char* name : {"O1", "O2", "O3"})
    {
        outputOwner.TakeOwnership(new DSIOutputMetadataColumn(m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER).Detach(),
                                                              Metadata(name).Detach(), DSI_REMARKS_COLUMN_TAG,
                                                              DSI_NOT_DERIVED_COLUMN));
        outputs.push_back(outputOwner.back());
    }
    for (uint16_t tag : {1, 2})
    {
        customOwner.TakeOwnership(new DSICustomMetadataColumn(m_factory.CreateNewSqlTypeMetadata(SQL_INTEGER).Detach(),
                                                              Metadata(tag == 1 ? "C1" : "C2").Detach(), tag));
        customs.push_back(customOwner.back());
    }

    // Outputs take positions 0 to 2 and customs follow at 3 and 4, so customs[1] is found at 3 + 1
    // = 4.
    DSIMetadataColumns list(outputs, customs);
    EXPECT_EQ(5, list.GetColumnCount());
    EXPECT_EQ("O3", NameOf(list.GetColumn(2)));
    EXPECT_EQ(customs[1], list.GetColumn(4));
    EXPECT_EQ(2, customs[1]->GetCustomMetadataColumnTag());
    EXPECT_EQ("InvalidColumnNum", RaisedKey([&] { list.GetColumn(5); }));

    FerrowTest::CollectingLogger log;
    list.LogColumns(&log);
    // Each column logs a name line and a type line, so five columns give ten lines.
    EXPECT_EQ(10u, log.Lines("Trace").size());
}
