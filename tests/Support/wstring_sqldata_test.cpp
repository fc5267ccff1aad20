// The string of a character SQL value, and the value holder base it reads.
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include "ExceptionTesting.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <string>

using namespace Tavro::Support;
using FerrowTest::RaisedKey;

namespace {

// A holder over bytes the test keeps.
class BytesValue : public SqlData
{
public:
    // The length is stored once, here, because the base ignores SetLength for this holder. Four
    // bytes give a length of 4, embedded zeros included. The metadata is passed as a plain
    // pointer, and the tests declare it before the value so that it outlives it.
    BytesValue(SqlTypeMetadata* in_metadata, std::string in_bytes) : SqlData(in_metadata), m_bytes(std::move(in_bytes))
    {
        StoreLength(static_cast<uint32_t>(m_bytes.size()));
    }

    // An empty value has no buffer at all, so the reader of an empty string has to cope with a
    // null pointer.
    void* GetBuffer() override { return m_bytes.empty() ? nullptr : &m_bytes[0]; }

private:
    std::string m_bytes;
};

class SqlDataStringTest : public ::testing::Test
{
protected:
    SqlDataStringTest() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    AutoPtr<SqlTypeMetadata> Character(int16_t in_code, EncodingType in_encoding)
    {
        AutoPtr<SqlTypeMetadata> metadata = m_factory.CreateNewSqlTypeMetadata(in_code);
        metadata->SetEncoding(in_encoding);
        return metadata;
    }

    // Declared before m_factory, which is given its address: members are destroyed in reverse
    // order, so the utilities outlive the factory.
    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
};

} // namespace

// Byte E9 is e-acute in Latin-1 and becomes C3 A9 in UTF-8. The UTF-16 bytes need their explicit
// count of 4, since a plain literal would end at the first zero byte.
TEST_F(SqlDataStringTest, CharacterValuesDecodeInTheirMetadatasEncoding)
{
    AutoPtr<SqlTypeMetadata> latin1 = Character(SQL_VARCHAR, ENC_LATIN1);
    BytesValue cafe(latin1.Get(), "caf\xE9");
    EXPECT_EQ("caf\xC3\xA9", tavro_wstring(cafe).GetAsUTF8());

    AutoPtr<SqlTypeMetadata> utf16 = Character(SQL_WVARCHAR, ENC_UTF_16LE);
    BytesValue wide(utf16.Get(), std::string("h\0i\0", 4));
    EXPECT_EQ("hi", tavro_wstring(wide).GetAsUTF8());
}

// The null flag wins over the seven bytes the holder still has.
TEST_F(SqlDataStringTest, NullIsTheNullStringAndEmptyTheEmptyString)
{
    AutoPtr<SqlTypeMetadata> metadata = Character(SQL_CHAR, ENC_UTF_8);
    BytesValue null(metadata.Get(), "ignored");
    null.SetNull(true);
    EXPECT_TRUE(tavro_wstring(null).IsNull());

    BytesValue empty(metadata.Get(), "");
    const tavro_wstring text(empty);
    EXPECT_FALSE(text.IsNull());
    EXPECT_TRUE(text.IsEmpty());
}

// Uses its own factory, as it isn't a fixture test. The four bytes would read well as text; it is
// the integer type in the metadata that is refused.
TEST(SqlDataStringDeathTest, OnlyCharacterValuesBecomeStrings)
{
    SqlDataTypeUtilities utilities;
    SqlTypeMetadataFactory factory;
    factory.SetSqlDataTypeUtilities(&utilities);
    AutoPtr<SqlTypeMetadata> integer = factory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    BytesValue value(integer.Get(), "1234");
    EXPECT_DEATH(tavro_wstring{value}, "IsAnyCharacterType");
}

TEST_F(SqlDataStringTest, HolderBaseDefaults)
{
    AutoPtr<SqlTypeMetadata> metadata = Character(SQL_CHAR, ENC_UTF_8);
    BytesValue value(metadata.Get(), "abc");
    EXPECT_EQ(metadata.Get(), value.GetMetadata());
    EXPECT_EQ(3u, value.GetLength());
    EXPECT_EQ(0u, value.GetConvertedLength());
    EXPECT_FALSE(value.IsNull());
    // Holders that do not own a resizable buffer ignore lengths and refuse
    // buffers.
    value.SetLength(99);
    EXPECT_EQ(3u, value.GetLength());
    unsigned char buffer[4];
    EXPECT_EQ("InvalidOperation", RaisedKey([&] { value.AttachBuffer(buffer, 4); }));
    // The converted length is a separate number that can be set, unlike the length above.
    value.SetConvertedLength(7);
    EXPECT_EQ(7u, value.GetConvertedLength());
}
