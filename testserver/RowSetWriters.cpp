/*
 * Turns rows of the result table into the Thrift form a client can read, and picks that form for
 * each request. ChooseRowSetWriter tries Arrow first, as links or as batches, and falls back to
 * the two writers defined here, which are shared by all results. Both of these find the Thrift
 * member for a SQL type through MemberOf, so a type travels the same way in either form, except
 * that rows carry bytes as strings and can carry SMALLINT as a 32-bit value. A NULL is a bit
 * beside the values in columns and an absent value in rows.
 */
#include "RowSetWriters.h"

#include "ArrowRowSetWriter.h"
#include "ResultLinkWriter.h"

namespace FerrowTestServer {

namespace {

// Builds one column of numbers or booleans, with convert turning a cell into its value. The bitmap
// holds one bit per row, lowest bit first, counted from begin and not from the start of the table.
template <class Column, class Convert>
Column FillColumn(const ResultTable& table, std::size_t column, std::size_t begin, std::size_t end, Convert convert)
{
    Column out;
    // Rounds up to whole bytes: 10 rows need (10 + 7) / 8 = 2 bytes, an empty page none. All bits
    // start at zero, so only NULL rows have to touch the bitmap.
    out.nulls.assign((end - begin + 7) / 8, '\0');
    out.values.reserve(end - begin);
    for (std::size_t r = begin; r < end; ++r)
    {
        const Cell& cell = table.rows[r][column];
        if (cell.IsNull())
        {
            // With begin at 100, row 109 has offset 9: byte 9 / 8 = 1 and bit 9 % 8 = 1, so the
            // value 2 is or-ed into the second byte.
            out.nulls[(r - begin) / 8] = static_cast<char>(out.nulls[(r - begin) / 8] | (1 << ((r - begin) % 8)));
            // A NULL still takes a slot, filled with the type's zero value, because values are
            // matched to rows by position. Without it every later value of the page would move up
            // by one row.
            out.values.push_back(decltype(convert(cell))());
        }
        else
        {
            out.values.push_back(convert(cell));
        }
    }
    return out;
}

// A column of text or bytes: each value goes into a string that a page sent
// before left for this thread to use again, instead of a new one.
template <class Column>
Column FillTextColumn(const ResultTable& table, std::size_t column, std::size_t begin, std::size_t end,
                      const SparkType& type)
{
    Column out;
    out.nulls.assign((end - begin + 7) / 8, '\0');
    out.values.reserve(end - begin);
    // Text that SQLite holds as it is shown needs no conversion.
    const bool isAsStored = type.id != hive::TTypeId::TIMESTAMP_TYPE && type.id != hive::TTypeId::DECIMAL_TYPE;
    for (std::size_t r = begin; r < end; ++r)
    {
        const Cell& cell = table.rows[r][column];
        // Appended before the NULL test, so that a NULL takes a place among the values too and
        // positions stay in step with the bitmap.
        std::string& value = out.values.AppendRecycled();
        if (cell.IsNull())
        {
            out.nulls[(r - begin) / 8] = static_cast<char>(out.nulls[(r - begin) / 8] | (1 << ((r - begin) % 8)));
        }
        else if (isAsStored && (cell.kind == Cell::Kind::Text || cell.kind == Cell::Kind::Blob))
        {
            value.assign(cell.bytes);
        }
        else
        {
            // Timestamps, decimals and cells that are stored neither as text nor as bytes are
            // formatted for the declared type, such as a number held in a STRING column.
            value = CellText(cell, type);
        }
    }
    return out;
}

// Writes a page as one Thrift column per result column. It has no fields, so one instance can
// serve many results at a time.
class ColumnarWriter : public RowSetWriter
{
public:
    hive::TSparkRowSetType::type Format() const override { return hive::TSparkRowSetType::COLUMN_BASED_SET; }

