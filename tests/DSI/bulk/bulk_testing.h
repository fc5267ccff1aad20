// Helpers of the bulk conversion tests: a listener that records what each
// row posted, a connection that resolves default C types, and the
// cross-check that converts one column of values both ways, one value at a
// time through the converter factory and one segment at a time through a
// bulk converter of the same metadata, and compares every cell: the buffer's
// bytes with guard bytes on both sides, the length and the posted outcome.
#pragma once

#include "DSI/DSISqlToCBulkConverterFactory.h"
#include "DSI/SqlToCBulkRows.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/AbstractColumnSegment.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCBuilders.h"
#include "Support/TypedDataWrapper/IBulkConversionListener.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "conversion_testing.h"
#include "testdriver/EveryBulkRow.h"
#include "dsi_test_doubles.h"
#include "sql_to_c_testing.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace FerrowTest {

/// One posted outcome with the row it was attributed to.
struct BulkPost
{
    uint64_t m_row;
    std::string m_key;
    Tavro::Support::ConversionState m_state;

    bool operator==(const BulkPost& in_other) const
    {
        return m_row == in_other.m_row && m_key == in_other.m_key && m_state == in_other.m_state;
    }
};

inline std::ostream& operator<<(std::ostream& io_stream, const BulkPost& in_post)
{
    return io_stream << "row " << in_post.m_row << ": " << in_post.m_key << " (" << in_post.m_state << ")";
}

class RecordingBulkListener : public Tavro::Support::IBulkConversionListener
{
public:
    explicit RecordingBulkListener(uint64_t in_firstRow = 1) : m_counter(in_firstRow) {}

    void Post(const Tavro::Support::ConversionResult& in_result) override
    {
        m_posts.push_back({m_counter, in_result.GetMessageKey().GetAsUTF8(), in_result.GetConversionState()});
    }
    uint64_t& GetRowNumberSource() const override { return m_counter; }
    void RegisterRowNumberSource(uint64_t& in_counter) override { m_counter = in_counter; }
    void Reset() override { m_posts.clear(); }

    mutable uint64_t m_counter;
    std::vector<BulkPost> m_posts;
};

/// Resolves TDW_C_DEFAULT as a connection does; nothing else.
class TypeInfoConnection : public BareConnection
{
public:
    Tavro::Support::TypeConversionInfo* GetTypeConversionInfo() override { return &m_info; }

private:
    Tavro::Support::TypeConversionInfo m_info;
};

/// The driver manager's wide encoding, which SQL_C_WCHAR buffers and the
/// wide-text functors take, for one scope.
class ScopedDriverManagerEncoding
{
public:
    explicit ScopedDriverManagerEncoding(Tavro::Support::EncodingType in_encoding)
        : m_saved(Tavro::Support::tavro_wstring::s_driverManagerEncoding.load())
    {
        Tavro::Support::tavro_wstring::s_driverManagerEncoding = in_encoding;
    }
    ~ScopedDriverManagerEncoding() { Tavro::Support::tavro_wstring::s_driverManagerEncoding = m_saved; }

    ScopedDriverManagerEncoding(const ScopedDriverManagerEncoding&) = delete;
    ScopedDriverManagerEncoding& operator=(const ScopedDriverManagerEncoding&) = delete;

private:
    Tavro::Support::EncodingType m_saved;
};

/// A source value: its bytes as the SQL value holder keeps them, or NULL.
struct BulkSourceValue
{
    bool m_isNull = false;
    std::string m_bytes;

    template <class T>
    static BulkSourceValue Of(const T& in_value)
    {
        BulkSourceValue value;
        value.m_bytes.assign(reinterpret_cast<const char*>(&in_value), sizeof(T));
        return value;
    }
    static BulkSourceValue Null()
    {
        BulkSourceValue value;
        value.m_isNull = true;
        return value;
    }
};

