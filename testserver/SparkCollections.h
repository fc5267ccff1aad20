// Spark's array(...) and map(...) constructors, typeof(), size(), split(),
// reverse() and the subscript x[i], which SQLite lacks (its own typeof
// answers its storage classes). An array or a map is its text as Spark's
// Thrift server writes it ([1,2], {"a":1}), as ARRAY and MAP columns hold
// theirs. The typed forms name the element types (see
// SparkTypedCalls.h) and write each element as a value of that type; the
// plain forms, left where the types are unknown, write each by its value.
#pragma once

#include <string>

struct sqlite3;

namespace FerrowTestServer {

class SessionTimeZone;

// spark_array('ELEMENT TYPE', v...) and spark_map('KEY TYPE', 'VALUE TYPE',
// k, v, ...); array(v...) and map(k, v, ...) are registered under their own
// names.
extern const char* const kTypedArray;
extern const char* const kTypedMap;
// spark_typeof(x): Spark's name of the type of x's value; spark_typeof(x,
// 'name'): the name, known from the statement.
extern const char* const kTypeOf;
// spark_element_at(x, i): x[i] of an array (from 0) or a map (by key).
extern const char* const kElementAt;
// spark_reverse_array(x): reverse() of an ARRAY the statement types so.
extern const char* const kReverseArray;

// Spark's name of a type as typeof() and DESCRIBE write it: "int",
// "decimal(2,1)", "array<int>", CHAR and VARCHAR as "string".
std::string SparkTypeName(const std::string& declared);

void RegisterSparkCollections(sqlite3* db, const SessionTimeZone* zone = nullptr);

} // namespace FerrowTestServer
