// The server's dialect of the SQL generator: backquoted names, LIMIT, JOIN,
// COUNT(1), literals in the server's forms, parameter values written into
// the text and INSERT ... VALUES with the rows of every parameter set. It
// also offers the small statement texts the driver builds for its own
// needs: the table description, the removal of a table, the LIMIT 0 form
// that reveals a query's columns, and the test for a query.
#pragma once

#include "driver/SQLizer/DrunePushedValues.h"
#include "driver/SQLizer/SQLizerBase.h"

#include "SQLEngine/Parser/PSRootParseNode.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tavro {
namespace DSI {
class IParameterSetIter;
class IParameterSource;
} // namespace DSI

namespace SQLEngine {
class PSParseNode;
enum PSDataType : int32_t;
enum PSNonTerminalType : int32_t;
} // namespace SQLEngine

namespace Drune {

class DruneInsertRowPlan;
class DruneMetadataCache;
class DruneSettings;

class DruneSQLizer : public ::Tavro::SQLizer::SQLizerBase
{
public:
    // Takes the parse tree over; the cache and the settings must outlive the
    // generator. in_prefix is the INSERT INTO or INSERT OVERWRITE clause split
    // off the statement before parsing, or empty.
    DruneSQLizer(SQLEngine::DSIExtSqlDataEngine* in_dataEngine, SQLEngine::AENode* in_root,
                 Support::AutoPtr<SQLEngine::PSRootParseNode> in_parseTree, Support::ILogger* in_logger,
                 DruneMetadataCache& in_metadataCache, DruneSettings& in_settings, const std::string& in_prefix,
                 const std::string& in_currentCatalog);
    ~DruneSQLizer() override;

    // The generic text with the split-off prefix and one blank in front.
    void Generate(std::string& out_text) override;

    // Whether the statement reads the system environment table; known after
    // Generate.
    bool IsSysEnvTableQuery() const { return m_isSysEnvTable; }

    // An INSERT whose source is a VALUES list.
    static bool IsInsertValues(const SQLEngine::AENode& in_root);
    bool IsInsertValues();

    // Later Generate runs write these values in place of the markers. The
    // vector belongs to the caller and must live while the generator writes.
    // in_parameterSet (from 1, as the iterator numbers it) is the set the
    // sources belong to, which names the values sent in pieces for it.
    void SetParamSources(std::vector<DSI::IParameterSource*>* in_sources, uint64_t in_parameterSet = 1);

    // The values the application sent in pieces, written in place of the
    // markers of pushed parameters; null when there are none. They belong to
    // the caller and must live while the generator writes.
    void SetPushedValues(const DrunePushedValues* in_values) { m_pushedValues = in_values; }

    // Appends the whole INSERT ... VALUES (or ... SELECT ... UNION ALL) with
    // the rows of every parameter set of the iterator, or the rows once with
    // their markers when there are none. A null root is the generator's own.
    void GenerateInsertValues(DSI::IParameterSetIter* in_sets, std::string& io_out,
                              SQLEngine::AENode* in_root = nullptr);

    // Handlers the dialect writes in its own form.
    void HandleTable(SQLEngine::AETable* in_node, std::string& io_out) override;
    void HandleCrossJoin(SQLEngine::AECrossJoin* in_node, std::string& io_out) override;
    void HandleCountStarAggrFunction(SQLEngine::AECountStarAggrFunction* in_node, std::string& io_out) override;
    void HandleInsert(SQLEngine::AEInsert* in_node, std::string& io_out) override;
    void HandleLiteral(SQLEngine::AELiteral* in_node, std::string& io_out) override;
    void HandleParameter(SQLEngine::AEParameter* in_node, std::string& io_out) override;
    void HandleLikePredicate(SQLEngine::AELikePredicate* in_node, std::string& io_out) override;
    bool IsExpandSyntheticQueryScopeSelectList(SQLEngine::AENode* in_node) override;
    void GenerateJoinOperator(SQLEngine::AEJoinType in_type, std::string& out_text) override;
    void GenerateSetQuantifier(SQLEngine::SESetQuantifier in_quantifier, std::string& io_out) override;
    void GenerateTopInternal2(SQLEngine::AEValueExpr* in_limit, SQLEngine::AEQueryOperation* in_operation,
                              bool in_isPercent, std::string& io_out) override;
    void GenerateTopLevelSelectList(SQLEngine::AEProject* in_node, std::string& io_out) override;
    void QuoteCorrIdentifier(std::string& io_text) override;
    void QuoteIdentifier(std::string& io_text) override;
    void RectifyBaseTableName(std::string& io_schema, std::string& io_table) override;

