// The connection-string parser and builder, and browse-connect settings.
#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/SupportException.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Tavro::Support;

namespace
{
// Runs connection strings through ConnectionSettingParser in both directions. Parsing fills two
// maps, one with plain values and one with each value's raw text, braces included; Entries
// flattens a map into ordered UTF-8 pairs, so expected results stand in key order and not in text
// order. The build tests turn maps back into strings, and the round-trip tests join both
// directions, with FormatAttrValue adding the quoting that parsing removes. The last two tests
// cover ConnectionSetting and the string built from a map of such settings.
typedef std::vector<std::pair<std::string, std::string>> Pairs;

// The map's entries in key order, as UTF-8.
Pairs Entries(const ConnectionSettingMap& in_map)
{
    Pairs entries;
    for (const auto& entry : in_map)
    {
        entries.emplace_back(entry.first.GetAsUTF8(), entry.second.GetStringValue());
    }
    return entries;
}

// The length handed over is the byte count of the UTF-8 text, not a number of characters: a single
// é passes 2.
tavro_wstring U8(const std::string& in_text)
{
    return tavro_wstring(in_text.data(), static_cast<int32_t>(in_text.size()), ENC_UTF_8);
}

// The result is true if DRIVER stands before DSN or without it, and false if DSN comes first or
// neither key is there. Case does not matter. Malformed text throws instead of returning false.
bool Parse(const std::string& in_text, ConnectionSettingMap& out_values, ConnectionSettingMap& out_raw)
{
    return ConnectionSettingParser::ParseConnectionString(U8(in_text), out_values, out_raw);
}

void ExpectParseError(const std::string& in_text)
{
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    try
    {
        Parse(in_text, values, raw);
        // Reached only if Parse returns. ADD_FAILURE is non-fatal, so a caller looping over
        // several strings still tries the rest.
        ADD_FAILURE() << "'" << in_text << "' parsed";
    }
    catch (const SupportException& e)
    {
        EXPECT_EQ(tavro_wstring(L"InvalidConnStr"), e.GetMessageKeyOrText()) << in_text;
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey()) << in_text;
        EXPECT_FALSE(e.HasMessageParams()) << "the string may hold secrets: " << in_text;
    }
}
} // namespace

TEST(ConnStrParseTest, EdgeTable)
{
    struct Case
    {
        const char* text;
        bool isDriver;
        // Listed in the map's case-insensitive key order: driver, dsn, uid, even where the text
        // starts with uid.
        Pairs values;
        // Braces and doubled braces stay as written, but blanks before a value are dropped here
        // too, so B followed by blanks is empty in both maps.
        Pairs raw;
    };
    // In A={}}}}} five closing braces follow the opening one: two pairs give }} and the fifth ends
    // the value. In B={x}}} one pair gives } and the third brace ends it.
    const Case cases[] = {
        { "", false, {}, {} },
        { " ; ;\t;", false, {}, {} },
        { "UID=u", false, { { "UID", "u" } }, { { "UID", "u" } } },
        { "DSN=a;DRIVER={x}", false, { { "DRIVER", "x" }, { "DSN", "a" } }, { { "DRIVER", "{x}" }, { "DSN", "a" } } },
        { "DRIVER={x};DSN=a", true, { { "DRIVER", "x" }, { "DSN", "a" } }, { { "DRIVER", "{x}" }, { "DSN", "a" } } },
        { "uid=u;driver=d;dsn=s", true, { { "driver", "d" }, { "dsn", "s" }, { "uid", "u" } },
          { { "driver", "d" }, { "dsn", "s" }, { "uid", "u" } } },
        // Leading blank of a value skipped, trailing blank kept; braces with "}}".
        { " ; ;Host = h1 ;Schema={a;b}}c};", false, { { "Host", "h1 " }, { "Schema", "a;b}c" } },
          { { "Host", "h1 " }, { "Schema", "{a;b}}c}" } } },
        // First occurrence wins, keys case-insensitive.
        { "Host=a;host=b", false, { { "Host", "a" } }, { { "Host", "a" } } },
        { "A=", false, { { "A", "" } }, { { "A", "" } } },
        { "A=;B=  ;C={}", false, { { "A", "" }, { "B", "" }, { "C", "" } }, { { "A", "" }, { "B", "" }, { "C", "{}" } } },
        // Blanks inside a key stay, around it go; "=" inside a braced value.
        { "\tMy Key \r\n= {x=y;z} ;", false, { { "My Key", "x=y;z" } }, { { "My Key", "{x=y;z}" } } },
        // A plain value may hold "=" and braces after its start.
        { "A=b=c}{;B=1", false, { { "A", "b=c}{" }, { "B", "1" } }, { { "A", "b=c}{" }, { "B", "1" } } },
        // Inside braces every "}}" is an escape; a lone "}" ends the value.
        { "A={}}}}};B={x}}}", false, { { "A", "}}" }, { "B", "x}" } }, { { "A", "{}}}}}" }, { "B", "{x}}}" } } },
        // Non-ASCII keys and values.
        { "Sch\xC3\xA9ma={\xE6\x97\xA5;}", false, { { "Sch\xC3\xA9ma", "\xE6\x97\xA5;" } },
          { { "Sch\xC3\xA9ma", "{\xE6\x97\xA5;}" } } },
    };
    for (const Case& c : cases)
    {
        ConnectionSettingMap values;
        ConnectionSettingMap raw;
        EXPECT_EQ(c.isDriver, Parse(c.text, values, raw)) << c.text;
        EXPECT_EQ(c.values, Entries(values)) << c.text;
        EXPECT_EQ(c.raw, Entries(raw)) << c.text;
        for (const auto& entry : values)
        {
            EXPECT_EQ(Variant::TYPE_WSTRING, entry.second.GetValueType());
        }
    }
}

