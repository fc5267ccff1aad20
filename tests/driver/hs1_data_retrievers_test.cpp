// The HiveServer1 value retrievers over hand-made text cells: NULL only as
// "NULL", BIT only as "true"/"false", numbers read up to the first character
// that is not part of them, decimals cut to the column's scale, text in
// chunks, and the types no HiveServer1 cell is read as.
#include "driver/HiveClient/DruneHS1DataRetriever.h"

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "retriever_testing.h"
#include "typed_data_singletons.h"
#include "warning_listener_testing.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>

using namespace Tavro::Drune;
using Tavro::Support::ErrorException;

namespace {

// One column of one row, its cell the given text.
class OneHS1Cell
{
public:
    // Builds the retriever for a single column, numbered 0. It throws ErrorException for a type
    // that has no retriever, and the last test relies on that.
    OneHS1Cell(int16_t in_sqlType, bool in_withListener = true, int16_t in_scale = 0)
    {
        using Tavro::Support::SingletonWrapperT;
        m_metadata = SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, false);
        // Only decimals get a precision and scale. They are set before the data object and the
        // retriever are made from the metadata.
        if (SQL_DECIMAL == in_sqlType)
        {
            m_metadata->SetPrecision(10);
            m_metadata->SetScale(in_scale);
        }
        m_data = SingletonWrapperT<Tavro::Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(m_metadata.Get());
        // Read writes to element 0, so the entry has to exist.
        m_context.m_cellInfos.resize(1);
        m_retriever = CreateHS1DataRetriever(m_metadata->GetTDWType(), *m_metadata,
                                             in_withListener ? &m_listener : nullptr, m_context, 0);
    }

    // The value of the cell, "<null>" for SQL NULL.
    std::string Read(const std::string& in_cell)
    {
        // The cell info holds only a pointer and a length, so the text is copied into a member. It
        // must stay put after Read returns, because the chunk test goes on retrieving from the
        // same cell.
        m_text = in_cell;
        m_context.m_cellInfos[0] = {m_text.data(), m_text.size()};
        // Offset 0 with a maximum of -1 asks for the whole value.
        m_retriever->RetrieveData(*m_data, 0, 0, -1);
        // NULL is told from empty text: the cell "NULL" gives "<null>", an empty text cell gives
        // "".
        return m_data->IsNull() ? "<null>" : FerrowTest::StoredText(*m_data);
    }

    // The error key of reading the cell.
    std::string Refusal(const std::string& in_cell)
    {
        try
        {
            Read(in_cell);
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsUTF8();
        }
        // An empty key means the cell was read without an error.
        return "";
    }

    // Declared first, so the singletons exist before the constructor asks for the factories and go
    // only after the data made from them.
    FerrowTest::TypedDataSingletons m_singletons;
    Tavro::Support::AutoPtr<Tavro::Support::SqlTypeMetadata> m_metadata;
    Tavro::Support::AutoPtr<Tavro::Support::SqlData> m_data;
    DruneResultSetCurrentRowContext m_context;
    FerrowTest::RecordingWarningListener m_listener;
    // Works on m_context and m_listener by address or reference, so it is declared after them and
    // is destroyed before them.
    std::unique_ptr<IDruneDataRetriever> m_retriever;
    std::string m_text;
};

TEST(HS1DataRetrievers, CellsReadByTheColumnsType)
{
    // The cells show where reading stops: "12abc" gives 12, and "null" as an integer gives 0
    // because no digit comes first. The fraction of a timestamp is filled to six digits, so ".5"
    // comes back as ".500000".
    const struct
    {
        int16_t sqlType;
        const char* cell;
        const char* value;
    } cases[] = {
        // Only the four capitals are NULL.
        {SQL_INTEGER, "NULL", "<null>"},
        {SQL_INTEGER, "null", "0"},
        {SQL_VARCHAR, "null", "null"},
        {SQL_VARCHAR, "", ""},
        {SQL_VARCHAR, "NULL", "<null>"},
        {SQL_INTEGER, "12abc", "12"},
        {SQL_BIGINT, "-9000000000", "-9000000000"},
        {SQL_TINYINT, "-1", "-1"},
        {SQL_SMALLINT, "321", "321"},
        {SQL_DOUBLE, "2.5", "2.5"},
        {SQL_REAL, "0.5", "0.5"},
        {SQL_BIT, "true", "1"},
        {SQL_BIT, "false", "0"},
        {SQL_TYPE_DATE, "2024-02-29", "2024-02-29"},
        {SQL_TYPE_TIMESTAMP, "2024-02-29 10:11:12.5", "2024-02-29 10:11:12.500000"},
        {SQL_VARCHAR, "a\tb", "a\tb"},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(std::string(one.cell) + " as " + std::to_string(one.sqlType));
        OneHS1Cell cell(one.sqlType);
        EXPECT_EQ(one.value, cell.Read(one.cell));
    }
}

