// The Arrow IPC reader against streams written by the apache-arrow package:
// every supported type with and without nulls, in the current and the older
// message form, several and empty batches, the end of the stream, and the
// refusal of dictionaries, compressed bodies and fields without a type.
#include "ArrowIPC/ArrowMessage.h"
#include "ArrowIPC/ArrowStreamReader.h"

#include "ArrowFormat_generated.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arrow_testing.h"

using namespace Tavro::ArrowIPC;
using namespace ArrowTesting;

namespace {

// The value of a row runs from its own offset up to the next row's, so a column of n rows has n +
// 1 offsets and the last row needs no special case. Equal offsets give an empty string. Validity
// is not consulted here, so callers ask IsValid themselves when a row may be null.
std::string Text(const ArrowArray& in_array, int64_t in_row)
{
    const int32_t begin = in_array.OffsetAt(in_row);
    return std::string(reinterpret_cast<const char*>(in_array.m_data) + begin,
                       static_cast<size_t>(in_array.OffsetAt(in_row + 1) - begin));
}

// Opens a stream and reads all its batches; fails the test on any error.
std::vector<ArrowRecordBatch> ReadAll(const std::string& in_stream, ArrowStreamReader& io_reader)
{
    std::vector<ArrowRecordBatch> batches;
    const ArrowStatus opened = io_reader.Open(Bytes(in_stream), in_stream.size());
    EXPECT_TRUE(opened.IsOK()) << opened.GetCode() << ": " << opened.GetMessage();
    // A failed Open starts the loop with end already true, so no batch is asked of a reader that
    // has no schema and the result is empty.
    for (bool end = !opened.IsOK(); !end;)
    {
        ArrowRecordBatch batch;
        const ArrowStatus status = io_reader.ReadNext(batch, end);
        EXPECT_TRUE(status.IsOK()) << status.GetCode() << ": " << status.GetMessage();
        if (!status.IsOK())
        {
            // The loop condition looks only at end, so a failed read has to leave the loop itself.
            break;
        }
        // The call that reports the end succeeds as well but delivers no batch; without this test
        // the result would hold one batch too many.
        if (!end)
        {
            batches.push_back(batch);
        }
    }
    return batches;
}

// Pairs a stream with whether the middle one of its three rows is null in every column. Rows 0 and
// 2 hold the same values in all the streams of this suite.
struct TypesCase
{
    const char* m_file;
    bool m_nulls;
};

class ArrowTypesTest : public testing::TestWithParam<TypesCase>
{
};

TEST_P(ArrowTypesTest, ReadsEveryTypeOfTheTable)
{
    const std::string& stream = Stream(GetParam().m_file);
    ArrowStreamReader reader;
    const std::vector<ArrowRecordBatch> batches = ReadAll(stream, reader);

    // The order counts as well as the content: the value checks further down address the columns
    // by their position in this list, c[0] for "b" up to c[10] for "t".
    const std::vector<std::pair<const char*, ArrowType>> expectedFields = {
        {"b", ArrowType::BOOLEAN}, {"i8", ArrowType::INT8},       {"i16", ArrowType::INT16},
        {"i32", ArrowType::INT32}, {"i64", ArrowType::INT64},     {"f32", ArrowType::FLOAT32},
        {"f64", ArrowType::FLOAT64}, {"s", ArrowType::UTF8},      {"bin", ArrowType::BINARY},
        {"d", ArrowType::DATE32},  {"t", ArrowType::TIME64_MICRO}};
    const std::vector<ArrowField>& fields = reader.GetSchema().m_fields;
    // This has to stop the test on a mismatch, since the loop indexes both lists with one counter.
    // The later ASSERTs on the batch and column counts guard batches[0] and c[0] to c[10] in the
    // same way.
    ASSERT_EQ(expectedFields.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
    {
        EXPECT_EQ(expectedFields[i].first, fields[i].m_name);
        EXPECT_EQ(expectedFields[i].second, fields[i].m_type) << fields[i].m_name;
    }

    ASSERT_EQ(1u, batches.size());
    const ArrowRecordBatch& batch = batches[0];
    ASSERT_EQ(3, batch.m_length);
    ASSERT_EQ(fields.size(), batch.m_columns.size());
    for (const ArrowArray& array : batch.m_columns)
    {
        // The count and the three IsValid checks together pin the single null to row 1. In the
        // stream without nulls m_validity is a null pointer, and IsValid must still answer true
        // for each row.
        EXPECT_EQ(GetParam().m_nulls ? 1 : 0, array.m_nullCount);
        // Without nulls there is no bitmap to consult.
        EXPECT_EQ(!GetParam().m_nulls, nullptr == array.m_validity);
        EXPECT_TRUE(array.IsValid(0));
        EXPECT_EQ(!GetParam().m_nulls, array.IsValid(1));
        EXPECT_TRUE(array.IsValid(2));
    }
    const std::vector<ArrowArray>& c = batch.m_columns;
    // Rows 0 and 2 mostly hold the extremes of a type, so a wrong width, sign or byte offset shows
    // up. The template argument of ValueAt is the storage type: int32_t for DATE32 and int64_t for
    // TIME64_MICRO.
    EXPECT_TRUE(c[0].BitAt(0));
    EXPECT_TRUE(c[0].BitAt(2));
    EXPECT_EQ(-128, c[1].ValueAt<int8_t>(0));
    EXPECT_EQ(127, c[1].ValueAt<int8_t>(2));
    EXPECT_EQ(-32768, c[2].ValueAt<int16_t>(0));
    EXPECT_EQ(32767, c[2].ValueAt<int16_t>(2));
    EXPECT_EQ(INT32_MIN, c[3].ValueAt<int32_t>(0));
    EXPECT_EQ(INT32_MAX, c[3].ValueAt<int32_t>(2));
    EXPECT_EQ(INT64_MIN, c[4].ValueAt<int64_t>(0));
    EXPECT_EQ(INT64_MAX, c[4].ValueAt<int64_t>(2));
    EXPECT_EQ(1.5f, c[5].ValueAt<float>(0));
    EXPECT_EQ(3.0e38f, c[5].ValueAt<float>(2));
    EXPECT_EQ(2.5, c[6].ValueAt<double>(0));
    EXPECT_EQ(1.7976931348623157e308, c[6].ValueAt<double>(2));
    // An empty value at row 0 means that its two offsets are equal. The 300 bytes at row 2 need an
    // offset that does not fit in one byte.
    EXPECT_EQ("", Text(c[7], 0));
    EXPECT_EQ(std::string(300, 'x'), Text(c[7], 2));
    EXPECT_EQ("", Text(c[8], 0));
    EXPECT_EQ("abc", Text(c[8], 2));
    EXPECT_EQ(0, c[9].ValueAt<int32_t>(0));
    EXPECT_EQ(19000, c[9].ValueAt<int32_t>(2));
    EXPECT_EQ(0, c[10].ValueAt<int64_t>(0));
    // The last microsecond of a day: 24 * 3600 * 1000000 - 1. It does not fit in 32 bits, so
    // reading the column at half its width would fail here.
    EXPECT_EQ(86399999999, c[10].ValueAt<int64_t>(2));
    // Arrow leaves the value beneath a null undefined, so row 1 is compared only in the stream
    // where it is valid.
    if (!GetParam().m_nulls)
    {
        EXPECT_FALSE(c[0].BitAt(1));
        EXPECT_EQ(0, c[1].ValueAt<int8_t>(1));
        EXPECT_EQ(-0.25f, c[5].ValueAt<float>(1));
        // The o with umlaut takes two bytes in UTF-8, so this row is six bytes long and not five;
        // offsets count bytes, not characters. The escape \xb6 ends before the l, which is no hex
        // digit.
        EXPECT_EQ("zw\xc3\xb6lf", Text(c[7], 1));
        EXPECT_EQ("\x01\x02", Text(c[8], 1));
        EXPECT_EQ(-1, c[9].ValueAt<int32_t>(1));
        EXPECT_EQ(1, c[10].ValueAt<int64_t>(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ArrowTypesTest,
                         testing::Values(TypesCase{"types.arrows", false}, TypesCase{"types_nulls.arrows", true},
                                         TypesCase{"types_legacy.arrows", true}),
                         [](const testing::TestParamInfo<TypesCase>& in_info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so the part from the dot on is cut off:
                             // "types_nulls.arrows" becomes "types_nulls". What is left must stay
                             // unique within the suite.
                             const std::string file = in_info.param.m_file;
                             return file.substr(0, file.find('.'));
                         });

TEST(ArrowStreamReaderTest, ReadsSeveralBatchesAnEmptyOneAndTheEnd)
{
    ArrowStreamReader reader;
    const std::vector<ArrowRecordBatch> batches = ReadAll(Stream("batches.arrows"), reader);
    ASSERT_EQ(3u, batches.size());
    EXPECT_EQ(2, batches[0].m_length);
    // A batch of zero rows is still a batch. It must not be mistaken for the end, or the third one
    // would be lost.
    EXPECT_EQ(0, batches[1].m_length);
    EXPECT_EQ(3, batches[2].m_length);
    EXPECT_EQ(10, batches[0].m_columns[0].ValueAt<int32_t>(0));
    EXPECT_FALSE(batches[0].m_columns[1].IsValid(1));
    EXPECT_EQ(12, batches[2].m_columns[0].ValueAt<int32_t>(0));
    EXPECT_EQ("e", Text(batches[2].m_columns[1], 2));

    // Past the end marker the stream stays at its end.
    ArrowRecordBatch batch;
    // Starts as false, so that the expectation below shows that the reader set it.
    bool end = false;
    EXPECT_TRUE(reader.ReadNext(batch, end).IsOK());
    EXPECT_TRUE(end);
}

TEST(ArrowStreamReaderTest, StreamWithoutBatchesEndsAtOnce)
{
    ArrowStreamReader reader;
    EXPECT_TRUE(ReadAll(Stream("empty.arrows"), reader).empty());
    // The schema comes from Open, so it is there even when no batch follows.
    EXPECT_EQ(2u, reader.GetSchema().m_fields.size());
}

TEST(ArrowStreamReaderTest, RefusesDictionaries)
{
    const std::string& stream = Stream("dictionary.arrows");
    ArrowStreamReader reader;
    const ArrowStatus opened = reader.Open(Bytes(stream), stream.size());
    // The refusal already comes from Open, which reads the schema, and not from the first
    // ReadNext.
    EXPECT_EQ("NotImplemented", opened.GetCode());
    EXPECT_NE(std::string::npos, opened.GetMessage().find("Dictionary")) << opened.GetMessage();

    // The dictionary batch itself, decoded against any schema, is refused too.
    const std::vector<std::pair<size_t, size_t>> ranges = MessageRanges(stream);
    // Range 0 is the schema message and range 1 the dictionary batch, so two ranges must exist
    // before ranges[1] is used.
    ASSERT_LE(2u, ranges.size());
    // ReadArrowMessage takes the position as input and moves it past the message, hence a variable
    // of its own rather than the range's begin.
    size_t position = ranges[1].first;
    ArrowMessage message;
    ASSERT_TRUE(ReadArrowMessage(Bytes(stream), stream.size(), position, message).IsOK());
    ASSERT_EQ(ArrowMessageKind::DICTIONARY_BATCH, message.m_kind);
    ArrowRecordBatch batch;
    EXPECT_EQ("NotImplemented", DecodeArrowRecordBatch(message, ArrowSchema(), batch).GetCode());
}

// The record-batch message of a stream rewritten with a compressed body
// declared, its body unchanged.
std::string WithCompressedBody(const std::string& in_stream, size_t in_begin, size_t in_end)
{
    // Only the metadata is built anew, with the same nodes, buffers and body length, so the
    // declared compression is the one thing a reader can object to. Passing in_end as the size
    // keeps the read within this message.
    size_t position = in_begin;
    ArrowMessage message;
    EXPECT_TRUE(ReadArrowMessage(Bytes(in_stream), in_end, position, message).IsOK());
    const FerrowArrow::Message* original = FerrowArrow::GetMessage(message.m_metadata);
    const FerrowArrow::RecordBatch* batch = original->header_as_RecordBatch();

    flatbuffers::FlatBufferBuilder builder;
    std::vector<FerrowArrow::FieldNode> nodes;
    for (const FerrowArrow::FieldNode* node : *batch->nodes())
    {
        nodes.push_back(*node);
    }
    std::vector<FerrowArrow::Buffer> buffers;
    for (const FerrowArrow::Buffer* buffer : *batch->buffers())
    {
        buffers.push_back(*buffer);
    }
    // The vectors and the compression table are finished as arguments, before CreateRecordBatch
    // starts its own table; a FlatBufferBuilder does not allow one object to be built inside
    // another.
    const auto header = FerrowArrow::CreateRecordBatch(
        builder, batch->length(), builder.CreateVectorOfStructs(nodes), builder.CreateVectorOfStructs(buffers),
        FerrowArrow::CreateBodyCompression(builder, FerrowArrow::CompressionType_LZ4_FRAME));
    builder.Finish(FerrowArrow::CreateMessage(builder, original->version(), FerrowArrow::MessageHeader_RecordBatch,
                                              header.Union(), original->body_length()));
    std::string metadata(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
    // Rounds the metadata up to a multiple of 8, for example 220 to 227 / 8 * 8 = 224. With the 8
    // bytes of marker and length in front, the body then begins at a multiple of 8. The length
    // written below includes this padding.
    metadata.resize((metadata.size() + 7) / 8 * 8, '\0');
    std::string result("\xff\xff\xff\xff", 4);
    const uint32_t length = static_cast<uint32_t>(metadata.size());
    result.append(reinterpret_cast<const char*>(&length), 4);
    result += metadata;
    result.append(reinterpret_cast<const char*>(message.m_body), message.m_bodyLength);
    return result;
}

TEST(ArrowStreamReaderTest, RefusesCompressedBodies)
{
    const std::string& stream = Stream("batches.arrows");
    ArrowStreamReader reader;
    // The reader serves only to supply the stream's real schema, so that the refusal cannot come
    // from a mismatch of columns.
    ASSERT_TRUE(reader.Open(Bytes(stream), stream.size()).IsOK());
    const std::vector<std::pair<size_t, size_t>> ranges = MessageRanges(stream);
    ASSERT_LE(2u, ranges.size());
    const std::string compressed = WithCompressedBody(stream, ranges[1].first, ranges[1].second);

    ArrowRecordBatch batch;
    const ArrowStatus status =
        ReadArrowRecordBatchMessage(Bytes(compressed), compressed.size(), reader.GetSchema(), batch);
    EXPECT_EQ("NotImplemented", status.GetCode());
    // Other unsupported features give the same code, so the text is checked to be sure that
    // compression was the reason.
    EXPECT_NE(std::string::npos, status.GetMessage().find("Compressed")) << status.GetMessage();
}

// A schema message of one field that names in_type and leaves out the
// table describing it (a union value may be absent in a valid buffer).
std::string SchemaWithoutTypeDescription(FerrowArrow::Type in_type)
{
    flatbuffers::FlatBufferBuilder builder;
    // The call ends after the type's name, which leaves the offset of the describing table at its
    // default of 0, that is, absent.
    const auto field = FerrowArrow::CreateField(builder, builder.CreateString("c"), true, in_type);
    const std::vector<flatbuffers::Offset<FerrowArrow::Field>> fields{field};
    const auto schema =
        FerrowArrow::CreateSchema(builder, FerrowArrow::Endianness_Little, builder.CreateVector(fields));
    // A schema message has no body: the declared length is 0 and nothing is appended after the
    // metadata.
    builder.Finish(FerrowArrow::CreateMessage(builder, FerrowArrow::MetadataVersion_V5,
                                              FerrowArrow::MessageHeader_Schema, schema.Union(), 0));
    std::string metadata(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
    metadata.resize((metadata.size() + 7) / 8 * 8, '\0');
    std::string result("\xff\xff\xff\xff", 4);
    const uint32_t length = static_cast<uint32_t>(metadata.size());
    result.append(reinterpret_cast<const char*>(&length), 4);
    return result + metadata;
}

// Found by the fuzzer: the type's description was read before its absence
// was checked, a null dereference.
TEST(ArrowStreamReaderTest, RefusesAFieldWithoutItsTypeDescription)
{
    // Utf8 is included although its table has no fields to read: a missing description is refused
    // for it too.
    for (const FerrowArrow::Type type : {FerrowArrow::Type_Int, FerrowArrow::Type_FloatingPoint,
                                         FerrowArrow::Type_Date, FerrowArrow::Type_Time, FerrowArrow::Type_Utf8})
    {
        SCOPED_TRACE(FerrowArrow::EnumNameType(type));
        const std::string stream = SchemaWithoutTypeDescription(type);
        ArrowStreamReader reader;
        const ArrowStatus opened = reader.Open(Bytes(stream), stream.size());
        // "Invalid" marks a malformed message, as opposed to the "NotImplemented" given for
        // well-formed input that the reader does not support.
        EXPECT_EQ("Invalid", opened.GetCode());
        EXPECT_NE(std::string::npos, opened.GetMessage().find("no type description")) << opened.GetMessage();
    }
}

// The first failure of reading a whole stream, "OK" when it reads to its end.
std::string FirstFailure(const std::string& in_stream)
{
    ArrowStreamReader reader;
    ArrowStatus status = reader.Open(Bytes(in_stream), in_stream.size());
    // The status steers the loop, so the first failure ends it and is still in the variable at the
    // return. Unlike ReadAll, this reports no test failure itself, because its caller expects one.
    for (bool end = false; status.IsOK() && !end;)
    {
        ArrowRecordBatch batch;
        status = reader.ReadNext(batch, end);
        if (status.IsOK() && !end)
        {
            // Columns are read only after a successful ReadNext that was not the end; here the
            // sanitizers would notice a batch accepted with buffers outside the stream.
            TouchAll(batch);
        }
    }
    return status.GetCode();
}

// Inputs the fuzzer found, read under the sanitizers in their build: a field
// naming Int without its description (a null dereference), and a record
// batch whose field nodes lie 4 bytes off their alignment (read in place,
// undefined behaviour).
TEST(ArrowStreamReaderTest, FuzzerFindingsFailCleanly)
{
    for (const char* name : {"int-field-without-type.arrows", "misaligned-field-nodes.arrows"})
    {
        SCOPED_TRACE(name);
        const std::string stream = ReadFile(std::string(FERROW_ARROW_REGRESSIONS) + "/" + name);
        // ReadFile returns an empty string for a file it cannot open, so a missing input is
        // reported as such and not counted as a refusal.
        ASSERT_FALSE(stream.empty());
        // Which code is returned does not matter here, only that the stream is not read to its end
        // as if it were sound.
        EXPECT_NE("OK", FirstFailure(stream));
    }
}

TEST(ArrowRecordBatchMessageTest, DecodesOneMessageAgainstAGivenSchema)
{
    const std::string& stream = Stream("batches.arrows");
    const std::vector<std::pair<size_t, size_t>> ranges = MessageRanges(stream);
    // The schema comes first, so batch number n lies at ranges[n] and the third one needs at least
    // four ranges.
    ASSERT_LE(4u, ranges.size());
    // The third batch alone, as a fetch reply carries it.
    const std::string inline_(stream, ranges[3].first, ranges[3].second - ranges[3].first);

    ArrowSchema schema;
    // A record-batch message does not carry names or types, so the caller has to supply fields
    // that match its columns in order.
    schema.m_fields = {{"n", ArrowType::INT32, true}, {"s", ArrowType::UTF8, true}};
    ArrowRecordBatch batch;
    const ArrowStatus status = ReadArrowRecordBatchMessage(Bytes(inline_), inline_.size(), schema, batch);
    ASSERT_TRUE(status.IsOK()) << status.GetMessage();
    EXPECT_EQ(3, batch.m_length);
    EXPECT_EQ(14, batch.m_columns[0].ValueAt<int32_t>(2));

    // A schema that disagrees with the batch's buffers is caught.
    const std::vector<ArrowSchema> wrong = {
        ArrowSchema{{{"n", ArrowType::INT32, true}}},
        ArrowSchema{{{"n", ArrowType::UTF8, true}, {"s", ArrowType::UTF8, true}}},
        ArrowSchema{{{"n", ArrowType::INT64, true}, {"s", ArrowType::UTF8, true}}},
        ArrowSchema{{{"n", ArrowType::INT64, true}, {"s", ArrowType::UTF8, true}, {"x", ArrowType::INT8, true}}}};
    // The cases in turn: a field too few; a text column where the batch has an integer one, which
    // calls for one buffer more; INT64 for INT32, where the buffer count agrees but three rows
    // need 24 bytes instead of 12; and a field too many.
    for (const ArrowSchema& other : wrong)
    {
        EXPECT_EQ("Invalid", ReadArrowRecordBatchMessage(Bytes(inline_), inline_.size(), other, batch).GetCode());
    }
    // A schema message where a batch is expected.
    EXPECT_EQ("Invalid", ReadArrowRecordBatchMessage(Bytes(stream), ranges[0].second, schema, batch).GetCode());
    // With a size of 0 there is no message to decode, and this must be a failure, not an empty
    // batch.
    EXPECT_EQ("Invalid", ReadArrowRecordBatchMessage(Bytes(stream), 0, schema, batch).GetCode());
}

} // namespace