// A bad pair has to raise, not be skipped. In UID=u;junk;PWD=p a key scan running on to the next =
// would take junk;PWD as the key and store the password under it.
TEST(ConnStrParseTest, MalformedStringsRaise)
{
    const char* const malformed[] = {
        "A=1;B",      // no "="
        "=1",         // empty key
        "A=1; =2",    // empty key after blanks
        "Schema={abc",  // unterminated braces
        "Schema={abc}}", // the only closing brace is escaped
        // A key without "=" must not swallow the next pair.
        "UID=u;junk;PWD=p",
        "A={x} junk;B=1", // text after a braced value runs into the next key
    };
    for (const char* text : malformed)
    {
        ExpectParseError(text);
    }
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    EXPECT_THROW(ConnectionSettingParser::ParseConnectionString(tavro_wstring(), values, raw), SupportException);
}

// Parsing writes into the caller's maps as it goes and does not roll back, so after a throw they
// hold the pairs read before the bad one.
TEST(ConnStrParseTest, SettingsBeforeAnErrorRemainAndExistingKeysWin)
{
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    EXPECT_THROW(Parse("UID=u;junk;PWD=p", values, raw), SupportException);
    EXPECT_EQ((Pairs{ { "UID", "u" } }), Entries(values));
    EXPECT_EQ((Pairs{ { "UID", "u" } }), Entries(raw));

    // Keys already in the value map are left alone.
    ConnectionSettingMap given;
    ConnectionSettingMap givenRaw;
    given[tavro_wstring(L"uid")] = tavro_wstring(L"first");
    Parse("UID=second;PWD={p}", given, givenRaw);
    EXPECT_EQ((Pairs{ { "PWD", "p" }, { "uid", "first" } }), Entries(given));
    // The skipped UID leaves no raw entry either, so the raw map can have fewer keys than a value
    // map that was filled beforehand.
    EXPECT_EQ((Pairs{ { "PWD", "{p}" } }), Entries(givenRaw));
}

TEST(ConnStrBuildTest, DriverOrDsnFirstThenKeyOrder)
{
    ConnectionSettingMap map;
    map[tavro_wstring(L"Z")] = tavro_wstring(L"z");
    // The builder copies values as they are, so a value with reserved characters must already
    // carry its braces when it goes into the map.
    map[tavro_wstring(L"A")] = tavro_wstring(L"{a;}");
    map[tavro_wstring(L"driver")] = tavro_wstring(L"{d}");
    map[tavro_wstring(L"DSN")] = tavro_wstring(L"s");
    EXPECT_EQ("driver={d};A={a;};DSN=s;Z=z;", ConnectionSettingParser::BuildConnectionString(map, true).GetAsUTF8());
    EXPECT_EQ("DSN=s;A={a;};driver={d};Z=z;", ConnectionSettingParser::BuildConnectionString(map, false).GetAsUTF8());

    map.erase(tavro_wstring(L"DSN"));
    EXPECT_EQ("A={a;};driver={d};Z=z;", ConnectionSettingParser::BuildConnectionString(map, false).GetAsUTF8());

    const tavro_wstring empty = ConnectionSettingParser::BuildConnectionString(ConnectionSettingMap(), true);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
}

