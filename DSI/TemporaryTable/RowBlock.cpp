// Row blocks of temporary tables, plain or compressed column by column.
#include "DSI/TemporaryTable/RowBlock.h"

#include "DSI/DSIException.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/TemporaryTable/RowProperties.h"
#include "Support/Exceptions/InternalErrors.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/trace.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tavro {
namespace DSI {

using Support::COLTYPE;
using Support::tavro_wstring;

namespace {

// The most rows one block takes.
constexpr uint64_t MaxBlockRows = 4000000000u;

// An empty value has an address; NULL has none.
const unsigned char g_emptyCell = 0;

// Picks the encoder's column type. Fixed-width numbers get their own type, with signedness
// counting for integers only: SQL type 4 gives U32 or I32. Everything else becomes ETC, where the
// length passed with each cell counts.
COLTYPE SlickColumnType(int16_t in_sqlType, bool in_isUnsigned)
{
    switch (in_sqlType)
    {
        case -7: // SQL_BIT
            return Support::U08;
        case -6: // SQL_TINYINT
            return in_isUnsigned ? Support::U08 : Support::I08;
        case 5: // SQL_SMALLINT
            return in_isUnsigned ? Support::U16 : Support::I16;
        case 4: // SQL_INTEGER
            return in_isUnsigned ? Support::U32 : Support::I32;
        case -5: // SQL_BIGINT
            return in_isUnsigned ? Support::U64 : Support::I64;
        case 7: // SQL_REAL
            return Support::FLT;
        case 6: // SQL_FLOAT
        case 8: // SQL_DOUBLE
            return Support::DBL;
        default:
            return Support::ETC;
    }
}

// Keeps a row estimate between 1 and MaxBlockRows: 0.4 becomes 1 and 5e9 becomes 4000000000. The
// upper limit is tested before the cast, since converting a double too large for uint32_t is
// undefined. A result of 0 would make AppendRow refuse even the first row.
uint32_t CappedRows(double in_rows)
{
    if (in_rows >= static_cast<double>(MaxBlockRows))
    {
        return static_cast<uint32_t>(MaxBlockRows);
    }
    const uint32_t rows = static_cast<uint32_t>(in_rows);
    return 0 == rows ? 1 : rows;
}

[[noreturn]] void ThrowInvalidData()
{
    TAVROTHROW(DSIException(Support::DIAG_GENERAL_ERROR, tavro_wstring(L"InvalidTemporaryTableData")));
}

} // namespace

// To fill a block, call PrepareWrite, then AppendRow before the cells of each row, and finally
// Serialize. To read one, fill the memory from GetBuffer, call Update and then PrepareRead. Reset
// makes it ready for reuse. A compressed block may take no rows until PrepareWrite or
// TransferSlick sets a limit. All columns start as written, so the first AppendRow finds no
// earlier row to close.
RowBlock::RowBlock(const RowBlockProperties& in_properties)
    : m_properties(&in_properties),
      m_writableRows(0),
      m_isFlushed(false),
      m_columnWritten(in_properties.GetColumnCount(), true),
      m_startRowNum(0),
      m_numRows(0),
      m_currentRowOffset(0),
      m_cachedRowOffset(0),
      m_cachedRowIndex(-1),
      m_canAppend(true)
{
    if (!IsCompressed())
    {
        m_writableRows = m_properties->GetRowsPerBlock();
    }
}

RowBlock::~RowBlock() = default;

// Hands an empty block to another owner. Column count and block size must match, because
// m_columnWritten and a data block already allocated were sized by them; the row size may differ,
// so the row limit of a plain block is worked out again.
void RowBlock::SetProperties(const RowBlockProperties& in_properties)
{
    TAVRO_ASSERT(0 == m_numRows && nullptr == m_deslick);
    TAVRO_ASSERT(in_properties.GetColumnCount() == m_properties->GetColumnCount());
    TAVRO_ASSERT(in_properties.GetMaxBlockSize() == m_properties->GetMaxBlockSize());
    m_properties = &in_properties;
    if (nullptr == m_enslick)
    {
        // The new owner's columns may code differently; a parked encoder
        // comes only from a copy of the same layout.
        m_slickColTypes.clear();
    }
    if (!IsCompressed())
    {
        m_writableRows = m_properties->GetRowsPerBlock();
    }
}

// A compressed block stops being writable once TransferSlick has moved its encoder to another
// block.
bool RowBlock::IsWritable() const
{
    return !IsCompressed() || nullptr != m_enslick;
}

// Types are listed in column order. Encoder and decoder are both created from this list, so it
// must be the same for writing an image and reading it.
void RowBlock::InitSlickColTypes()
{
    IColumns* columns = m_properties->GetColumns();
    const uint16_t count = m_properties->GetColumnCount();
    m_slickColTypes.clear();
    m_slickColTypes.reserve(count);
    for (uint16_t column = 0; column < count; ++column)
    {
        const Support::SqlTypeMetadata* metadata = columns->GetColumn(column)->GetMetadata();
        m_slickColTypes.push_back(SlickColumnType(metadata->GetSqlType(), metadata->IsUnsigned()));
    }
}

// The buffer has the full block size whatever the row count, and Reset keeps it, so a reused block
// does not allocate again.
void RowBlock::AllocateDataBlock()
{
    if (!m_dataBlock)
    {
        m_dataBlock = std::make_unique<unsigned char[]>(m_properties->GetMaxBlockSize());
    }
}

void RowBlock::PrepareWrite()
{
    if (!IsCompressed())
    {
        AllocateDataBlock();
        m_writableRows = m_properties->GetRowsPerBlock();
        return;
    }
    // An encoder taken over by TransferSlick comes with its own row limit, which must not be
    // replaced by the first estimate below.
    if (m_enslick)
    {
        return;
    }
    TAVRO_ASSERT(0 == m_writableRows);
    // Every column can be long data granted no width, or a size never set:
    // the row size is then 0, and a row still takes room.
    const uint64_t rowSize = std::max<uint64_t>(m_properties->GetMaxRowSize(), 1);
    // The first estimate counts uncompressed rows: a block of 65536 bytes with rows of 1000 bytes
    // starts with 65.
    m_writableRows = CappedRows(static_cast<double>(m_properties->GetMaxBlockSize() / rowSize));
    if (m_slickColTypes.empty())
    {
        InitSlickColTypes();
    }
    m_enslick.reset(Support::enslick_create(static_cast<unsigned>(m_slickColTypes.size()), m_slickColTypes.data(),
                                            Support::slick_version));
    TAVRO_ASSERT(m_enslick);
}

// The encoder collects cells per column, so a column skipped in one row would fall behind the
// others. A null pointer with length -1 stands for NULL. Marking the column as written makes a
// second call harmless, as when Serialize follows a refused AppendRow.
void RowBlock::PutNullsForUnwrittenColumns()
{
    for (size_t column = 0; column < m_columnWritten.size(); ++column)
    {
        if (!m_columnWritten[column])
        {
            Support::enslick_putval(m_enslick.get(), static_cast<unsigned>(column), nullptr, -1);
            m_columnWritten[column] = true;
        }
    }
}

// Opens the next row for WriteData, and needs PrepareWrite first. With a limit of 2, two calls
// return true and the third returns false; from then on it refuses until Reset.
bool RowBlock::AppendRow()
{
    if (!m_canAppend)
    {
        return false;
    }
    if (m_numRows < m_writableRows)
    {
        if (IsCompressed())
        {
            // Closes the previous row.
            PutNullsForUnwrittenColumns();
            std::fill(m_columnWritten.begin(), m_columnWritten.end(), false);
        }
        else
        {
            // The old count is the index of the new row: with 3 rows of 40 bytes present, it
            // starts at byte 120.
            m_currentRowOffset = m_numRows * m_properties->GetMaxRowSize();
            // A reused block still holds the rows it carried before; a
            // column left unwritten must read as NULL.
            std::memset(m_dataBlock.get() + m_currentRowOffset, 0, m_properties->GetMaxRowSize());
        }
        ++m_numRows;
        return true;
    }
    if (IsCompressed())
    {
        // No further row will close the last one, so it is closed here.
        PutNullsForUnwrittenColumns();
    }
    m_canAppend = false;
    return false;
}

void RowBlock::WriteData(uint16_t in_column, Support::SqlData* in_data)
{
    TAVRO_ASSERT(in_data);
    if (in_data->IsNull())
    {
        WriteData(in_column, nullptr, 0);
        return;
    }
    // An empty value may have no buffer; it is still no NULL.
    const void* value = in_data->GetBuffer();
    WriteData(in_column, nullptr == value ? &g_emptyCell : value, in_data->GetLength());
}

// Writes a cell of the row opened last; a null in_value means NULL. A compressed block takes each
// cell at most once per row.
void RowBlock::WriteData(uint16_t in_column, const void* in_value, uint32_t in_length)
{
    CheckColumn(in_column);
    if (!IsCompressed())
    {
        TAVRO_ASSERT(nullptr != m_dataBlock);
        m_properties->WriteData(in_column, in_value, in_length, m_dataBlock.get() + m_currentRowOffset);
        return;
    }
    TAVRO_ASSERT(nullptr != m_enslick);
    // A second cell for one row would shift every later row of the column.
    TAVRO_ASSERT(!m_columnWritten[in_column]);
    if (m_slickColTypes.empty())
    {
        InitSlickColTypes();
    }
    const COLTYPE type = m_slickColTypes[in_column];
    // The encoder reads a number's full width from the value.
    TAVRO_ASSERT(nullptr == in_value || Support::ETC == type || in_length >= Support::slick_type_width[type]);
    Support::enslick_putval(m_enslick.get(), in_column, in_value,
                            nullptr == in_value ? -1 : static_cast<int64_t>(in_length));
    m_columnWritten[in_column] = true;
}

// Copies a row into the row opened last. in_row is a table row number, so with in_other starting
// at row 500, row 503 is its fourth row. Plain blocks copy the row's bytes as they are, so both
// must share one row layout.
void RowBlock::WriteRow(const RowBlock& in_other, uint64_t in_row)
{
    TAVRO_ASSERT(in_row >= in_other.m_startRowNum && in_row - in_other.m_startRowNum < in_other.m_numRows);
    if (!IsCompressed())
    {
        TAVRO_ASSERT(!in_other.m_properties->UsesCompression());
        TAVRO_ASSERT(nullptr != m_dataBlock && nullptr != in_other.m_dataBlock);
        const uint64_t rowSize = m_properties->GetMaxRowSize();
        std::memcpy(m_dataBlock.get() + m_currentRowOffset,
                    in_other.m_dataBlock.get() + (in_row - in_other.m_startRowNum) * rowSize, rowSize);
        return;
    }
    for (uint16_t column = 0; column < m_properties->GetColumnCount(); ++column)
    {
        uint32_t length = 0;
        // NULL comes back as a null pointer and an empty value as a real address, so the two stay
        // distinct in the copy.
        const unsigned char* value = in_other.GetCellBuffer(length, column, in_row);
        WriteData(column, value, length);
    }
}

// Turns the encoder's rows into the byte image that GetBuffer returns; a plain block already is
// its image. The encoder stays in place for TransferSlick. An earlier image must be gone, so call
// it once per filling.
void RowBlock::Serialize()
{
    if (!IsCompressed())
    {
        return;
    }
    TAVRO_ASSERT(m_compSlickData.size() == 0);
    if (!m_enslick)
    {
        TAVROTHROW_INVALID_OPR(L"DataSource::Serialize()");
    }
    // Closed first: the cells that close the row count in the size bound.
    PutNullsForUnwrittenColumns();
    m_compSlickData.resize(Support::enslick_size(m_enslick.get()));
    const int64_t written = Support::enslick_save(m_enslick.get(), m_compSlickData.data());
    if (written < 1)
    {
        m_compSlickData.clear();
        TAVROTHROW_INVALID_OPR(L"DataSource::Serialize()");
    }
    // The first size was only an upper bound; cut to the bytes really written, the vector's size
    // is the image length that GetBuffer reports.
    m_compSlickData.resize(static_cast<size_t>(written));
    m_compSlickData.shrink_to_fit();
}

// Moves the encoder of a finished block into this one, sparing a new one, and derives the next row
// limit. If 100 rows filled io_other and the encoder holds 500000 bytes for blocks of 1000000, the
// limit is (2 * 100 + 100) * 0.5 = 150. Call it before io_other is Reset, which expects the
// encoder gone.
void RowBlock::TransferSlick(RowBlock& io_other)
{
    if (!IsCompressed() || !io_other.m_enslick)
    {
        return;
    }
    TAVRO_ASSERT(nullptr == m_enslick);
    m_enslick = std::move(io_other.m_enslick);
    const double memory = static_cast<double>(Support::enslick_mem(m_enslick.get()));
    if (io_other.m_writableRows == io_other.m_numRows)
    {
        // The mean of the rows that fitted last time and the rows that would
        // fill the block at the memory the encoder now holds.
        const double rows = io_other.m_numRows;
        m_writableRows =
            CappedRows((static_cast<double>(m_properties->GetMaxBlockSize()) / memory * rows + rows) * 0.5);
    }
    else
    {
        TAVRO_ASSERT(io_other.m_writableRows > io_other.m_numRows);
        // A block that ended before its limit gives no measure of how many rows fit, so the old
        // limit carries over.
        m_writableRows = io_other.m_writableRows;
    }
    if (m_slickColTypes.empty())
    {
        m_slickColTypes = io_other.m_slickColTypes;
    }
}

// A plain block ignores the incoming length and reports the full block size. For a compressed one,
// a positive length makes room for an image about to be loaded, a negative one asks for the
// existing image and its size, and 0 is not allowed.
unsigned char* RowBlock::GetBuffer(int64_t& io_length)
{
    if (!IsCompressed())
    {
        AllocateDataBlock();
        io_length = static_cast<int64_t>(m_properties->GetMaxBlockSize());
        return m_dataBlock.get();
    }
    TAVRO_ASSERT(io_length != 0);
    if (io_length > 0)
    {
        m_compSlickData.resize(static_cast<size_t>(io_length));
    }
    io_length = static_cast<int64_t>(m_compSlickData.size());
    return m_compSlickData.data();
}

// Records which table rows the loaded bytes hold. Plain rows are checked at once, while a
// compressed image is checked against the count in Decode.
void RowBlock::Update(uint64_t in_startRow, uint32_t in_rowCount)
{
    m_startRowNum = in_startRow;
    m_numRows = in_rowCount;
    if (!IsCompressed())
    {
        Validate();
    }
}

void RowBlock::Validate() const
{
    if (IsCompressed())
    {
        return;
    }
    // A count from the owner that the data block cannot hold is corrupt too.
    if (m_numRows > m_properties->GetRowsPerBlock())
    {
        ThrowInvalidData();
    }
    // An empty block may have no data block yet, so it returns before the assertion.
    if (0 == m_numRows)
    {
        return;
    }
    TAVRO_ASSERT(nullptr != m_dataBlock);
    m_properties->ValidateRows(m_dataBlock.get(), m_numRows);
}

void RowBlock::Decode()
{
    TAVRO_ASSERT(nullptr == m_deslick);
    if (m_slickColTypes.empty())
    {
        InitSlickColTypes();
    }
    TAVRO_ASSERT(0 < m_compSlickData.size());
    m_deslick.reset(Support::deslick_create(static_cast<unsigned>(m_slickColTypes.size()), m_slickColTypes.data(),
                                            Support::slick_version));
    if (!m_deslick)
    {
        throw std::bad_alloc();
    }
    // The block must hold exactly the rows its owner recorded: the cell
    // table is sized by them.
    if (0 != Support::deslick_load(m_deslick.get(), m_compSlickData.data(), m_compSlickData.size(), m_numRows) ||
        Support::deslick_rows(m_deslick.get()) != m_numRows)
    {
        TAVRO_TRACE(1, "deslick_load() failed, m_startRowNum=%llu", static_cast<unsigned long long>(m_startRowNum));
        ThrowInvalidData();
    }
}

// Must follow Update, as the row count sizes the cell table. Setting m_writableRows to 0 also ends
// appending.
void RowBlock::PrepareRead()
{
    if (0 == m_numRows)
    {
        TAVROTHROW_INVALID_OPR(L"RowBlock::PrepareRead");
    }
    m_writableRows = 0;
    if (!IsCompressed())
    {
        m_cachedRowOffset = 0;
        m_cachedRowIndex = 0;
        return;
    }
    try
    {
        Decode();
    }
    catch (...)
    {
        TAVRO_TRACE(1, "Rethrowing current exception");
        // Decode expects no decoder, so a half-loaded one is dropped to leave the block as it was
        // before the call.
        m_deslick.reset();
        throw;
    }
    // A block not yet flushed keeps its image, because its encoder may be gone and the image is
    // then all that can be stored.
    if (m_isFlushed)
    {
        // The decoder holds everything needed.
        std::vector<unsigned char>().swap(m_compSlickData);
    }
    TAVRO_ASSERT(0 == m_slickDataMap.size());
    // Cells lie column after column: with 100 rows, column 2 of the sixth row is entry 2 * 100 + 5
    // = 205.
    m_slickDataMap.resize(static_cast<size_t>(m_properties->GetColumnCount()) * m_numRows);
    Support::deslick_map(m_deslick.get(), m_slickDataMap.data());
}

// Needs PrepareRead first. A negative length marks NULL and gives a null pointer; a zero length
// gives the address of g_emptyCell. The pointer is good until Reset, which drops the decoder.
const unsigned char* RowBlock::GetCompressedCellBuffer(uint32_t& out_length, uint16_t in_column,
                                                       uint64_t in_row) const
{
    TAVRO_ASSERT(in_row >= m_startRowNum && in_row - m_startRowNum < m_numRows);
    TAVRO_ASSERT(nullptr != m_deslick);
    const Support::val_s& cell = m_slickDataMap[static_cast<size_t>(in_column) * m_numRows + (in_row - m_startRowNum)];
    if (cell.leng < 0)
    {
        out_length = 0;
        return nullptr;
    }
    out_length = static_cast<uint32_t>(cell.leng);
    return 0 == cell.leng ? &g_emptyCell : static_cast<const unsigned char*>(cell.data);
}

void RowBlock::ThrowInvalidArgument()
{
    TAVROTHROW_INVALID_ARG();
}

// Empties the block for reuse but keeps the data block and the column types. A compressed block
// must have given up its encoder before.
void RowBlock::Reset()
{
    m_numRows = 0;
    m_startRowNum = 0;
    m_canAppend = true;
    m_isFlushed = false;
    if (IsCompressed())
    {
        TAVRO_ASSERT(nullptr == m_enslick);
        m_writableRows = 0;
        // Swapping with an empty vector frees the memory, where clear would keep the capacity.
        std::vector<unsigned char>().swap(m_compSlickData);
        std::vector<Support::val_s>().swap(m_slickDataMap);
        m_deslick.reset();
        // Same state as after construction: there is no open row for the next AppendRow to close.
        std::fill(m_columnWritten.begin(), m_columnWritten.end(), true);
        return;
    }
    m_currentRowOffset = 0;
    m_cachedRowOffset = 0;
    m_cachedRowIndex = -1;
}

} // namespace DSI
} // namespace Tavro
