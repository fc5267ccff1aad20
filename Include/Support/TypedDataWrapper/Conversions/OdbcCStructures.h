// The ODBC C structures that application buffers hold, as the driver
// manager's headers define them. The conversion routines read and write them
// field by field in native byte order; their sizes are part of the contract
// with applications and are pinned here.
#pragma once

#include <sqltypes.h>

static_assert(sizeof(SQL_NUMERIC_STRUCT) == 19, "precision, scale, sign and a 16-byte magnitude");
static_assert(sizeof(SQL_DATE_STRUCT) == 6, "year, month and day");
static_assert(sizeof(SQL_TIME_STRUCT) == 6, "hour, minute and second");
static_assert(sizeof(SQL_TIMESTAMP_STRUCT) == 16, "date, time and a fraction in nanoseconds");
static_assert(sizeof(SQL_INTERVAL_STRUCT) == 28, "type, sign and the year-month or day-second fields");
static_assert(sizeof(SQLGUID) == 16, "Data1 to Data4");
