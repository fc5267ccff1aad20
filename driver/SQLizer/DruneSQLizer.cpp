// The server's dialect of the generator: construction, names, tables,
// joins, the row limit and the select list; and the small statement texts
// other parts of the driver build without a generator.
#include "driver/SQLizer/DruneSQLizer.h"
// Before the constants header, whose namespace SQLizer inside Drune would
// hide the generator's own from the analyzer's header.
#include "driver/SQLizer/DruneAETreeAnalyzer.h"

#include "driver/Core/DruneConstants.h"
#include "driver/Core/DruneSettings.h"
#include "driver/DataEngine/DruneMetadataCache.h"
#include "driver/SQLizer/SQLizerNodeClasses.h"
#include "driver/SQLizer/SQLizerPropertyManager.h"
#include "driver/SQLizer/SQLizerQueryScopeManager.h"
#include "driver/Utils/DruneUtils.h"

#include "SQLizerNarrowText.h"

#include "ThriftExtension/TEComponentId.h"

#include "SQLEngine/AETree/AETopNSort.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "SQLEngine/SESqlEngineException.h"
#include "Support/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/TavroThrow.h"
#include "Support/ILogger.h"
#include "Support/NarrowStringUtilities.h"
#include "Support/SecretRedaction.h"
#include "Tools/trace.h"


