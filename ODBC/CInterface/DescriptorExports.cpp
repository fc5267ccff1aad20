// The descriptor exports: fields and records of any descriptor read, set and
// copied on the calling thread. Descriptors keep text only as wide text in
// the driver manager's encoding, so the wide forms pass everything through
// and the ANSI forms convert the name fields (decided on every call) and a
// record's name through a scratch buffer.
#include "ODBC/AnsiCalls.h"
#include "ODBC/Descriptor.h"
#include "ODBC/DescriptorHelper.h"
#include "ODBC/DirectCall.h"
#include "ODBC/Driver.h"
#include "ODBC/EntryReporting.h"
#include "ODBC/EventHandlerHelper.h"
#include "ODBC/FPExceptionDisabler.h"
#include "ODBC/LibraryState.h"
#include "ODBC/ProfileLogger.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Tavro {
namespace ODBC {

namespace {

using TaskReporting::OutOfMemoryReport;

// Serves both exports; in_isAnsi decides about conversion and about how running out of memory is
// reported. The descriptor is reached through its wide method in either case, so the two forms
// cannot differ in which field they read.
SQLRETURN GetDescField(const char* in_name, SQLHDESC in_handle, SQLSMALLINT in_record, SQLSMALLINT in_field,
                       SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_length, bool in_isAnsi)
{
    return DirectCall<Descriptor>(in_name, SQL_API_SQLGETDESCFIELD, in_handle,
                                  in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR,
                                  [&](Descriptor& io_descriptor) {
                                      // Keeps the record and field numbers, so the text helper
                                      // only has to supply a buffer and its length. Capturing by
                                      // reference is fine because everything runs before the call
                                      // returns.
                                      const auto wide = [&](void* out_wideValue, int32_t in_wideLength,
                                                            int32_t* out_wideLength) {
                                          return io_descriptor.SQLGetDescFieldW(in_record, in_field, out_wideValue,
                                                                                in_wideLength, out_wideLength);
                                      };
                                      // Conversion needs both an ANSI caller and a text field.
                                      // SQLGetDescField for SQL_DESC_COUNT therefore goes straight
                                      // through, while SQL_DESC_NAME continues to the helper; a
                                      // number treated as text would come back altered.
                                      if (!in_isAnsi || !DescriptorHelper::IsStringField(in_field))
                                      {
                                          return wide(out_value, in_bufferLength, out_length);
                                      }
                                      // The int32_t matches the SQLINTEGER lengths of this call;
                                      // the name of a record is counted in 16 bits instead.
                                      return AnsiCalls::GetTextValue<int32_t>(io_descriptor.GetDiagManager(), out_value,
                                                                              in_bufferLength, out_length, wide);
                                  });
}

// The counterpart of GetDescField, with the same rule for choosing the path. A value that is not
// text is passed on unread, since it may be an integer stored in the pointer rather than an
// address.
SQLRETURN SetDescField(const char* in_name, SQLHDESC in_handle, SQLSMALLINT in_record, SQLSMALLINT in_field,
                       SQLPOINTER in_value, SQLINTEGER in_bufferLength, bool in_isAnsi)
{
    return DirectCall<Descriptor>(
        in_name, SQL_API_SQLSETDESCFIELD, in_handle,
        in_isAnsi ? OutOfMemoryReport::MEM_ALLOC_ERR : OutOfMemoryReport::GENERAL_ERROR,
        [&](Descriptor& io_descriptor) {
            if (!in_isAnsi || !DescriptorHelper::IsStringField(in_field))
            {
                return io_descriptor.SQLSetDescFieldW(in_record, in_field, in_value, in_bufferLength);
            }
            // Counted in bytes both sides; a negative length other than
            // SQL_NTS is refused (HY090) before the text is read.
            AnsiInputText value(in_value, in_bufferLength, true);
            // The length comes from the converted text, not from the caller, because the same name
            // takes a different number of bytes once it is wide. The buffer belongs to the local
            // object and is gone when the lambda returns.
            return io_descriptor.SQLSetDescFieldW(in_record, in_field, value.Get(), value.GetLength());
        });
}

} // namespace

} // namespace ODBC
} // namespace Tavro

