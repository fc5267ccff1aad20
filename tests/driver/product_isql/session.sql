SELECT c_int, c_string, c_date FROM all_types ORDER BY c_int IS NULL
SELECT c_boolean, c_tinyint, c_smallint, c_bigint, c_double, c_decimal FROM all_types ORDER BY c_int IS NULL
SELECT c_char, c_timestamp, c_binary FROM all_types WHERE c_int IS NOT NULL
SELECT 'is it?' AS q, 'Zoë' AS name
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4) SELECT i, 'row ' || i AS t FROM n
SELECT * FROM no_such_table
SELECT COUNT(*) AS n FROM all_types