namespace Tavro {
namespace Drune {

using namespace SQLEngine;
using ::Tavro::SQLizer::SQLizerBase;


namespace {

// Both names serve diagnostics alone: the path goes into trace lines and thrown errors, the class
// name into the logger's lines. Neither reaches the SQL text.
const char* const SQLIZER_SOURCE_PATH = "SQLizer/DruneSQLizer";
const char* const SQLIZER_CLASS_NAME = "FOSQLizer";
const char JOIN_TEXT[] = "JOIN";
const char LIMIT_TEXT[] = "LIMIT";
const char OFFSET_TEXT[] = "OFFSET";
// The constant 1 is never NULL, so COUNT(1) counts every row just as COUNT(*) does.
const char COUNT_STAR_TEXT[] = "COUNT(1)";

// The skip of the TOP being written: the sort's own when the TOP sorts,
// else that of the TOP above the operation.
AEValueExpr* SkipOf(AEQueryOperation* in_operation)
{
    // The sort is asked first, so a sorting TOP never takes the skip of a TOP node above it.
    if (AE_NT_TOPNSORT == in_operation->GetNodeType())
    {
        return in_operation->GetAsTopNSort()->GetSkipValueExpr();
    }
    // An operation at the root has no parent, hence the null test before the node type is read.
    AENode* parent = in_operation->GetParent();
    if ((nullptr != parent) && (AE_NT_RX_TOP == parent->GetNodeType()))
    {
        return parent->GetAsRelationalExpr()->GetAsTop()->GetSkipValueExpr();
    }
    // Null tells GenerateTopInternal2 to write no OFFSET at all.
    return nullptr;
}

} // namespace

// Takes over the parse tree, which CanTurnTopLevelSelectListToStar reads later; a null tree is
// allowed and only rules out the star. The parameter sources and pushed values start as null and
// the parameter set at 1, so code that reads the two pointers has to test them first.
DruneSQLizer::DruneSQLizer(DSIExtSqlDataEngine* in_dataEngine, AENode* in_root,
                           Support::AutoPtr<PSRootParseNode> in_parseTree, Support::ILogger* in_logger,
                           DruneMetadataCache& in_metadataCache, DruneSettings& in_settings,
                           const std::string& in_prefix, const std::string& in_currentCatalog)
    : SQLizerBase(in_dataEngine, in_root,
                  Support::AutoPtr<::Tavro::SQLizer::SQLizerAETreeAnalyzer>(new DruneAETreeAnalyzer(in_settings)),
                  in_logger, &in_settings, in_currentCatalog),
      m_parseTree(std::move(in_parseTree)),
      m_prefix(in_prefix),
      m_paramSources(nullptr),
      m_pushedValues(nullptr),
      m_parameterSet(1),
      m_metadataCache(in_metadataCache),
      m_currentValueIndex(0),
      m_isInlineParameters(false),
      m_isSysEnvTable(false),
      m_isInsertValues(false)
{
    LogEntrance("FOSQLizer");
    ::Tavro::SQLizer::SQLizerPropertyManager& properties = GetPropertyManager();
    // The properties are set once here, so they hold before the first Generate call and for every
    // statement this object writes.
    properties.RemoveGlobalProperty(::Tavro::SQLizer::SQLIZER_PROP_AS_BEFORE_TABLE_CORRNAME);
    properties.RemoveGlobalProperty(::Tavro::SQLizer::SQLIZER_PROP_AS_BEFORE_SUBQUERY_CORRNAME);
    properties.SetGlobalProperty(::Tavro::SQLizer::SQLIZER_PROP_ALIAS_ALL_TABLE_REFERENCES);
    properties.SetGlobalProperty(::Tavro::SQLizer::SQLIZER_PROP_EXPLICIT_COLUMN_ALIASES);
    properties.SetGlobalProperty(::Tavro::SQLizer::SQLIZER_PROP_SHARED_SET_OPERATION_ALIASES);
    // The list names the two states in which a column's alias may be used: the row limit and ORDER
    // BY.
    GetQueryScopeManager().SetColumnAliasVisibility(
        {::Tavro::SQLizer::SQLIZER_STATE_ROW_LIMIT, ::Tavro::SQLizer::SQLIZER_STATE_ORDER_BY});
    // The null test has to come first, since IsInsertValues takes the root by reference.
    m_isInsertValues = (nullptr != in_root) && IsInsertValues(*in_root);
}

DruneSQLizer::~DruneSQLizer() = default;

// Writes to two independent outputs, the trace and the connection's logger, which may be null. The
// logger's level test is strict: a logger set to exactly LOG_DEBUG gets no entrance line, only one
// set above it does.
void DruneSQLizer::LogEntrance(const char* in_function) const
{
    TAVRO_TRACE(4, "Entering function %s (%s)", in_function, SQLIZER_SOURCE_PATH);
    Support::ILogger* logger = GetLogger();
    if ((nullptr != logger) && (logger->GetLogLevel() > Support::LOG_DEBUG))
    {
        logger->LogFunctionEntrance(DRUNE_LOG_NAMESPACE, SQLIZER_CLASS_NAME, in_function);
    }
}

// Runs the base generator into a local text, puts the prefix before it, logs the result and hands
// it over at the end. The prefix is added before logging, so the logged statement is the one
// returned, apart from what the redaction blurs.
void DruneSQLizer::Generate(std::string& out_text)
{
    LogEntrance("Generate");
    std::string text;
    SQLizerBase::Generate(text);
    // An empty prefix adds nothing, not even the separating space.
    if (!m_prefix.empty())
    {
        text = m_prefix + " " + text;
    }
    // A text with values written in may carry passwords or personal data:
    // only the trace level shows it. The prepared text with markers is safe
    // at the info level.
    Support::ILogger* logger = GetLogger();
    // Blurred only for a line that is written: the text may be long.
    const auto logged = [&text]() { return Support::RedactStatementForLog(text); };
    // TAVRO_TRACE is called in the other branch only, so a text with inlined values goes to the
    // logger alone.
    if (m_isInlineParameters)
    {
        if ((nullptr != logger) && (logger->GetLogLevel() >= Support::LOG_TRACE))
        {
            logger->LogTrace(DRUNE_LOG_NAMESPACE, SQLIZER_CLASS_NAME, "Generate", "Transformed HiveQL: %s",
                             logged().c_str());
        }
    }
    else
    {
        TAVRO_TRACE(3, "Transformed HiveQL: %s", logged().c_str());
        if ((nullptr != logger) && (logger->GetLogLevel() > Support::LOG_WARNING))
        {
            logger->LogInfo(DRUNE_LOG_NAMESPACE, SQLIZER_CLASS_NAME, "Generate", "Transformed HiveQL: %s",
                            logged().c_str());
        }
    }
    // The move comes last because the lambda above reads the text by reference. It also means that
    // an exception thrown earlier leaves the caller's string as it was.
    out_text = std::move(text);
}

// Quotes without condition, unlike QuoteCorrIdentifier, which leaves some names bare.
void DruneSQLizer::QuoteIdentifier(std::string& io_text)
{
    LogEntrance("QuoteIdentifier");
    DruneUtils::SurroundWithBackQuotes(io_text);
}

// Changes the name in place or leaves it untouched. A name such as 1t is quoted for its leading
// digit even if it passes as plain. The cast to unsigned char is needed because std::isdigit is
// undefined for negative values, which a plain char can hold for bytes above 127.
void DruneSQLizer::QuoteCorrIdentifier(std::string& io_text)
{
    // Bare only when the server reads it as one plain name: a generated
    // name may begin with a digit and an alias may hold any character.
    if (!DruneUtils::IsPlainIdentifier(io_text) || (0 != std::isdigit(static_cast<unsigned char>(io_text[0]))))
    {
        DruneUtils::SurroundWithBackQuotes(io_text);
    }
}

// The metadata cache receives both names by reference and may rewrite either, so callers must go
// on with the changed strings.
void DruneSQLizer::RectifyBaseTableName(std::string& io_schema, std::string& io_table)
{
    LogEntrance("RectifyBaseTableName");
    m_metadataCache.ConverToBackendTableName(io_schema, io_table);
}

void DruneSQLizer::HandleTable(AETable* in_node, std::string& io_out)
{
    LogEntrance("HandleTable");
    // The flag is only ever raised here: once one table matches, later tables skip the lookup and
    // cannot clear it. Catalog, schema and name must all match, in any letter case. It is settled
    // before the base call, so it already covers this table while the table's text is written.
    if (!m_isSysEnvTable)
    {
        Support::SharedPtr<DSIExtResultSet> table = in_node->GetTable();
        Support::tavro_wstring catalog;
        Support::tavro_wstring schema;
        Support::tavro_wstring name;
        table->GetCatalogName(catalog);
        table->GetSchemaName(schema);
        table->GetTableName(name);
        m_isSysEnvTable = Support::IsEqualCI(catalog.GetAsUTF8(), DRUNE_CATALOG) &&
                          Support::IsEqualCI(schema.GetAsUTF8(), SYS_ENV_SCHEMA) &&
                          Support::IsEqualCI(name.GetAsUTF8(), SYS_ENV_TABLE);
    }
    SQLizerBase::HandleTable(in_node, io_out);
}

// A cross join is written with the plain JOIN keyword and hands over no condition. The space keeps
// the next clause from running into the right operand.
void DruneSQLizer::HandleCrossJoin(AECrossJoin* in_node, std::string& io_out)
{
    LogEntrance("HandleCrossJoin");
    GenerateBinaryExpr(in_node->GetChild(0), in_node->GetChild(1), JOIN_TEXT, io_out);
    AddSpaceAfter(io_out);
}

// Replaces out_text instead of appending to it. An inner join gets the bare JOIN, and the three
// outer joins keep the base generator's wording.
void DruneSQLizer::GenerateJoinOperator(AEJoinType in_type, std::string& out_text)
{
    LogEntrance("GenerateJoinOperator");
    switch (in_type)
    {
    case AE_INNER_JOIN:
        out_text = JOIN_TEXT;
        return;
    case AE_LEFT_OUTER_JOIN:
    case AE_RIGHT_OUTER_JOIN:
    case AE_FULL_OUTER_JOIN:
        SQLizerBase::GenerateJoinOperator(in_type, out_text);
        return;
    }
    // Each case above returns, so only a join type outside those four gets here; it is refused
    // rather than written as some other join.
    SETHROW_INVALID_OPR_IN("DruneSQLizer::GenerateJoinOperator", SQLIZER_SOURCE_PATH);
}

void DruneSQLizer::GenerateSetQuantifier(SESetQuantifier in_quantifier, std::string& io_out)
{
    LogEntrance("GenerateSetQuantifier");
    // ALL is the default the server assumes; it is never written.
    if (SE_SET_QUANTIFIER_ALL != in_quantifier)
    {
        SQLizerBase::GenerateSetQuantifier(in_quantifier, io_out);
    }
}

// Writes the operation, then LIMIT, then OFFSET if there is a skip: a limit of 10 with a skip of 5
// ends in LIMIT 10 OFFSET 5.
void DruneSQLizer::GenerateTopInternal2(AEValueExpr* in_limit, AEQueryOperation* in_operation, bool in_isPercent,
                                        std::string& io_out)
{
    LogEntrance("GenerateTopInternal2");
    // LIMIT takes a number of rows, so a percentage has no form here. It is refused before
    // anything is appended to io_out.
    if (in_isPercent)
    {
        TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                           Support::tavro_wstring("DruneTopPercentUsed")));
    }
    GenerateTopQueryOperation(in_operation, io_out);
    io_out += " ";
    io_out += LIMIT_TEXT;
    io_out += " ";
    GenerateRowLimit(in_limit, io_out);
    // Rows skipped before the limit: without OFFSET they would be returned.
    if (AEValueExpr* skip = SkipOf(in_operation))
    {
        io_out += OFFSET_TEXT;
        io_out += " ";
        GenerateRowLimit(skip, io_out);
    }
    AddSpaceAfter(io_out);
}