/// The ODBC code of a C TDWType; the codes of TDW_C_TINYINT, TDW_C_SHORT
/// and TDW_C_LONG give their signed forms (BulkCellSpec::m_cTdwType then
/// sets the type directly).
inline int16_t BulkCCode(int32_t in_cType)
{
    static constexpr int16_t CODES[] = {
        SQL_C_CHAR, SQL_C_BIT, SQL_C_WCHAR, SQL_C_BINARY, SQL_C_NUMERIC, SQL_C_STINYINT, SQL_C_UTINYINT,
        SQL_C_STINYINT, SQL_C_SBIGINT, SQL_C_UBIGINT, SQL_C_SSHORT, SQL_C_USHORT, SQL_C_SSHORT, SQL_C_SLONG,
        SQL_C_ULONG, SQL_C_SLONG, SQL_C_FLOAT, SQL_C_DOUBLE, SQL_C_TYPE_DATE, SQL_C_TYPE_TIME,
        SQL_C_TYPE_TIMESTAMP, SQL_C_INTERVAL_DAY, SQL_C_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_MINUTE,
        SQL_C_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_HOUR, SQL_C_INTERVAL_HOUR_TO_MINUTE,
        SQL_C_INTERVAL_HOUR_TO_SECOND, SQL_C_INTERVAL_MINUTE, SQL_C_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_MONTH,
        SQL_C_INTERVAL_SECOND, SQL_C_INTERVAL_YEAR, SQL_C_INTERVAL_YEAR_TO_MONTH, SQL_C_GUID};
    return CODES[in_cType];
}

/// The column and the buffer of one cell; negative fields keep the type's
/// default.
struct BulkCellSpec
{
    int16_t m_sqlType;
    int16_t m_cType;
    /// The application's buffer length in bytes.
    int64_t m_octetLength = 64;
    int64_t m_sqlLeadingPrecision = -1;
    int16_t m_sqlPrecision = -1;
    int64_t m_cLeadingPrecision = -1;
    int16_t m_cPrecision = -1;
    /// Scales may be negative: KEEP_SCALE keeps the type's default.
    static constexpr int16_t KEEP_SCALE = INT16_MIN;
    int16_t m_cScale = KEEP_SCALE;
    /// A C TDWType no ODBC code gives (TDW_C_TINYINT, TDW_C_SHORT,
    /// TDW_C_LONG), set on the buffer's metadata; -1 for none.
    int32_t m_cTdwType = -1;
    /// The buffer's own encoding (an EncodingType), which descriptor field
    /// DESC_FIELD_VALUE_ENCODING sets; -1 keeps the driver manager's.
    int32_t m_cEncoding = -1;
    /// An unsigned column: the ODBC code of an integer names both forms.
    bool m_sqlUnsigned = false;
    /// The column's scale; KEEP_SCALE keeps the type's default.
    int16_t m_sqlScale = KEEP_SCALE;
};

/// The cell of an ODBC SQL code and a C TDWType, at the defaults.
inline BulkCellSpec BulkSpec(int16_t in_sqlCode, int32_t in_cType)
{
    BulkCellSpec spec{in_sqlCode, BulkCCode(in_cType)};
    if (Tavro::Support::TDW_C_TINYINT == in_cType || Tavro::Support::TDW_C_SHORT == in_cType ||
        Tavro::Support::TDW_C_LONG == in_cType)
    {
        spec.m_cTdwType = in_cType;
    }
    return spec;
}

inline std::ostream& operator<<(std::ostream& io_stream, const BulkCellSpec& in_spec)
{
    return io_stream << "SQL " << in_spec.m_sqlType << " to C " << in_spec.m_cType << ", " << in_spec.m_octetLength
                     << " bytes, leading " << in_spec.m_sqlLeadingPrecision << "/" << in_spec.m_cLeadingPrecision
                     << ", precision " << in_spec.m_sqlPrecision << "/" << in_spec.m_cPrecision << ", scale "
                     << in_spec.m_cScale;
}

/// What one row came to.
struct BulkRowOutcome
{
    std::vector<unsigned char> m_slot;
    int64_t m_length = 0;
    /// The key of the exception the row raised; empty when none.
    std::string m_raised;
    /// The last outcome posted (the one a per-value conversion reports);
    /// state -1 for none.
    std::string m_key;
    int32_t m_state = -1;
};

enum class BulkLayout
{
    COLUMN_WISE,
    ROW_WISE
};

class BulkCrossCheck
{
public:
    static constexpr int64_t GUARD = 8;
    static constexpr unsigned char GUARD_BYTE = 0xA5;
    static constexpr unsigned char UNWRITTEN = 0xCC;

    BulkCrossCheck() : m_info(&m_holders.m_cUtilities, &m_holders.m_utilities, &m_converters)
    {
        m_converters.AssociateTypeConversionInfo(m_info);
    }

