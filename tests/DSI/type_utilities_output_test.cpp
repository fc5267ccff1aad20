// Output of character and binary values into value holders, whole and in
// parts, through the platform's real converters.
#include "DSI/DSITypeUtilities.h"

#include "Support/Platform.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/tavro_wstring.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tavro::Support;
using Tavro::DSI::DSITypeUtilities;

namespace {

// As the maximum size this asks for everything from the offset on. It is the lowest value
// accepted; MisuseEndsTheProcess shows -2 being refused.
constexpr int64_t ALL = -1;

// A holder that owns and sizes its buffer, as the variable-length holders of
// the typed data model do.
class OwnedHolder : public SqlData
{
public:
    explicit OwnedHolder(SqlTypeMetadata* in_metadata) : SqlData(in_metadata) {}

    void* GetBuffer() override { return m_bytes.data(); }
    void SetLength(uint32_t in_length) override
    {
        // Resizing may move the bytes, so a pointer from GetBuffer is good only until the next
        // SetLength. StoreLength keeps the length the base class reports in step with the vector.
        m_bytes.resize(in_length);
        StoreLength(in_length);
    }

    // Built from the range rather than a C string, so zero bytes, common in UTF-16 output, are
    // kept.
    std::string Bytes() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<char> m_bytes;
};

// Sets up the platform once for the whole suite, since the conversions run through it, and owns
// each holder together with its metadata until the test ends.
class DSITypeUtilitiesOutputTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Platform::InitializePlatform(); }
    static void TearDownTestSuite() { Platform::UninitializePlatform(); }

    DSITypeUtilitiesOutputTest() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    // A holder of a character type whose values are stored in the encoding.
    OwnedHolder& Holder(int16_t in_sqlType, EncodingType in_encoding)
    {
        // Holders keep a raw pointer to their metadata. Both are allocated separately and the
        // vectors store only owning pointers, so a later Holder call may grow the vectors without
        // invalidating references already returned.
        m_metadata.push_back(m_factory.CreateNewSqlTypeMetadata(in_sqlType));
        m_metadata.back()->SetEncoding(in_encoding);
        m_holders.emplace_back(new OwnedHolder(m_metadata.back().Get()));
        return *m_holders.back();
    }

    SqlDataTypeUtilities m_utilities;
    SqlTypeMetadataFactory m_factory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_metadata;
    // Declared after the metadata so that the holders are destroyed first, while the metadata they
    // point to still exists.
    std::vector<std::unique_ptr<OwnedHolder>> m_holders;
};

// "a" (1 byte in UTF-8), "é" (2), "€" (3), "𝄞" (4, a surrogate pair in UTF-16).
const char MIXED_UTF8[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E-z\xE2\x82\xAC\xC3\xA9";

// The wide form of MIXED_UTF8: 8 characters that take 17 bytes in UTF-8 and 18 in UTF-16.
tavro_wstring MixedText()
{
    return tavro_wstring(MIXED_UTF8, -1, ENC_UTF_8);
}

// Asks for parts of the given size until no data remain; returns the parts.
template <typename Output>
std::vector<std::string> Parts(OwnedHolder& io_holder, int64_t in_partSize, Output in_output)
{
    std::vector<std::string> parts;
    int64_t offset = 0;
    for (;;)
    {
        const bool more = in_output(offset, in_partSize);
        EXPECT_FALSE(io_holder.IsNull());
        parts.push_back(io_holder.Bytes());
        // Offsets count bytes of the output encoding, not of the source text, so the next part
        // starts where the stored length of this one ended.
        offset += io_holder.GetLength();
        // The cap of 1000 parts ends the loop if an output keeps claiming more data.
        if (!more || parts.size() > 1000)
        {
            return parts;
        }
        // An empty part would leave the offset where it is, and the same request would repeat
        // until the cap.
        EXPECT_NE(0u, io_holder.GetLength()) << "a part with more data to come is never empty";
    }
}

std::string Joined(const std::vector<std::string>& in_parts)
{
    std::string all;
    for (const std::string& part : in_parts)
    {
        all += part;
    }
    return all;
}

TEST_F(DSITypeUtilitiesOutputTest, WideTextInPartsToUtf8EqualsTheWholeConversion)
{
    const tavro_wstring text = MixedText();
    OwnedHolder& holder = Holder(SQL_VARCHAR, ENC_UTF_8);

    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(text, &holder, 0, ALL));
    EXPECT_EQ(std::string(MIXED_UTF8), holder.Bytes());

    // Sizes 1 to 8 put the cuts at many places inside the 2, 3 and 4 byte characters. Whatever the
    // cut, the joined parts must equal the whole conversion.
    for (int64_t partSize = 1; partSize <= 8; ++partSize)
    {
        const std::vector<std::string> parts = Parts(holder, partSize, [&](int64_t offset, int64_t size) {
            return DSITypeUtilities::OutputWVarCharStringData(text, &holder, offset, size);
        });
        EXPECT_EQ(std::string(MIXED_UTF8), Joined(parts)) << "part size " << partSize;
        // Every part but the last must be filled completely, even when that splits a character:
        // size 5 cuts the 17 bytes into 5, 5, 5 and 2. Writing i + 1 avoids subtracting from an
        // unsigned size.
        for (size_t i = 0; i + 1 < parts.size(); ++i)
        {
            EXPECT_EQ(static_cast<size_t>(partSize), parts[i].size()) << "part size " << partSize;
        }
    }
}