void DruneSQLizer::GenerateTopLevelSelectList(AEProject* in_node, std::string& io_out)
{
    LogEntrance("GenerateTopLevelSelectList");
    // A DISTINCT at any level above keeps the written column list, because the columns listed
    // decide which rows count as duplicates. The parse tree is examined only when there is no such
    // ancestor.
    if (HasAncestorOfType(in_node, AE_NT_RX_DISTINCT) || !CanTurnTopLevelSelectListToStar())
    {
        SQLizerBase::GenerateTopLevelSelectList(in_node, io_out);
        return;
    }
    io_out += "* ";
}

// Looks at the parse tree, the query as it was written, and accepts only an unqualified star over
// one named table. SELECT * FROM t passes; SELECT a FROM t, SELECT *, a FROM t, SELECT t.* FROM t
// and SELECT * FROM t, u all keep the column list. Every doubt, an exception included, answers
// false, which costs only a longer statement.
bool DruneSQLizer::CanTurnTopLevelSelectListToStar() const
{
    try
    {
        PSParseNode* root = m_parseTree.IsNull() ? nullptr : m_parseTree->GetRootNode();
        if ((nullptr == root) || (PS_DT_PARENT != root->GetDataType()) ||
            (PS_NT_SELECT_STATEMENT != root->GetNonTerminalType()))
        {
            return false;
        }
        PSParseNode* selectList = nullptr;
        PSParseNode* tableList = nullptr;
        for (size_t index = 0; (index < root->GetChildCount()) && ((nullptr == selectList) || (nullptr == tableList));
             ++index)
        {
            PSParseNode* child = root->GetChild(index);
            // Leaves are passed over before the non-terminal type is asked for, since only a
            // parent node is asked for one.
            if ((nullptr == child) || (PS_DT_PARENT != child->GetDataType()))
            {
                continue;
            }
            if (PS_NT_SELECT_LIST == child->GetNonTerminalType())
            {
                selectList = child;
            }
            else if (PS_NT_TABLE_REFERENCE_LIST == child->GetNonTerminalType())
            {
                tableList = child;
            }
        }
        PSParseNode* column = nullptr;
        // The order of the tests matters: both lists are known to be non-null before they are
        // used, and column is set once the last test passes. The count of 1 is what rejects a star
        // followed by further columns.
        if ((nullptr == selectList) || (nullptr == tableList) || (1 != selectList->GetChildCount()) ||
            !HasExactlyOneChildOfType(selectList, PS_DT_PARENT, PS_NT_COLUMN_REFERENCE, column))
        {
            return false;
        }
        // A qualified star names its table: the column list is written then.
        bool isStar = false;
        bool isQualified = false;
        for (size_t index = 0; index < column->GetChildCount(); ++index)
        {
            PSParseNode* child = column->GetChild(index);
            isStar = isStar || ((nullptr != child) && (PS_DT_FLAG == child->GetDataType()) &&
                                (PS_FLAG_STAR == child->GetFlagValue()));
            // Any child that is neither a flag nor a null placeholder counts as a qualifier. For
            // t.* the flag sets isStar and the name sets isQualified, and the line after the loop
            // then cancels the star.
            isQualified = isQualified || ((nullptr != child) && (PS_DT_FLAG != child->GetDataType()) &&
                                          (PS_DT_NULL != child->GetDataType()));
        }
        isStar = isStar && !isQualified;
        PSParseNode* reference = nullptr;
        if (!isStar || !HasExactlyOneChildOfType(tableList, PS_DT_PARENT, PS_NT_TABLE_REFERENCE, reference))
        {
            return false;
        }
        PSParseNode* name = nullptr;
        for (size_t index = 0; (index < reference->GetChildCount()) && (nullptr == name); ++index)
        {
            PSParseNode* child = reference->GetChild(index);
            if ((nullptr != child) && (PS_DT_PARENT == child->GetDataType()) &&
                (PS_NT_TABLE_NAME == child->GetNonTerminalType()))
            {
                name = child;
            }
        }
        // A table reference without a table name child keeps the column list.
        return nullptr != name;
    }
    catch (...)
    {
        // A tree of an unexpected shape keeps the column list.
        return false;
    }
}