    // Scalar functions in the server's names and forms: forms that keep the
    // ODBC meaning (LENGTH, MOD, TRUNCATE) or stand for a name the server
    // lacks, CAST for CAST and CONVERT, CONCAT for the + of strings, ATAN2,
    // LEFT, RIGHT and CHAR emulated where the server lacks them, and
    // TIMESTAMPADD and TIMESTAMPDIFF by the server's version.
    void HandleScalarFn(SQLEngine::AEScalarFn* in_node, std::string& io_out) override;
    void HandleCustomScalarFn(SQLEngine::AECustomScalarFn* in_node, std::string& io_out) override;
    void HandleAdd(SQLEngine::AEAdd* in_node, std::string& io_out) override;
    void HandleAtan2(SQLEngine::AEScalarFn* in_node, std::string& io_out) override;
    void HandleLeft(SQLEngine::AEScalarFn* in_node, std::string& io_out) override;
    void HandleRight(SQLEngine::AEScalarFn* in_node, std::string& io_out) override;
    void HandleChar(SQLEngine::AEScalarFn* in_node, std::string& io_out) override;
    // A form's text with its $1 to $4 replaced by the arguments' texts.
    static void WriteForm(const char* in_form, const std::vector<std::string>& in_arguments, std::string& io_out);
    std::vector<std::string> ArgumentTexts(SQLEngine::AEValueList* in_arguments);
    virtual void HandleTimestampAdd(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    virtual void HandleTimestampDiff(SQLEngine::AEScalarFn* in_node, std::string& io_out);

    // An interval of the legacy TIMESTAMPADD: the interval it counts in and
    // how many of those one unit makes.
    struct LegacyInterval
    {
        std::string m_base;
        int32_t m_multiplier;
    };
    // An interval as an argument of make_interval: how many arguments come
    // before the count, and the factor written before it, unless 1; the
    // exact text, when set, is written in place of the float's.
    struct MakeIntervalArgument
    {
        int32_t m_position;
        float m_multiplier;
        const char* m_exactMultiplier;
    };
    // Keyed by the interval's written literal, quotes included. Built once
    // before main and only read afterwards, so threads share them freely.
    static const std::map<std::string, LegacyInterval> s_intervalMap;
    static const std::map<std::string, MakeIntervalArgument> s_intervalToMakeIntervalMap;
    static std::map<std::string, LegacyInterval> InitializeIntervalMap();
    static std::map<std::string, MakeIntervalArgument> InitializeMakeIntervalMap();

    // The timestamp form of the server's version; inside INSERT ... VALUES
    // the bare quoted text. May change in_text.
    virtual void GenerateTimestampLiteral(std::string& io_text, std::string& io_out);
    // DATE '...', the bare quoted date or a timestamp at midnight, by the
    // server's Hive version. May change in_text.
    void GenerateDateLiteral(std::string& io_text, std::string& io_out);
    // TRUE or FALSE for a literal assigned to a BIT column; false, io_out
    // untouched, for any other literal.
    bool GenerateBooleanLiteral(SQLEngine::AELiteral* in_node, std::string& io_out);

    // "DESC " and the quoted name, schema first unless it is "#temp". A quote
    // inside a name is doubled. With no quote (quoted identifiers "none") a
    // name that is not a plain identifier is refused with
    // "DruneInvalidIdentifierForDesc" rather than spliced into the text.
    static std::string GenerateDescStatement(const std::string& in_schema, const std::string& in_table,
                                             const std::string& in_quote, const DruneSettings& in_settings);

    // "DROP TABLE IF EXISTS " and the backquoted name: the catalog (null for
    // none) only on a server with catalogs, the schema unless it is "#temp".
    // A synthetic catalog raises "TESyntheticCatalogInQueryError" unless
    // queries may name it; a "#temp" schema with a catalog raises
    // "TETempTableOrViewNotAssociatedWithEmptyStringCatalogError" when that
    // check is on.
    static std::string GenerateDropTableStatement(const std::string* in_catalog, const std::string& in_schema,
                                                  const std::string& in_table, const DruneSettings& in_settings);

    // SELECT * FROM (query) LIMIT_ZERO LIMIT 0.
    static std::string GenerateLimitZeroQuery(const std::string& in_query);

    // After leading blanks, the text begins with SELECT in any case.
    static bool IsQueryBeginsWithSelect(const std::string& in_query);

private:
    // Writes the rows of each parameter set of an INSERT ... VALUES.
    friend class DruneInsertRowPlan;

    // The text of the value at the position of its row of VALUES.
    void GenerateRowValue(SQLEngine::AENode* in_value, size_t in_index, std::string& out_text);
    // The rows of every parameter set of the iterator, which stands on its
    // first set; io_sources holds each set's sources while it is written.
    void GenerateInsertionSetRows(SQLEngine::AENode* in_table, DSI::IParameterSetIter* in_sets,
                                  const std::vector<uint16_t>* in_columnNumbers, size_t in_columnCount,
                                  std::vector<DSI::IParameterSource*>& io_sources, std::string& io_out);
    // The iterator's current set's sources, written from now on.
    void UseSetSources(DSI::IParameterSetIter& in_sets, std::vector<DSI::IParameterSource*>& io_sources);
    // The rows of one VALUES list, after those of earlier parameter sets.
    void GenerateInsertionTableRows(SQLEngine::AENode* in_table, bool& io_isFirstRow,
                                    const std::vector<uint16_t>* in_columnNumbers,
                                    std::vector<const std::string*>& io_rowValues,
                                    std::vector<std::string>& io_valueTexts, std::string& io_out);
    void GenerateInsertionTableRow(SQLEngine::AENode* in_values, const std::vector<uint16_t>* in_columnNumbers,
                                   std::vector<const std::string*>& io_rowValues,
                                   std::vector<std::string>& io_valueTexts, std::string& io_out);
    // The numbers of the columns the INSERT lists, in list order; empty when
    // it lists none.
    static std::vector<uint16_t> ListedColumnNumbers(SQLEngine::AEInsert& in_insert);
    // A column of the target table by its name, quoted.
    void AppendColumnName(SQLEngine::AETable& in_table, uint16_t in_column, std::string& io_out);
    // The name the rows an INSERT's query gives are read under.
    std::string InsertRowsCorrelationName(SQLEngine::AETable& in_table);
    // The target column types of the INSERT, listed columns or all.
    void FillTargetColumnTypes(SQLEngine::AEInsert* in_insert, const std::vector<uint16_t>* in_columnNumbers);
    // The text of one parameter source's value; in_position (from 1) names
    // the parameter when its type is refused.
    void GenerateParameterValue(DSI::IParameterSource& in_source, size_t in_position, std::string& io_out);
    // The same from the value's bytes (a bound value or one sent in pieces)
    // and the encoding of its text.
    void GenerateParameterValue(DSI::IParameterSource& in_source, const void* in_data, uint32_t in_length,
                                Support::EncodingType in_encoding, size_t in_position, std::string& io_out);
    // The whole value sent in pieces for the source's parameter in the
    // current set; refused when none arrived.
    const DrunePushedValues::Value& PushedValueOf(DSI::IParameterSource& in_source) const;
    bool CanTurnTopLevelSelectListToStar() const;
    static bool HasExactlyOneChildOfType(SQLEngine::PSParseNode* in_node, SQLEngine::PSDataType in_dataType,
                                         SQLEngine::PSNonTerminalType in_type, SQLEngine::PSParseNode*& out_found);
    void LogEntrance(const char* in_function) const;
    void HandleCast(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    void AppendCharacterCastType(SQLEngine::AEScalarFn* in_node, std::string& io_out);
    void HandleAddCharOrBinary(SQLEngine::AEAdd* in_node, std::string& io_out);
    void GenerateMakeIntervalFunction(const std::string& in_interval, const std::string& in_count,
                                      std::string& io_out);
    void GenerateLegacyTimestampAdd(const std::string& in_interval, std::string in_count,
                                    const std::string& in_timestamp, std::string& io_out);
    void GenerateMonthsBetween(const std::string& in_interval, const std::string& in_start,
                               const std::string& in_end, std::string& io_out);
    void GenerateLegacyTimestampDiff(const std::string& in_interval, const std::string& in_start,
                                     const std::string& in_end, std::string& io_out);
    void GenerateWholeIntervalsDiff(const std::string& in_interval, const std::string& in_start,
                                    const std::string& in_end, std::string& io_out);
    // The server version is 1.5 or later, as second-based intervals need.
    bool IsSecondIntervalSupported() const;
    // The server version is 3.1 or later, which counts microseconds and
    // days (unix_micros, unix_date).
    bool IsMicrosecondCountSupported() const;
    // The TIMESTAMPADD operand at the position as a timestamp: a DATE (or
    // text) taken at midnight, so that the sum keeps its time of day.
    std::string TimestampOperandText(SQLEngine::AEScalarFn* in_node, size_t in_index);
    // The SQL type in which the operand is written: a marker's bound type
    // once its value is inlined, otherwise the operand's own.
    int16_t WrittenSqlTypeOf(SQLEngine::AEValueExpr* in_operand) const;
    // The text of the argument at the position; a missing one is refused.
    std::string ArgumentText(SQLEngine::AEScalarFn* in_node, size_t in_index);

    std::vector<int16_t> m_targetColumnTypes;
    Support::AutoPtr<SQLEngine::PSRootParseNode> m_parseTree;
    std::string m_prefix;
    std::vector<DSI::IParameterSource*>* m_paramSources;
    const DrunePushedValues* m_pushedValues;
    uint64_t m_parameterSet;
    DruneMetadataCache& m_metadataCache;
    size_t m_currentValueIndex;
    bool m_isInlineParameters;
    bool m_isSysEnvTable;
    bool m_isInsertValues;
};

} // namespace Drune
} // namespace Tavro