TEST_F(DSITypeUtilitiesOutputTest, SplitCharacterContinuesInTheNextPart)
{
    const tavro_wstring euros(L"\u20AC\u20AC");
    OwnedHolder& holder = Holder(SQL_VARCHAR, ENC_UTF_8);
    // The six bytes E2 82 AC E2 82 AC are cut every two bytes, so the second part begins with the
    // last byte of the first character and ends with the first byte of the second.
    EXPECT_EQ((std::vector<std::string>{"\xE2\x82", "\xAC\xE2", "\x82\xAC"}),
              Parts(holder, 2, [&](int64_t offset, int64_t size) {
                  return DSITypeUtilities::OutputWVarCharStringData(euros, &holder, offset, size);
              }));
}

TEST_F(DSITypeUtilitiesOutputTest, Utf8TextInPartsToUtf16AndUtf32)
{
    const std::string utf8(MIXED_UTF8);
    for (EncodingType target : {ENC_UTF_16LE, ENC_UTF_32LE})
    {
        OwnedHolder& holder = Holder(SQL_WVARCHAR, target);
        // The whole conversion is the reference for all the parts below, so the test stops if it
        // fails.
        ASSERT_FALSE(DSITypeUtilities::OutputConvertedStringData(utf8.data(), utf8.size(), ENC_UTF_8, &holder, 0, ALL));
        const std::string whole = holder.Bytes();
        // Eight characters, one of them outside the basic plane.
        EXPECT_EQ((ENC_UTF_16LE == target) ? 18u : 32u, whole.size());
        if (ENC_UTF_16LE == target)
        {
            const tavro_wstring text = MixedText();
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.GetConstBuffer()), 18), whole);
        }

        for (int64_t partSize = 1; partSize <= 8; ++partSize)
        {
            const std::vector<std::string> parts = Parts(holder, partSize, [&](int64_t offset, int64_t size) {
                return DSITypeUtilities::OutputConvertedStringData(utf8.data(), utf8.size(), ENC_UTF_8, &holder, offset,
                                                                   size);
            });
            // Only the joined bytes are compared here. The lengths of single parts are left open,
            // since a part size may be smaller than one code unit of the target.
            EXPECT_EQ(whole, Joined(parts)) << "target " << target << " part size " << partSize;
        }
    }
}

TEST_F(DSITypeUtilitiesOutputTest, SameEncodingPartsEndOnCodeUnits)
{
    const tavro_wstring text(L"abcdefg");
    OwnedHolder& holder = Holder(SQL_WVARCHAR, ENC_UTF_16LE);
    // No conversion is needed here, so a part is rounded down to whole 2-byte units: a limit of 5
    // gives 4 bytes, and the 14 bytes arrive as 4, 4, 4 and 2.
    const std::vector<std::string> parts = Parts(holder, 5, [&](int64_t offset, int64_t size) {
        return DSITypeUtilities::OutputWVarCharStringData(text, &holder, offset, size);
    });
    ASSERT_EQ(4u, parts.size());
    EXPECT_EQ(4u, parts[0].size());
    EXPECT_EQ(4u, parts[1].size());
    EXPECT_EQ(4u, parts[2].size());
    EXPECT_EQ(2u, parts[3].size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.GetConstBuffer()), 14), Joined(parts));

    // Below one code unit, a whole unit still arrives instead of nothing.
    const std::vector<std::string> tiny = Parts(holder, 1, [&](int64_t offset, int64_t size) {
        return DSITypeUtilities::OutputWVarCharStringData(text, &holder, offset, size);
    });
    // Seven parts of 2 bytes each, so a part can be larger than the size asked for when that size
    // is below one unit.
    EXPECT_EQ(7u, tiny.size());
}