// Other children are ignored, not counted against the match; in_type matters only when in_dataType
// is PS_DT_PARENT. Callers must go by the return value: after a second match the result is false,
// yet out_found still points to the first.
bool DruneSQLizer::HasExactlyOneChildOfType(PSParseNode* in_node, PSDataType in_dataType, PSNonTerminalType in_type,
                                            PSParseNode*& out_found)
{
    // The reset is needed because a pointer left over from the caller would make the first match
    // look like a second.
    out_found = nullptr;
    for (size_t index = 0; index < in_node->GetChildCount(); ++index)
    {
        PSParseNode* child = in_node->GetChild(index);
        if ((nullptr == child) || (in_dataType != child->GetDataType()) ||
            ((PS_DT_PARENT == in_dataType) && (in_type != child->GetNonTerminalType())))
        {
            continue;
        }
        if (nullptr != out_found)
        {
            return false;
        }
        out_found = child;
    }
    return nullptr != out_found;
}

bool DruneSQLizer::IsExpandSyntheticQueryScopeSelectList(AENode* in_node)
{
    LogEntrance("IsExpandSyntheticQueryScopeSelectList");
    AENode* parent = in_node->GetParent();
    // Only the direct parent is tested here, while GenerateTopLevelSelectList looks at all
    // ancestors. Under DISTINCT the list must be spelled out, as it determines which rows are
    // equal.
    if ((nullptr != parent) && (AE_NT_RX_DISTINCT == parent->GetNodeType()))
    {
        return true;
    }
    return SQLizerBase::IsExpandSyntheticQueryScopeSelectList(in_node);
}

