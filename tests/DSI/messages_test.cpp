// Message texts read from XML files: where files are looked for, how far
// they are read, what is stored, and every failure text a lookup can give.
#include "DSI/DSIException.h"
#include "DSI/DSILocaleUtilities.h"
#include "DSI/DSIMessageManager.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIXmlMessageReader.h"
#include "Support/Exceptions/ErrorException.h"

#include "dsi_message_testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Tavro::DSI;
using namespace Tavro::Support;
using namespace FerrowTest;

namespace {

// Exercises message lookup from XML files through to the finished text, including the fixed text
// given for each kind of failure. Tests write files into a temporary directory that serves as the
// driver's location, register file names for component IDs on a source or manager, and compare
// what a lookup returns. Caching is observed by changing or removing files between lookups, so the
// order of writes and lookups matters. A failed lookup does not throw: it yields a text that
// starts with the prefix below and the native code -1.
const std::string FAILURE_PREFIX =
    "[Tavro][DSI] An error occurred while attempting to retrieve the error message for key '";

// Gives each test its own empty directory, log and installed driver, so neither files nor log
// lines carry over from one test to the next.
class MessagesTest : public ::testing::Test
{
protected:
    MessagesTest() : m_driver(m_dir.Path(), m_log) {}

    // The text and code a source gives, as UTF-8.
    std::string Load(DSIMessageSource& in_source, int32_t in_component, const std::string& in_key,
                     const std::string& in_locale = "en-US", int32_t* out_code = nullptr)
    {
        tavro_wstring text;
        int32_t code = 0;
        in_source.LoadMessage(in_locale, tavro_wstring(in_key), in_component, text, code);
        // The code is optional for callers; most tests compare only the text, which already shows
        // the number in parentheses.
        if (out_code)
        {
            *out_code = code;
        }
        return text.GetAsUTF8();
    }

    std::string Load(DSIMessageSource& in_source, int32_t in_component, const std::string& in_key,
                     const std::vector<tavro_wstring>& in_parameters)
    {
        tavro_wstring text;
        // This overload substitutes parameters and returns no code, so it suits tests that care
        // only about the finished text.
        in_source.LoadMessage("en-US", tavro_wstring(in_key), in_component, in_parameters, text);
        return text.GetAsUTF8();
    }

    // Writes <locale>/<name>.xml and registers the name for the components.
    void WriteCustomFile(const std::string& in_packages, const std::string& in_name = "CustomMessages",
                         const std::string& in_locale = "en-US")
    {
        // Only the file is written here; a test that wants it found calls RegisterMessages on its
        // own source. Writing the same name again replaces the content, which the cache tests rely
        // on.
        m_dir.Write(in_locale + "/" + in_name + ".xml", XmlMessages(in_packages));
    }

    // The directory and the log must stay declared before the driver: its initializer uses both,
    // and members are built in declaration order and destroyed in reverse.
    TempDirectory m_dir;
    CollectingLogger m_log;
    InstalledDriver m_driver;
};

} // namespace

TEST_F(MessagesTest, CandidatePathsArePerLocaleDirectoryThenSuffixedName)
{
    const DSIXmlMessageReader reader(L"ODBCMessages", "fr-FR");
    const std::vector<tavro_wstring> paths = reader.GetCandidatePaths(false);
    ASSERT_EQ(2u, paths.size());
    EXPECT_EQ(m_dir.Path() + "fr-FR/ODBCMessages.xml", paths[0].GetAsUTF8());
    EXPECT_EQ(m_dir.Path() + "ODBCMessages_fr-FR.xml", paths[1].GetAsUTF8());

    // The reader was built before this move, yet its next paths use the new location, so the
    // directory is looked up per call and not kept from construction.
    m_driver.SetLocation("/opt/drv\"q\"/");
    const std::vector<tavro_wstring> quoted = reader.GetCandidatePaths(true);
    // Quoted form wraps the whole path in quotes and doubles those inside it: drv"q" becomes
    // drv""q"".
    EXPECT_EQ("\"/opt/drv\"\"q\"\"/fr-FR/ODBCMessages.xml\"", quoted[0].GetAsUTF8());
    EXPECT_EQ("\"/opt/drv\"\"q\"\"/ODBCMessages_fr-FR.xml\"", quoted[1].GetAsUTF8());
}