    void Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin, std::size_t end,
               hive::TRowSet& set) const override
    {
        // The list is filled in place and not through a setter, so its flag is set by hand; Thrift
        // does not send an optional field whose flag is false. A page without rows still gets its
        // columns, each of them empty.
        set.__isset.columns = true;
        for (std::size_t c = 0; c < types.size(); ++c)
        {
            set.columns.push_back(WriteColumn(table, types[c], c, begin, end));
        }
    }

private:
    // Fills exactly one member of the column and raises that member's flag, which a plain
    // assignment does not do. The flag is also what tells the client which member to read.
    static hive::TColumn WriteColumn(const ResultTable& table, const SparkType& type, std::size_t c, std::size_t begin,
                                     std::size_t end)
    {
        // The values are moved in: the generated setters would copy a whole
        // page of them.
        hive::TColumn column;
        // There is no default case: a new ValueMember needs a case here and in
        // RowBasedWriter::WriteValue, or the column would go out with no member set.
        switch (MemberOf(type.id))
        {
        case ValueMember::Bool:
            column.boolVal = FillColumn<hive::TBoolColumn>(table, c, begin, end, CellBool);
            column.__isset.boolVal = true;
            break;
        case ValueMember::Byte:
            // The lambda's return type matters twice: it narrows the integer to the member's
            // width, and FillColumn derives the filler for NULL rows from it.
            column.byteVal = FillColumn<hive::TByteColumn>(
                table, c, begin, end, [](const Cell& cell) { return static_cast<std::int8_t>(CellInteger(cell)); });
            column.__isset.byteVal = true;
            break;
        case ValueMember::I16:
            column.i16Val = FillColumn<hive::TI16Column>(
                table, c, begin, end, [](const Cell& cell) { return static_cast<std::int16_t>(CellInteger(cell)); });
            column.__isset.i16Val = true;
            break;
        case ValueMember::I32:
            column.i32Val = FillColumn<hive::TI32Column>(
                table, c, begin, end, [](const Cell& cell) { return static_cast<std::int32_t>(CellInteger(cell)); });
            column.__isset.i32Val = true;
            break;
        case ValueMember::I64:
            column.i64Val = FillColumn<hive::TI64Column>(table, c, begin, end, CellInteger);
            column.__isset.i64Val = true;
            break;
        case ValueMember::Double:
            column.doubleVal = FillColumn<hive::TDoubleColumn>(table, c, begin, end, CellDouble);
            column.__isset.doubleVal = true;
            break;
        case ValueMember::Binary:
            column.binaryVal = FillTextColumn<hive::TBinaryColumn>(table, c, begin, end, type);
            column.__isset.binaryVal = true;
            break;
        case ValueMember::String:
            column.stringVal = FillTextColumn<hive::TStringColumn>(table, c, begin, end, type);
            column.__isset.stringVal = true;
            break;
        }
        return column;
    }
};

// Writes a page as one TRow per row, each with a value for every result column in the order of
// types.
class RowBasedWriter : public RowSetWriter
{
public:
    // in_smallIntInI32Val: SMALLINT cells travel in i32Val, as some servers send them.
    explicit RowBasedWriter(bool in_smallIntInI32Val) : m_smallIntInI32Val(in_smallIntInI32Val) {}

    hive::TSparkRowSetType::type Format() const override { return hive::TSparkRowSetType::ROW_BASED_SET; }

    void Write(const ResultTable& table, const std::vector<SparkType>& types, std::size_t begin, std::size_t end,
               hive::TRowSet& set) const override
    {
        for (std::size_t r = begin; r < end; ++r)
        {
            hive::TRow row;
            for (std::size_t c = 0; c < types.size(); ++c)
            {
                row.colVals.push_back(WriteValue(table.rows[r][c], types[c], m_smallIntInI32Val));
            }
            set.rows.push_back(std::move(row));
        }
    }

private:
    // A NULL is the type's member without its value.
    template <class Value, class Convert>
    static Value Fill(const Cell& cell, Convert convert)
    {
        Value value;
        if (!cell.IsNull())
        {
            value.__set_value(convert(cell));
        }
        return value;
    }