void DruneSQLizer::HandleCountStarAggrFunction(AECountStarAggrFunction*, std::string& io_out)
{
    LogEntrance("HandleCountStarAggrFunction");
    // Assigns rather than appends, so whatever io_out held is dropped.
    io_out = COUNT_STAR_TEXT;
}

namespace {

// Compared without regard to letter case, so #TEMP is the same schema.
const char TEMP_SCHEMA[] = "#temp";

// The name between quotes, each quote inside it doubled; bare only when it
// needs no quoting.
std::string QuoteName(const std::string& in_name, const std::string& in_quote)
{
    // This branch must return before the loop below: an empty quote is found at every position and
    // would never move the search forward, so the loop would not end. Without quotes a name that
    // is not plain cannot be written, hence the error.
    if (in_quote.empty())
    {
        if (!DruneUtils::IsPlainIdentifier(in_name))
        {
            TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, DRUNE_ERROR,
                                               Support::tavro_wstring("DruneInvalidIdentifierForDesc"),
                                               std::vector<Support::tavro_wstring>{Support::tavro_wstring(in_name)}));
        }
        return in_name;
    }
    std::string quoted = in_quote;
    size_t from = 0;
    // With a back quote as the quote, a`b is found at 1: "a" and two quotes are appended and the
    // search resumes at 2. The tail "b" and the closing quote then give `a``b`. The search runs
    // over the original name, so the added quotes are never doubled again.
    for (size_t at = in_name.find(in_quote); std::string::npos != at; at = in_name.find(in_quote, from))
    {
        quoted.append(in_name, from, at - from).append(in_quote).append(in_quote);
        from = at + in_quote.size();
    }
    quoted.append(in_name, from, std::string::npos);
    return quoted + in_quote;
}

