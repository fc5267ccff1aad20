/*
 * Lists, for each procedure that passes the base class's restrictions and filters, first its
 * parameters and then the columns of its result sets. Move keeps the position: GetNextProcedure
 * opens a procedure, GetCurrentColumn steps through the parameters, and GetCurrentResultSetColumn
 * takes over when they run out. m_isParameterPhase records which kind of row Move stopped at, and
 * GetMetadata relies on it to pick the source of a cell. Type names come from a map that the
 * constructor fills from the engine's own type information.
 */
#include "SQLEngine/DSIExtProcedureColumnsMetadataSource.h"

#include "MetadataCells.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/IColumn.h"
#include "DSI/IColumns.h"
#include "DSI/IConnection.h"
#include "DSI/IParameterMetadata.h"
#include "DSI/IStatement.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExtProcedure.h"
#include "SQLEngine/DSIExtSqlDataEngine.h"
#include "Support/EncodingInfo.h"
#include "Support/NumberCast.h"
#include "Support/Tavro.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Variant.h"

#include <sqlext.h>

#include <cstring>

namespace Tavro {
namespace SQLEngine {

using DSI::DSIOutputMetadataColumnTag;
using Support::SqlData;
using Support::SqlTypeMetadata;
using Support::tavro_wstring;

namespace {

// Built on the first call and then shared by all instances.
const Impl::ObjectOpener& Opener()
{
    static const Impl::ObjectOpener s_opener{"DSIExtProcedureColumnsMetadataSource", "OpenProcedure", "",
                                             "ProcedureName"};
    return s_opener;
}

// Throws when the value does not fit, so lengths are not silently cut.
int32_t ToInt32(uint64_t in_value)
{
    return Support::tavro_number_cast_throw<int32_t>(in_value, __func__, __FILE__, __LINE__);
}

// The codes are those of ODBC: 0 for no nulls, 1 for nullable, and 2 for unknown, which also takes
// any other value.
int16_t NullableCode(DSI::DSINullable in_nullable)
{
    return (DSI::DSI_NO_NULLS == in_nullable) ? 0 : ((DSI::DSI_NULLABLE == in_nullable) ? 1 : 2);
}

// Has to stay in step with NullableCode, since a row reports both: NO belongs to 0 and YES to 1.
const wchar_t* NullableText(DSI::DSINullable in_nullable)
{
    return (DSI::DSI_NO_NULLS == in_nullable) ? L"NO" : ((DSI::DSI_NULLABLE == in_nullable) ? L"YES" : L"");
}

// BUFFER_LENGTH of n units: wide text by its code-unit size.
int32_t BufferLength(uint64_t in_units, const SqlTypeMetadata& in_type, Support::EncodingType in_encoding)
{
    // The encoding is passed apart from the type because a parameter supplies its own, while a
    // result column uses that of its type.
    if (in_type.IsWideCharacterType())
    {
        return ToInt32(in_units * Support::EncodingInfo::GetNumBytesInCodeUnit(in_encoding));
    }
    // For fixed-size types in_units is ignored and the type's own octet length is reported.
    return ToInt32(in_type.IsCharacterOrBinaryType() ? in_units : in_type.GetOctetLength());
}

// CHAR_OCTET_LENGTH of n units: wide text in four-byte units.
bool WriteCharOctetLength(uint64_t in_units, const SqlTypeMetadata& in_type, SqlData* io_data)
{
    // Fixed-size types give null. The wide case below is reached only by types that pass this test
    // as well.
    if (!in_type.IsCharacterOrBinaryType())
    {
        return Impl::WriteNull(io_data);
    }
    // Five wide characters give 20 and five bytes of binary data give 5.
    return Impl::WriteNumber<int32_t>(io_data, ToInt32(in_type.IsWideCharacterType() ? in_units * 4 : in_units));
}

// Applies to parameter rows and result column rows alike, because GetMetadata asks before it looks
// at the phase.
bool IsNullTag(DSIOutputMetadataColumnTag in_tag)
{
    switch (in_tag)
    {
    case DSI::DSI_REMARKS_COLUMN_TAG:
    case DSI::DSI_COLUMN_DEF_COLUMN_TAG:
    case DSI::DSI_NUMERIC_PRECISION_COLUMN_TAG:
    case DSI::DSI_NUMERIC_SCALE_COLUMN_TAG:
    case DSI::DSI_GUID_COLUMN_TAG:
    case DSI::DSI_TYPE_GUID_COLUMN_TAG:
    case DSI::DSI_PROPID_COLUMN_TAG:
    case DSI::DSI_ROWSET_NUMBER_COLUMN_TAG:
    case DSI::DSI_IS_NULLABLE_FLAG_COLUMN_TAG:
        return true;
    default:
        return false;
    }
}

} // namespace

// No procedure is opened here; that waits for the first Move. The type names are read at once,
// which works because m_dataEngine is already set when the body runs. If that reading throws, the
// construction fails.
DSIExtProcedureColumnsMetadataSource::DSIExtProcedureColumnsMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions, Support::AutoPtr<DSIExtMetadataHelper> in_helper,
    DSIExtSqlDataEngine* in_dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_PROCEDURE_NAME_COLUMN_TAG,
                                            !Impl::RequireEngine(in_dataEngine)->IsODBCVersion3()),
      m_dataEngine(in_dataEngine),
      m_currentParameter(0),
      m_currentResult(nullptr),
      m_columns(nullptr),
      m_resultColumnIndex(0),
      m_isStarted(false),
      m_isParameterPhase(true),
      m_isFirstParameterReturnValue(false),
      m_isIteratingParameters(false),
      m_isIteratingResultColumns(false)
{
    InitializeTypeNames();
}

DSIExtProcedureColumnsMetadataSource::~DSIExtProcedureColumnsMetadataSource() = default;

// The first TYPE_NAME the engine's own SQLGetTypeInfo gives for each code.
void DSIExtProcedureColumnsMetadataSource::InitializeTypeNames()
{
    // A type code of 0 is SQL_ALL_TYPES, so the result lists each type the engine reports.
    Support::AutoPtr<DSI::IResult> types =
        m_dataEngine->MakeNewMetadataResult(DSI::DSI_TYPE_INFO_METADATA, {Support::Variant(int16_t(0))},
                                            tavro_wstring(L"\\"), tavro_wstring(L"\""), false);
    // The cursor is closed on both ways out: in the handler before the exception goes on, and
    // after the loop on success.
    try
    {
        // Columns 0 and 1 are TYPE_NAME and DATA_TYPE in the layout of SQLGetTypeInfo. Both are
        // requested before the cursor type is set and rows are read.
        types->SetDataNeeded(0, true);
        types->SetDataNeeded(1, true);
        types->SetCursorType(DSI::DSI_FORWARD_ONLY);
        DSI::IColumns* columns = types->GetSelectColumns();
        TAVRO_ASSERT(columns->GetColumn(0)->GetMetadata()->IsAnyCharacterType());
        Support::SqlDataFactory& factory = *m_dataEngine->GetStatement()->GetParentConnection()->GetSqlDataFactory();
        Support::AutoPtr<SqlData> name = factory.CreateNewSqlData(columns->GetColumn(0)->GetMetadata());
        Support::AutoPtr<SqlData> code = factory.CreateNewSqlData(columns->GetColumn(1)->GetMetadata());
        // The copy in the loop takes exactly two bytes from the buffer, which is right only for a
        // SMALLINT cell.
        TAVRO_ASSERT(SQL_SMALLINT == code->GetMetadata()->GetSqlType());
        while (types->Move(DSI::DSI_DIR_NEXT, 0))
        {
            types->RetrieveData(1, code.Get(), 0, -1);
            TAVRO_ASSERT(!code->IsNull());
            int16_t sqlType = 0;
            std::memcpy(&sqlType, code->GetBuffer(), sizeof(sqlType));
            // Several types may share a code. If INTEGER and then SERIAL both come with code 4,
            // INTEGER is kept and the name of the second is not even fetched.
            if (m_typeNames.count(sqlType))
            {
                continue;
            }
            types->RetrieveData(0, name.Get(), 0, -1);
            TAVRO_ASSERT(!name->IsNull());
            m_typeNames[sqlType] = tavro_wstring(*name);
        }
    }
    catch (...)
    {
        types->CloseCursor();
        throw;
    }
    types->CloseCursor();
}

// m_isStarted and the phase flags stay as they are. Once the listing has begun, a Move after this
// finds no current procedure and returns false; it does not go on to the next procedure.
void DSIExtProcedureColumnsMetadataSource::CloseCursor()
{
    m_currentProcedure = Support::SharedPtr<DSIExtProcedure>();
    m_currentResult = nullptr;
    m_columns = nullptr;
}

bool DSIExtProcedureColumnsMetadataSource::Move(DSI::DSIDirection in_direction, int64_t)
{
    Impl::RequireMoveNext(in_direction);
    // Only the first call opens a procedure here; later ones are opened by GetCurrentColumn when
    // the current one has no more rows.
    if (!m_isStarted)
    {
        m_isStarted = true;
        // m_isStarted is already true, so further calls after an empty listing go to
        // GetCurrentColumn, find no procedure and return false too.
        if (!GetNextProcedure())
        {
            return false;
        }
        m_isParameterPhase = true;
    }
    return GetCurrentColumn();
}

bool DSIExtProcedureColumnsMetadataSource::GetNextProcedure()
{
    // The state of the old procedure is cleared before the walk goes on, so nothing points into
    // results of a procedure that has been released. The cleared flags make both parameters and
    // result columns start from their beginning.
    m_currentProcedure = Support::SharedPtr<DSIExtProcedure>();
    m_isIteratingParameters = false;
    m_isIteratingResultColumns = false;
    m_currentResult = nullptr;
    m_columns = nullptr;
    while (GetNextProcedureOrTable())
    {
        m_currentProcedure =
            Impl::OpenListedObject<DSIExtProcedure>(m_dataEngine->GetLog(), Opener(), m_currentIdentifier, [this] {
                return m_dataEngine->OpenProcedure(m_currentIdentifier.m_catalog, m_currentIdentifier.m_schema,
                                                   m_currentIdentifier.m_name);
            });
        // A procedure that could not be opened is skipped. When the walk ends, m_currentProcedure
        // is null, and callers can test that in place of the return value.
        if (!m_currentProcedure.IsNull())
        {
            // The returned results are not used at this point; the call puts GetResults ahead of
            // the first GetParameters for this procedure.
            m_currentProcedure->GetResults();
            return true;
        }
    }
    return false;
}

bool DSIExtProcedureColumnsMetadataSource::GetCurrentColumn()
{
    // A loop, so that a long run of procedures without parameters and result columns does not
    // deepen the stack.
    while (!m_currentProcedure.IsNull())
    {
        if (m_isParameterPhase)
        {
            const std::vector<DSI::IParameterMetadata*>* parameters = m_currentProcedure->GetParameters();
            // The first parameter is itself a row, so the index is set and not advanced. The flag
            // makes the next call advance it.
            if (!m_isIteratingParameters)
            {
                if (parameters && !parameters->empty())
                {
                    m_currentParameter = 0;
                    m_isIteratingParameters = true;
                    // Kept for the whole parameter list, because ORDINAL_POSITION of each
                    // parameter depends on it.
                    m_isFirstParameterReturnValue =
                        (DSI::DSI_PARAM_RETURN_VALUE == parameters->front()->GetParameterType());
                    return true;
                }
                // Without parameters the same call goes straight on to the result columns.
                m_isParameterPhase = false;
            }
            else if (parameters && (++m_currentParameter < parameters->size()))
            {
                return true;
            }
            else
            {
                m_isParameterPhase = false;
                m_isIteratingParameters = false;
            }
        }
        // Reached when the parameters are used up, and directly on later calls, since the phase
        // flag is false while result columns are listed.
        if (GetCurrentResultSetColumn())
        {
            return true;
        }
        // The return value can be ignored: at the end of the walk m_currentProcedure is null and
        // the loop condition ends the listing.
        GetNextProcedure();
        m_isParameterPhase = true;
    }
    return false;
}

// Moves to the next result column of the current procedure, passing over results that have none.
// Returns false when the results are used up, with the flags set back for the next procedure.
bool DSIExtProcedureColumnsMetadataSource::GetCurrentResultSetColumn()
{
    DSI::IResults* results = m_currentProcedure->GetResults();
    if (!m_isIteratingResultColumns)
    {
        // Reset comes before GetCurrentResult so that the listing begins at the first result,
        // wherever the results stood.
        results->Reset();
        m_currentResult = results->GetCurrentResult();
        m_resultColumnIndex = 0;
        m_isIteratingResultColumns = true;
    }
    else
    {
        ++m_resultColumnIndex;
    }
    // A missing result, one that is not a result set and one without a column list all count as
    // having no columns, so the caller needs a single test.
    const auto columnCount = [](DSI::IResult* in_result) -> uint16_t {
        DSI::IColumns* columns = (in_result && (DSI::RESULT_SET == in_result->GetResultType()))
                                     ? in_result->GetSelectColumns()
                                     : nullptr;
        return columns ? columns->GetColumnCount() : 0;
    };
    // With two columns, index 0 and 1 are rows and 2 goes on to the next result. The test also
    // holds on the first call if the first result has no columns.
    if (m_resultColumnIndex >= columnCount(m_currentResult))
    {
        for (;;)
        {
            if (!results->Next())
            {
                m_resultColumnIndex = 0;
                m_isIteratingResultColumns = false;
                m_isParameterPhase = true;
                return false;
            }
            // Results without columns are passed over here, so one call may advance by several
            // results.
            m_currentResult = results->GetCurrentResult();
            if (0 < columnCount(m_currentResult))
            {
                m_resultColumnIndex = 0;
                break;
            }
        }
    }
    // At this point the current result has at least one column, so neither it nor its column list
    // is null.
    m_columns = m_currentResult->GetSelectColumns();
    // Makes GetMetadata read this row from m_columns and no longer from the parameters.
    m_isParameterPhase = false;
    return true;
}

// Prefers the name the engine itself reports and falls back on the general name of the code for
// types its type information does not list. Callers pass the code before NormalizeDatetimeType has
// changed it.
const tavro_wstring DSIExtProcedureColumnsMetadataSource::TypeNameOf(int16_t in_sqlType)
{
    const auto found = m_typeNames.find(in_sqlType);
    return (m_typeNames.end() != found) ? found->second
                                        : m_dataEngine->GetContext()->GetSqlDataTypeUtilities()->GetStringForSqlType(
                                              in_sqlType);
}

bool DSIExtProcedureColumnsMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                       int64_t in_offset, int64_t in_maxSize)
{
    bool moreData = false;
    // The identifier cells are the same for each row of a procedure and need neither a parameter
    // nor a column.
    if (Impl::WriteIdentifierCell(in_tag, DSI::DSI_PROCEDURE_NAME_COLUMN_TAG, m_currentIdentifier.m_catalog,
                                  m_currentIdentifier.m_schema, m_currentIdentifier.m_name, io_data, in_offset,
                                  in_maxSize, moreData))
    {
        return moreData;
    }
    if (IsNullTag(in_tag))
    {
        return Impl::WriteNull(io_data);
    }
    return m_isParameterPhase ? GetParameterData(in_tag, io_data, in_offset, in_maxSize)
                              : GetResultColumnData(in_tag, io_data, in_offset, in_maxSize);
}

