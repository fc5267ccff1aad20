/*
 * Splits a byte range into Arrow IPC messages and decodes schema and record batch messages into
 * the project's own structures. ReadArrowMessage frames one message, verifies its FlatBuffers
 * metadata and advances the caller's position; the decoders then read that metadata through
 * MetadataOf. The schema must be decoded first, since its column types say how many buffers a
 * batch has and how large they must be. Column data is not copied: decoded arrays point into the
 * caller's bytes, which must outlive them.
 */
#include "ArrowIPC/ArrowMessage.h"

#include "ArrowFormat_generated.h"

#include <cstring>
#include <limits>
#include <string>

namespace Tavro {
namespace ArrowIPC {

namespace {

constexpr uint32_t CONTINUATION_MARKER = 0xFFFFFFFFu;

// Copies the bytes instead of casting the pointer, because a length prefix may sit at any address.
// The caller must have checked that 4 bytes are there.
uint32_t LoadUInt32(const uint8_t* in_bytes)
{
    uint32_t value;
    std::memcpy(&value, in_bytes, sizeof(value));
    return value;
}

std::string Text(int64_t in_value)
{
    return std::to_string(in_value);
}

ArrowMessageKind KindOf(FerrowArrow::MessageHeader in_header)
{
    switch (in_header)
    {
    case FerrowArrow::MessageHeader_Schema:
        return ArrowMessageKind::SCHEMA;
    case FerrowArrow::MessageHeader_RecordBatch:
        return ArrowMessageKind::RECORD_BATCH;
    case FerrowArrow::MessageHeader_DictionaryBatch:
        return ArrowMessageKind::DICTIONARY_BATCH;
    default:
        return ArrowMessageKind::OTHER;
    }
}

// A struct element of a vector, copied out: the verifier checks the vector's
// place only to 4 bytes, so a crafted buffer can leave an 8-byte struct
// misaligned, and reading it in place would be undefined.
template <class Struct>
Struct StructAt(const flatbuffers::Vector<const Struct*>& in_vector, uint32_t in_index)
{
    Struct element;
    // Data() is a byte pointer, so the index is scaled by hand: element 2 of the 16-byte Buffer
    // struct starts at byte 32. The index is not checked here; DecodeArrowRecordBatch compares the
    // counts first.
    std::memcpy(static_cast<void*>(&element), in_vector.Data() + static_cast<size_t>(in_index) * sizeof(Struct),
                sizeof(Struct));
    return element;
}

// The metadata of a message, verified by ReadArrowMessage.
const FerrowArrow::Message* MetadataOf(const ArrowMessage& in_message)
{
    return FerrowArrow::GetMessage(in_message.m_metadata);
}

// Requires a field whose type() is not null, because the results of the type_as_ calls are
// dereferenced without a test. out_type is written only when the result is OK.
ArrowStatus TypeOf(const FerrowArrow::Field& in_field, ArrowType& out_type)
{
    switch (in_field.type_type())
    {
    case FerrowArrow::Type_Bool:
        out_type = ArrowType::BOOLEAN;
        return ArrowStatus::OK();
    case FerrowArrow::Type_Int: {
        const FerrowArrow::Int* type = in_field.type_as_Int();
        if (type->is_signed())
        {
            switch (type->bit_width())
            {
            case 8:
                out_type = ArrowType::INT8;
                return ArrowStatus::OK();
            case 16:
                out_type = ArrowType::INT16;
                return ArrowStatus::OK();
            case 32:
                out_type = ArrowType::INT32;
                return ArrowStatus::OK();
            case 64:
                out_type = ArrowType::INT64;
                return ArrowStatus::OK();
            default:
                break;
            }
        }
        // Reached by unsigned integers of whatever width and by signed ones outside 8, 16, 32 and
        // 64 bits.
        return ArrowStatus::NotImplemented((type->is_signed() ? "Signed" : "Unsigned") +
                                           std::string(" integers of ") + Text(type->bit_width()) +
                                           " bits are not supported");
    }
    case FerrowArrow::Type_FloatingPoint: {
        const FerrowArrow::Precision precision = in_field.type_as_FloatingPoint()->precision();
        if (FerrowArrow::Precision_SINGLE == precision || FerrowArrow::Precision_DOUBLE == precision)
        {
            out_type = FerrowArrow::Precision_SINGLE == precision ? ArrowType::FLOAT32 : ArrowType::FLOAT64;
            return ArrowStatus::OK();
        }
        return ArrowStatus::NotImplemented("Half-precision floating point is not supported");
    }
    case FerrowArrow::Type_Utf8:
        out_type = ArrowType::UTF8;
        return ArrowStatus::OK();
    case FerrowArrow::Type_Binary:
        out_type = ArrowType::BINARY;
        return ArrowStatus::OK();
    case FerrowArrow::Type_Date:
        if (FerrowArrow::DateUnit_DAY == in_field.type_as_Date()->unit())
        {
            out_type = ArrowType::DATE32;
            return ArrowStatus::OK();
        }
        return ArrowStatus::NotImplemented("Dates in milliseconds are not supported");
    case FerrowArrow::Type_Time: {
        const FerrowArrow::Time* type = in_field.type_as_Time();
        if (FerrowArrow::TimeUnit_MICROSECOND == type->unit() && 64 == type->bit_width())
        {
            out_type = ArrowType::TIME64_MICRO;
            return ArrowStatus::OK();
        }
        return ArrowStatus::NotImplemented("Only 64-bit times in microseconds are supported");
    }
    default:
        return ArrowStatus::NotImplemented("Arrow type " +
                                           std::string(FerrowArrow::EnumNameType(in_field.type_type())) +
                                           " is not supported");
    }
}

// The body range of one buffer, checked against the body.
ArrowStatus BufferAt(const ArrowMessage& in_message, const FerrowArrow::Buffer& in_buffer, const uint8_t*& out_start,
                     int64_t& out_length)
{
    const int64_t offset = in_buffer.offset();
    const int64_t length = in_buffer.length();
    const uint64_t bodyLength = in_message.m_bodyLength;
    // The length is compared with what is left after the offset, since adding two large values
    // could overflow. With a body of 100 bytes and an offset of 96, a length of 4 passes and 8 is
    // refused. The offset is tested first, which keeps the subtraction from wrapping below zero.
    if (offset < 0 || length < 0 || static_cast<uint64_t>(offset) > bodyLength ||
        static_cast<uint64_t>(length) > bodyLength - static_cast<uint64_t>(offset))
    {
        return ArrowStatus::Invalid("Buffer at offset " + Text(offset) + " of length " + Text(length) +
                                    " lies outside the message body of " + std::to_string(bodyLength) + " bytes");
    }
    out_start = in_message.m_body + offset;
    out_length = length;
    return ArrowStatus::OK();
}

ArrowStatus CheckBufferSize(int64_t in_have, int64_t in_need, const char* in_what, const ArrowField& in_field)
{
    // Only a lower bound: longer buffers pass, as Arrow pads them.
    if (in_have < in_need)
    {
        return ArrowStatus::Invalid(std::string(in_what) + " buffer of column '" + in_field.m_name + "' holds " +
                                    Text(in_have) + " bytes, " + Text(in_need) + " are needed");
    }
    return ArrowStatus::OK();
}

// Offsets start at 0 or more, never decrease, and end inside the data.
ArrowStatus CheckOffsets(const ArrowArray& in_array, const ArrowField& in_field)
{
    // An empty column may come with an empty offsets buffer, so not even offset 0 can be read.
    if (0 == in_array.m_length)
    {
        return ArrowStatus::OK();
    }
    int32_t previous = in_array.OffsetAt(0);
    if (previous < 0)
    {
        return ArrowStatus::Invalid("Column '" + in_field.m_name + "' has a negative first offset");
    }
    // Runs up to and including m_length, because n values have n + 1 offsets. Equal neighbours are
    // allowed and mark an empty value.
    for (int64_t i = 1; i <= in_array.m_length; ++i)
    {
        const int32_t offset = in_array.OffsetAt(i);
        if (offset < previous)
        {
            return ArrowStatus::Invalid("Column '" + in_field.m_name + "' has decreasing offsets at value " +
                                        Text(i - 1));
        }
        previous = offset;
    }
    // Since the offsets never decrease, the last one is the largest, and this one comparison
    // bounds them all. For data of 10 bytes, offsets 0, 4, 10 pass and 0, 4, 11 fail.
    if (previous > in_array.m_dataLength)
    {
        return ArrowStatus::Invalid("Column '" + in_field.m_name + "' has offsets past its data of " +
                                    Text(in_array.m_dataLength) + " bytes");
    }
    return ArrowStatus::OK();
}

// Builds one column from its field node and the next buffers in the message's flat list: validity
// and values, or validity, offsets and data for variable-width types. io_buffer is the index into
// that list, shared by all columns, so they must be decoded in schema order. The caller has
// already matched the total buffer count, which is why the index is not checked here.
ArrowStatus DecodeArray(const ArrowMessage& in_message, const ArrowField& in_field, FerrowArrow::FieldNode in_node,
                        const flatbuffers::Vector<const FerrowArrow::Buffer*>& in_buffers, uint32_t& io_buffer,
                        int64_t in_batchLength, ArrowArray& out_array)
{
    const int64_t length = in_node.length();
    const int64_t nullCount = in_node.null_count();
    if (length != in_batchLength)
    {
        return ArrowStatus::Invalid("Column '" + in_field.m_name + "' holds " + Text(length) +
                                    " values in a batch of " + Text(in_batchLength) + " rows");
    }
    // A negative count must not get through: the test further down would take it for a column
    // without nulls.
    if (nullCount < 0 || nullCount > length)
    {
        return ArrowStatus::Invalid("Column '" + in_field.m_name + "' has a null count of " + Text(nullCount) +
                                    " for " + Text(length) + " values");
    }
    out_array = ArrowArray();
    out_array.m_type = in_field.m_type;
    out_array.m_length = length;
    out_array.m_nullCount = nullCount;
    // One bit per value, rounded up to whole bytes: 8 values need 1 byte, 9 need 2.
    const int64_t bitmapLength = (length + 7) / 8;

    const uint8_t* validity = nullptr;
    int64_t validityLength = 0;
    // The validity buffer has its place in the list even when the column has no nulls, so it is
    // consumed either way; skipping it would shift the buffers after it by one. Its size matters
    // only when there are nulls.
    ARROW_IPC_RETURN_IF_FAILED(BufferAt(in_message, StructAt(in_buffers, io_buffer++), validity, validityLength));
    if (0 < nullCount)
    {
        ARROW_IPC_RETURN_IF_FAILED(CheckBufferSize(validityLength, bitmapLength, "Validity", in_field));
        out_array.m_validity = validity;
    }

    int64_t valuesLength = 0;
    ARROW_IPC_RETURN_IF_FAILED(
        BufferAt(in_message, StructAt(in_buffers, io_buffer++), out_array.m_values, valuesLength));
    if (ArrowIsVariableWidth(in_field.m_type))
    {
        // Offsets take 4 bytes each and there is one more than there are values: 3 values need 16
        // bytes.
        ARROW_IPC_RETURN_IF_FAILED(CheckBufferSize(valuesLength, 0 == length ? 0 : (length + 1) * 4, "Offsets", in_field));
        ARROW_IPC_RETURN_IF_FAILED(
            BufferAt(in_message, StructAt(in_buffers, io_buffer++), out_array.m_data, out_array.m_dataLength));
        // Comes last because it reads the offsets through out_array and compares them with
        // m_dataLength, which are set and size-checked only by now.
        return CheckOffsets(out_array, in_field);
    }
    const size_t width = ArrowFixedWidth(in_field.m_type);
    // Width 0 stands for bit-packed booleans here: 10 of them need 2 bytes, 10 INT32 values need
    // 40. The product cannot overflow, since DecodeArrowRecordBatch caps the length and the width
    // is at most 8.
    return CheckBufferSize(valuesLength, 0 == width ? bitmapLength : length * static_cast<int64_t>(width), "Values",
                           in_field);
}

} // namespace

// Reads the message at io_position and moves the position past its body; on failure the position
// stays where it was. When the metadata had to be copied for alignment, m_metadata points into
// out_message itself, otherwise into in_data.
ArrowStatus ReadArrowMessage(const uint8_t* in_data, size_t in_size, size_t& io_position, ArrowMessage& out_message)
{
    out_message = ArrowMessage();
    if (io_position > in_size)
    {
        return ArrowStatus::Invalid("Message position past the end of the data");
    }
    size_t position = io_position;
    size_t remaining = in_size - position;
    // Data that stops at a message boundary counts as a normal end: the status is OK and the
    // message keeps its reset state, which callers recognise as END_OF_STREAM.
    if (0 == remaining)
    {
        return ArrowStatus::OK();
    }
    if (remaining < 4)
    {
        return ArrowStatus::Invalid("Truncated message length: " + std::to_string(remaining) + " bytes left");
    }
    uint32_t length = LoadUInt32(in_data + position);
    position += 4;
    // The marker is optional; without it the first word is the length itself. The two cannot be
    // confused, because lengths above the int32 maximum are refused below.
    if (CONTINUATION_MARKER == length)
    {
        if (in_size - position < 4)
        {
            return ArrowStatus::Invalid("Truncated message length after the continuation marker");
        }
        length = LoadUInt32(in_data + position);
        position += 4;
    }
    if (0 == length)
    {
        io_position = position;
        return ArrowStatus::OK();
    }
    // The int32 limit also keeps length + 7 below from wrapping in 32 bits.
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) || length > in_size - position)
    {
        return ArrowStatus::Invalid("Message metadata of " + std::to_string(length) + " bytes exceeds the " +
                                    std::to_string(in_size - position) + " bytes left");
    }

