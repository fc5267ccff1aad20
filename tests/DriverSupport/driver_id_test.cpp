// Reading driver-ID files made with the OpenSSL API as their producer makes
// them: the values of the leaf elements, and what survives a file that is
// cut, garbled or missing.
#include "DriverSupport/DriverID.h"

#include "TempDirectory.h"
#include "driver_id_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using Tavro::DriverSupport::DriverID;
using Tavro::Support::tavro_wstring;
using namespace FerrowTest;

namespace {

std::map<std::string, std::string> Entries(const DriverID& in_id, const std::vector<std::string>& in_keys)
{
    std::map<std::string, std::string> found;
    for (const std::string& key : in_keys)
    {
        const tavro_wstring& value = in_id.GetValue(tavro_wstring(key));
        if (&value != &Tavro::DriverSupport::DID_VAL_NOT_FOUND)
        {
            found[key] = value.GetAsUTF8();
        }
    }
    return found;
}

struct DocumentCase
{
    const char* name;
    std::string document;
    std::vector<std::string> keys;
    std::map<std::string, std::string> expected;
};

class DriverIDDocumentTest : public ::testing::TestWithParam<DocumentCase>
{
};

} // namespace

TEST_P(DriverIDDocumentTest, LeafElementsBecomeEntries)
{
    TempDirectory directory("ferrow-did-");
    const std::string path = directory / "FerrowODBC.did";
    WriteDriverIDFile(path, GetParam().document);
    const DriverID id{tavro_wstring(path)};
    EXPECT_TRUE(id.IsValidFileFound());
    EXPECT_EQ(GetParam().document, id.GetDocument());
    EXPECT_EQ(GetParam().expected, Entries(id, GetParam().keys));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DriverIDDocumentTest,
    ::testing::Values(
        // A piece of text that begins with a line feed is indentation, also
        // inside a value.
        DocumentCase{"TrimmedValues",
                     "<?xml version=\"1.0\"?>\n<did>\n  <vendor-name>  Acme\t</vendor-name>\n"
                     "  <driver-name attr=\"x\">Ferrow\nDriver</driver-name>\n  <empty/>\n</did>\n",
                     {"vendor-name", "driver-name", "empty", "did"},
                     {{"vendor-name", "Acme"}, {"driver-name", "FerrowDriver"}, {"empty", ""}}},
        DocumentCase{"LaterDuplicateWins", "<did><k>first</k><k>second</k></did>", {"k"}, {{"k", "second"}}},
        // Text is collected from the last end tag on and stored under the
        // element opened last.
        DocumentCase{"TextBeforeANestedElement", "<did><a>x<b>1</b></a></did>", {"a", "b"}, {{"b", "x1"}}},
        DocumentCase{"KeysAreCaseSensitive", "<did><Vendor-Name>Acme</Vendor-Name></did>",
                     {"vendor-name", "Vendor-Name"}, {{"Vendor-Name", "Acme"}}},
        // Within one cipher block: CBC withholds that block until the final
        // step.
        DocumentCase{"EntryInTheLastBlock", "<d><k>v</k></d>", {"k"}, {{"k", "v"}}},
        DocumentCase{"EntryEndingInAPartialLastBlock",
                     "<did><first>1</first><second>22</second><last>z</last></did>",
                     {"first", "second", "last"},
                     {{"first", "1"}, {"second", "22"}, {"last", "z"}}},
        // Entries before a syntax error stay.
        DocumentCase{"EntriesBeforeASyntaxError", "<did><k>v</k><broken</did>", {"k"}, {{"k", "v"}}}),
    [](const ::testing::TestParamInfo<DocumentCase>& in_info) { return std::string(in_info.param.name); });

TEST(DriverIDFileTest, ACutFileKeepsWhatDecryptedBeforeTheCut)
{
    TempDirectory directory("ferrow-did-");
    const std::string path = directory / "cut.did";
    const std::string document = "<did><early>1</early><padding>0123456789abcdef0123456789</padding><late>2</late></did>";
    const std::string encrypted = EncryptDriverID(document);
    // Not a whole number of blocks: the last block cannot be decrypted.
    WriteFile(path, encrypted.substr(0, encrypted.size() - 21));
    const DriverID id{tavro_wstring(path)};
    EXPECT_TRUE(id.IsValidFileFound());
    EXPECT_EQ(0u, document.find(id.GetDocument()));
    EXPECT_LT(32u, id.GetDocument().size());
    EXPECT_EQ((std::map<std::string, std::string>{{"early", "1"}}), Entries(id, {"early", "padding", "late"}));
}

TEST(DriverIDFileTest, GarbageAndMissingFilesGiveNoEntries)
{
    TempDirectory directory("ferrow-did-");
    const std::string garbage = directory / "garbage.did";
    WriteFile(garbage, std::string("this is not an encrypted driver-ID file at all, only text"));
    const DriverID fromGarbage{tavro_wstring(garbage)};
    EXPECT_TRUE(fromGarbage.IsValidFileFound());
    EXPECT_TRUE(Entries(fromGarbage, {"vendor-name"}).empty());

    const DriverID fromDirectory{tavro_wstring(directory.Path())};
    EXPECT_FALSE(fromDirectory.IsValidFileFound());

    const DriverID fromNothing{tavro_wstring(directory / "absent.did")};
    EXPECT_FALSE(fromNothing.IsValidFileFound());
    EXPECT_TRUE(fromNothing.GetDocument().empty());
    EXPECT_EQ(&Tavro::DriverSupport::DID_VAL_NOT_FOUND, &fromNothing.GetValue(tavro_wstring("vendor-name")));
}

TEST(DriverIDFileTest, AFileOfAnotherKeyReadsAsGarbage)
{
    TempDirectory directory("ferrow-did-");
    const std::string path = directory / "other.did";
    std::string encrypted = EncryptDriverID("<did><vendor-name>Acme</vendor-name></did>");
    // One flipped bit in the first block garbles it and the next.
    encrypted[0] = static_cast<char>(encrypted[0] ^ 0x01);
    WriteFile(path, encrypted);
    const DriverID id{tavro_wstring(path)};
    EXPECT_TRUE(Entries(id, {"vendor-name"}).empty());
}
