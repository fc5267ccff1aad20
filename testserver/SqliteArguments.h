// Helpers of the test server's SQL functions over the arguments SQLite
// passes them.
#pragma once

#include <sqlite3.h>

namespace FerrowTestServer {

// Whether any of the arguments is NULL: most Spark functions answer NULL then.
inline bool AnyNull(int count, sqlite3_value** values)
{
    for (int index = 0; index < count; ++index)
    {
        if (sqlite3_value_type(values[index]) == SQLITE_NULL)
        {
            return true;
        }
    }
    return false;
}

} // namespace FerrowTestServer
