// Localizable strings and diagnostics, their builders and localization through
// a message source.
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/LocalizableDiagnostic.h"
#include "Support/LocalizableStringVecBuilder.h"

#include "exceptions_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tavro::Support;
using FerrowTest::FakeMessageSource;
using FerrowTest::U8;

namespace {

std::vector<std::string> LoggingTexts(const std::vector<LocalizableString>& in_parameters)
{
    std::vector<std::string> texts;
    for (const LocalizableString& parameter : in_parameters)
    {
        texts.push_back(U8(parameter.GetStringForLogging()));
    }
    return texts;
}

// A body that counts how many of its kind are alive.
class CountedBody : public LocalizableString::IImpl
{
public:
    explicit CountedBody(int& io_alive) : m_alive(io_alive) { ++m_alive; }
    ~CountedBody() override { --m_alive; }

    tavro_wstring GetLocalizedString(IMessageSource&, const std::string&) const override { return L"counted"; }
    tavro_wstring GetStringForLogging() const override { return L"counted"; }
    bool IsLocalizedDiagnostic() const override { return false; }

private:
    int& m_alive;
};

} // namespace

TEST(LocalizableString, CopiesShareOneBodyFreedWithTheLastCopy)
{
    int alive = 0;
    {
        LocalizableString first(SharedPtr<LocalizableString::IImpl>(new CountedBody(alive)));
        EXPECT_EQ(1, alive);
        {
            LocalizableString second = first;
            std::vector<LocalizableString> more(3, second);
            EXPECT_EQ(first.GetImpl().Get(), more[2].GetImpl().Get());
            EXPECT_EQ(1, alive);
        }
        EXPECT_EQ(1, alive);
        EXPECT_EQ("counted", U8(first.GetStringForLogging()));
    }
    EXPECT_EQ(0, alive);
}

TEST(LocalizableString, PlainTextIsTheSameEverywhere)
{
    FakeMessageSource source;
    const LocalizableString text(tavro_wstring(L"plain"));
    EXPECT_FALSE(text.IsLocalizedDiagnostic());
    EXPECT_EQ("plain", U8(text.GetLocalizedString(source, "de-DE")));
    EXPECT_EQ("plain", U8(text.GetStringForLogging()));
    EXPECT_TRUE(source.Loads().empty());
}

TEST(LocalizableStringDeathTest, NullBodyEndsTheProcess)
{
    EXPECT_DEATH(LocalizableString text((SharedPtr<LocalizableString::IImpl>())), "Assertion Failed: !m_impl.IsNull()");
}

TEST(LocalizableDiagnostic, PreFormattedAnswersItsTextWhateverTheSource)
{
    FakeMessageSource source;
    source.Add(0, "final text", "must not be used", 1);
    const LocalizableDiagnostic diagnostic(tavro_wstring(L"final text"), 42);

    EXPECT_TRUE(diagnostic.IsLocalizedDiagnostic());
    const LocalizableString& asString = diagnostic;
    EXPECT_TRUE(asString.IsLocalizedDiagnostic());
    EXPECT_TRUE(diagnostic.IsPreFormatted());
    EXPECT_EQ(0, diagnostic.GetComponentID());
    EXPECT_EQ("final text", U8(diagnostic.GetMessageKey()));
    EXPECT_TRUE(diagnostic.GetMessageParameters().empty());
    EXPECT_EQ(42, diagnostic.GetNativeErrorCode());
    EXPECT_EQ(42, diagnostic.GetNativeErrorCode(source));

    int32_t code = 0;
    EXPECT_EQ("final text", U8(diagnostic.GetLocalizedString(source, "en-US", code)));
    EXPECT_EQ(42, code);
    EXPECT_EQ("final text", U8(diagnostic.GetLocalizedString(source, "fr-FR")));
    EXPECT_EQ("final text", U8(diagnostic.GetStringForLogging()));
    EXPECT_TRUE(source.Loads().empty());
    EXPECT_EQ(0, source.CodeQueries());
}