// Raw values still have their braces and doubling, so they can be built without a quoting step.
// The plain value p;}w written bare would end at its semicolon.
TEST(ConnStrBuildTest, RawMapRebuildsWhatWasParsed)
{
    ConnectionSettingMap values;
    ConnectionSettingMap raw;
    ASSERT_TRUE(Parse("DRIVER={Ferrow ODBC};Host = h ;PWD={p;}}w};A=", values, raw));
    const tavro_wstring built = ConnectionSettingParser::BuildConnectionString(raw, true);
    EXPECT_EQ("DRIVER={Ferrow ODBC};A=;Host=h ;PWD={p;}}w};", built.GetAsUTF8());

    ConnectionSettingMap again;
    ConnectionSettingMap againRaw;
    EXPECT_TRUE(ConnectionSettingParser::ParseConnectionString(built, again, againRaw));
    EXPECT_EQ(Entries(values), Entries(again));
    EXPECT_EQ(Entries(raw), Entries(againRaw));
}

// A value is wrapped if it holds a reserved character or starts with a blank. Inside the wrapping
// each } is doubled while { stays single: p;w}d becomes {p;w}}d}. A trailing blank needs no
// braces, because the parser keeps it.
TEST(ConnStrFormatTest, QuotesReservedCharactersAndDoublesClosingBraces)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ab}c", "{ab}}c}" }, { "a+b", "a+b" },     { "x=y", "{x=y}" },   { "", "" },
        { "plain text", "plain text" }, { "trail ", "trail " },
        { "[", "{[}" }, { "]", "{]}" },   { "{", "{{}" },     { "}", "{}}}" },
        { "(", "{(}" }, { ")", "{)}" },   { ",", "{,}" },     { ";", "{;}" },
        { "?", "{?}" }, { "*", "{*}" },   { "=", "{=}" },     { "!", "{!}" },
        { "@", "{@}" }, { "}}", "{}}}}}" }, { "p;w}d", "{p;w}}d}" },
        { "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" },
        // The parser skips blanks before a value: a leading blank needs braces.
        { " lead", "{ lead}" }, { "\tx", "{\tx}" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second, ConnectionSettingParser::FormatAttrValue(U8(c.first)).GetAsUTF8()) << c.first;
    }
}

// Random keys and values (braces, semicolons, "=", blanks, non-ASCII) built
// into a string with formatted values and parsed back.
TEST(ConnStrRoundTripTest, RandomSettingsSurviveBuildThenParse)
{
    const std::vector<std::string> keyPieces = { "a", "B", "z", "Key", "_", ".", "-", " ", "{", "}", "[", "\xC3\xA9",
                                                 "1" };
    const std::vector<std::string> valuePieces = { "v", "W", " ", "\t", ";", "{", "}", "}}", "=", "[", "]", "(",
                                                   ")", ",", "?", "*", "!", "@", "+", "\xE6\x97\xA5", "\xF0\x9F\x98\x80",
                                                   "0" };
    std::mt19937 random(20240607);
    // Joins whole pieces, so multi-byte characters are never cut in half; a count of 0 gives an
    // empty text.
    auto pick = [&random](const std::vector<std::string>& pieces, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
        {
            text += pieces[random() % pieces.size()];
        }
        return text;
    };
    for (int round = 0; round < 300; ++round)
    {
        ConnectionSettingMap expected;
        ConnectionSettingMap formatted;
        const size_t count = random() % 6;
        for (size_t i = 0; i < count; ++i)
        {
            // Keys cannot hold "=" or ";" and lose blanks at their ends; the
            // leading letter keeps them from starting with a blank.
            std::string key = "k" + pick(keyPieces, random() % 6);
            // The parser drops blanks after a key, so a key ending in one would come back shorter
            // and not match.
            while (!key.empty() && key.back() == ' ')
            {
                key.pop_back();
            }
            const std::string value = pick(valuePieces, random() % 8);
            // The same key can be drawn twice, for instance a bare k. emplace keeps the first and
            // returns false; formatted must then be left alone too, or the two maps would
            // disagree.
            if (expected.emplace(U8(key), Variant(U8(value))).second)
            {
                formatted[U8(key)] = ConnectionSettingParser::FormatAttrValue(U8(value));
            }
        }
        // Even rounds ask for the driver in front and every third round has one, so six rounds
        // cover all four combinations.
        const bool driverFirst = (0 == round % 2);
        if (0 == round % 3)
        {
            expected[tavro_wstring(L"DRIVER")] = tavro_wstring(L"{Ferrow}");
            // This value has braces of its own: it is written as {{Ferrow}}} and must come back as
            // {Ferrow}. Random keys start with k and cannot clash with DRIVER.
            formatted[tavro_wstring(L"DRIVER")] = ConnectionSettingParser::FormatAttrValue(tavro_wstring(L"{Ferrow}"));
        }
        const tavro_wstring built = ConnectionSettingParser::BuildConnectionString(formatted, driverFirst);

        ConnectionSettingMap values;
        ConnectionSettingMap raw;
        const bool isDriver = ConnectionSettingParser::ParseConnectionString(built, values, raw);
        const std::string text = built.GetAsUTF8();
        EXPECT_EQ(Entries(expected), Entries(values)) << text;
        EXPECT_EQ(Entries(formatted), Entries(raw)) << text;
        // No DSN is added in any round, so the result depends on DRIVER alone, wherever it stands.
        EXPECT_EQ(0 == round % 3, isDriver) << text;
    }
}

