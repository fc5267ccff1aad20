#pragma once

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "SQLEngine/Parser/PSTypes.h"
#include "SQLEngine/SEFunctionNames.h"
#include "SQLEngine/SEOperatorID.h"
#include "SQLEngine/SEQuantifierType.h"
#include "Support/AutoPtr.h"
#include "Support/tavro_wstring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tavro {
namespace DSI {
class DSIColumnMetadata;
class IColumn;
} // namespace DSI
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace SQLEngine {

class AEColumn;
class AENode;
class DSIExtDataEngineContext;
class PSParseNode;
class AEQColumnName;
class AEQTableName;
enum SESetQuantifier : int32_t;

// A wide string holding one single quote.
extern const Support::tavro_wstring g_singleQuote;

// The checks and small decisions the tree builder, the semantic and
// metadata code and the nodes share. Stateless; every failure is raised.
class AEUtils
{
public:
    // Checks the catalog and schema parts of a qualified name against what
    // the data source supports, and completes them in place: with no schemas
    // a two-part name means catalog and table; with in_fill a missing catalog
    // becomes the current one.
    static void AdjustCatalogAndSchema(DSIExtDataEngineContext* in_context, Support::tavro_wstring& io_catalog,
                                       Support::tavro_wstring& io_schema, bool in_fill);
    // SE_ERR_DRIVER_READ_ONLY with the statement kind when the data source is
    // read-only ("Y", compared exactly) or in read-only access mode.
    static void CheckReadOnly(DSIExtDataEngineContext* in_context, const Support::tavro_wstring& in_statementKind);

    // Integer, exact or approximate numeric, or BIT.
    static bool IsTypeNumeric(const Support::SqlTypeMetadata* in_metadata);
    // A coerced result is unsigned unless it is an integer type and not both
    // operands are unsigned.
    static bool IsCoercedTypeUnsigned(int16_t in_sqlType, bool in_isLeftUnsigned, bool in_isRightUnsigned);
    // The type of higher precedence; CHAR and the binary types never win, and
    // of two types outside the precedence list the first is returned.
    static int16_t ComputeTypeUsingPrecedence(int16_t in_first, int16_t in_second);
    static Support::AutoPtr<Support::SqlTypeMetadata> CloneMetadata(const Support::SqlTypeMetadata* in_metadata);
    // The column's size, nullability and collating coercibility, and a share
    // of its collation unless the record is the column's own.
    static void CopyColMetadata(DSI::IColumn* in_column, DSI::DSIColumnMetadata* in_dstMetadata);

    // The first node in pre-order, the root included, of the data type (and,
    // for an identifier, of exactly that text); null when there is none.
    static PSParseNode* FindNextParseNodeOfType(PSParseNode* in_root, PSDataType in_type,
                                                const Support::tavro_wstring& in_text);
    static AENode* FindNextAENodeOfType(AENode* in_root, AENodeType in_type);
    // A parameter, or the negation of one.
    static bool IsDynamicParameter(const AENode* in_node);

    // "c.s.t", "c..t", "s.t" or "t": the parts written.
    static Support::tavro_wstring GetQualifier(const AEQTableName& in_name);
    // The qualifier, a "." when there is one, and the column (which must not
    // be empty).
    static Support::tavro_wstring GetQColString(const AEQColumnName& in_name);
    static Support::tavro_wstring GetQColString(AEColumn* in_column);
    // The text without a leading and trailing in_char (a lone in_char gives
    // the empty text); any other text unchanged.
    static Support::tavro_wstring StripCharFromEnds(const Support::tavro_wstring& in_text,
                                                    const Support::tavro_wstring& in_char);
    // Raises at the first name that repeats an earlier one.
    static void CheckNameUniqueness(bool in_caseSensitive, const std::vector<Support::tavro_wstring>& in_names,
                                    const Support::tavro_wstring& in_correlationName);

    // The ALL or DISTINCT written at the parent's child in_index.
    static SESetQuantifier GetSetQuantifier(PSParseNode* in_parent, size_t in_index);
    static SEComparisonType TranslatePTComparisonType(PSNonTerminalType in_type);
    static SEQuantifierType TranslatePTQuantifierFlag(PSFlagValue in_flag);

    // SE_ERR_INVALID_SQL_TYPE_SPECIFIED ("NULL") for the first type the
    // driver left unreported.
    static void CheckNativeParameterForNullMetadata(Support::AutoVector<Support::SqlTypeMetadata>& in_types);
};

} // namespace SQLEngine
} // namespace Tavro
