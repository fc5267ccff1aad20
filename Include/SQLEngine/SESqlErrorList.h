#pragma once

// The SQL engine's catalogue of errors, one line per kind in the order of
// SESqlErrorType: the enumerator, the diagnostic state that fixes its
// SQLSTATE, and the message key looked up in the engine's message file.
// The enumeration and the error table are both expanded from this list, so
// they cannot drift apart; SESqlError.cpp checks at compile time that record
// i describes kind i.
#define SE_SQL_ERROR_LIST(X)                                                                                          \
    X(SE_ERR_INVALID_NUM_PARAMS, DIAG_WRONG_COUNT_FIELD, "InvalidNumberParameters")                                   \
    X(SE_ERR_RESTRICTED_DATA_TYPE_VIOLATION, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "RestrictedDataTypeViolation") \
    X(SE_ERR_CONVERT_CONV_NOT_SUPPORTED, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "ConvertConversionNotSupported")   \
    X(SE_ERR_CAST_CONV_NOT_SUPPORTED, DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "CastConversionNotSupported")         \
    X(SE_ERR_CAST_FORMAT_NOT_SUPPORTED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "CastFormatNotSupported")                \
    X(SE_ERR_INVALID_VALUE_SUBQUERY, DIAG_CARDINALITY_VIOLATION, "InvalidValueSubQuery")                              \
    X(SE_ERR_INVALID_NUM_INSERT_VALUES, DIAG_INSERT_VALUE_LIST_MISMATCH, "InvalidNumberInsertValues")                 \
    X(SE_ERR_RIGHT_DATA_TRUNCATION, DIAG_STR_RIGHT_TRUNC_ERR, "RightDataTruncation")                                  \
    X(SE_ERR_MAX_PRECISION_EXCEEDED, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "MaxPrecisionExceeded")                           \
    X(SE_ERR_SCALAR_FN_DOMAIN_ERROR, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "ScalarFnDomainError")                            \
    X(SE_ERR_SCALAR_FN_RANGE_ERROR, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "ScalarFnRangeError")                              \
    X(SE_ERR_SCALAR_FN_YEAR_RANGE_ERROR, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "ScalarFnYearRangeError")                     \
    X(SE_ERR_NEGATE_MIN_SIGNED_INTEGER_ERROR, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "NegateMinSignedIntegerError")           \
    X(SE_ERR_ARITHMETIC_OVERFLOW_ERROR, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "ArithmeticOverflowError")                     \
    X(SE_ERR_DIVISION_BY_ZERO, DIAG_DIVISION_BY_ZERO, "DivisionByZero")                                               \
    X(SE_ERR_LEADING_PRECISION_EXCEEDED, DIAG_INTERVAL_FIELD_OVERFLOW, "LeadingPrecisionExceeded")                    \
    X(SE_ERR_LEADING_PRECISION_RANGE_ERROR, DIAG_INTERVAL_FIELD_OVERFLOW, "LeadingPrecisionRangeError")               \
    X(SE_ERR_FRACTIONAL_PRECISION_RANGE_ERROR, DIAG_INTERVAL_FIELD_OVERFLOW, "FractionalPrecisionRangeError")         \
    X(SE_ERR_COMP_BIN_TYPES_NOT_SUPPORTED, DIAG_INVALID_CHAR_VAL_FOR_CAST, "CompareBinaryTypesNotSupported")          \
    X(SE_ERR_INCOMP_ARG_TYPE_FOR_SCALAR_FN, DIAG_INVALID_CHAR_VAL_FOR_CAST, "IncompatibleArgTypeForScalarFn")         \
    X(SE_ERR_INCOMP_COLLS, DIAG_INVALID_CHAR_VAL_FOR_CAST, "IncompatibleCollations")                                  \
    X(SE_ERR_INCOMP_TYPE_IN_PREDICATE, DIAG_INVALID_CHAR_VAL_FOR_CAST, "IncompatibleTypeInPredicate")                 \
    X(SE_ERR_LIKE_PRED_NEEDS_CHAR_TYPE, DIAG_INVALID_CHAR_VAL_FOR_CAST, "LikePredicateRequiresCharTypes")             \
    X(SE_ERR_INCOMP_TYPE_FOR_INSERT, DIAG_INVALID_CHAR_VAL_FOR_CAST, "IncompatibleInsertType")                        \
    X(SE_ERR_LOB_IN_GROUP_BY_OR_ORDER_BY, DIAG_INVALID_CHAR_VAL_FOR_CAST, "LOBInOrderByOrGroupBy")                    \
    X(SE_ERR_SCALAR_FN_LITERAL_ERROR, DIAG_INVALID_CHAR_VAL_FOR_CAST, "ScalarFnLiteralConvError")                     \
    X(SE_ERR_SCALAR_FN_INTEGER_LITERAL_ERROR, DIAG_INVALID_CHAR_VAL_FOR_CAST, "ScalarFnIntegerLiteralConvError")      \
    X(SE_ERR_INVALID_ESC_CHAR, DIAG_INVALID_ESC_CHAR, "InvalidEscapeChar")                                            \
    X(SE_ERR_INVALID_ESC_SQNCE, DIAG_INVALID_ESC_SQNCE, "InvalidEscapeSequence")                                      \
    X(SE_ERR_AGGR_FN_ALIAS_IN_PIVOT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "AggrFunctionAliasInPivot")                 \
    X(SE_ERR_AGGR_FN_AND_SQ_IN_GROUP_BY, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "AggrFnAndSubQueryInGroupBy")           \
    X(SE_ERR_AGGR_FN_IN_ON, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "AggrFunctionInOn")                                  \
    X(SE_ERR_AGGR_FN_IN_WHERE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "AggrFunctionInWhere")                            \
    X(SE_ERR_AGGR_FN_NOT_IN_SELLIST_HAVING, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "AggrFunctionNotInSelListOrHaving")  \
    X(SE_ERR_DUPLICATED_COL_NAME, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "DuplicatedColumnName")                        \
    X(SE_ERR_DUPLICATED_UPDATE_COL_NAME, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "DuplicatedUpdateColumnName")           \
    X(SE_ERR_DYN_PARAM_NOT_ALLOWED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "DynParamNotAllowed")                        \
    X(SE_ERR_EXPR_IN_GROUP_BY_NOT_ROW_BASED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "ExprInGroupByNotRowBased")         \
    X(SE_ERR_IF_COND_IN_NON_SELECT_LIST, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IfCondInNonSelectList")                \
    X(SE_ERR_INCOMP_BINARY_OPERAND_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleBinaryOperandTypes")      \
    X(SE_ERR_INCOMP_UNION_COLUMN_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleUnionColumnTypes")          \
    X(SE_ERR_INCOMP_EXCEPT_COLUMN_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleExceptColumnTypes")        \
    X(SE_ERR_INCOMP_INTERSECT_COLUMN_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleIntersectColumnTypes")  \
    X(SE_ERR_INCOMP_COL_TYPE_FOR_SET, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleSetColumnTypes")              \
    X(SE_ERR_INCOMP_CASE_RESULT_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleCaseResultTypes")            \
    X(SE_ERR_INCOMP_COLUMN_TYPES, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "IncompatibleColumnTypes")                     \
    X(SE_ERR_INVALID_COLLATION_NAME, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidCollationName")                     \
    X(SE_ERR_INVALID_COL_PREFIX, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidColumnPrefix")                          \
    X(SE_ERR_INVALID_EXTRACT_TYPE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidExtractType")                         \
    X(SE_ERR_INVALID_OPERAND_TYPE_FOR_SET_FN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidOperandTypeForSetFn")      \
    X(SE_ERR_INVALID_ORDER_BY_EXPR, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidOrderByExpression")                  \
    X(SE_ERR_INVALID_ORDER_BY_COLUMN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidOrderByColumn")                    \
    X(SE_ERR_CONSTANT_ORDER_BY_EXPR, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "ConstantOrderByExpression")                \
    X(SE_ERR_INVALID_SECOND_ARG_FOR_CONVERT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidSecondArgForConvertFn")     \
    X(SE_ERR_INVALID_SECOND_ARG_FOR_CAST, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidSecondArgForCastFn")           \
    X(SE_ERR_INVALID_TYPE_PARAM_FOR_CAST_OR_CONVERT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,                             \
      "InvalidTypeParamForCastOrConvert")                                                                             \
    X(SE_ERR_INVALID_FIRST_ARG_FOR_TSADD, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidFirstArgForTSAddFn")           \
    X(SE_ERR_INVALID_FIRST_ARG_FOR_TSDIFF, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidFirstArgForTSDiffFn")         \
    X(SE_ERR_INVALID_ARG_FOR_SOUNDEX, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidArgForSoundExFn")                  \
    X(SE_ERR_INVALID_SCALAR_FN_ARG_COUNT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidScalarFnArgCount")             \
    X(SE_ERR_INVALID_SCALAR_FN_NAME, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidScalarFnName")                      \
    X(SE_ERR_INVALID_ARITH_TYPE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidArithmeticOperandType")                 \
    X(SE_ERR_INVALID_BINARY_ARITH_TYPE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidBinaryArithmeticOperandType")    \
    X(SE_ERR_INVALID_VALUE_IN_VALUE_LIST, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidValueInValueList")             \
    X(SE_ERR_INVALID_VALUE_FOR_TOP, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidValueForTopN")                       \
    X(SE_ERR_INVALID_VALUE_FOR_TOP_PERCENT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidValueForTopPercent")         \
    X(SE_ERR_MISSING_GROUP_BY, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MissingGroupBy")                                 \
    X(SE_ERR_MULTI_COLS_IN_AGGR_FN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MultiColumnsInAggrFn")                      \
    X(SE_ERR_MULTI_EXPR_IN_SUB_QUERY, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MultiExprsInSubQuery")                    \
    X(SE_ERR_NESTED_AGGR_FN_NOT_ALLOWED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "NestedAggrFunctionNotAllowed")         \
    X(SE_ERR_NO_COL_NAME_SPECIFIED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "NoColumnNameSpecified")                     \
    X(SE_ERR_NO_COL_NAME_SPECIFIED_RELATION_NAME_UNKNOWN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,                        \
      "NoColumnNameSpecifiedRelationNameUnknown")                                                                     \
    X(SE_ERR_NO_MERGE_OPERATION_SPECIFIED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "NoMergeOperationSpecified")          \
    X(SE_ERR_NON_GROUPING_COL, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "NonGroupingColInSelList")                        \
    X(SE_ERR_NON_UNIQUE_COL_REF, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "NonUniqueColRef")                              \
    X(SE_ERR_ORDER_BY_EXPR_NOT_IN_SEL_DIST, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "OrderByExprNotInSelectDistinct")    \
    X(SE_ERR_ORDER_BY_EXPR_NOT_IN_SEL_LIST, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "OrderByExprNotInSelectList")        \
    X(SE_ERR_ORDER_BY_POS_NUM_OUT_OF_RANGE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "OrderByPositionNumberOutOfRange")   \
    X(SE_ERR_GROUP_BY_POS_NUM_OUT_OF_RANGE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "GroupByPositionNumberOutOfRange")   \
    X(SE_ERR_GROUP_BY_POS_NUM_WITH_STAR, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "GroupByPositionNumberWithStar")        \
    X(SE_ERR_ORDER_BY_IN_SUBQUERY_WITHOUT_TOP, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "OrderByInSubQueryWithoutTop")    \
    X(SE_ERR_ROW_CONSTRUCTOR_NOT_SUPPORTED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "RowConstructorNotSupported")        \
    X(SE_ERR_SET_FN_IN_IF_COND, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "SetFnInIFCond")                                 \
    X(SE_ERR_SUBQUERY_IN_IF_COND, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "SubQueryInIFCond")                            \
    X(SE_ERR_TABLE_OR_COR_NAME_NOT_UNIQUE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "TableOrCorNameNotUnique")            \
    X(SE_ERR_MAX_BINARY_LITERAL_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxBinaryLiteralLenExceeded")     \
    X(SE_ERR_MAX_CHAR_LITERAL_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxCharLiteralLenExceeded")         \
    X(SE_ERR_MAX_INDEX_SIZE_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxIndexSizeExceeded")                    \
    X(SE_ERR_MAX_ROW_SIZE_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxRowSizeExceeded")                        \
    X(SE_ERR_MAX_STATEMENT_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxStatementLenExceeded")              \
    X(SE_ERR_MAX_CATALOG_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxCatalogNameLenExceeded")         \
    X(SE_ERR_MAX_COLUMN_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnNameLenExceeded")           \
    X(SE_ERR_MAX_COLUMNS_IN_GROUP_BY_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnsInGroupByExceeded")    \
    X(SE_ERR_MAX_COLUMNS_IN_INDEX_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnsInIndexExceeded")         \
    X(SE_ERR_MAX_COLUMNS_IN_ORDER_BY_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnsInOrderByExceeded")    \
    X(SE_ERR_MAX_COLUMNS_IN_SELECT_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnsInSelectExceeded")       \
    X(SE_ERR_MAX_COLUMNS_IN_TABLE_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxColumnsInTableExceeded")         \
    X(SE_ERR_MAX_CURSOR_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxCursorNameLenExceeded")           \
    X(SE_ERR_MAX_IDENTIFIER_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxIdentifierLenExceeded")            \
    X(SE_ERR_MAX_PROCEDURE_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxProcedureNameLenExceeded")     \
    X(SE_ERR_MAX_SCHEMA_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxSchemaNameLenExceeded")           \
    X(SE_ERR_MAX_TABLE_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxTableNameLenExceeded")             \
    X(SE_ERR_MAX_TABLES_IN_SELECT_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxTablesInSelectExceeded")         \
    X(SE_ERR_MAX_USER_NAME_LEN_EXCEEDED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "MaxUserNameLenExceeded")               \
    X(SE_ERR_RESERVED_KEYWORD_USED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "ReservedKeywordUsed")                       \
    X(SE_ERR_INVALID_SQL_TYPE_SPECIFIED, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidSqlDataTypeSpecified")          \
    X(SE_ERR_INVALID_NUM_COLUMNS_SET, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidNumberColumnsSet")                 \
    X(SE_ERR_DRIVER_READ_ONLY, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidOpDriverReadOnly")                        \
    X(SE_ERR_DUPLICATE_INSERT_COLUMN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "DuplicateInsertColumn")                   \
    X(SE_ERR_TOP_AND_LIMIT, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "TopAndLimit")                                       \
    X(SE_ERR_COR_SPEC_NON_UNIQUE_COLUMNS, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "CorrelationSpecNonUniqueColumns")     \
    X(SE_ERR_COR_SPEC_INVALID_NUM_COLUMNS, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "CorrelationSpecInvalidNumColumns")   \
    X(SE_ERR_INVALID_SET_FN, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "InvalidSetFn")                                     \
    X(SE_ERR_CUSTOM_SET_FN_UNSUPP, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "CustomSetFnNotSupported")                    \
    X(SE_ERR_ODD_NUM_HEXDIGITS, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "OddNumberHexDigitsNotSupported")                \
    X(SE_ERR_AS_CLAUSE_INVALID_NUM_COLUMNS, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,                                      \
      "AsClauseColumnListInvalidNumColumns")                                                                          \
    X(SE_ERR_TABLE_VALUE_CONSTRUCTOR_ROWS_INCONSISTENT_CARDINALITY, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,              \
      "TableValueConstructorRowsInconsistentCardinality")                                                             \
    X(SE_ERR_TABLE_OR_VIEW_ALREADY_EXISTS, DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, "TableOrViewAlreadyExists")             \
    X(SE_ERR_TABLE_OR_VIEW_NOT_FOUND, DIAG_TABLE_OR_VIEW_NOT_FOUND, "TableOrViewNotFound")                            \
    X(SE_ERR_INDEX_ALREADY_EXISTS, DIAG_INDEX_ALREADY_EXISTS, "IndexAlreadyExists")                                   \
    X(SE_ERR_INDEX_NOT_FOUND, DIAG_INDEX_NOT_FOUND, "IndexNotFound")                                                  \
    X(SE_ERR_COLUMN_NOT_FOUND, DIAG_COLUMN_NOT_FOUND, "ColumnNotFound")                                               \
    X(SE_ERR_COLUMN_NOT_REFER_TO_UNPIVOT_OPERAND, DIAG_COLUMN_NOT_FOUND, "ColumnNotReferToUnpivotOperand")            \
    X(SE_ERR_MULTI_PART_COL_NOT_BOUND, DIAG_COLUMN_NOT_FOUND, "MultiPartColNameNotBound")                             \
    X(SE_ERR_STORED_PROCEDURE_NOT_FOUND, DIAG_GENERAL_ERROR, "StoredProcedureNotFound")                               \
    X(SE_ERR_DUPLICATE_PARAM_INDEX, DIAG_GENERAL_ERROR, "DuplicateParameterIndex")                                    \
    X(SE_ERR_INVALID_PARAM_INDEX, DIAG_GENERAL_ERROR, "InvalidParameterIndex")                                        \
    X(SE_ERR_INVALID_RETURN_VALUE_INDEX, DIAG_GENERAL_ERROR, "InvalidReturnValueIndex")                               \
    X(SE_ERR_INVALID_NUM_PROCEDURE_PARAMS, DIAG_GENERAL_ERROR, "InvalidNumberProcedureParameters")                    \
    X(SE_ERR_INVALID_NUM_RESULT_SETS, DIAG_GENERAL_ERROR, "InvalidNumberStoredProcedureResults")                      \
    X(SE_ERR_INVALID_DEFAULT_PARAM, DIAG_GENERAL_ERROR, "InvalidDefaultParam")                                        \
    X(SE_ERR_CANNOT_RETRIEVE_DEFAULT_PARAM, DIAG_GENERAL_ERROR, "CannotRetrieveDefaultParam")                         \
    X(SE_ERR_PARAM_HAS_NO_DEFAULT, DIAG_GENERAL_ERROR, "DefaultSpecForNonDefaultParam")                               \
    X(SE_ERR_TOP_PERCENT_CANT_GET_ROWCOUNT, DIAG_GENERAL_ERROR, "TopPercentCantComputeRowCount")                      \
    X(SE_ERR_CANT_PUSH_FIXED_IN_PARTS, DIAG_GENERAL_ERROR, "CantPushFixedLengthDataInParts")                          \
    X(SE_ERR_PUSHED_PARAM_DATA_TOO_LARGE, DIAG_GENERAL_ERROR, "PushedParamDataTooLarge")                              \
    X(SE_ERR_INVALID_PUSHED_PARAM_CONVERSION, DIAG_GENERAL_ERROR, "InvalidPushedParamConversion")                     \
    X(SE_ERR_INVALID_DATAENGINE_PROP, DIAG_GENERAL_ERROR, "InvalidDataEngineProp")                                    \
    X(SE_ERR_CANNOT_CREATE_COLLATOR, DIAG_GENERAL_ERROR, "CannotCreateCollator")                                      \
    X(SE_ERR_INVALID_NUM_TYPE_PARAMS, DIAG_GENERAL_ERROR, "InvalidNumberTypeParameters")                              \
    X(SE_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN, DIAG_GENERAL_ERROR,                                        \
      "CannotQueryParameterValueDuringPassdown")                                                                      \
    X(SE_ERR_CANNOT_CREATE_TABLE, DIAG_GENERAL_ERROR, "CannotCreateTable")                                            \
    X(SE_ERR_INVALID_SQL_TYPE, DIAG_INVALID_SQL_DATA_TYPE, "InvalidSqlDataType")                                      \
    X(SE_ERR_INVALID_OUTPUT_PARAM, DIAG_INVALID_PARAM_TYPE, "InvalidOutputParameter")                                 \
    X(SE_ERR_CATALOG_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "CatalogNotSupported")                                  \
    X(SE_ERR_SCHEMA_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "SchemaNotSupported")                                    \
    X(SE_ERR_CREATE_INDEX_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "CreateIndexNotSupported")                         \
    X(SE_ERR_CREATE_TABLE_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "CreateTableNotSupported")                         \
    X(SE_ERR_DROP_INDEX_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "DropIndexNotSupported")                             \
    X(SE_ERR_DROP_TABLE_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "DropTableNotSupported")                             \
    X(SE_ERR_TABLE_CONSTRAINTS_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "TableConstraintNotSupported")                \
    X(SE_ERR_OPT_FEAT_NOT_IMPL, DIAG_OPTL_FEAT_NOT_IMPLD, "FeatureNotSupported")                                      \
    X(SE_ERR_REC_DELETE_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "RECDeleteNotSupported")                             \
    X(SE_ERR_REC_UPDATE_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "RECUpdateNotSupported")                             \
    X(SE_ERR_REC_SINGLE_VALUE_INSERT_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "RECSingleValueInsertNotSupported")     \
    X(SE_ERR_REC_MULTI_VALUE_INSERT_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "RECMultipleValueInsertNotSupported")    \
    X(SE_ERR_REC_INSERT_SELECT_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "RECInsertSelectNotSupported")                \
    X(SE_ERR_REC_INVALID_COLUMNS, DIAG_OPTL_FEAT_NOT_IMPLD, "RECInvalidColumns")                                      \
    X(SE_ERR_UPSERT_VALUE_EXPR_REFERENCES_TABLE, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION,                                 \
      "UPSERTValueExpressionReferencesTable")                                                                         \
    X(SE_ERR_SET_OPERATION_NOT_SUPPORTED, DIAG_OPTL_FEAT_NOT_IMPLD, "SetOperationNotSupported")                       \
    X(SE_ERR_ARITHMETIC_OVERFLOW_IN_COLUMN, DIAG_NUMERIC_VAL_OUT_OF_RANGE, "ArithmeticOverflowInColumn")              \
    X(SE_ERR_UNKNOWN_INTERVAL_KEYWORD, DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION, "UnknownIntervalKeyword")