bool DSIExtProcedureColumnsMetadataSource::GetParameterData(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                            int64_t in_offset, int64_t in_maxSize)
{
    // Valid only in the parameter phase, after a Move that returned true; at() throws if the index
    // is outside the list.
    DSI::IParameterMetadata& parameter = *m_currentProcedure->GetParameters()->at(m_currentParameter);
    const SqlTypeMetadata& type = *parameter.GetMetadata();
    // A return value is reported as not nullable in both NULLABLE and IS_NULLABLE, whatever its
    // own metadata says.
    const bool isReturnValue = DSI::DSI_PARAM_RETURN_VALUE == parameter.GetParameterType();
    if (Impl::WriteTypeCell(in_tag, type, io_data))
    {
        return false;
    }
    switch (in_tag)
    {
    case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
        return Impl::WriteText(parameter.GetName(), io_data, in_offset, in_maxSize);
    case DSI::DSI_COLUMN_TYPE_COLUMN_TAG:
        // Written without translation, so the values of the enumeration are what the application
        // sees.
        return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(parameter.GetParameterType()));
    case DSI::DSI_DATA_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, NormalizeDatetimeType(parameter.GetSqlType()));
    case DSI::DSI_TYPE_NAME_COLUMN_TAG:
        return Impl::WriteText(TypeNameOf(parameter.GetSqlType()), io_data, in_offset, in_maxSize);
    case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
        return Impl::WriteNumber<int32_t>(io_data, parameter.GetPrecision());
    case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
        // The encoding is asked of the parameter and not of its type.
        return Impl::WriteNumber<int32_t>(io_data, BufferLength(parameter.GetLength(), type, parameter.GetEncoding()));
    case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
        if (type.IsTimeType())
        {
            return Impl::WriteNumber<int16_t>(io_data, static_cast<int16_t>(parameter.GetIntervalPrecision()));
        }
        if (type.IsExactNumericType())
        {
            return Impl::WriteNumber<int16_t>(io_data, parameter.GetScale());
        }
        return type.IsIntervalType() ? Impl::WriteNumber<int16_t>(io_data, parameter.GetPrecision())
                                     : Impl::WriteNull(io_data);
    case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
        // Integer parameters report none, unlike the columns of SQLColumns.
        return (type.IsExactNumericType() || type.IsApproximateNumericType())
                   ? Impl::WriteNumber<int32_t>(io_data, parameter.GetNumPrecRadix())
                   : Impl::WriteNull(io_data);
    case DSI::DSI_NULLABLE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, isReturnValue ? 0 : NullableCode(parameter.IsNullable()));
    case DSI::DSI_CHAR_OCTET_LENGTH_COLUMN_TAG:
        return WriteCharOctetLength(parameter.GetLength(), type, io_data);
    case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
        // Parameter number 0 becomes ordinal 0 when the list starts with a return value, which is
        // the position ODBC gives it, and 1 when it does not.
        return Impl::WriteNumber<int32_t>(io_data,
                                          parameter.GetParameterNumber() + (m_isFirstParameterReturnValue ? 0 : 1));
    case DSI::DSI_IS_NULLABLE_COLUMN_TAG:
        return Impl::WriteText(tavro_wstring(isReturnValue ? L"NO" : NullableText(parameter.IsNullable())), io_data,
                               in_offset, in_maxSize);
    case DSI::DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG:
        // Tells parameter rows from result column rows, which write 1.
        return Impl::WriteNumber<int16_t>(io_data, 0);
    default:
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