    /// Converts the values both ways and checks every row; returns the rows
    /// compared, so that a caller can check nothing was skipped.
    size_t Check(const BulkCellSpec& in_spec, const std::vector<BulkSourceValue>& in_values, BulkLayout in_layout)
    {
        const std::vector<BulkRowOutcome> single = ConvertOneByOne(in_spec, in_values);
        const std::vector<BulkRowOutcome> bulk = ConvertInBulk(in_spec, in_values, in_layout);
        size_t compared = 0;
        for (size_t row = 0; row < in_values.size() && row < bulk.size(); ++row)
        {
            SCOPED_TRACE(::testing::Message() << in_spec << ", row " << row + 1);
            EXPECT_EQ(single[row].m_raised, bulk[row].m_raised);
            if (single[row].m_raised.empty())
            {
                EXPECT_EQ(single[row].m_slot, bulk[row].m_slot) << "the buffer with its guards";
                EXPECT_EQ(ExpectedBulkLength(single[row].m_length), bulk[row].m_length);
                EXPECT_EQ(single[row].m_key, bulk[row].m_key);
                EXPECT_EQ(single[row].m_state, bulk[row].m_state);
            }
            ++compared;
        }
        EXPECT_EQ(in_values.size(), bulk.size());
        return compared;
    }

    /// The per-value path's reported length as a bulk entry: NULL is -1 and
    /// a negative length is SQL_NO_TOTAL.
    static int64_t ExpectedBulkLength(int64_t in_singleLength)
    {
        return in_singleLength < 0 && -1 != in_singleLength ? -4 : in_singleLength;
    }

    /// The metadata of the column and the buffer.
    Tavro::Support::SqlTypeMetadata& SqlMeta(const BulkCellSpec& in_spec)
    {
        using namespace Tavro::Support;
        SqlData& column = m_holders.Column(in_spec.m_sqlType);
        SqlTypeMetadata& meta = *column.GetMetadata();
        if (in_spec.m_sqlUnsigned)
        {
            m_holders.m_sqlFactory.SetTypeSign(meta, true);
        }
        if (0 <= in_spec.m_sqlLeadingPrecision)
        {
            meta.SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_spec.m_sqlLeadingPrecision));
        }
        if (0 <= in_spec.m_sqlPrecision)
        {
            meta.SetPrecision(in_spec.m_sqlPrecision);
        }
        if (BulkCellSpec::KEEP_SCALE != in_spec.m_sqlScale)
        {
            meta.SetScale(in_spec.m_sqlScale);
        }
        return meta;
    }

    Tavro::Support::SqlCData& Buffer(const BulkCellSpec& in_spec, std::vector<unsigned char>& io_bytes)
    {
        Tavro::Support::SqlCData& buffer = m_holders.Buffer(in_spec.m_cType, io_bytes);
        Tavro::Support::SqlCTypeMetadata& meta = *buffer.GetMetadata();
        meta.SetOctetLength(static_cast<uint64_t>(in_spec.m_octetLength));
        if (0 <= in_spec.m_cLeadingPrecision)
        {
            meta.SetLengthOrIntervalPrecision(static_cast<uint64_t>(in_spec.m_cLeadingPrecision));
        }
        if (0 <= in_spec.m_cPrecision)
        {
            meta.SetPrecision(in_spec.m_cPrecision);
        }
        if (BulkCellSpec::KEEP_SCALE != in_spec.m_cScale)
        {
            meta.SetScale(in_spec.m_cScale);
        }
        if (0 <= in_spec.m_cTdwType)
        {
            meta.SetTDWType(static_cast<Tavro::Support::TDWType>(in_spec.m_cTdwType));
        }
        if (0 <= in_spec.m_cEncoding)
        {
            meta.SetEncoding(static_cast<Tavro::Support::EncodingType>(in_spec.m_cEncoding));
        }
        return buffer;
    }

    SqlToCHolders& Holders() { return m_holders; }

    /// One segment of the values through the bulk converter of the cell;
    /// a row that raises is recorded and the rest converted in a segment of
    /// their own. Each slot holds the buffer between its guards.
    std::vector<BulkRowOutcome> ConvertInBulk(const BulkCellSpec& in_spec,
                                              const std::vector<BulkSourceValue>& in_values, BulkLayout in_layout)
    {
        return ConvertInBulk(in_spec, in_values, in_layout, EveryBulkRowTable());
    }

    /// The same through the table of the rows switched on.
    std::vector<BulkRowOutcome> ConvertInSwitchedOnRows(const BulkCellSpec& in_spec,
                                                        const std::vector<BulkSourceValue>& in_values,
                                                        BulkLayout in_layout)
    {
        return ConvertInBulk(in_spec, in_values, in_layout, Tavro::DSI::GetSqlToCBulkBuilderTable());
    }

    /// One value through the table of the rows switched on, row-wise.
    BulkRowOutcome OneInSwitchedOnRows(const BulkCellSpec& in_spec, const BulkSourceValue& in_value)
    {
        std::vector<BulkRowOutcome> rows = ConvertInSwitchedOnRows(in_spec, {in_value}, BulkLayout::ROW_WISE);
        EXPECT_EQ(1u, rows.size());
        return rows.empty() ? BulkRowOutcome() : rows[0];
    }