TEST(LocalizableDiagnostic, LoggingTextNamesKeyComponentAndParameters)
{
    const struct
    {
        LocalizableDiagnostic diagnostic;
        const char* expected;
    } cases[] = {
        {LocalizableDiagnostic(3, tavro_wstring(L"K"), std::vector<tavro_wstring>{L"a", L"b"}),
         "LocalizableDiagnostic(MessageKey=\"K\" ComponentID=3 Params=[a, b])"},
        {LocalizableDiagnostic(3, tavro_wstring(L"K")), "LocalizableDiagnostic(MessageKey=\"K\" ComponentID=3)"},
        {LocalizableDiagnostic(1, tavro_wstring(L"say \"hi\"")),
         "LocalizableDiagnostic(MessageKey=\"say \\\"hi\\\"\" ComponentID=1)"},
        {LocalizableDiagnostic(2, tavro_wstring(L"Outer"),
                               std::vector<LocalizableString>{LocalizableDiagnostic(4, tavro_wstring(L"Inner")),
                                                              LocalizableString(tavro_wstring(L"x"))}),
         "LocalizableDiagnostic(MessageKey=\"Outer\" ComponentID=2 Params=[LocalizableDiagnostic(MessageKey=\"Inner\" "
         "ComponentID=4), x])"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, U8(c.diagnostic.GetStringForLogging()));
    }
}

TEST(LocalizableDiagnostic, NestedDiagnosticIsLocalizedBeforeTheOuterMessage)
{
    FakeMessageSource source;
    source.Add(SUPPORT_ERROR, "Outer", "outer(%1%, %2%)", 7);
    source.Add(DSI_ERROR, "Inner", "inner %1%", 8);

    const LocalizableDiagnostic inner(DSI_ERROR, tavro_wstring(L"Inner"), std::vector<tavro_wstring>{L"x"});
    const LocalizableDiagnostic outer(
        SUPPORT_ERROR, tavro_wstring(L"Outer"),
        std::vector<LocalizableString>{inner, LocalizableString(tavro_wstring(L"p"))});
    EXPECT_FALSE(outer.IsPreFormatted());

    int32_t code = 0;
    EXPECT_EQ("outer(inner x, p)", U8(outer.GetLocalizedString(source, "en-US", code)));
    EXPECT_EQ(7, code);

    ASSERT_EQ(2u, source.Loads().size());
    EXPECT_EQ("Inner", source.Loads()[0].key);
    EXPECT_EQ(DSI_ERROR, source.Loads()[0].component);
    EXPECT_EQ("Outer", source.Loads()[1].key);
    EXPECT_EQ((std::vector<std::string>{"inner x", "p"}), source.Loads()[1].parameters);
    EXPECT_EQ("en-US", source.Loads()[1].locale);
}

TEST(LocalizableDiagnostic, WithoutParametersUsesThePlainLoad)
{
    FakeMessageSource source;
    source.Add(ODBC_ERROR, "NoParams", "no parameters here", 11);
    const LocalizableDiagnostic diagnostic(ODBC_ERROR, tavro_wstring(L"NoParams"));

    EXPECT_EQ("no parameters here", U8(diagnostic.GetLocalizedString(source, "en-US")));
    ASSERT_EQ(1u, source.Loads().size());
    EXPECT_FALSE(source.Loads()[0].withParameters);

    EXPECT_EQ(11, diagnostic.GetNativeErrorCode(source));
    EXPECT_EQ(1, source.CodeQueries());
}

TEST(LocalizableDiagnosticDeathTest, NativeCodeWithoutSourceNeedsAPreFormattedBody)
{
    const LocalizableDiagnostic diagnostic(SUPPORT_ERROR, tavro_wstring(L"K"));
    EXPECT_DEATH(diagnostic.GetNativeErrorCode(), "Should never be called, is not preformatted!");
}

TEST(LocalizableDiagnosticBuilder, NullKeyIsRefusedEmptyKeyIsAccepted)
{
    try
    {
        LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, tavro_wstring(), 1);
        FAIL() << "a null key was accepted";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetStateKey());
        EXPECT_EQ(SUPPORT_ERROR, e.GetComponentId());
        EXPECT_EQ("InvalidOperation", U8(e.GetMessageKeyOrText()));
        const std::vector<std::string> parameters = LoggingTexts(e.GetLocalizableDiagnostic().GetMessageParameters());
        ASSERT_EQ(3u, parameters.size());
        EXPECT_EQ("LocalizableDiagnosticBuilder::LocalizableDiagnosticBuilder", parameters[0]);
        EXPECT_EQ("LocalizableDiagnostic", parameters[1]);
        EXPECT_LT(0, std::stoi(parameters[2]));
    }

    const LocalizableDiagnostic empty = LocalizableDiagnosticBuilder(DSI_ERROR, tavro_wstring(L""), 0).Build();
    EXPECT_TRUE(empty.GetMessageKey().IsEmpty());
    EXPECT_FALSE(empty.GetMessageKey().IsNull());
    EXPECT_EQ(DSI_ERROR, empty.GetComponentID());
}