bool DSIExtProcedureColumnsMetadataSource::GetResultColumnData(DSIOutputMetadataColumnTag in_tag, SqlData* io_data,
                                                               int64_t in_offset, int64_t in_maxSize)
{
    // m_columns is set by GetCurrentResultSetColumn, so the last Move must have stopped at a
    // result column.
    TAVRO_ASSERT(m_columns);
    DSI::IColumn& column = *m_columns->GetColumn(m_resultColumnIndex);
    const SqlTypeMetadata& type = *column.GetMetadata();
    if (Impl::WriteTypeCell(in_tag, type, io_data))
    {
        return false;
    }
    switch (in_tag)
    {
    case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
    {
        tavro_wstring name;
        column.GetName(name);
        return Impl::WriteText(name, io_data, in_offset, in_maxSize);
    }
    case DSI::DSI_COLUMN_TYPE_COLUMN_TAG:
        // Result columns have no parameter direction; this ODBC code marks the row as a column of
        // a result set.
        return Impl::WriteNumber<int16_t>(io_data, SQL_RESULT_COL);
    case DSI::DSI_DATA_TYPE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, NormalizeDatetimeType(type.GetSqlType()));
    case DSI::DSI_TYPE_NAME_COLUMN_TAG:
        return Impl::WriteText(TypeNameOf(type.GetSqlType()), io_data, in_offset, in_maxSize);
    case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
        // Floating types with radix 2 are not singled out as in the listing of table columns; the
        // column size is reported for all types.
        return Impl::WriteNumber<int32_t>(io_data, ToInt32(column.GetColumnSize()));
    case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
        return Impl::WriteNumber<int32_t>(io_data, BufferLength(column.GetColumnSize(), type, type.GetEncoding()));
    case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
        if (type.IsTimeType())
        {
            // The value is narrowed with a check, so one above 32767 throws and is not cut to 16
            // bits.
            return Impl::WriteNumber<int16_t>(
                io_data, Support::tavro_number_cast_throw<int16_t>(type.GetLengthOrIntervalPrecision(), __func__,
                                                                   __FILE__, __LINE__));
        }
        if (type.IsExactNumericType())
        {
            return Impl::WriteNumber<int16_t>(io_data, type.GetScale());
        }
        return type.IsIntervalType() ? Impl::WriteNumber<int16_t>(io_data, type.GetPrecision())
                                     : Impl::WriteNull(io_data);
    case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
        // Integer columns give null, in line with integer parameters.
        return (type.IsExactNumericType() || type.IsApproximateNumericType())
                   ? Impl::WriteNumber<int32_t>(io_data, type.GetNumPrecRadix())
                   : Impl::WriteNull(io_data);
    case DSI::DSI_NULLABLE_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, NullableCode(column.IsNullable()));
    case DSI::DSI_CHAR_OCTET_LENGTH_COLUMN_TAG:
        return WriteCharOctetLength(column.GetColumnSize(), type, io_data);
    case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
        // The index restarts with each result set: two result sets of two and three columns give
        // 1, 2, 1, 2, 3.
        return Impl::WriteNumber<int32_t>(io_data, m_resultColumnIndex + 1);
    case DSI::DSI_IS_NULLABLE_COLUMN_TAG:
        return Impl::WriteText(tavro_wstring(NullableText(column.IsNullable())), io_data, in_offset, in_maxSize);
    case DSI::DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG:
        return Impl::WriteNumber<int16_t>(io_data, 1);
    default:
        // A column added to the result needs a case in both GetParameterData and this method, or
        // an entry in IsNullTag, or its cells throw.
        Impl::ThrowUnansweredColumn(in_tag);
    }
}

} // namespace SQLEngine
} // namespace Tavro