TEST_F(MessagesTest, EitherFileFormIsFoundAndStoredWithItsPrefixes)
{
    // One file may carry several packages. IDs 1 and 2 both come from ODBCMessages, and neither
    // needs a RegisterMessages call.
    m_dir.Write("en-US/ODBCMessages.xml", XmlMessages(XmlPackage(1, "ODBC", {{"Hello", 12, "Hello, %1%!"}}) +
                                                      XmlPackage(2, "DSI", {{"Bye", 0, "Good &amp; bye"}})));
    // The engine's file exists only in the suffixed form, so finding it proves that the second
    // candidate path is tried.
    m_dir.Write("SQLEngineMessages_en-US.xml", XmlMessages(XmlPackage(4, "Engine", {{"Syntax", 1234, "Bad"}})));
    DSIMessageSource source(true);

    int32_t code = 0;
    EXPECT_EQ("[Tavro][ODBC] (12) Hello, %1%!", Load(source, ODBC_ERROR, "Hello", "en-US", &code));
    EXPECT_EQ(12, code);
    EXPECT_EQ("[Tavro][ODBC] (12) Hello, world!",
              Load(source, ODBC_ERROR, "Hello", std::vector<tavro_wstring>{L"world"}));
    // The XML entity is decoded by the parser, so "&amp;" is stored as a plain ampersand.
    EXPECT_EQ("[Tavro][DSI] (0) Good & bye", Load(source, DSI_ERROR, "Bye"));
    EXPECT_EQ("[Tavro][Engine] (1234) Bad", Load(source, SQL_ENGINE_ERROR, "Syntax", "en-US", &code));
    EXPECT_EQ(1234, code);
    EXPECT_EQ(12, source.GetNativeErrorCode(L"Hello", ODBC_ERROR));
}

TEST_F(MessagesTest, TextKeepsItsWhiteSpaceAndAComponentAttributeOverridesThePackage)
{
    // Key "A" names its own component, which wins over the package default "Pkg". "Dup" appears
    // twice with different codes, to show which entry is kept.
    WriteCustomFile("<Package ID=\"100\" DefaultComponent=\"Pkg\">"
                    "<Error Key=\"A\" NativeErrorCode=\"-7\" Component=\"Own\" Params=\"2\"> two\n lines </Error>"
                    "<Error Key=\"Empty\" NativeErrorCode=\"5\"></Error>"
                    "<Error Key=\"Dup\" NativeErrorCode=\"1\">first</Error>"
                    "<Error Key=\"Dup\" NativeErrorCode=\"2\">second</Error>"
                    "</Package>");
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);

    // Two blanks follow the code: one is the separator after the parentheses, the other is the
    // first character of the element's text.
    EXPECT_EQ("[Tavro][Own] (-7)  two\n lines ", Load(source, 100, "A"));
    // An empty element is a valid message; the result is the prefix and its trailing blank, not a
    // failure.
    EXPECT_EQ("[Tavro][Pkg] (5) ", Load(source, 100, "Empty"));
    int32_t code = 0;
    // The first entry wins, for the text as well as for the code.
    EXPECT_EQ("[Tavro][Pkg] (1) first", Load(source, 100, "Dup", "en-US", &code));
    EXPECT_EQ(1, code);
    EXPECT_FALSE(m_log.Lines("Debug").empty());
}

TEST_F(MessagesTest, MessagesAreIndexedByTheirPackageIdNotByTheRegisteredComponent)
{
    // The file is registered for 100 and 101 but holds a package for 101 only, so asking under 100
    // must fail even though the key is in the file.
    WriteCustomFile(XmlPackage(101, "Second", {{"OnlyIn101", 3, "here"}}));
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);
    source.RegisterMessages("CustomMessages", 101);

    const std::string path = "\"" + m_dir.Path() + "en-US/CustomMessages.xml\"";
    EXPECT_EQ(FAILURE_PREFIX + "OnlyIn101' and component ID 100: Message not found in file " + path,
              Load(source, 100, "OnlyIn101"));
    EXPECT_EQ("[Tavro][Second] (3) here", Load(source, 101, "OnlyIn101"));
    // The file was read to its end: another missing key is not in the file,
    // which is not the same as no file.
    EXPECT_EQ(FAILURE_PREFIX + "Other' and component ID 101: Message not found in file " + path,
              Load(source, 101, "Other"));
}