private:
    static std::vector<unsigned char> FreshSlot(int64_t in_bufferLength)
    {
        std::vector<unsigned char> slot(static_cast<size_t>(in_bufferLength + 2 * GUARD), UNWRITTEN);
        std::memset(slot.data(), GUARD_BYTE, GUARD);
        std::memset(slot.data() + GUARD + in_bufferLength, GUARD_BYTE, GUARD);
        return slot;
    }

    std::vector<BulkRowOutcome> ConvertOneByOne(const BulkCellSpec& in_spec,
                                                const std::vector<BulkSourceValue>& in_values)
    {
        using namespace Tavro::Support;
        std::vector<BulkRowOutcome> outcomes;
        std::vector<unsigned char> probe(1);
        const int64_t bufferLength = GetSqlToCTargetLength(*Buffer(in_spec, probe).GetMetadata());
        SqlTypeMetadata& sqlMeta = SqlMeta(in_spec);
        for (const BulkSourceValue& value : in_values)
        {
            BulkRowOutcome outcome;
            outcome.m_slot = FreshSlot(bufferLength);
            AutoPtr<SqlData> data = m_holders.m_dataFactory.CreateNewSqlData(&sqlMeta);
            data->SetNull(value.m_isNull);
            if (!value.m_isNull)
            {
                data->SetLength(static_cast<uint32_t>(value.m_bytes.size()));
                std::memcpy(data->GetBuffer(), value.m_bytes.data(), value.m_bytes.size());
            }
            std::vector<unsigned char> unused(1);
            SqlCData& target = Buffer(in_spec, unused);
            target.SetData(outcome.m_slot.data() + GUARD);
            try
            {
                AutoPtr<ISqlToCConverter> converter =
                    m_converters.CreateNewSqlToCConverter(*data, target, &m_warnings);
                AutoPtr<ConversionResult> result = converter->Convert(*data, target);
                outcome.m_length = target.IsNull() ? -1 : static_cast<int64_t>(target.GetConvertedLength());
                if (!result.IsNull())
                {
                    outcome.m_key = result->GetMessageKey().GetAsUTF8();
                    outcome.m_state = result->GetConversionState();
                }
            }
            catch (const ErrorException& in_error)
            {
                outcome.m_raised = in_error.GetMessageKeyOrText().GetAsUTF8();
            }
            outcomes.push_back(std::move(outcome));
        }
        return outcomes;
    }

    std::vector<BulkRowOutcome> ConvertInBulk(const BulkCellSpec& in_spec,
                                              const std::vector<BulkSourceValue>& in_values, BulkLayout in_layout,
                                              const Tavro::DSI::SqlToCBulkBuilderTable& in_table)
    {
        using namespace Tavro::Support;
        std::vector<unsigned char> unused(1);
        const SqlCTypeMetadata& cMeta = *Buffer(in_spec, unused).GetMetadata();
        const SqlTypeMetadata& sqlMeta = SqlMeta(in_spec);
        Tavro::DSI::DSISqlToCBulkConverterFactory factory(m_connection, in_table);
        AutoPtr<ISqlToCBulkConverter> converter = factory.Create(sqlMeta, cMeta, m_warnings);
        EXPECT_FALSE(converter.IsNull()) << in_spec;
        if (converter.IsNull())
        {
            return {};
        }
        const int64_t bufferLength = GetSqlToCTargetLength(cMeta);
        const int64_t slotSize = bufferLength + 2 * GUARD;
        // Row-wise: slot and length entry side by side, the entry aligned.
        const int64_t rowSize = (slotSize + 7) / 8 * 8 + 8;
        const bool rowWise = BulkLayout::ROW_WISE == in_layout;
        const int64_t valueStride = rowWise ? rowSize : slotSize;
        const int64_t lengthStride = rowWise ? rowSize : 8;
        const size_t rows = in_values.size();
        const std::vector<unsigned char> fresh = FreshSlot(bufferLength);
        // Row-wise, one arena of rows; column-wise, the values after each
        // other and the length entries in an array of their own.
        std::vector<int64_t> arena(static_cast<size_t>(rowSize / 8) * rows + 1, 0);
        std::vector<unsigned char> columnValues(static_cast<size_t>(slotSize) * rows + 1);
        std::vector<int64_t> columnLengths(rows + 1, 0);
        unsigned char* const valueBase = rowWise ? reinterpret_cast<unsigned char*>(arena.data()) : columnValues.data();
        unsigned char* const lengths = rowWise ? reinterpret_cast<unsigned char*>(arena.data()) + rowSize - 8
                                               : reinterpret_cast<unsigned char*>(columnLengths.data());
        for (size_t row = 0; row < rows; ++row)
        {
            std::memcpy(valueBase + static_cast<int64_t>(row) * valueStride, fresh.data(), fresh.size());
        }

        std::vector<AbstractColumnSegment::ValuePair> pairs;
        for (const BulkSourceValue& value : in_values)
        {
            pairs.push_back({value.m_bytes.data(),
                             value.m_isNull ? AbstractColumnSegment::NULL_LENGTH
                                            : static_cast<int64_t>(value.m_bytes.size())});
        }
        std::vector<std::string> raised(rows);
        RecordingBulkListener listener(1);
        size_t first = 0;
        while (first < rows)
        {
            AbstractColumnSegment segment{};
            segment.m_kind = AbstractColumnSegment::PAIR;
            segment.m_rowCount = rows - first;
            segment.m_pairs = pairs.data() + first;
            try
            {
                converter->Convert(segment, valueBase + static_cast<int64_t>(first) * valueStride + GUARD,
                                   bufferLength, valueStride,
                                   reinterpret_cast<int64_t*>(lengths + static_cast<int64_t>(first) * lengthStride),
                                   lengthStride, listener);
                first = rows;
            }
            catch (const ErrorException& in_error)
            {
                // The counter stands on the failing row; carry on after it.
                const size_t failed = static_cast<size_t>(listener.m_counter - 1);
                raised[failed] = in_error.GetMessageKeyOrText().GetAsUTF8();
                first = failed + 1;
                listener.m_counter = first + 1;
            }
        }

        std::vector<BulkRowOutcome> outcomes(rows);
        for (size_t row = 0; row < rows; ++row)
        {
            BulkRowOutcome& outcome = outcomes[row];
            const unsigned char* slot = valueBase + static_cast<int64_t>(row) * valueStride;
            outcome.m_slot.assign(slot, slot + slotSize);
            std::memcpy(&outcome.m_length, lengths + static_cast<int64_t>(row) * lengthStride, sizeof(int64_t));
            outcome.m_raised = raised[row];
        }
        for (const BulkPost& post : listener.m_posts)
        {
            outcomes.at(static_cast<size_t>(post.m_row - 1)).m_key = post.m_key;
            outcomes.at(static_cast<size_t>(post.m_row - 1)).m_state = post.m_state;
        }
        return outcomes;
    }

    PlatformForConversions m_platform;
    SqlToCHolders m_holders;
    SilentListener m_warnings;
    Tavro::Support::SqlConverterFactory m_converters;
    Tavro::Support::TypeConversionInfo m_info;
    TypeInfoConnection m_connection;
};

