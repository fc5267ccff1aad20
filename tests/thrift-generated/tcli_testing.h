// Helpers for the tests of the generated TCLIService records: write a
// record to bytes, list the fields of written bytes, and build inputs field
// by field on the binary protocol.
#pragma once

#include <thrift-generated/TCLIService.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TCLITest
{

namespace hs2 = apache::hive::service::cli::thrift;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TMemoryBuffer;

// Bytes from a list of byte values.
inline std::string Bytes(std::initializer_list<int> in_values)
{
    std::string bytes;
    for (int value : in_values)
    {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// The record on the binary protocol; the count write returns must be the
// number of bytes it produced.
template <class Record>
std::string WriteImage(const Record& in_record)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    const uint32_t count = in_record.write(&protocol);
    std::string image = buffer->getBufferAsString();
    EXPECT_EQ(image.size(), count);
    return image;
}

// The (id, wire type) of each top-level field of a written struct, in order.
inline std::vector<std::pair<int16_t, TType>> TopLevelFields(const std::string& in_image)
{
    auto buffer = std::make_shared<TMemoryBuffer>(
        reinterpret_cast<uint8_t*>(const_cast<char*>(in_image.data())), static_cast<uint32_t>(in_image.size()),
        TMemoryBuffer::COPY);
    TBinaryProtocol protocol(buffer);
    std::vector<std::pair<int16_t, TType>> fields;
    std::string name;
    protocol.readStructBegin(name);
    for (;;)
    {
        TType type;
        int16_t id;
        protocol.readFieldBegin(name, type, id);
        if (apache::thrift::protocol::T_STOP == type)
        {
            break;
        }
        fields.emplace_back(id, type);
        protocol.skip(type);
        protocol.readFieldEnd();
    }
    protocol.readStructEnd();
    EXPECT_EQ(0u, buffer->available_read()) << "bytes after the struct";
    return fields;
}

// An input written field by field, then read into records.
class Input
{
public:
    Input() : m_buffer(std::make_shared<TMemoryBuffer>()), m_protocol(m_buffer) {}

    TProtocol& Out() { return m_protocol; }

    // A struct whose fields the callback writes, closed by the stop byte.
    Input& Struct(const std::function<void(Input&)>& in_fields)
    {
        m_protocol.writeStructBegin("");
        in_fields(*this);
        m_protocol.writeFieldStop();
        m_protocol.writeStructEnd();
        return *this;
    }

    // A field whose value the callback writes.
    Input& Field(TType in_type, int16_t in_id, const std::function<void(TProtocol&)>& in_value)
    {
        m_protocol.writeFieldBegin("", in_type, in_id);
        in_value(m_protocol);
        m_protocol.writeFieldEnd();
        return *this;
    }

    // A field holding a record, written by the record's own writer.
    template <class Record>
    Input& Nested(int16_t in_id, const Record& in_record)
    {
        return Field(apache::thrift::protocol::T_STRUCT, in_id,
                     [&](TProtocol& out) { in_record.write(&out); });
    }

    Input& I32(int16_t in_id, int32_t in_value)
    {
        return Field(apache::thrift::protocol::T_I32, in_id, [=](TProtocol& out) { out.writeI32(in_value); });
    }

    Input& I64(int16_t in_id, int64_t in_value)
    {
        return Field(apache::thrift::protocol::T_I64, in_id, [=](TProtocol& out) { out.writeI64(in_value); });
    }

    Input& String(int16_t in_id, const std::string& in_value)
    {
        return Field(apache::thrift::protocol::T_STRING, in_id,
                     [&](TProtocol& out) { out.writeString(in_value); });
    }

    // A list of records, each written by its own writer.
    template <class Record>
    Input& NestedList(int16_t in_id, const std::vector<Record>& in_records)
    {
        return Field(apache::thrift::protocol::T_LIST, in_id, [&](TProtocol& out) {
            out.writeListBegin(apache::thrift::protocol::T_STRUCT, static_cast<uint32_t>(in_records.size()));
            for (const auto& record : in_records)
            {
                record.write(&out);
            }
            out.writeListEnd();
        });
    }

    // Reads what was written into the record; all of it must be consumed.
    template <class Record>
    void ReadInto(Record& io_record)
    {
        const uint32_t written = m_buffer->available_read();
        TBinaryProtocol in(m_buffer);
        EXPECT_EQ(written, io_record.read(&in));
        EXPECT_EQ(0u, m_buffer->available_read());
    }

private:
    std::shared_ptr<TMemoryBuffer> m_buffer;
    TBinaryProtocol m_protocol;
};

// A status of the given code, as a reply carries it.
inline hs2::TStatus Status(hs2::TStatusCode::type in_code)
{
    hs2::TStatus status;
    status.statusCode = in_code;
    return status;
}

inline hs2::TStatus Success()
{
    return Status(hs2::TStatusCode::SUCCESS_STATUS);
}

} // namespace TCLITest
