#include "driver/DataEngine/DruneRefusalReport.h"

#include "driver/Core/DruneConstants.h"
#include "driver/HiveClient/DruneQueryExecutionContext.h"

#include "SQLEngine/Parser/PSParserException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/ILogger.h"
#include "Support/IWarningListener.h"
#include "Support/SQLState.h"
#include "Support/SecretRedaction.h"
#include "Support/NarrowStringUtilities.h"

#include <cctype>
#include <string>

namespace Tavro {
namespace Drune {

namespace {

const char CLASS_NAME[] = "FOQueryExecutor";

// A statement that sets a secret-named key is logged only in its blurred
// form, the refusals left out since they may quote it: true when it was.
bool LogIfSettingASecret(Support::ILogger& in_log, const char* in_refusers, const std::string& in_statement)
{
    const std::string logged = Support::RedactStatementForLog(in_statement);
    if (logged == in_statement)
    {
        return false;
    }
    in_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReportRefusals", "%s refused a statement that sets a secret: %s",
                    in_refusers, logged.c_str());
    return true;
}

// The engine's message quotes a long statement in part: the log has it
// whole.
void LogRefusals(Support::ILogger& in_log, const Support::ErrorException& in_failure,
                 const Support::ErrorException& in_engineRefusal, const std::string& in_statement)
{
    if (LogIfSettingASecret(in_log, "The server and the SQL engine", in_statement))
    {
        return;
    }
    in_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReportRefusals",
                    "The server refused the text as written: %s The SQL engine had refused it: %s The statement: %s",
                    in_failure.ToString().GetAsUTF8().c_str(), in_engineRefusal.ToString().GetAsUTF8().c_str(),
                    in_statement.c_str());
}

// The server's refusal of a statement's text at analysis, as the client
// reports it.
bool IsRefusedAtAnalysis(const Support::ErrorException& in_failure)
{
    return Support::tavro_wstring("DruneHQLSyntaxOrSemanticError") ==
           in_failure.GetLocalizableDiagnostic().GetMessageKey();
}

// The engine refused the statement as wrong SQL (class 42: syntax, access
// rule, a function it does not know), the way the server refuses it too,
// or a literal of it that it cannot read (class 22: a date escape that is
// no date; while the statement is prepared no data but its own is read);
// not a form it does not translate, such as a procedure call or DDL. A
// table it does not find is left to the server's own refusal, which names
// it as well.
bool IsRefusedAsWrongSql(const Support::ErrorException& in_refusal)
{
    if (Support::DIAG_TABLE_OR_VIEW_NOT_FOUND == in_refusal.GetStateKey())
    {
        return false;
    }
    const Support::SQLState state =
        in_refusal.HasCustomState() ? in_refusal.GetCustomState() : Support::SQLState(in_refusal.GetStateKey());
    return state.IsSet() && ('2' == state[1]) && (('4' == state[0]) || ('2' == state[0]));
}

// The engine's parser found no reading of the text: the server's grammar,
// wider than ODBC's, says what is wrong with it.
bool IsOutsideEngineGrammar(const Support::ErrorException& in_refusal)
{
    const SQLEngine::PSParserException* parsing = dynamic_cast<const SQLEngine::PSParserException*>(&in_refusal);
    return (nullptr != parsing) && parsing->GetErrorInfo().m_isSyntaxError;
}

// The position after the blanks from in_at on.
size_t SkipBlanks(const std::string& in_text, size_t in_at)
{
    while (in_at < in_text.size() && std::isspace(static_cast<unsigned char>(in_text[in_at])))
    {
        ++in_at;
    }
    return in_at;
}

// Whether in_text at in_at reads in_word, letters in either case.
bool ReadsWord(const std::string& in_text, size_t in_at, const std::string& in_word)
{
    return !in_word.empty() && in_at + in_word.size() <= in_text.size() &&
           Support::IsEqualCI(in_text.substr(in_at, in_word.size()), in_word);
}

// Whether the statement calls the function through ODBC's escape
// "{fn name(...)}", which the server never reads untranslated.
bool CallsThroughEscape(const std::string& in_statement, const std::string& in_function)
{
    for (size_t open = in_statement.find('{'); std::string::npos != open; open = in_statement.find('{', open + 1))
    {
        size_t at = SkipBlanks(in_statement, open + 1);
        if (!ReadsWord(in_statement, at, "fn"))
        {
            continue;
        }
        at = SkipBlanks(in_statement, at + 2);
        if (ReadsWord(in_statement, at, in_function) &&
            '(' == in_statement[SkipBlanks(in_statement, at + in_function.size())])
        {
            return true;
        }
    }
    return false;
}

// The engine does not know a function the statement calls by its own name:
// the server reads that name as written and knows its own functions, so its
// refusal names what actually failed (perhaps another call of the
// statement).
bool IsUnknownPlainFunction(const Support::ErrorException& in_refusal, const std::string& in_statement)
{
    if (Support::tavro_wstring("InvalidScalarFnName") != in_refusal.GetLocalizableDiagnostic().GetMessageKey() ||
        in_refusal.GetMessageParams().empty())
    {
        return false;
    }
    return !CallsThroughEscape(in_statement, in_refusal.GetMessageParams().front().GetAsUTF8());
}

// Two refusals that would read as one record: the text as written may be
// the generated text itself, refused again for the same reason.
bool IsSameRefusal(const Support::ErrorException& in_first, const Support::ErrorException& in_second)
{
    return in_first.GetComponentId() == in_second.GetComponentId() &&
           in_first.GetStateKey() == in_second.GetStateKey() &&
           in_first.GetCustomState() == in_second.GetCustomState() &&
           in_first.GetLocalizableDiagnostic().GetMessageKey() ==
               in_second.GetLocalizableDiagnostic().GetMessageKey() &&
           in_first.GetMessageParams() == in_second.GetMessageParams();
}

} // namespace

