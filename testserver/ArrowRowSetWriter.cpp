/*
 * Turns a range of result rows into Arrow IPC bytes. FormatOf picks a column's Arrow type and
 * buffer layout, WriteColumn packs its cells into buffers, and Encapsulate puts the length prefix
 * before the flatbuffers metadata and the body. ArrowStream adds a schema message in front and an
 * end marker behind, while ArrowRowSetWriter::Write hands out bare batches, so their reader needs
 * the schema from elsewhere. Metadata and body are matched by order alone, so columns, nodes and
 * buffers have to be appended in one sequence.
 */
#include "ArrowRowSetWriter.h"

#include "ArrowFormat_generated.h"

#include <lz4frame.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace FerrowTestServer {

namespace {

namespace fa = FerrowArrow;

enum class Layout
{
    Bits,     // boolean
    Fixed,    // fixed-width values
    Variable, // offsets and data
};

struct ColumnFormat
{
    fa::Type type = fa::Type_NONE;
    Layout layout = Layout::Fixed;
    std::size_t width = 0; // bytes per value of a fixed-width column
};

// The one place that maps a Spark type to Arrow; the schema and the batches both ask it with the
// same options, so they agree on a column's buffers. Type_NONE marks a type without an Arrow form,
// which HasArrowTypes looks for.
ColumnFormat FormatOf(const SparkType& type, const ArrowWriteOptions& options)
{
    using T = hive::TTypeId;
    switch (type.id)
    {
    case T::BOOLEAN_TYPE:
        return {fa::Type_Bool, Layout::Bits, 0};
    case T::TINYINT_TYPE:
        return {fa::Type_Int, Layout::Fixed, 1};
    case T::SMALLINT_TYPE:
        return {fa::Type_Int, Layout::Fixed, 2};
    case T::INT_TYPE:
        return {fa::Type_Int, Layout::Fixed, 4};
    case T::BIGINT_TYPE:
        return {fa::Type_Int, Layout::Fixed, 8};
    case T::FLOAT_TYPE:
        return {fa::Type_FloatingPoint, Layout::Fixed, 4};
    case T::DOUBLE_TYPE:
        return {fa::Type_FloatingPoint, Layout::Fixed, 8};
    case T::DATE_TYPE:
        return {fa::Type_Date, Layout::Fixed, 4};
    case T::TIMESTAMP_TYPE:
        // As text a timestamp needs offsets and data, as a number 8 bytes a value, so the option
        // changes the number of buffers as well as the type.
        return options.timestampAsString ? ColumnFormat{fa::Type_Utf8, Layout::Variable, 0}
                                         : ColumnFormat{fa::Type_Time, Layout::Fixed, 8};
    case T::BINARY_TYPE:
        return {fa::Type_Binary, Layout::Variable, 0};
    case T::NULL_TYPE:
    case T::INTERVAL_YEAR_MONTH_TYPE:
    case T::INTERVAL_DAY_TIME_TYPE:
    case T::TIMESTAMPLOCALTZ_TYPE:
        return {fa::Type_NONE, Layout::Fixed, 0};
    default: // strings, decimals, CHAR, VARCHAR and complex values as text
        return {fa::Type_Utf8, Layout::Variable, 0};
    }
}

// Union() drops the table's own type, so the caller has to store format.type beside the offset for
// a reader to know which table it is.
flatbuffers::Offset<void> TypeTable(flatbuffers::FlatBufferBuilder& builder, const ColumnFormat& format)
{
    switch (format.type)
    {
    case fa::Type_Bool:
        return fa::CreateBool(builder).Union();
    case fa::Type_Int:
        // Arrow wants the width in bits and the sign: a SMALLINT of width 2 becomes a signed
        // 16-bit Int.
        return fa::CreateInt(builder, static_cast<std::int32_t>(format.width * 8), true).Union();
    case fa::Type_FloatingPoint:
        return fa::CreateFloatingPoint(builder, 4 == format.width ? fa::Precision_SINGLE : fa::Precision_DOUBLE)
            .Union();
    case fa::Type_Date:
        return fa::CreateDate(builder, fa::DateUnit_DAY).Union();
    case fa::Type_Time:
        return fa::CreateTime(builder, fa::TimeUnit_MICROSECOND, 64).Union();
    case fa::Type_Binary:
        return fa::CreateBinary(builder).Union();
    default:
        return fa::CreateUtf8(builder).Union();
    }
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // An era is 400 years or 146097 days. The y - 399 makes the division round down for negative
    // years: year -1 falls in era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 in this count. That date has y = 1969, era 4, yoe
    // 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t DaysOf(const std::string& text)
{
    int y = 1970, m = 1, d = 1;
    // Text after the third number is not looked at, so MicrosecondsOf can pass a whole timestamp.
    // Fewer than three numbers throw.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3)
    {
        throw std::invalid_argument("not a date: " + text);
    }
    return DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

// Microseconds since 1970-01-01 00:00:00 of "YYYY-MM-DD HH:MM:SS[.ffffff]".
std::int64_t MicrosecondsOf(const std::string& text)
{
    int hour = 0, minute = 0, second = 0;
    char fraction[16] = {0};
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
    {
        // Parts that are missing keep their zeros, so a date without a time is midnight.
        std::sscanf(text.c_str() + blank + 1, "%d:%d:%d.%9[0-9]", &hour, &minute, &second, fraction);
    }
    // The fraction is cut or filled to six digits before it is read as a number: "5" becomes
    // 500000 and "1234567" becomes 123456.
    std::string digits = std::string(fraction).substr(0, 6);
    digits.resize(6, '0');
    // The fraction is added even before 1970, where the seconds are negative: 1969-12-31
    // 23:59:59.5 is -1000000 + 500000 = -500000.
    return (DaysOf(text) * 86400 + hour * 3600 + minute * 60 + second) * 1000000 + std::stoll(digits);
}

// The body of a batch, its buffers 8-byte aligned, and their descriptions.
class Body
{
public:
    void Add(const std::string& bytes)
    {
        // The offset is taken before the bytes are appended, and the length leaves the padding
        // out. After a buffer of 3 bytes at offset 0 the next one starts at 8.
        buffers.emplace_back(static_cast<std::int64_t>(data.size()), static_cast<std::int64_t>(bytes.size()));
        data += bytes;
        data.resize((data.size() + 7) / 8 * 8, '\0');
    }

    std::string data;
    std::vector<fa::Buffer> buffers;
};

// Copies the value's bytes as they lie in memory, so the output is little-endian, as the schema
// declares, on a little-endian host.
template <class T>
void Append(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

void AppendFixed(std::string& out, const Cell& cell, const SparkType& type, std::size_t width)
{
    using Id = hive::TTypeId;
    if (cell.IsNull())
    {
        // A null still takes up its width, since a reader finds row i at i * width; the validity
        // bitmap tells it from a real zero.
        out.append(width, '\0');
        return;
    }
    switch (type.id)
    {
    case Id::FLOAT_TYPE:
        Append(out, static_cast<float>(CellDouble(cell)));
        return;
    case Id::DOUBLE_TYPE:
        Append(out, CellDouble(cell));
        return;
    case Id::DATE_TYPE:
        Append(out, static_cast<std::int32_t>(DaysOf(CellText(cell, type))));
        return;
    case Id::TIMESTAMP_TYPE:
        Append(out, MicrosecondsOf(CellText(cell, type)));
        return;
    default: {
        const std::int64_t value = CellInteger(cell);
        out.append(reinterpret_cast<const char*>(&value), width); // little-endian: the low bytes
        return;
    }
    }
}

// Adds one node and two or three buffers for rows [begin, end). The texts "ab", NULL, "c" give
// validity bits 101, offsets 0, 2, 2, 3 and data "abc", in buffers of 1, 16 and 3 bytes at offsets
// 0, 8 and 24.
void WriteColumn(const ResultTable& table, std::size_t c, const SparkType& type, const ColumnFormat& format,
                 std::size_t begin, std::size_t end, Body& body, std::vector<fa::FieldNode>& nodes)
{
    const std::size_t count = end - begin;
    std::string validity((count + 7) / 8, '\0');
    std::string values;
    std::string data;
    std::int64_t nulls = 0;
    if (Layout::Bits == format.layout)
    {
        values.assign((count + 7) / 8, '\0');
    }
    if (Layout::Variable == format.layout)
    {
        // Offsets number one more than the rows: value i lies between offsets i and i + 1, so the
        // first has to be 0 before any row is added.
        Append(values, std::int32_t{0});
    }
    for (std::size_t r = begin; r < end; ++r)
    {
        const Cell& cell = table.rows[r][c];
        // Bits and offsets count from the batch's first row, not the table's.
        const std::size_t i = r - begin;
        if (cell.IsNull())
        {
            ++nulls;
        }
        else
        {
            // Bits run from the lowest up: row 10 of the batch sets bit 2 of byte 1.
            validity[i / 8] = static_cast<char>(validity[i / 8] | (1 << (i % 8)));
        }
        switch (format.layout)
        {
        case Layout::Bits:
            if (!cell.IsNull() && CellBool(cell))
            {
                values[i / 8] = static_cast<char>(values[i / 8] | (1 << (i % 8)));
            }
            break;
        case Layout::Fixed:
            AppendFixed(values, cell, type, format.width);
            break;
        case Layout::Variable:
            if (!cell.IsNull())
            {
                data += CellText(cell, type);
            }
            // A null repeats the last offset and so has length 0.
            Append(values, static_cast<std::int32_t>(data.size()));
            break;
        }
    }
    nodes.emplace_back(static_cast<std::int64_t>(count), nulls);
    // Arrow lets a column without nulls leave its bitmap empty, but the buffer's entry has to
    // stay, or the reader would take the values for the bitmap.
    body.Add(0 == nulls ? std::string() : validity);
    body.Add(values);
    if (Layout::Variable == format.layout)
    {
        body.Add(data);
    }
}

// The continuation marker, the metadata's length, the metadata padded to 8
// bytes, and the body.
std::string Encapsulate(flatbuffers::FlatBufferBuilder& builder, const std::string& body)
{
    std::string metadata(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
    // The prefix is 8 bytes, so metadata padded to a multiple of 8 lets the body start on such a
    // boundary too. The length written below includes the padding.
    metadata.resize((metadata.size() + 7) / 8 * 8, '\0');
    std::string message;
    Append(message, std::uint32_t{0xFFFFFFFFu});
    Append(message, static_cast<std::uint32_t>(metadata.size()));
    return message + metadata + body;
}

std::string SchemaMessage(const ResultTable& table, const std::vector<SparkType>& types,
                          const ArrowWriteOptions& options)
{
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<fa::Field>> fields;
    for (std::size_t c = 0; c < types.size(); ++c)
    {
        const ColumnFormat format = FormatOf(types[c], options);
        // Flatbuffers cannot nest objects under construction, so the name and the type are
        // finished before CreateField starts the table that refers to them.
        const auto name = builder.CreateString(table.columns[c].name);
        const auto type = TypeTable(builder, format);
        fields.push_back(fa::CreateField(builder, name, true, format.type, type));
    }
    const auto schema = fa::CreateSchema(builder, fa::Endianness_Little, builder.CreateVector(fields));
    builder.Finish(fa::CreateMessage(builder, fa::MetadataVersion_V5, fa::MessageHeader_Schema, schema.Union(), 0));
    return Encapsulate(builder, std::string());
}

} // namespace

bool HasArrowTypes(const std::vector<SparkType>& types)
{
    for (const SparkType& type : types)
    {
        // Default options will do, because they only choose between two Arrow types for TIMESTAMP
        // and neither is Type_NONE.
        if (fa::Type_NONE == FormatOf(type, ArrowWriteOptions()).type)
        {
            return false;
        }
    }
    return true;
}

std::string ArrowRecordBatchMessage(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                                    std::size_t end, const ArrowWriteOptions& options)
{
    Body body;
    std::vector<fa::FieldNode> nodes;
    for (std::size_t c = 0; c < types.size(); ++c)
    {
        WriteColumn(table, c, types[c], FormatOf(types[c], options), begin, end, body, nodes);
    }
    flatbuffers::FlatBufferBuilder builder;
    const auto batch = fa::CreateRecordBatch(builder, static_cast<std::int64_t>(end - begin),
                                             builder.CreateVectorOfStructs(nodes),
                                             builder.CreateVectorOfStructs(body.buffers));
    // The body's length goes into the metadata, so the columns have to be written before the
    // message is built.
    builder.Finish(fa::CreateMessage(builder, fa::MetadataVersion_V5, fa::MessageHeader_RecordBatch, batch.Union(),
                                     static_cast<std::int64_t>(body.data.size())));
    return Encapsulate(builder, body.data);
}

std::string ArrowStream(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                        std::size_t end, const ArrowWriteOptions& options)
{
    std::string stream = SchemaMessage(table, types, options);
    // A step of 0 would never end the loop. An empty range writes no batch, just the schema and
    // the end marker.
    const std::size_t step = options.batchRows > 0 ? options.batchRows : 1;
    for (std::size_t at = begin; at < end; at += step)
    {
        stream += ArrowRecordBatchMessage(table, types, at, std::min(end, at + step), options);
    }
    // A continuation marker followed by metadata length 0 ends an IPC stream.
    Append(stream, std::uint32_t{0xFFFFFFFFu});
    Append(stream, std::uint32_t{0});
    return stream;
}

std::string Lz4Frame(const std::string& bytes)
{
    // LZ4F_compressFrame wants room for the worst case up front; the frame is cut to its real size
    // afterwards.
    std::string frame(LZ4F_compressFrameBound(bytes.size(), nullptr), '\0');
    const std::size_t size = LZ4F_compressFrame(&frame[0], frame.size(), bytes.data(), bytes.size(), nullptr);
    // The result is a size or an error code in the same integer, so it is tested before it is used
    // as a size.
    if (LZ4F_isError(size))
    {
        throw std::runtime_error(LZ4F_getErrorName(size));
    }
    frame.resize(size);
    return frame;
}

void ArrowRowSetWriter::Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin,
                              std::size_t end, hive::TRowSet& set) const
{
    // Set even when the range is empty, so that the reply still carries an Arrow list, with no
    // batch in it.
    set.__isset.arrowBatches = true;
    const std::size_t step = m_options.batchRows > 0 ? m_options.batchRows : 1;
    for (std::size_t at = begin; at < end; at += step)
    {
        const std::size_t stop = std::min(end, at + step);
        hive::TSparkArrowBatch batch;
        batch.batch = ArrowRecordBatchMessage(table, types, at, stop, m_options);
        if (m_options.lz4)
        {
            // Compression covers the whole message, its length prefix included, and each batch is
            // a frame of its own that can be unpacked alone.
            batch.batch = Lz4Frame(batch.batch);
        }
        batch.rowCount = static_cast<std::int64_t>(stop - at);
        set.arrowBatches.push_back(std::move(batch));
    }
}

} // namespace FerrowTestServer