    const uint8_t* metadata = in_data + position;
    // FlatBuffers reads 8-byte fields in place and needs them aligned. A vector of 64-bit words
    // gives that alignment; its size is rounded up, so 13 bytes of metadata take 2 words.
    if (0 != reinterpret_cast<uintptr_t>(metadata) % alignof(uint64_t))
    {
        out_message.m_alignedMetadata.resize((length + 7) / 8);
        std::memcpy(out_message.m_alignedMetadata.data(), metadata, length);
        metadata = reinterpret_cast<const uint8_t*>(out_message.m_alignedMetadata.data());
    }
    // Nothing may be read through the accessors before this passes, as they follow offsets stored
    // in the bytes themselves. The decoders rely on this check and do not repeat it.
    flatbuffers::Verifier verifier(metadata, length);
    if (!FerrowArrow::VerifyMessageBuffer(verifier))
    {
        return ArrowStatus::Invalid("Message metadata is not a valid Arrow message");
    }
    position += length;
    const FerrowArrow::Message* message = FerrowArrow::GetMessage(metadata);
    // The enum counts from 0, so the text adds 1: a V3 message has the value 2 and is reported as
    // version 3.
    if (message->version() < FerrowArrow::MetadataVersion_V4)
    {
        return ArrowStatus::NotImplemented("Arrow metadata version " + Text(message->version() + 1) +
                                           " is not supported");
    }
    const int64_t bodyLength = message->body_length();
    if (bodyLength < 0 || static_cast<uint64_t>(bodyLength) > in_size - position)
    {
        return ArrowStatus::Invalid("Message body of " + Text(bodyLength) + " bytes exceeds the " +
                                    std::to_string(in_size - position) + " bytes left");
    }
    out_message.m_kind = KindOf(message->header_type());
    out_message.m_metadata = metadata;
    out_message.m_metadataLength = length;
    out_message.m_body = in_data + position;
    out_message.m_bodyLength = static_cast<uint64_t>(bodyLength);
    io_position = position + static_cast<size_t>(bodyLength);
    return ArrowStatus::OK();
}

