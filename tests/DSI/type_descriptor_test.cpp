// Type descriptors: the checks of a descriptor's fields, the descriptor of
// every standard type (sizes and offsets), character and binary lengths.
#include "DSI/TypeDescriptor.h"
#include "Support/EncodingInfo.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;

namespace {

// Writes each field as (type,offset,size) in the order given, so comparing two descriptions also
// compares field order, and a failed expectation prints readable text. The type appears as its
// number.
std::string Describe(const std::vector<Field>& in_fields)
{
    std::string text;
    for (const Field& field : in_fields)
    {
        text += "(" + std::to_string(field.m_type) + "," + std::to_string(field.m_offset) + "," +
                std::to_string(field.m_size) + ")";
    }
    return text;
}

// The message of the std::runtime_error the call raises, "" when none.
template <class Call>
std::string RuntimeError(Call in_call)
{
    // Only std::runtime_error is turned into text. An exception of another type leaves the helper
    // and fails the test, and a call that raises nothing gives "", which matches none of the
    // expected messages.
    try
    {
        in_call();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

TEST(TypeDescriptorTest, FieldChecks)
{
    // The prefix ends at the opening parenthesis because the messages differ in what follows it:
    // some close it at once, others list the parameter types of the constructor that refused.
    const std::string prefix = "Tavro::TypeDescriptor::TypeDescriptor(";
    EXPECT_EQ(prefix + "): in_fields is empty.", RuntimeError([] { TypeDescriptor(std::vector<Field>(), 0); }));
    EXPECT_EQ(prefix + "): Fields overlap.", RuntimeError([] {
                  // The first field covers bytes 0 to 3 and the second bytes 2 to 3, so they share
                  // two bytes.
                  TypeDescriptor({{FIELD_UINT32, 0, 4}, {FIELD_UINT16, 2, 2}}, 0);
              }));
    // Overlap is found whatever the order the fields are given in.
    EXPECT_EQ(prefix + "): Fields overlap.", RuntimeError([] {
                  TypeDescriptor({{FIELD_UINT16, 2, 2}, {FIELD_UINT32, 0, 4}}, 0);
              }));
    EXPECT_EQ(prefix + "): Only highest-offset field may be of type FIELD_VAR_BYTES.", RuntimeError([] {
                  // The fields only touch at byte 4, so the overlap check has nothing to object to
                  // and the refusal comes from the variable field not being the last one.
                  TypeDescriptor({{FIELD_VAR_BYTES, 0, 4}, {FIELD_UINT8, 4, 1}}, 0);
              }));
    EXPECT_EQ(prefix + "const std::vector<Field>&, size_t): in_typeSize non-zero and too small for given field(s).",
              RuntimeError([] {
                  // The fields end at byte 5, one more than the size of 4. Passing 0 would skip
                  // this check, as the accepted descriptor below shows.
                  TypeDescriptor({{FIELD_UINT32, 0, 4}, {FIELD_UINT8, 4, 1}}, 4);
              }));
    EXPECT_EQ(prefix + "const Field&, size_t): in_typeSize non-zero and too small for given field.", RuntimeError([] {
                  // The single-field constructor makes the same check with its own message: 2 + 4
                  // is 6, which exceeds 5.
                  TypeDescriptor(Field{FIELD_UINT32, 2, 4}, 5);
              }));

    // Accepted: touching fields, a size of 0 (varying), the caller's order kept.
    const TypeDescriptor fine({{FIELD_UINT8, 4, 1}, {FIELD_UINT32, 0, 4}, {FIELD_VAR_BYTES, 5, 100}}, 0);
    // By offset the fields run 0 to 4, 4 to 5 and 5 to 105, yet the descriptor must return them in
    // the order they were passed, not sorted.
    EXPECT_EQ(Describe({{FIELD_UINT8, 4, 1}, {FIELD_UINT32, 0, 4}, {FIELD_VAR_BYTES, 5, 100}}),
              Describe(fine.GetFields()));
    EXPECT_EQ(0u, fine.GetTypeSize());
    EXPECT_EQ(nullptr, fine.GetValidator());
    // The field ends exactly at the given size, 4 + 2 = 6, which is the smallest non-zero size
    // that is accepted.
    EXPECT_EQ(6u, TypeDescriptor(Field{FIELD_UINT16, 4, 2}, 6).GetTypeSize());
}

// Builds the metadata that the standard-type tests turn into descriptors. The factory is given the
// address of the utilities, so it must be wired in the constructor before Metadata is called.
class StandardTypeTest : public ::testing::Test
{
protected:
    StandardTypeTest() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    SqlTypeMetadata Metadata(TDWType in_type, EncodingType in_encoding = ENC_INVALID, uint64_t in_length = 0)
    {
        SqlTypeMetadata metadata(m_factory);
        metadata.SetTDWType(in_type);
        metadata.SetEncoding(in_encoding);
        metadata.SetLengthOrIntervalPrecision(in_length);
        // User data type 0 and version 1 are what make a type count as standard;
        // NonStandardAndInvalidTypes changes one of them at a time to get a refusal.
        metadata.SetUserDataType(0);
        metadata.SetDataTypeVersion(1);
        return metadata;
    }

    // Declared before the factory so that it is destroyed after it, as the factory was handed its
    // address.
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

// Expected layout of an interval: in_values 32-bit numbers back to back, then one byte. For 2
// values the fields lie at 0, 4 and 8 and end at 9; the table expects a size of 12, since the
// structure is padded to a multiple of 4.
std::vector<Field> Intervals(uint32_t in_values)
{
    std::vector<Field> fields;
    for (uint32_t i = 0; i < in_values; ++i)
    {
        fields.push_back({FIELD_UINT32, 4 * i, 4});
    }
    fields.push_back({FIELD_UINT8, 4 * in_values, 1});
    return fields;
}

// Expected layout of an exact numeric. The fourteen 32-bit words lie at offsets 4 to 56 and end at
// 60, where the 16-bit field follows; bytes 62 and 63 belong to no field.
std::vector<Field> ExactNumeric()
{
    std::vector<Field> fields;
    for (uint32_t k = 0; k < 14; ++k)
    {
        fields.push_back({FIELD_UINT32, 4 + 4 * k, 4});
    }
    fields.push_back({FIELD_UINT16, 60, 2});
    fields.push_back({FIELD_INT8, 64, 1});
    fields.push_back({FIELD_INT8, 65, 1});
    // The field at offset 0 comes last because the descriptor lists it last, and Describe is
    // sensitive to order.
    fields.push_back({FIELD_INT32, 0, 4});
    return fields;
}

TEST_F(StandardTypeTest, SizesAndOffsetsOfEveryFixedType)
{
    const std::vector<Field> timestamp = {{FIELD_INT16, 0, 2},  {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2},
                                          {FIELD_UINT16, 6, 2}, {FIELD_UINT16, 8, 2}, {FIELD_UINT16, 10, 2},
                                          {FIELD_UINT32, 12, 4}};
    // Each row gives a type, its fields in the descriptor's order and the full size, padding
    // included. The GUID fields end at 17 but the size is 20, and in the time type bytes 6 and 7
    // are skipped so that the 32-bit field starts at 8. SQL FLOAT is expected to be a double, like
    // SQL DOUBLE; only REAL is a 4-byte float.
    const struct
    {
        TDWType type;
        std::vector<Field> fields;
        size_t size;
    } cases[] = {
        {TDW_SQL_STINYINT, {{FIELD_INT8, 0, 1}}, 1},
        {TDW_SQL_BIT, {{FIELD_UINT8, 0, 1}}, 1},
        {TDW_SQL_UTINYINT, {{FIELD_UINT8, 0, 1}}, 1},
        {TDW_SQL_SSMALLINT, {{FIELD_INT16, 0, 2}}, 2},
        {TDW_SQL_USMALLINT, {{FIELD_UINT16, 0, 2}}, 2},
        {TDW_SQL_SINTEGER, {{FIELD_INT32, 0, 4}}, 4},
        {TDW_SQL_UINTEGER, {{FIELD_UINT32, 0, 4}}, 4},
        {TDW_SQL_SBIGINT, {{FIELD_INT64, 0, 8}}, 8},
        {TDW_SQL_UBIGINT, {{FIELD_UINT64, 0, 8}}, 8},
        {TDW_SQL_REAL, {{FIELD_FLOAT, 0, 4}}, 4},
        {TDW_SQL_FLOAT, {{FIELD_DOUBLE, 0, 8}}, 8},
        {TDW_SQL_DOUBLE, {{FIELD_DOUBLE, 0, 8}}, 8},
        {TDW_SQL_NUMERIC, ExactNumeric(), 68},
        {TDW_SQL_DECIMAL, ExactNumeric(), 68},
        {TDW_SQL_TYPE_DATE, {{FIELD_INT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2}}, 6},
        {TDW_SQL_TYPE_TIME,
         {{FIELD_UINT16, 0, 2}, {FIELD_UINT16, 2, 2}, {FIELD_UINT16, 4, 2}, {FIELD_UINT32, 8, 4}},
         12},
        {TDW_SQL_TYPE_TIMESTAMP, timestamp, 16},
        {TDW_SQL_GUID,
         {{FIELD_UINT32, 0, 4},
          {FIELD_UINT16, 4, 2},
          {FIELD_UINT16, 6, 2},
          {FIELD_FIXED_BYTES, 8, 8},
          {FIELD_UINT8, 16, 1}},
         20},
        {TDW_SQL_INTERVAL_YEAR, Intervals(1), 8},
        {TDW_SQL_INTERVAL_MONTH, Intervals(1), 8},
        {TDW_SQL_INTERVAL_DAY, Intervals(1), 8},
        {TDW_SQL_INTERVAL_HOUR, Intervals(1), 8},
        {TDW_SQL_INTERVAL_MINUTE, Intervals(1), 8},
        {TDW_SQL_INTERVAL_YEAR_TO_MONTH, Intervals(2), 12},
        {TDW_SQL_INTERVAL_DAY_TO_HOUR, Intervals(2), 12},
        {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, Intervals(2), 12},
        {TDW_SQL_INTERVAL_SECOND, Intervals(2), 12},
        {TDW_SQL_INTERVAL_DAY_TO_MINUTE, Intervals(3), 16},
        {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, Intervals(3), 16},
        {TDW_SQL_INTERVAL_HOUR_TO_SECOND, Intervals(4), 20},
        {TDW_SQL_INTERVAL_DAY_TO_SECOND, Intervals(5), 24},
    };
    for (const auto& entry : cases)
    {
        const TypeDescriptor descriptor = TypeDescriptor::GetDescriptorForStandardType(Metadata(entry.type));
        // The type number is printed on failure because the whole table runs through the same
        // expectations.
        EXPECT_EQ(Describe(entry.fields), Describe(descriptor.GetFields())) << entry.type;
        EXPECT_EQ(entry.size, descriptor.GetTypeSize()) << entry.type;
        // Only the two exact numeric types carry a validator; every other type in the table must
        // return a null one.
        const bool exact = TDW_SQL_NUMERIC == entry.type || TDW_SQL_DECIMAL == entry.type;
        EXPECT_EQ(exact, nullptr != descriptor.GetValidator()) << entry.type;
    }
}

TEST_F(StandardTypeTest, ExactNumericValidatorChecksStoredValues)
{
    // The validator is taken from a temporary descriptor and called after that descriptor is gone,
    // so it must not depend on it.
    const TypeValidator validate =
        TypeDescriptor::GetDescriptorForStandardType(Metadata(TDW_SQL_DECIMAL)).GetValidator();
    // An assertion rather than an expectation, because calling a null validator below would crash
    // the test program.
    ASSERT_NE(nullptr, validate);
    const TDWExactNumericType value("-12.5", 5, true);
    // A well-formed value passes by returning normally; a throw here would fail the test.
    validate(nullptr, &value, sizeof value);

    // The value is copied into raw bytes so that a single one can be spoiled without going through
    // the class. Offset 64 matches the first 8-bit field that ExactNumeric expects.
    unsigned char broken[sizeof(TDWExactNumericType)];
    std::memcpy(broken, &value, sizeof broken);
    broken[64] = 0; // a sign that is neither 1 nor -1
    EXPECT_THROW(validate(nullptr, broken, sizeof broken), ErrorException);
}

TEST_F(StandardTypeTest, CharacterAndBinaryLengthsInBytes)
{
    // Character lengths count code units and are multiplied by the unit's width: 10 in UTF-16
    // gives 20 bytes, 3 in UTF-32 gives 12, and 10 in UTF-8 stays 10. Binary lengths are already
    // bytes. The two largest rows, 4294967294 and 4294967295 bytes, still fit the 32-bit field
    // size.
    const struct
    {
        TDWType type;
        EncodingType encoding;
        uint64_t length;
        uint32_t bytes;
    } cases[] = {
        {TDW_SQL_VARCHAR, ENC_UTF_16LE, 10, 20},
        {TDW_SQL_VARCHAR, ENC_UTF_8, 10, 10},
        {TDW_SQL_WCHAR, ENC_UTF_32LE, 3, 12},
        {TDW_SQL_WLONGVARCHAR, ENC_UTF_16LE, 2147483647u, 4294967294u},
        {TDW_SQL_CHAR, ENC_UTF_8, 0, 0},
        {TDW_SQL_VARBINARY, ENC_INVALID, 7, 7},
        {TDW_SQL_LONGVARBINARY, ENC_INVALID, 4294967295u, 4294967295u},
    };
    for (const auto& entry : cases)
    {
        const TypeDescriptor descriptor =
            TypeDescriptor::GetDescriptorForStandardType(Metadata(entry.type, entry.encoding, entry.length));
        EXPECT_EQ(Describe({{FIELD_VAR_BYTES, 0, entry.bytes}}), Describe(descriptor.GetFields()))
            << entry.type << " " << entry.length;
        // Variable-length types have no fixed size, so the type size is 0 and the length shows up
        // only in the single field.
        EXPECT_EQ(0u, descriptor.GetTypeSize());
    }
}

TEST_F(StandardTypeTest, LengthsBeyondAFieldRaiseInsteadOfWrapping)
{
    const std::string tooLong = "Tavro::TypeDescriptor::GetDescriptorForStandardType(): Length too large for a field.";
    // In 32 bits these would give fields of 0, 0 and 4 bytes.
    EXPECT_EQ(tooLong, RuntimeError([&] {
                  // One unit more than the largest accepted UTF-16 length: 2147483648 * 2 is
                  // 4294967296, which is 2 to the power of 32 and needs a 33rd bit.
                  TypeDescriptor::GetDescriptorForStandardType(
                      Metadata(TDW_SQL_WLONGVARCHAR, ENC_UTF_16LE, 2147483648u));
              }));
    EXPECT_EQ(tooLong, RuntimeError([&] {
                  // With one byte per unit the length itself is already too large, so the check
                  // cannot rely on the multiplication alone.
                  TypeDescriptor::GetDescriptorForStandardType(Metadata(TDW_SQL_LONGVARCHAR, ENC_UTF_8, 4294967296u));
              }));
    EXPECT_EQ(tooLong, RuntimeError([&] {
                  // 1073741825 * 4 is 4294967300. Wrapped, it would leave a plausible 4, which a
                  // check for a zero result would miss.
                  TypeDescriptor::GetDescriptorForStandardType(Metadata(TDW_SQL_WVARCHAR, ENC_UTF_32LE, 1073741825u));
              }));
}

TEST_F(StandardTypeTest, NonStandardAndInvalidTypes)
{
    const std::string prefix = "Tavro::TypeDescriptor::GetDescriptorForStandardType(): ";
    // A GUID with version 1 and user type 0 is accepted by the fixed-type test, so each refusal
    // below is due to the one property that was changed.
    SqlTypeMetadata version2 = Metadata(TDW_SQL_GUID);
    version2.SetDataTypeVersion(2);
    EXPECT_EQ(prefix + "Non-standard type given.",
              RuntimeError([&] { TypeDescriptor::GetDescriptorForStandardType(version2); }));
    SqlTypeMetadata userType = Metadata(TDW_SQL_GUID);
    userType.SetUserDataType(1);
    EXPECT_EQ(prefix + "Non-standard type given.",
              RuntimeError([&] { TypeDescriptor::GetDescriptorForStandardType(userType); }));
    // These carry the standard version and user type, so they get past the first check and are
    // refused for the type itself. TDW_C_CHAR shows that a C type is no more acceptable than a
    // custom one.
    for (TDWType type : {TDW_SQL_CUSTOM, TDW_SQL_NOTYPE, TDW_C_CHAR})
    {
        EXPECT_EQ(prefix + "Invalid TDWType.",
                  RuntimeError([&] { TypeDescriptor::GetDescriptorForStandardType(Metadata(type)); }))
            << type;
    }
}

} // namespace