TEST(HS1DataRetrievers, BitTakesOnlyTrueAndFalseAndNumbersOutOfRangeAreRefused)
{
    OneHS1Cell bit(SQL_BIT);
    // Wrong case, a digit, an empty cell and a trailing blank are all refused: the cell must match
    // the whole word exactly.
    for (const char* text : {"TRUE", "1", "", "true "})
    {
        SCOPED_TRACE(text);
        // Catches the error here rather than through Refusal, which returns the key alone, because
        // the parameters are checked too.
        try
        {
            bit.Read(text);
            ADD_FAILURE() << "read";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DataConversionError", e.GetMessageKeyOrText().GetAsUTF8());
            // Ends the test if the count is wrong, so the indexes below stay in range.
            ASSERT_EQ(3u, e.GetMessageParams().size());
            EXPECT_EQ(text, e.GetMessageParams()[0].GetAsUTF8());
            EXPECT_EQ("string cell info", e.GetMessageParams()[1].GetAsUTF8());
            EXPECT_EQ("bit", e.GetMessageParams()[2].GetAsUTF8());
        }
    }
    OneHS1Cell tiny(SQL_TINYINT);
    // 300 does not fit in eight bits, signed or unsigned. Any error key will do here.
    EXPECT_NE("", tiny.Refusal("300"));
}

TEST(HS1DataRetrievers, DecimalIsCutToTheColumnsScaleWarningOnlyToAListener)
{
    OneHS1Cell warned(SQL_DECIMAL, true, 2);
    // Cut, not rounded: rounding 12.3456 to two places would give 12.35.
    EXPECT_EQ("12.34", warned.Read("12.3456"));
    ASSERT_EQ(1u, warned.m_listener.m_calls.size());
    EXPECT_EQ("DruneDecimalRightTruncationWarning", warned.m_listener.m_calls[0].m_keyOrText);
    EXPECT_EQ(std::vector<std::string>{"12.3456"}, warned.m_listener.m_calls[0].m_parameters);
    OneHS1Cell quiet(SQL_DECIMAL, false, 2);
    // Without a listener the value is cut in the same way and the warning is simply not posted.
    EXPECT_EQ("12.34", quiet.Read("12.3456"));
}

TEST(HS1DataRetrievers, TextComesInChunks)
{
    OneHS1Cell text(SQL_VARCHAR);
    // Called only to set the cell; the loop then retrieves pieces of it directly.
    text.Read("0123456789");
    const struct
    {
        int64_t offset;
        int64_t maxSize;
        const char* piece;
        bool more;
    } cases[] = {
        {0, 4, "0123", true}, {4, 4, "4567", true}, {8, 4, "89", false}, {10, 4, "", false}, {12, 4, "", false},
        {0, -1, "0123456789", false},
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.offset);
        // The result says whether text remains after the piece. Of the ten characters, offset 4
        // with a maximum of 4 ends at 8, so more is left; offset 8 yields the last two and no
        // more. An offset at or past the end gives empty text, not an error. This call also fills
        // m_data, so it must precede the next check.
        EXPECT_EQ(one.more, text.m_retriever->RetrieveData(*text.m_data, 0, one.offset, one.maxSize));
        EXPECT_EQ(one.piece, FerrowTest::StoredText(*text.m_data));
    }
}

TEST(HS1DataRetrievers, NumericTimeAndGuidColumnsHaveNoRetriever)
{
    for (int16_t type : {SQL_NUMERIC, SQL_TYPE_TIME, SQL_GUID})
    {
        SCOPED_TRACE(type);
        try
        {
            // The constructor itself throws, so reaching the next line means that a retriever was
            // made.
            OneHS1Cell cell(type);
            ADD_FAILURE() << "made";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("DruneUnknownType", e.GetMessageKeyOrText().GetAsUTF8());
        }
    }
}

} // namespace