// Fills out_schema in message order, the order in which DecodeArrowRecordBatch expects nodes and
// buffers. After a failure it may hold the columns decoded before the bad one, so use it only when
// the status is OK.
ArrowStatus DecodeArrowSchema(const ArrowMessage& in_message, ArrowSchema& out_schema)
{
    out_schema = ArrowSchema();
    if (ArrowMessageKind::SCHEMA != in_message.m_kind)
    {
        return ArrowStatus::Invalid("Expected a schema message");
    }
    const FerrowArrow::Schema* schema = MetadataOf(in_message)->header_as_Schema();
    if (nullptr == schema)
    {
        return ArrowStatus::Invalid("Schema message without a schema");
    }
    // Column values are used in place and not byte-swapped, so only little-endian data can be
    // accepted.
    if (FerrowArrow::Endianness_Little != schema->endianness())
    {
        return ArrowStatus::NotImplemented("Big-endian data is not supported");
    }
    // No field list means a schema without columns, not an error.
    if (nullptr == schema->fields())
    {
        return ArrowStatus::OK();
    }
    for (const FerrowArrow::Field* field : *schema->fields())
    {
        ArrowField decoded;
        decoded.m_name = nullptr == field->name() ? std::string() : field->name()->str();
        decoded.m_nullable = field->nullable();
        // With a dictionary the column's buffers would hold indices instead of values of the
        // declared type.
        if (nullptr != field->dictionary())
        {
            return ArrowStatus::NotImplemented("Dictionary-encoded column '" + decoded.m_name + "' is not supported");
        }
        // Before the type is read: a field may name a type kind and leave out
        // its description, which TypeOf reads.
        if (nullptr == field->type())
        {
            return ArrowStatus::Invalid("Column '" + decoded.m_name + "' has no type description");
        }
        ARROW_IPC_RETURN_IF_FAILED(TypeOf(*field, decoded.m_type));
        out_schema.m_fields.push_back(std::move(decoded));
    }
    return ArrowStatus::OK();
}