void LogEngineRefusalKept(Support::ILogger& in_log, const Support::ErrorException& in_engineRefusal,
                          const std::string& in_statement)
{
    if (LogIfSettingASecret(in_log, "The SQL engine", in_statement))
    {
        return;
    }
    in_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReportRefusals",
                    "The SQL engine refused a text the server cannot read as written: %s The statement: %s",
                    in_engineRefusal.ToString().GetAsUTF8().c_str(), in_statement.c_str());
}

Support::AutoPtr<Support::ErrorException> CopyEngineRefusal(const Support::ErrorException& in_refusal)
{
    const SQLEngine::PSParserException* parsing = dynamic_cast<const SQLEngine::PSParserException*>(&in_refusal);
    if (nullptr != parsing)
    {
        return Support::AutoPtr<Support::ErrorException>(new SQLEngine::PSParserException(*parsing));
    }
    return Support::AutoPtr<Support::ErrorException>(new Support::ErrorException(in_refusal));
}

void ThrowWithRefusals(DruneQueryExecutionContext& in_context, Support::ErrorException& in_failure,
                       Support::IWarningListener* in_listener, Support::ILogger& in_log)
{
    if (!in_context.m_generatedTextRefusal.IsNull())
    {
        Support::ErrorException& generated = *in_context.m_generatedTextRefusal;
        in_log.LogError(DRUNE_LOG_NAMESPACE, CLASS_NAME, "ReportRefusals",
                        "The server refused the generated text: %s The text as written failed too: %s",
                        generated.ToString().GetAsUTF8().c_str(), in_failure.ToString().GetAsUTF8().c_str());
        // The generated text is what the driver meant to run: its refusal
        // comes first, once.
        if ((nullptr != in_listener) && !IsSameRefusal(generated, in_failure))
        {
            in_listener->PostError(generated);
        }
        in_context.m_generatedTextRefusal.Attach(nullptr);
        throw;
    }
    if (in_context.m_engineRefusal.IsNull() || !IsRefusedAtAnalysis(in_failure) ||
        !IsRefusedAsWrongSql(*in_context.m_engineRefusal))
    {
        throw;
    }
    LogRefusals(in_log, in_failure, *in_context.m_engineRefusal, in_context.GetStatement());
    if (nullptr == in_listener)
    {
        throw;
    }
    // Most clients show the first record alone.
    if (IsOutsideEngineGrammar(*in_context.m_engineRefusal) ||
        IsUnknownPlainFunction(*in_context.m_engineRefusal, in_context.GetStatement()))
    {
        // A statement of the server's own (SHOW, a transaction word), a
        // misspelt one or a function of the server's: the server's refusal
        // names the cause, the engine's refusal follows it.
        in_listener->PostError(in_failure);
        throw Support::ErrorException(*in_context.m_engineRefusal);
    }
    // The engine's reason says what is wrong with the statement as the
    // application wrote it (an escape the server never sees translated);
    // the server's refusal follows it.
    in_listener->PostError(*in_context.m_engineRefusal);
    throw;
}

} // namespace Drune
} // namespace Tavro