TEST_F(MessagesTest, AFileIsReadOnlyAsFarAsTheMessageAskedFor)
{
    // A first message, enough messages to fill more than one buffer, and a
    // last message whose text is changed on disk after the first lookup.
    std::vector<XmlError> errors{{"First", 1, "first"}};
    // The filler pushes "Last" beyond what the first lookup can have buffered; the size check
    // below confirms that the file is longer than three blocks of 8192 bytes.
    for (int i = 0; i < 400; ++i)
    {
        errors.push_back({"Filler" + std::to_string(i), i, "filler text number " + std::to_string(i)});
    }
    errors.push_back({"Last", 2, "ORIGINAL"});
    const std::string content = XmlMessages(XmlPackage(100, "Big", errors));
    ASSERT_GT(content.size(), 3u * 8192u);
    WriteCustomFile(XmlPackage(100, "Big", errors));
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);

    EXPECT_EQ("[Tavro][Big] (1) first", Load(source, 100, "First"));

    // Rewritten in place (the open descriptor sees it): only a reader that
    // has not read that far yet gives the new text.
    std::string changed = content;
    // Both words have eight characters, so no offset in the file moves and a reader that resumes
    // in the middle still finds well-formed XML.
    changed.replace(changed.find("ORIGINAL"), 8, "CHANGED!");
    {
        // Opening for both input and output keeps the existing file and does not truncate it. The
        // enclosing block closes the stream, so the new bytes are on disk before the next lookup.
        std::fstream out(m_dir.Path() + "en-US/CustomMessages.xml", std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(0);
        out << changed;
    }
    EXPECT_EQ("[Tavro][Big] (2) CHANGED!", Load(source, 100, "Last"));

    // Everything passed on the way is cached: the file is no longer needed.
    m_dir.Remove("en-US/CustomMessages.xml");
    // With the file gone, this text can only come from the entries stored while the reader was on
    // its way to "Last".
    EXPECT_EQ("[Tavro][Big] (150) filler text number 150", Load(source, 100, "Filler150"));
    EXPECT_EQ("[Tavro][Big] (1) first", Load(source, 100, "First"));
}

TEST_F(MessagesTest, AFileWithABrokenTailAnswersTheKeysBeforeTheBreak)
{
    // The second package lacks DefaultComponent and is followed by an unfinished tag, so parsing
    // fails only after "Early" has been passed.
    WriteCustomFile(XmlPackage(100, "C", {{"Early", 1, "early"}}) + "  <Package ID=\"100\">\n<Broken");
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);

    EXPECT_EQ("[Tavro][C] (1) early", Load(source, 100, "Early"));
    // An absent key forces the reader on into the broken part, so the parse error is reported and
    // not "Message not found".
    EXPECT_EQ(FAILURE_PREFIX + "Late' and component ID 100: XML_Parse() failed while parsing error message file.",
              Load(source, 100, "Late"));
    // The failure does not discard what was read before it.
    EXPECT_EQ("[Tavro][C] (1) early", Load(source, 100, "Early"));
    EXPECT_FALSE(m_log.Lines("Error").empty());
}