/// The buffer of a row's slot, without its guards.
inline std::string BufferOf(const BulkRowOutcome& in_row, size_t in_bytes)
{
    const auto start = in_row.m_slot.begin() + BulkCrossCheck::GUARD;
    return std::string(start, start + static_cast<int64_t>(in_bytes));
}

/// Whether nothing was written between the slot's guards.
inline bool Untouched(const BulkRowOutcome& in_row)
{
    for (size_t byte = BulkCrossCheck::GUARD; byte + BulkCrossCheck::GUARD < in_row.m_slot.size(); ++byte)
    {
        if (BulkCrossCheck::UNWRITTEN != in_row.m_slot[byte])
        {
            return false;
        }
    }
    return true;
}

/// Out of range: the shared result posted, the length stored and nothing
/// written.
inline void ExpectOutOfRangeUntouched(const BulkRowOutcome& in_row, int64_t in_length)
{
    EXPECT_EQ(Tavro::Support::CONV_NUMERIC_OUT_OF_RANGE, in_row.m_state);
    EXPECT_EQ(in_length, in_row.m_length);
    EXPECT_TRUE(Untouched(in_row));
}

/// The layout of a cell's n-th configuration: the two in turn.
inline BulkLayout AlternateLayout(int in_configuration)
{
    return 0 == in_configuration % 2 ? BulkLayout::COLUMN_WISE : BulkLayout::ROW_WISE;
}