// Raises the error under TE_ERROR, whereas QuoteName raises its own under DRUNE_ERROR, so the two
// kinds of message keys belong to different components.
[[noreturn]] void ThrowQualifiedNameError(const char* in_key, std::vector<Support::tavro_wstring> in_parameters)
{
    TAVROTHROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, ThriftExtension::TE_ERROR,
                                       Support::tavro_wstring(in_key), std::move(in_parameters)));
}

// Appends [catalog.]schema.table, each part quoted. A catalog is written
// only on a server with catalogs (an empty one left out when the settings
// say so); a "#temp" schema is never written.
void AddQualifiedTableName(const std::string* in_catalog, const std::string& in_schema, const std::string& in_table,
                           const std::string& in_quote, std::string& io_out, const DruneSettings& in_settings)
{
    // With catalog c, schema s and table t the result is `c`.`s`.`t`; a null catalog, or a server
    // without catalogs, gives `s`.`t`.
    if (in_settings.m_isServerSupportsCatalogs && (nullptr != in_catalog))
    {
        if (!in_settings.m_isSyntheticCatalogAllowedInQuery && Support::IsEqualCI(*in_catalog, DRUNE_CATALOG))
        {
            ThrowQualifiedNameError("TESyntheticCatalogInQueryError", {});
        }
        // When the setting is off, an empty catalog is still written, as an empty pair of quotes
        // and a dot.
        if (!(in_settings.m_isExcludeEmptyStringCatalogInQuery && in_catalog->empty()))
        {
            io_out += QuoteName(*in_catalog, in_quote) + ".";
        }
    }
    if (!Support::IsEqualCI(in_schema, TEMP_SCHEMA))
    {
        io_out += QuoteName(in_schema, in_quote) + ".";
    }
    else if (in_settings.m_isEnableTempTableAndViewsEmptyStringCatalogCheck && (nullptr != in_catalog) &&
             !in_catalog->empty())
    {
        // Reached only for the temporary schema with a non-empty catalog while the check is on,
        // even if the server has no catalogs and none was written. io_out may already hold part of
        // the name by then; both callers pass a local string, which the exception discards.
        ThrowQualifiedNameError("TETempTableOrViewNotAssociatedWithEmptyStringCatalogError",
                                {Support::tavro_wstring(in_table), Support::tavro_wstring(*in_catalog)});
    }
    io_out += QuoteName(in_table, in_quote);
}

} // namespace

// Passes no catalog, so the table is named by schema and table only. in_quote may be empty, in
// which case both names must be plain or QuoteName throws.
std::string DruneSQLizer::GenerateDescStatement(const std::string& in_schema, const std::string& in_table,
                                                const std::string& in_quote, const DruneSettings& in_settings)
{
    std::string statement = "DESC ";
    AddQualifiedTableName(nullptr, in_schema, in_table, in_quote, statement, in_settings);
    return statement;
}

// in_catalog may be null to leave the catalog out. IF EXISTS keeps a table that is already gone
// from being an error.
std::string DruneSQLizer::GenerateDropTableStatement(const std::string* in_catalog, const std::string& in_schema,
                                                     const std::string& in_table, const DruneSettings& in_settings)
{
    std::string statement = "DROP TABLE IF EXISTS ";
    AddQualifiedTableName(in_catalog, in_schema, in_table, DRUNE_IDENTIFIER_QUOTE_CHAR, statement, in_settings);
    return statement;
}

// Asks for the columns of a query without any of its rows: SELECT a FROM t becomes SELECT * FROM
// (SELECT a FROM t) LIMIT_ZERO LIMIT 0, where LIMIT_ZERO is the alias of the subquery. The query
// is put in unchanged, so it must be able to stand between parentheses; a trailing semicolon would
// break the statement.
std::string DruneSQLizer::GenerateLimitZeroQuery(const std::string& in_query)
{
    return std::string("SELECT * FROM (") + in_query + ") " + "LIMIT_ZERO" + " LIMIT 0";
}

// Judges by the start of the text alone, without parsing, and an empty query is answered before
// the helper is called.
bool DruneSQLizer::IsQueryBeginsWithSelect(const std::string& in_query)
{
    return !in_query.empty() && DruneUtils::IsStringBeginsWith(SELECT_UCASE, SELECT_LCASE, in_query);
}

} // namespace Drune
} // namespace Tavro