TEST_F(MessagesTest, BrokenFilesFailWithTheirFixedTexts)
{
    // Each row damages one thing. The code "1x" shows that a number must be valid to its last
    // character, and the unknown child stands before a good package whose key "K" must still not
    // be found.
    const struct
    {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"package without DefaultComponent",
         XmlMessages("<Package ID=\"100\"><Error Key=\"K\" NativeErrorCode=\"1\">t</Error></Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"package without ID",
         XmlMessages("<Package DefaultComponent=\"C\"><Error Key=\"K\" NativeErrorCode=\"1\">t</Error></Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"error without Key",
         XmlMessages(XmlPackage(100, "C", {}) + "<Package ID=\"100\" DefaultComponent=\"C\">"
                                                "<Error NativeErrorCode=\"1\">t</Error></Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"error without NativeErrorCode",
         XmlMessages("<Package ID=\"100\" DefaultComponent=\"C\"><Error Key=\"K\">t</Error></Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"code that is no number",
         XmlMessages("<Package ID=\"100\" DefaultComponent=\"C\"><Error Key=\"K\" NativeErrorCode=\"1x\">t</Error>"
                     "</Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"nested element",
         XmlMessages("<Package ID=\"100\" DefaultComponent=\"C\"><Error Key=\"K\" NativeErrorCode=\"1\"><b/></Error>"
                     "</Package>"),
         "XML_Parse() failed while parsing error message file."},
        {"unknown child of Messages", XmlMessages("<Other/>" + XmlPackage(100, "C", {{"K", 1, "t"}})),
         "XML_Parse() failed while parsing error message file."},
        {"no package", XmlMessages(""), "Error message file contained no package tag."},
        {"another root", "<Root><Package ID=\"100\" DefaultComponent=\"C\"/></Root>",
         "XML_Parse() failed while parsing error message file."},
        {"empty file", "", "Error message file was empty."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dir.Write("en-US/CustomMessages.xml", c.content);
        // The file name is reused by every row, so a fresh source is needed; one that had already
        // looked would answer from its earlier reading.
        DSIMessageSource source(true);
        source.RegisterMessages("CustomMessages", 100);
        int32_t code = 0;
        EXPECT_EQ(FAILURE_PREFIX + "K' and component ID 100: " + c.reason, Load(source, 100, "K", "en-US", &code));
        EXPECT_EQ(-1, code);
    }
}

TEST_F(MessagesTest, FilesWhoseLengthIsAMultipleOfTheBufferAreFinished)
{
    // When the length is an exact multiple, the last block is full and the end shows only on a
    // further, empty read. The parse must still be completed then.
    for (const size_t size : {size_t(8192), size_t(16384)})
    {
        SCOPED_TRACE(size);
        const std::string head = XmlMessages(XmlPackage(100, "C", {{"Last", 9, "last"}}));
        // Pad inside the document with white space between the packages.
        std::string content = head;
        // The padding brings the file to the exact size: a head of 200 bytes would get 7992 blanks
        // for 8192. Blanks between packages do not alter any message.
        content.insert(content.find("</Messages>"), std::string(size - head.size(), ' '));
        ASSERT_EQ(size, content.size());
        m_dir.Write("en-US/CustomMessages.xml", content);
        DSIMessageSource source(true);
        source.RegisterMessages("CustomMessages", 100);
        EXPECT_EQ("[Tavro][C] (9) last", Load(source, 100, "Last"));
        // Looking for an absent key makes the reader reach the end, and "not found" shows that the
        // document was accepted as complete.
        EXPECT_EQ(FAILURE_PREFIX + "Absent' and component ID 100: Message not found in file \"" + m_dir.Path() +
                      "en-US/CustomMessages.xml\"",
                  Load(source, 100, "Absent"));
    }
    // The final call still rejects a document cut short at a buffer boundary.
    std::string cut = "<Messages>" + XmlPackage(100, "C", {{"K", 1, "t"}});
    // Here the closing Messages tag is left out and the text is filled up to exactly 8192 bytes,
    // so only the end of input reveals that the document is incomplete.
    cut += std::string(8192 - cut.size(), ' ');
    m_dir.Write("en-US/CustomMessages.xml", cut);
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);
    // "K" is answered although the document turns out to be cut short; the error appears with the
    // next key, which needs the rest.
    EXPECT_EQ("[Tavro][C] (1) t", Load(source, 100, "K"));
    EXPECT_EQ(FAILURE_PREFIX + "Absent' and component ID 100: XML_Parse() failed while parsing error message file.",
              Load(source, 100, "Absent"));
}

TEST_F(MessagesTest, LookupFailuresGiveTheirFixedTexts)
{
    DSIMessageSource source(true);
    // This name is registered but has no file in either form, which must be told apart from
    // component 42, which is not registered at all.
    source.RegisterMessages("NowhereMessages", 300);
    // Registering ID 6 raises nothing here, and the file written next does hold "K"; the lookup
    // further down shows that it is not consulted.
    source.RegisterMessages("CustomMessages", 6);
    WriteCustomFile(XmlPackage(6, "Six", {{"K", 1, "t"}}));

    int32_t code = 0;
    EXPECT_EQ(FAILURE_PREFIX + "Foo' and component ID 42: Invalid source component ID: 42",
              Load(source, 42, "Foo", "en-US", &code));
    EXPECT_EQ(-1, code);
    // Parameters are quoted in the failure text as given, so the "%1%" in the second one is not
    // replaced.
    EXPECT_EQ(FAILURE_PREFIX + "Foo' with message parameters ['a', 'b%1%'] and component ID 42: Invalid source "
                               "component ID: 42",
              Load(source, 42, "Foo", std::vector<tavro_wstring>{L"a", L"b%1%"}));
    EXPECT_EQ(FAILURE_PREFIX + "Foo' and component ID 300: Could not open error message files - Check that \"" +
                  m_dir.Path() + "en-US/NowhereMessages.xml\" or \"" + m_dir.Path() +
                  "NowhereMessages_en-US.xml\" exists and are accessible.",
              Load(source, 300, "Foo"));
    // A framework component id taken by a driver's file is answered from the
    // framework's own files only.
    EXPECT_EQ(FAILURE_PREFIX + "K' and component ID 6: No message found for the given MessageID/Component combination.",
              Load(source, 6, "K"));
    // Without a text to carry the reason, the failure shows only as -1.
    EXPECT_EQ(-1, source.GetNativeErrorCode(L"Foo", 42));
}

TEST_F(MessagesTest, ADuplicateComponentIdIsRefusedAndEarlierIdsStay)
{
    WriteCustomFile(XmlPackage(100, "A", {{"K", 1, "a"}}) + XmlPackage(101, "A", {{"K", 2, "b"}}), "FirstMessages");
    DSIMessageManager manager(true);
    manager.RegisterMessages(L"FirstMessages", {100, 101});
    try
    {
        // IDs are taken in order until one clashes: 102 is accepted, 101 belongs to FirstMessages
        // and raises, and 103 is never reached.
        manager.RegisterMessages(L"SecondMessages", {102, 101, 103});
        ADD_FAILURE() << "nothing raised";
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ("DuplicateComponentErr", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(DSI_ERROR, e.GetComponentId());
        EXPECT_STREQ("HY000", SQLState(e.GetStateKey()).c_str());
        const std::vector<tavro_wstring>& params = e.GetMessageParams();
        // The parameters are the clashing ID, the name being registered and the name that already
        // holds the ID, in that order.
        ASSERT_EQ(3u, params.size());
        EXPECT_EQ("101", params[0].GetAsUTF8());
        EXPECT_EQ("SecondMessages", params[1].GetAsUTF8());
        EXPECT_EQ("FirstMessages", params[2].GetAsUTF8());
    }
    tavro_wstring text;
    int32_t code = 0;
    manager.GetErrorMessage("en-US", L"K", 101, text, code);
    // Cutting at the first parenthesis leaves vendor and component out of the comparison. Code 2
    // shows that 101 is still served by FirstMessages.
    EXPECT_EQ("(2) b", text.GetAsUTF8().substr(text.GetAsUTF8().find('(')));
    manager.GetErrorMessage("en-US", L"K", 103, text, code);
    // 103 is unknown because registration stopped before it.
    EXPECT_NE(std::string::npos, text.GetAsUTF8().find("Invalid source component ID: 103"));
    manager.GetErrorMessage("en-US", L"K", 102, text, code);
    // 102 stayed registered to SecondMessages, for which no file was written, so the complaint is
    // about the file and not about the ID.
    EXPECT_NE(std::string::npos, text.GetAsUTF8().find("Could not open error message files"));
}

TEST_F(MessagesTest, TheVendorNameReplacesCachedTextsOnlyWhenItChanges)
{
    WriteCustomFile(XmlPackage(100, "C", {{"K", 1, "old"}}));
    DSIMessageSource source(true);
    source.RegisterMessages("CustomMessages", 100);
    source.SetVendorName(L"Acme");
    EXPECT_EQ("[Acme][C] (1) old", Load(source, 100, "K"));

    WriteCustomFile(XmlPackage(100, "C", {{"K", 1, "new"}}));
    // Setting the same name again must not drop the cache, so the rewritten file goes unnoticed
    // and "old" is still returned.
    source.SetVendorName(L"Acme");
    EXPECT_EQ("[Acme][C] (1) old", Load(source, 100, "K"));
    source.SetVendorName(L"Other");
    // The prefix is part of the cached text, so a new name forces a fresh read, which also picks
    // up the new content.
    EXPECT_EQ("[Other][C] (1) new", Load(source, 100, "K"));
    // Failure texts carry the current vendor name too, although they come from no file.
    EXPECT_EQ(0u, Load(source, 42, "Foo").find("[Other][DSI] An error occurred"));
}

TEST_F(MessagesTest, WithoutTheVendorNameTextsBeginWithTheComponent)
{
    WriteCustomFile(XmlPackage(100, "C", {{"K", 1, "t"}}));
    // The constructor flag decides whether the leading vendor bracket is written, for file texts
    // and failure texts alike.
    DSIMessageSource source(false);
    source.RegisterMessages("CustomMessages", 100);
    EXPECT_EQ("[C] (1) t", Load(source, 100, "K"));
    EXPECT_EQ(0u, Load(source, 42, "Foo").find("[DSI] An error occurred"));
}

TEST_F(MessagesTest, InvalidationRereadsFilesAndKeepsRegistrations)
{
    WriteCustomFile(XmlPackage(100, "C", {{"K", 1, "before"}}));
    DSIMessageManager manager(true);
    manager.SetVendorName(L"V");
    manager.RegisterMessages(L"CustomMessages", {100});
    tavro_wstring text;
    int32_t code = 0;
    manager.GetErrorMessage("en-US", L"K", 100, text, code);
    EXPECT_EQ("[V][C] (1) before", text.GetAsUTF8());

    WriteCustomFile(XmlPackage(100, "C", {{"K", 1, "after"}}));
    // Rewriting the file is not enough by itself; the cached text holds until the cache is
    // invalidated.
    manager.GetErrorMessage("en-US", L"K", 100, text, code);
    EXPECT_EQ("[V][C] (1) before", text.GetAsUTF8());
    manager.InvalidateCache();
    // No name is registered again and no vendor set again, so this result shows that both outlive
    // the invalidation.
    manager.GetErrorMessage("en-US", L"K", 100, text, code);
    EXPECT_EQ("[V][C] (1) after", text.GetAsUTF8());
}

TEST_F(MessagesTest, OtherLocalesHaveTheirOwnFilesAndNativeCodesComeFromTheDefaultLocale)
{
    m_dir.Write("en-US/ODBCMessages.xml", XmlMessages(XmlPackage(1, "ODBC", {{"Both", 1, "english"}})));
    m_dir.Write("de-DE/ODBCMessages.xml",
                XmlMessages(XmlPackage(1, "ODBC", {{"Both", 1, "deutsch"}, {"OnlyGerman", 7, "nur"}})));
    DSIMessageSource source(true);
    EXPECT_EQ("[Tavro][ODBC] (1) deutsch", Load(source, ODBC_ERROR, "Both", "de-DE"));
    EXPECT_EQ("[Tavro][ODBC] (7) nur", Load(source, ODBC_ERROR, "OnlyGerman", "de-DE"));
    // GetNativeErrorCode takes no locale and reads the en-US file. "OnlyGerman" is missing there,
    // so the result is -1 although the German lookup above found code 7.
    EXPECT_EQ(-1, source.GetNativeErrorCode(L"OnlyGerman", ODBC_ERROR));
    EXPECT_EQ(1, source.GetNativeErrorCode(L"Both", ODBC_ERROR));
}

TEST_F(MessagesTest, ALocaleThatIsNoTagNeverBecomesPartOfAPath)
{
    m_dir.Write("drv/en-US/ODBCMessages.xml", XmlMessages(XmlPackage(1, "ODBC", {{"K", 1, "safe"}})));
    // With the location at drv/, the locale "../evil" used as a directory would lead to exactly
    // this file. The text "outside" would therefore give away a locale that had reached a path.
    m_dir.Write("evil/ODBCMessages.xml", XmlMessages(XmlPackage(1, "ODBC", {{"K", 1, "outside"}})));
    m_dir.Write("ODBCMessages_x.xml", XmlMessages(XmlPackage(1, "ODBC", {{"K", 1, "outside"}})));
    m_driver.SetLocation(m_dir.Path() + "drv/");
    DSIMessageSource source(true);

    for (const char* locale : {"../evil", "../../x", "en-US/../../evil", "a b", "", "-en", "en-", "en--US", "\xc3\xa9"})
    {
        SCOPED_TRACE(locale);
        m_log.Clear();
        // A rejected locale is replaced by the default one, so the caller still gets the en-US
        // text instead of a failure.
        EXPECT_EQ("[Tavro][ODBC] (1) safe", Load(source, ODBC_ERROR, "K", locale));
        const std::vector<std::string> warnings = m_log.Lines("Warning");
        // Exactly one warning is expected per lookup, even after the text has been cached by an
        // earlier round; clearing the log keeps the count separate for each locale.
        ASSERT_EQ(1u, warnings.size());
        EXPECT_NE(std::string::npos, warnings[0].find("is not a locale tag"));
    }
    // Accepted forms include an underscore as separator, a language alone, three subtags and any
    // letter case.
    for (const char* locale : {"en-US", "de_DE", "fr", "zh-Hant-TW", "EN-us"})
    {
        EXPECT_TRUE(DSILocaleUtilities::IsLocaleTag(locale)) << locale;
    }
}

TEST_F(MessagesTest, ConcurrentLookupsAllGetTheirTexts)
{
    std::vector<XmlError> errors;
    for (int i = 0; i < 300; ++i)
    {
        errors.push_back({"Key" + std::to_string(i), i, "text " + std::to_string(i)});
    }
    WriteCustomFile(XmlPackage(100, "C", errors));
    // Both locales get the same messages, so a thread can check its result without regard to the
    // locale it uses.
    m_dir.Write("de-DE/CustomMessages.xml", XmlMessages(XmlPackage(100, "C", errors)));
    SharedPtr<DSIMessageSource> source(new DSIMessageSource(true));
    source->RegisterMessages("CustomMessages", 100);

    std::atomic<int> mismatches(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it; the other
        // captures are references to locals that outlive the threads.
        threads.emplace_back([&, t] {
            const std::string locale = (t % 2) ? "de-DE" : "en-US";
            for (int round = 0; round < 3; ++round)
            {
                // Threads start at different keys and wrap round, so they ask for different parts
                // of the file at once: thread 3 starts at 111, runs to 299 and goes on from 0 to
                // 110.
                for (int i = (t * 37) % 300, n = 0; n < 300; i = (i + 1) % 300, ++n)
                {
                    tavro_wstring text;
                    source->LoadMessage(locale, tavro_wstring("Key" + std::to_string(i)), 100,
                                        std::vector<tavro_wstring>(), text);
                    if (text.GetAsUTF8() != "[Tavro][C] (" + std::to_string(i) + ") text " + std::to_string(i))
                    {
                        ++mismatches;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
    {
        // All threads must have ended before the counter is read and before the locals they refer
        // to are destroyed.
        thread.join();
    }
    EXPECT_EQ(0, mismatches.load());
}

namespace {

// The project's message files are compiled into the library: with none on
// disk every key still reads its text, and a file on disk wins.
TEST_F(MessagesTest, TheProjectsTextsAreBuiltInAndAFileOnDiskOverridesThem)
{
    struct Case
    {
        const char* fileName;
        int32_t component;
        const char* key;
        // Holds the expected text right after the vendor bracket. The ODBC row stops at the
        // opening parenthesis, so it does not fix the number.
        const char* codeAndComponent;
    };
    const Case cases[] = {
        {"FerrowODBCMessages", 100, "DruneConnTimeoutError", "[FerrowODBC] (10001) "},
        {"ThriftExtensionMessages", 200, "TEConnectionRefused", "[ThriftExtension] (20220) "},
        {"DSMessages", 110, "DSInvalidSettingValue", "[DriverSupport] (11046) "},
        {"ODBCMessages", 1, "InvalidConnStr", "[ODBC] ("},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        DSIMessageSource source(true);
        // IDs from 100 up need their file name registered; ID 1 is known to the source from the
        // start.
        if (c.component >= 100)
        {
            source.RegisterMessages(c.fileName, c.component);
        }
        const std::string text = Load(source, c.component, c.key);
        // A failed lookup also returns text, so the failure wording is ruled out explicitly.
        EXPECT_EQ(std::string::npos, text.find("error occurred while attempting")) << text;
        EXPECT_EQ(0u, text.find(std::string("[Tavro]") + c.codeAndComponent)) << text;
    }
    // The disk entry reuses a built-in key with another component and code, so the result shows
    // which of the two was taken.
    m_dir.Write("en-US/FerrowODBCMessages.xml",
                XmlMessages(XmlPackage(100, "Disk", {{"DruneConnTimeoutError", 7, "from the disk"}})));
    DSIMessageSource source(true);
    source.RegisterMessages("FerrowODBCMessages", 100);
    EXPECT_EQ("[Tavro][Disk] (7) from the disk", Load(source, 100, "DruneConnTimeoutError"));
}

} // namespace
