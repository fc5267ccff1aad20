// Columns, column lists and value holders for the tests of row layouts and
// row blocks.
#pragma once

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace RowBlockTesting
{
using namespace Tavro::DSI;
using namespace Tavro::Support;

// A value holder over its own bytes, or over attached ones.
class BytesData : public SqlData
{
public:
    explicit BytesData(SqlTypeMetadata* in_metadata) : SqlData(in_metadata) {}

    // The attached pointer wins while it is set; AttachBuffer leaves m_bytes as it was, merely
    // hidden.
    void* GetBuffer() override
    {
        return m_attached != nullptr ? m_attached : m_bytes.data();
    }

    // Detaching comes first, so that GetBuffer returns the new zeroed bytes and later writes
    // cannot reach memory this holder does not own.
    void SetLength(uint32_t in_length) override
    {
        m_attached = nullptr;
        m_bytes.assign(in_length, 0);
        StoreLength(in_length);
    }

    // Keeps the pointer without copying or taking ownership, so the caller's memory must outlive
    // every read through this holder.
    void AttachBuffer(unsigned char* in_buffer, uint32_t in_length) override
    {
        m_attached = in_buffer;
        StoreLength(in_length);
    }

    // Sets a non-NULL value.
    void Set(const std::string& in_bytes)
    {
        // SetLength also drops an attached buffer, which is why the copy below can go straight
        // into m_bytes.
        SetNull(false);
        SetLength(static_cast<uint32_t>(in_bytes.size()));
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!in_bytes.empty())
        {
            std::memcpy(m_bytes.data(), in_bytes.data(), in_bytes.size());
        }
    }

    std::string Bytes()
    {
        return std::string(static_cast<const char*>(GetBuffer()), GetLength());
    }

    unsigned char* Attached() const
    {
        return m_attached;
    }

private:
    std::vector<unsigned char> m_bytes;
    unsigned char* m_attached = nullptr;
};

// Makes columns of any SQL type with a character or binary length and names.
class ColumnMaker
{
public:
    // The factory is given the address of m_utilities, which is declared before it and so is
    // destroyed after it. The encodings set here are what a column has until a test calls
    // SetEncoding on its metadata.
    ColumnMaker()
    {
        m_factory.SetSqlDataTypeUtilities(&m_utilities);
        m_factory.SetCharEncoding(ENC_UTF_8);
        m_factory.SetWCharEncoding(ENC_UTF_16LE);
    }

    AutoPtr<IColumn> Make(int16_t in_sqlType,
                          uint32_t in_length = 0,
                          const std::wstring& in_name = L"c",
                          bool in_isUnsigned = false,
                          TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        AutoPtr<SqlTypeMetadata> type = m_factory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned, in_ownership);
        AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
        metadata->m_name = tavro_wstring(in_name.c_str());
        metadata->m_charOrBinaryLength = in_length;
        return AutoPtr<IColumn>(new DSIResultSetColumn(std::move(type), std::move(metadata)));
    }

    // Moves the columns into a new list in the order given, so a column's position in the vector
    // is its index in the layout.
    std::unique_ptr<DSIResultSetColumns> List(std::vector<AutoPtr<IColumn>> in_columns)
    {
        std::unique_ptr<DSIResultSetColumns> list(new DSIResultSetColumns(true));
        for (AutoPtr<IColumn>& column : in_columns)
        {
            list->AddColumn(std::move(column));
        }
        return list;
    }

    SqlTypeMetadataFactory& Factory()
    {
        return m_factory;
    }

private:
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

// Gives the value's memory as it lies, in the machine's byte order: an int32_t gives 4 bytes. T
// must be a plain value without pointers to its content.
template <class T>
std::string BytesOf(T in_value)
{
    return std::string(reinterpret_cast<const char*>(&in_value), sizeof in_value);
}
} // namespace RowBlockTesting