TEST(LocalizableDiagnosticBuilder, EveryParameterKindAndBuildsThatCopy)
{
    const char utf8[] = "caf\xC3\xA9 au lait";
    const wchar_t wide[] = L"ab\0cd";
    const LocalizableDiagnostic nested(ODBC_ERROR, tavro_wstring(L"Nested"));

    LocalizableDiagnosticBuilder builder(SUPPORT_ERROR, tavro_wstring(L"Key"), 7);
    builder.AddParameter(nested)
        .AddParameter(LocalizableString(tavro_wstring(L"plain")))
        .AddParameter(tavro_wstring(L"wide string"))
        .AddParameter(std::string("narrow"))
        .AddParameter(utf8, 5, ENC_UTF_8)
        .AddParameter(wide, -3)
        .AddParameter(wide, 4);

    const LocalizableDiagnostic first = builder.Build();
    builder.AddParameter("more");
    const LocalizableDiagnostic second = builder.Build();

    EXPECT_EQ(SUPPORT_ERROR, first.GetComponentID());
    EXPECT_EQ("Key", U8(first.GetMessageKey()));
    const std::vector<LocalizableString>& parameters = first.GetMessageParameters();
    ASSERT_EQ(7u, parameters.size());
    // The nested diagnostic keeps its body; its plain holder answers as a plain string.
    EXPECT_TRUE(parameters[0].GetImpl()->IsLocalizedDiagnostic());
    EXPECT_FALSE(parameters[0].IsLocalizedDiagnostic());
    EXPECT_EQ(nested.GetImpl().Get(), parameters[0].GetImpl().Get());
    EXPECT_FALSE(parameters[1].GetImpl()->IsLocalizedDiagnostic());
    const std::vector<std::string> texts = LoggingTexts(parameters);
    EXPECT_EQ("plain", texts[1]);
    EXPECT_EQ("wide string", texts[2]);
    EXPECT_EQ("narrow", texts[3]);
    EXPECT_EQ("caf\xC3\xA9", texts[4]);
    EXPECT_EQ("ab", texts[5]);                      // -3 stops at the first NUL
    EXPECT_EQ(std::string("ab\0c", 4), texts[6]);   // an explicit length keeps it

    EXPECT_EQ(8u, second.GetMessageParameters().size());
    EXPECT_EQ(7u, first.GetMessageParameters().size());
}

TEST(LocalizableDiagnosticBuilder, RaiseSiteMacros)
{
    const LocalizableDiagnostic none = QEN_LOCALIZABLE_DIAG(SUPPORT_ERROR, L"K0");
    EXPECT_EQ("LocalizableDiagnostic(MessageKey=\"K0\" ComponentID=3)", U8(none.GetStringForLogging()));

    const LocalizableDiagnostic two = QEN_LOCALIZABLE_DIAG2(DSI_ERROR, L"K2", L"a", std::string("b"));
    EXPECT_EQ("LocalizableDiagnostic(MessageKey=\"K2\" ComponentID=2 Params=[a, b])", U8(two.GetStringForLogging()));

    const LocalizableDiagnostic five = QEN_LOCALIZABLE_DIAG5(ODBC_ERROR, L"K5", L"1", L"2", L"3", L"4", L"5");
    EXPECT_EQ(5u, five.GetMessageParameters().size());

    const std::vector<LocalizableString>& vec = QEN_LOCALIZABLE_STRING_VEC3(L"x", two, std::string("z"));
    ASSERT_EQ(3u, vec.size());
    EXPECT_TRUE(vec[1].GetImpl()->IsLocalizedDiagnostic());
    EXPECT_EQ((std::vector<std::string>{"x", U8(two.GetStringForLogging()), "z"}), LoggingTexts(vec));
}