using Tavro::ODBC::Descriptor;
using Tavro::ODBC::DirectCall;
using Tavro::ODBC::TaskReporting::OutOfMemoryReport;

SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                  SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    // The gate comes first in each export here, before the floating-point guard, the handle lookup
    // and any access to the descriptor.
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetDescField");
    FPExceptionDisabler floatingPointGuard;
    // The last argument marks the ANSI form. It must agree with the name passed first, which is
    // what the log shows.
    return Tavro::ODBC::GetDescField("SQLGetDescField", DescriptorHandle, RecNumber, FieldIdentifier, ValuePtr,
                                     BufferLength, StringLengthPtr, true);
}

SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                   SQLPOINTER ValuePtr, SQLINTEGER BufferLength, SQLINTEGER* StringLengthPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetDescFieldW");
    FPExceptionDisabler floatingPointGuard;
    // The result is returned as it is: for an unknown handle this form does not clear the length,
    // unlike SQLGetDescRecW.
    return Tavro::ODBC::GetDescField("SQLGetDescFieldW", DescriptorHandle, RecNumber, FieldIdentifier, ValuePtr,
                                     BufferLength, StringLengthPtr, false);
}

// ValuePtr is handed over without being read. Whether it is text, another address or a plain
// number depends on FieldIdentifier, which SetDescField examines.
SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                  SQLPOINTER ValuePtr, SQLINTEGER BufferLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetDescField");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::SetDescField("SQLSetDescField", DescriptorHandle, RecNumber, FieldIdentifier, ValuePtr,
                                     BufferLength, true);
}

SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                   SQLPOINTER ValuePtr, SQLINTEGER BufferLength)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetDescFieldW");
    FPExceptionDisabler floatingPointGuard;
    return Tavro::ODBC::SetDescField("SQLSetDescFieldW", DescriptorHandle, RecNumber, FieldIdentifier, ValuePtr,
                                     BufferLength, false);
}

// Only the name needs conversion. The numeric outputs bypass the helper and are written by the
// descriptor directly into the application's variables.
SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR* Name,
                                SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLSMALLINT* TypePtr,
                                SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr, SQLSMALLINT* PrecisionPtr,
                                SQLSMALLINT* ScalePtr, SQLSMALLINT* NullablePtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetDescRec");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Descriptor>("SQLGetDescRec", SQL_API_SQLGETDESCREC, DescriptorHandle,
                                  OutOfMemoryReport::MEM_ALLOC_ERR, [&](Descriptor& io_descriptor) {
                                      // The record's name comes back as a column's name does: counted
                                      // in characters, refused for a negative length only with a buffer.
                                      return Tavro::ODBC::AnsiCalls::DescribeCol(
                                          io_descriptor.GetDiagManager(), Name, BufferLength, StringLengthPtr,
                                          [&](void* out_name, int16_t in_nameLength, int16_t* out_nameLength) {
                                              // Of the arguments, just the name, its buffer length
                                              // and its returned length come from the helper; the
                                              // rest are the caller's own, captured by reference.
                                              return io_descriptor.SQLGetDescRecW(
                                                  RecNumber, out_name, in_nameLength, out_nameLength, TypePtr,
                                                  SubTypePtr, LengthPtr, PrecisionPtr, ScalePtr, NullablePtr);
                                          });
                                  });
}

SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLWCHAR* Name,
                                 SQLSMALLINT BufferLength, SQLSMALLINT* StringLengthPtr, SQLSMALLINT* TypePtr,
                                 SQLSMALLINT* SubTypePtr, SQLLEN* LengthPtr, SQLSMALLINT* PrecisionPtr,
                                 SQLSMALLINT* ScalePtr, SQLSMALLINT* NullablePtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLGetDescRecW");
    FPExceptionDisabler floatingPointGuard;
    // The result is kept rather than returned at once, because the outputs may have to be cleared
    // afterwards.
    const SQLRETURN result = DirectCall<Descriptor>("SQLGetDescRecW", SQL_API_SQLGETDESCREC, DescriptorHandle,
                                                    OutOfMemoryReport::GENERAL_ERROR, [&](Descriptor& io_descriptor) {
                                                        return io_descriptor.SQLGetDescRecW(
                                                            RecNumber, Name, BufferLength, StringLengthPtr, TypePtr,
                                                            SubTypePtr, LengthPtr, PrecisionPtr, ScalePtr, NullablePtr);
                                                    });
    // Limited to the unknown handle. After other failures the outputs keep whatever the descriptor
    // left in them.
    if (SQL_INVALID_HANDLE == result)
    {
        // The wide form leaves no stale numbers behind for a handle it does
        // not know; the name is left alone.
        Tavro::ODBC::ClearOutputs(StringLengthPtr, TypePtr, SubTypePtr, LengthPtr, PrecisionPtr, ScalePtr, NullablePtr);
    }
    return result;
}

// Carries no text, so there is a single form and it uses the general out-of-memory report. By the
// rules of ODBC the three pointers are deferred: they are bound to the record and used by later
// calls, so the application must keep the memory behind them alive after this one returns.
SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT Type, SQLSMALLINT SubType,
                                SQLLEN Length, SQLSMALLINT Precision, SQLSMALLINT Scale, SQLPOINTER DataPtr,
                                SQLLEN* StringLengthPtr, SQLLEN* IndicatorPtr)
{
    FERROW_LIBRARY_GATE(Tavro::ODBC::LibraryState::GateKind::ORDINARY, "SQLSetDescRec");
    FPExceptionDisabler floatingPointGuard;
    return DirectCall<Descriptor>("SQLSetDescRec", SQL_API_SQLSETDESCREC, DescriptorHandle,
                                  OutOfMemoryReport::GENERAL_ERROR, [&](Descriptor& io_descriptor) {
                                      return io_descriptor.SQLSetDescRec(RecNumber, Type, SubType, Length, Precision,
                                                                         Scale, DataPtr, StringLengthPtr, IndicatorPtr);
                                  });
}

// Two handles are involved, while DirectCall looks up one, so the steps are written out here:
// profiling, event, lookup, refusal and the reporting of exceptions.
SQLRETURN SQL_API SQLCopyDesc(SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle)
{
    using namespace Tavro::ODBC;
    FERROW_LIBRARY_GATE(LibraryState::GateKind::ORDINARY, "SQLCopyDesc");
    FPExceptionDisabler floatingPointGuard;
    // Declared outside the try block, as is the event helper, so that both outlive the copy and
    // are still there while an exception is being reported.
    ProfileLogger profile("SQLCopyDesc");
    EventHandlerHelper events(SQL_API_SQLCOPYDESC, Driver::GetDriverUnchecked()->GetEventHandler());
    try
    {
        // Both looked up before either is judged: one unknown handle refuses
        // the call without touching the other descriptor.
        Descriptor* target = ObjectHandles<Descriptor>::Map(TargetDescHandle);
        Descriptor* source = ObjectHandles<Descriptor>::Map(SourceDescHandle);
        // One test covers both handles, so the caller gets the same refusal whichever of them is
        // unknown.
        if ((nullptr == target) || (nullptr == source))
        {
            return EntryReporting::RefuseInvalidHandle<Descriptor>(profile.GetLog(), "SQLCopyDesc");
        }
        // The event is started with the source, and only after both lookups have succeeded; a
        // refused call never gets this far.
        StartFunctionEvent(events, *source);
        // The target does the copying and supplies the return code, so the direction is from the
        // argument to the object called.
        return target->SQLCopyDesc(source);
    }
    catch (...)
    {
        // No exception may cross the C interface, so whatever was thrown becomes a return code
        // here. The report goes by the target's handle, because the pointers found above are out
        // of scope in this block.
        return EntryReporting::ReportCurrentException<Descriptor>(TargetDescHandle, "SQLCopyDesc",
                                                                  OutOfMemoryReport::GENERAL_ERROR);
    }
}