// Checks the batch against the schema before decoding a column: one node per field and the exact
// buffer total. m_length is set only at the end, so after a failure it stays 0 even if some
// columns are already filled.
ArrowStatus DecodeArrowRecordBatch(const ArrowMessage& in_message, const ArrowSchema& in_schema,
                                   ArrowRecordBatch& out_batch)
{
    out_batch.m_length = 0;
    out_batch.m_columns.clear();
    if (ArrowMessageKind::DICTIONARY_BATCH == in_message.m_kind)
    {
        return ArrowStatus::NotImplemented("Dictionary batches are not supported");
    }
    if (ArrowMessageKind::RECORD_BATCH != in_message.m_kind)
    {
        return ArrowStatus::Invalid("Expected a record batch message");
    }
    const FerrowArrow::RecordBatch* batch = MetadataOf(in_message)->header_as_RecordBatch();
    if (nullptr == batch)
    {
        return ArrowStatus::Invalid("Record batch message without a record batch");
    }
    // The size checks in DecodeArray compare uncompressed sizes with the body ranges, so they
    // would not hold for compressed buffers.
    if (nullptr != batch->compression())
    {
        return ArrowStatus::NotImplemented("Compressed record batch bodies are not supported");
    }
    const int64_t length = batch->length();
    // Past this a count of values cannot fit the body, and byte counts of it
    // could overflow.
    if (length < 0 || static_cast<uint64_t>(length) > std::numeric_limits<int64_t>::max() / 16)
    {
        return ArrowStatus::Invalid("Record batch length " + Text(length) + " is out of range");
    }
    const size_t fieldCount = in_schema.m_fields.size();
    const size_t nodeCount = nullptr == batch->nodes() ? 0 : batch->nodes()->size();
    if (nodeCount != fieldCount)
    {
        return ArrowStatus::Invalid("Record batch has " + std::to_string(nodeCount) + " columns, the schema " +
                                    std::to_string(fieldCount));
    }
    size_t bufferCount = 0;
    for (const ArrowField& field : in_schema.m_fields)
    {
        // Must agree with the buffers DecodeArray consumes: one INT32 and one UTF8 column need 2 +
        // 3 = 5. If the two differed, StructAt could read past the vector.
        bufferCount += ArrowIsVariableWidth(field.m_type) ? 3 : 2;
    }
    const size_t haveBuffers = nullptr == batch->buffers() ? 0 : batch->buffers()->size();
    if (haveBuffers != bufferCount)
    {
        return ArrowStatus::Invalid("Record batch has " + std::to_string(haveBuffers) + " buffers, the schema needs " +
                                    std::to_string(bufferCount));
    }
    out_batch.m_columns.resize(fieldCount);
    uint32_t buffer = 0;
    // nodes() and buffers() may be null for a schema without columns, but then the loop does not
    // run; with a column, the count checks above have proved both present.
    for (size_t i = 0; i < fieldCount; ++i)
    {
        ARROW_IPC_RETURN_IF_FAILED(DecodeArray(in_message, in_schema.m_fields[i],
                                               StructAt(*batch->nodes(), static_cast<uint32_t>(i)), *batch->buffers(),
                                               buffer, length, out_batch.m_columns[i]));
    }
    out_batch.m_length = length;
    return ArrowStatus::OK();
}

// For a batch that arrives as a single message apart from its schema. Bytes after that message are
// ignored.
ArrowStatus ReadArrowRecordBatchMessage(const uint8_t* in_data, size_t in_size, const ArrowSchema& in_schema,
                                        ArrowRecordBatch& out_batch)
{
    size_t position = 0;
    ArrowMessage message;
    ARROW_IPC_RETURN_IF_FAILED(ReadArrowMessage(in_data, in_size, position, message));
    if (ArrowMessageKind::END_OF_STREAM == message.m_kind)
    {
        return ArrowStatus::Invalid("Expected a record batch message, found the end of the stream");
    }
    return DecodeArrowRecordBatch(message, in_schema, out_batch);
}

} // namespace ArrowIPC
} // namespace Tavro