TEST_F(DSITypeUtilitiesOutputTest, NullAndEmptyStrings)
{
    OwnedHolder& holder = Holder(SQL_VARCHAR, ENC_UTF_8);

    // An empty string is a value of length 0 and must not be reported as NULL.
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(""), &holder, 0, ALL));
    EXPECT_FALSE(holder.IsNull());
    EXPECT_EQ(0u, holder.GetLength());

    // Each NULL follows a long value in the same holder: the cell keeps none
    // of the earlier row's bytes.
    const std::vector<std::function<bool()>> nulls = {
        [&] { return DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(), &holder, 0, ALL); },
        [&] { return DSITypeUtilities::OutputWVarCharStringData(nullptr, &holder, 0, ALL); },
        [&] { return DSITypeUtilities::OutputVarBinaryData(nullptr, 4, &holder, 0, ALL); },
        [&] { return DSITypeUtilities::OutputConvertedStringData(nullptr, 4, ENC_UTF_8, &holder, 0, ALL); },
    };
    // The loop covers a null string object, a null string pointer and null data with a length of
    // 4; in the last two cases the pointer decides and the length is ignored.
    for (size_t i = 0; i < nulls.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(tavro_wstring(std::string(300, 'x')), &holder, 0, ALL));
        // Confirms that the long value really arrived, otherwise the zero length checked after the
        // NULL would prove nothing.
        ASSERT_EQ(300u, holder.GetLength());
        EXPECT_FALSE(nulls[i]());
        EXPECT_TRUE(holder.IsNull());
        EXPECT_EQ(0u, holder.GetLength());
    }
}

TEST_F(DSITypeUtilitiesOutputTest, NarrowStringsAndBinaryGoByteForByte)
{
    const std::string latin1("caf\xE9");
    OwnedHolder& wide = Holder(SQL_WVARCHAR, ENC_UTF_16LE);
    EXPECT_FALSE(DSITypeUtilities::OutputVarCharStringData(latin1, &wide, 0, ALL));
    // The four bytes arrive unchanged although the holder is declared as UTF-16: this output
    // copies narrow strings and does not convert them.
    EXPECT_EQ(latin1, wide.Bytes());

    const unsigned char bytes[] = {0x00, 0xFF, 0x10, 0x20, 0x30};
    OwnedHolder& binary = Holder(SQL_VARBINARY, ENC_UTF_8);
    // Bytes 1 to 3 of 5 are delivered, and true says that the byte at offset 4 is still to come.
    EXPECT_TRUE(DSITypeUtilities::OutputVarBinaryData(bytes, sizeof(bytes), &binary, 1, 3));
    EXPECT_EQ(std::string("\xFF\x10\x20", 3), binary.Bytes());
    // Only one byte is left at offset 4, so the part is shorter than the 3 asked for and nothing
    // remains.
    EXPECT_FALSE(DSITypeUtilities::OutputVarBinaryData(bytes, sizeof(bytes), &binary, 4, 3));
    EXPECT_EQ(std::string("\x30", 1), binary.Bytes());
    // An offset equal to the length is valid and gives an empty value; only an offset beyond it
    // counts as misuse.
    EXPECT_FALSE(DSITypeUtilities::OutputVarBinaryData(bytes, sizeof(bytes), &binary, 5, ALL));
    EXPECT_EQ(0u, binary.GetLength());
}

TEST_F(DSITypeUtilitiesOutputTest, MisuseEndsTheProcess)
{
    // In this style each death check runs the test program anew in a child process, which is more
    // reliable than a plain fork when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned char bytes[] = {1, 2, 3};
    OwnedHolder& binary = Holder(SQL_VARBINARY, ENC_UTF_8);
    // Each expected text is matched against what the dying process writes to its error output, so
    // the checks pin the condition that failed and not just the exit.
    EXPECT_DEATH(DSITypeUtilities::OutputVarBinaryData(bytes, 3, &binary, 4, ALL), "in_offset <= in_length");
    EXPECT_DEATH(DSITypeUtilities::OutputVarBinaryData(bytes, 3, &binary, -1, ALL), "0 <= in_offset");
    EXPECT_DEATH(DSITypeUtilities::OutputVarBinaryData(bytes, 3, &binary, 0, -2), "RETRIEVE_ALL_DATA <= in_maxSize");
    // The data and sizes are valid here; the call is refused because the holder has a binary type
    // and converted text needs a character one.
    EXPECT_DEATH(DSITypeUtilities::OutputConvertedStringData(bytes, 3, ENC_UTF_8, &binary, 0, ALL),
                 "IsAnyCharacterType");
}

} // namespace