    // The __set_ calls mark the chosen member even when the cell is NULL. The client so still sees
    // the type of the value, and the missing value inside tells it of the NULL.
    static hive::TColumnValue WriteValue(const Cell& cell, const SparkType& type, bool smallIntInI32Val)
    {
        hive::TColumnValue value;
        ValueMember member = MemberOf(type.id);
        // Switching the member, not the cell, sends SMALLINT through the I32 case with its cast to
        // 32 bits. Other types keep their member.
        if (smallIntInI32Val && ValueMember::I16 == member)
        {
            member = ValueMember::I32;
        }
        switch (member)
        {
        case ValueMember::Bool:
            value.__set_boolVal(Fill<hive::TBoolValue>(cell, CellBool));
            break;
        case ValueMember::Byte:
            value.__set_byteVal(
                Fill<hive::TByteValue>(cell, [](const Cell& c) { return static_cast<std::int8_t>(CellInteger(c)); }));
            break;
        case ValueMember::I16:
            value.__set_i16Val(
                Fill<hive::TI16Value>(cell, [](const Cell& c) { return static_cast<std::int16_t>(CellInteger(c)); }));
            break;
        case ValueMember::I32:
            value.__set_i32Val(
                Fill<hive::TI32Value>(cell, [](const Cell& c) { return static_cast<std::int32_t>(CellInteger(c)); }));
            break;
        case ValueMember::I64:
            value.__set_i64Val(Fill<hive::TI64Value>(cell, CellInteger));
            break;
        case ValueMember::Double:
            value.__set_doubleVal(Fill<hive::TDoubleValue>(cell, CellDouble));
            break;
        case ValueMember::Binary: // row-based sets carry bytes as strings
        case ValueMember::String:
            // Capturing type by reference is enough, as Fill calls the lambda before it returns
            // and does not keep it.
            value.__set_stringVal(Fill<hive::TStringValue>(cell, [&type](const Cell& c) { return CellText(c, type); }));
            break;
        }
        return value;
    }

    bool m_smallIntInI32Val;
};

} // namespace

// A null request skips the Arrow forms and is decided by the protocol alone. Each optional field
// of the request is tested for being set before its value counts, so a client that does not
// mention an ability is taken not to have it.
std::shared_ptr<const RowSetWriter> ChooseRowSetWriter(std::int32_t protocol, const hive::TExecuteStatementReq* request,
                                                       const std::vector<SparkType>& types,
                                                       const ServerOptions& options)
{
    if (nullptr != request && request->__isset.canReadArrowResult && request->canReadArrowResult &&
        HasArrowTypes(types))
    {
        ArrowWriteOptions arrow;
        // Zero or less becomes one row, so a batch is never asked to hold no rows.
        arrow.batchRows = options.arrowBatchRows > 0 ? static_cast<std::size_t>(options.arrowBatchRows) : 1;
        arrow.lz4 = request->__isset.canDecompressLZ4Result && request->canDecompressLZ4Result;
        arrow.timestampAsString = options.arrowTimestampAsString;
        // Links are considered only inside the Arrow branch, because the linked files hold Arrow
        // streams. They need both a base URL in the options and a client that says it can
        // download; otherwise the batches go into the reply itself.
        if (!options.resultLinks.baseUrl.empty() && request->__isset.canDownloadResult && request->canDownloadResult)
        {
            return std::make_shared<const ResultLinkWriter>(arrow, options.resultLinks);
        }
        return std::make_shared<const ArrowRowSetWriter>(arrow);
    }
    // One instance of each serves the whole process. That works because Write is const and they
    // hold no state that changes; a writer that gained some could no longer be shared between
    // sessions.
    static const auto columnar = std::make_shared<const ColumnarWriter>();
    static const auto rowBased = std::make_shared<const RowBasedWriter>(false);
    static const auto rowBasedSmallIntInI32 = std::make_shared<const RowBasedWriter>(true);
    if (protocol >= hive::TProtocolVersion::HIVE_CLI_SERVICE_PROTOCOL_V6)
    {
        return columnar;
    }
    // The SMALLINT option has an effect only on this path, below protocol V6; columns carry such
    // cells in i16Val whatever it says.
    return options.fetch.smallIntInI32Val ? rowBasedSmallIntInI32 : rowBased;
}

} // namespace FerrowTestServer