/// Every text buffer length up to in_maxUnits code units of in_unit bytes,
/// each with one byte less for wide units, and a large one.
inline std::vector<int64_t> TextBufferLengths(int64_t in_unit, int64_t in_maxUnits, int64_t in_large)
{
    std::vector<int64_t> lengths;
    for (int64_t units = 0; units <= in_maxUnits; ++units)
    {
        lengths.push_back(units * in_unit);
        if (1 < in_unit && 0 < units)
        {
            lengths.push_back(units * in_unit - 1);
        }
    }
    lengths.push_back(in_large);
    return lengths;
}

/// The wide encodings of the driver manager and of the buffer.
struct BulkWideForm
{
    const char* m_name;
    Tavro::Support::EncodingType m_driverManager;
    Tavro::Support::EncodingType m_buffer;
};

/// UTF-16LE, UTF-32LE, and a UTF-32BE buffer under a UTF-16LE driver manager.
inline auto BulkWideForms()
{
    using namespace Tavro::Support;
    return ::testing::Values(BulkWideForm{"Utf16", ENC_UTF_16LE, ENC_UTF_16LE},
                             BulkWideForm{"Utf32", ENC_UTF_32LE, ENC_UTF_32LE},
                             BulkWideForm{"Utf32BigEndianBuffer", ENC_UTF_16LE, ENC_UTF_32BE});
}

inline std::string BulkWideFormName(const ::testing::TestParamInfo<BulkWideForm>& in_info)
{
    return in_info.param.m_name;
}

/// The cells of the rows in_firstSql to in_lastSql in the table of the rows
/// switched on, each checked to be there exactly when the per-value table
/// has it.
inline int CountSwitchedOnCells(int32_t in_firstSql, int32_t in_lastSql)
{
    const Tavro::DSI::SqlToCBulkBuilderTable& table = Tavro::DSI::GetSqlToCBulkBuilderTable();
    int cells = 0;
    for (int32_t sql = in_firstSql; sql <= in_lastSql; ++sql)
    {
        for (int32_t c = 0; c < Tavro::Support::TDW_TYPE_COUNT; ++c)
        {
            const bool hasCell = Tavro::DSI::SqlToCBulkCells::Holds(sql, c);
            EXPECT_EQ(hasCell, nullptr != table[sql][c]) << "SQL " << sql << " to C " << c;
            cells += nullptr != table[sql][c] ? 1 : 0;
        }
    }
    return cells;
}

/// Calls in_check(sql, c) for every cell of the rows in_firstSql to
/// in_lastSql, expecting rows compared from each; returns the cells.
template <class Check>
int CheckEveryCell(int32_t in_firstSql, int32_t in_lastSql, Check in_check)
{
    int cells = 0;
    for (int32_t sql = in_firstSql; sql <= in_lastSql; ++sql)
    {
        for (int32_t c = 0; c <= Tavro::Support::TDW_C_GUID; ++c)
        {
            if (!Tavro::DSI::SqlToCBulkCells::Holds(sql, c))
            {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "SQL " << sql << " to C " << c);
            EXPECT_LT(0u, in_check(sql, c));
            ++cells;
        }
    }
    return cells;
}

/// A multi-field interval target refuses the first and third of the rows
/// (a value, NULL, a value) with 22015 on their rows, their buffers
/// untouched and the length the structure's; the NULL posts nothing.
inline void ExpectRefusedAroundANull(const std::vector<BulkRowOutcome>& in_rows)
{
    ASSERT_EQ(3u, in_rows.size());
    for (const size_t row : {0u, 2u})
    {
        EXPECT_EQ(Tavro::Support::CONV_INTERVAL_FIELD_OVERFLOW, in_rows[row].m_state);
        EXPECT_EQ(28, in_rows[row].m_length);
        EXPECT_TRUE(Untouched(in_rows[row]));
    }
    EXPECT_EQ(-1, in_rows[1].m_length);
    EXPECT_EQ(-1, in_rows[1].m_state);
}

} // namespace FerrowTest