TEST(ConnectionSettingTest, StatusLabelAndValues)
{
    ConnectionSetting optional;
    EXPECT_TRUE(optional.IsOptional());
    EXPECT_FALSE(optional.IsRequired());
    EXPECT_FALSE(optional.IsProcessed());
    EXPECT_TRUE(optional.AllowsEmpty());
    // Starts with text to show that GetLabel overwrites it: an unset label comes back as null.
    tavro_wstring label(L"stale");
    optional.GetLabel(label);
    EXPECT_TRUE(label.IsNull());
    EXPECT_TRUE(optional.GetValues().empty());

    ConnectionSetting required(CONN_SETTING_REQUIRED);
    EXPECT_TRUE(required.IsRequired());
    EXPECT_TRUE(required.AllowsEmpty());
    required.SetAllowEmpty(false);
    EXPECT_FALSE(required.AllowsEmpty());
    required.SetLabel(tavro_wstring(L"Host"));
    // A null Variant is dropped, so three inserts leave two values, in the order given.
    required.InsertValue(Variant());
    required.InsertValue(Variant(L"a"));
    required.InsertValue(Variant(L"b"));
    ASSERT_EQ(2U, required.GetValues().size());
    EXPECT_EQ(tavro_wstring(L"b"), required.GetValues()[1].GetWStringValue());

    ConnectionSetting copy(required);
    copy.GetLabel(label);
    EXPECT_EQ(tavro_wstring(L"Host"), label);
    EXPECT_FALSE(copy.AllowsEmpty());
    EXPECT_EQ(2U, copy.GetValues().size());

    // A processed setting holds one value: the null is ignored, chosen takes the place, and later
    // is dropped without an error.
    ConnectionSetting processed(CONN_SETTING_PROCESSED);
    processed.InsertValue(Variant());
    processed.InsertValue(Variant(L"chosen"));
    processed.InsertValue(Variant(L"later"));
    ASSERT_EQ(1U, processed.GetValues().size());
    EXPECT_EQ(tavro_wstring(L"chosen"), processed.GetValues()[0].GetWStringValue());
}

// An optional setting gets a leading *, a non-empty label follows the key after a colon, and
// several values stand in braces with commas between. The single values of HOST and port are
// written bare, and a setting without values gives {}.
TEST(ConnStrBrowseTest, BrowseResultString)
{
    ConnectionSetting database;
    database.SetLabel(tavro_wstring(L"Database"));
    database.InsertValue(Variant(L"db1"));
    database.InsertValue(Variant(L"db2"));
    ConnectionSetting host(CONN_SETTING_REQUIRED);
    host.InsertValue(Variant(L"?"));
    ConnectionSetting none(CONN_SETTING_REQUIRED);
    none.SetLabel(tavro_wstring(L""));
    ConnectionSetting processed(CONN_SETTING_PROCESSED);
    processed.SetLabel(tavro_wstring(L"Port"));
    processed.InsertValue(Variant(L"10000"));

    ConnectionSettingInfoMap settings;
    settings[tavro_wstring(L"DATABASE")] = database;
    EXPECT_EQ("*DATABASE:Database={db1,db2};", ConnectionSettingParser::BuildConnectionString(settings).GetAsUTF8());

    settings[tavro_wstring(L"HOST")] = host;
    settings[tavro_wstring(L"Empty")] = none;
    settings[tavro_wstring(L"port")] = processed;
    const std::string expected = "*DATABASE:Database={db1,db2};Empty={};HOST=?;port:Port=10000;";
    EXPECT_EQ(expected, ConnectionSettingParser::BuildConnectionString(settings).GetAsUTF8());

    ConnectionSettingPtrMap pointers;
    for (auto& entry : settings)
    {
        // These pointers refer into settings, which has to stay alive until the build is done.
        pointers[entry.first] = &entry.second;
    }
    EXPECT_EQ(expected, ConnectionSettingParser::BuildConnectionString(pointers).GetAsUTF8());

    const tavro_wstring empty = ConnectionSettingParser::BuildConnectionString(ConnectionSettingInfoMap());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
}
