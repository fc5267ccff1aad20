/*
 * Builds column descriptions for catalog-function results, so that a result has its layout before
 * its first row is read. Control enters through PopulateDSIOutputMetadataColumnList, which first
 * appends the columns of the requested list and then applies the replacements of the metadata
 * source. The source must come last because it swaps metadata inside columns that already exist.
 * The single-function builders take no source, so calling one directly yields columns without
 * those replacements. Nothing is kept between calls: everything travels in the arguments, and the
 * caller's vector of raw pointers holds the new columns.
 */
#pragma once

#include "DSI/CatalogFunctionHelper.h"
#include "DSI/DSIMetadataTableID.h"
#include "DSI/DSIOutputMetadataColumn.h"
#include "DSI/DSIOutputMetadataColumnTag.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Tavro {
namespace DSI {

// Appears below only as a pointer or reference, so the declaration is enough here; code that calls
// the source needs its full header.
class DSIMetadataSource;
// Passed through by pointer only, which keeps the statement interface out of every file that
// includes this header.
class IStatement;

// Makes the output columns of catalog-function results: one column for a
// tag, or the whole ordered list of a catalog function. Names depend on the
// catalog function, on whether the client is an OLE DB consumer and on
// whether ODBC 2 or ODBC 3 conventions hold; string sizes come from the
// catalog-function helper. Stateless.
class DSIOutputMetadataColumnFactory
{
public:
    // The column of the tag, owned by the caller. The helper is asked for
    // the size first; a tag that names no column raises "InvalidColumnTag".
    static Support::AutoPtr<DSIOutputMetadataColumn>
    CreateDSIMetadataColumn(IStatement* in_statement, DSIMetadataTableID in_metadataTableID,
                            DSIOutputMetadataColumnTag in_outputColumnTag, DSIDerivedMetadataColumnID in_derivedID,
                            const CatalogFunctionHelper& in_helper, bool isOLEDB, bool isODBC3);

    // Appends the columns of the catalog function (the caller owns them),
    // then lets the source, when there is one, replace the metadata of
    // columns by tag, earlier columns of the list included. An identifier
    // above 17 raises "InvalidMetadataTableID" and leaves the list alone.
    static void PopulateDSIOutputMetadataColumnList(IStatement* in_statement, DSIMetadataTableID in_metadataTableID,
                                                    bool isOLEDB, bool isODBC3,
                                                    std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                    const CatalogFunctionHelper& in_helper,
                                                    const DSIMetadataSource* in_source);

    // The same with the base helper of the statement's connection.
    static void PopulateDSIOutputMetadataColumnList(IStatement* in_statement, DSIMetadataTableID in_metadataTableID,
                                                    bool isOLEDB, bool isODBC3,
                                                    std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                    const DSIMetadataSource* in_source);

    // The builders of the single catalog functions.
    static void PopulateDSITableMetadataOutputColumnList(IStatement* in_statement,
                                                         DSIMetadataTableID in_metadataTableID,
                                                         std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                         bool isOLEDB, bool isODBC3,
                                                         const CatalogFunctionHelper& in_helper);
    // For identifier 1. ODBC delivers the catalog list through SQLTables, in that function's
    // layout with NULL in the columns other than the catalog; DSI_NULL_DERIVED_COLUMN is the
    // origin that gives a column NULL in every row.
    static void PopulateDSICatalogMetadataOutputColumnList(IStatement* in_statement,
                                                           DSIMetadataTableID in_metadataTableID,
                                                           std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                           bool isOLEDB, bool isODBC3,
                                                           const CatalogFunctionHelper& in_helper);
    // For identifier 2, the schema counterpart of the catalog list. The schema column is
    // TABLE_OWNER to an ODBC 2 application and TABLE_SCHEM to an ODBC 3 one, which is why isODBC3
    // has to reach even so small a list.
    static void PopulateDSISchemaMetadataOutputColumnList(IStatement* in_statement,
                                                          DSIMetadataTableID in_metadataTableID,
                                                          std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                          bool isOLEDB, bool isODBC3,
                                                          const CatalogFunctionHelper& in_helper);
    // For identifier 3. The two flags are adjacent bools in all builders that take them, so
    // swapped arguments compile without a warning and show up only as wrong column names.
    static void PopulateDSITableTypeMetadataOutputColumnList(IStatement* in_statement,
                                                             DSIMetadataTableID in_metadataTableID,
                                                             std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                             bool isOLEDB, bool isODBC3,
                                                             const CatalogFunctionHelper& in_helper);
    // For identifier 4. Order is part of the contract here as in the other ODBC lists:
    // applications bind catalog columns by number, so a column inserted in the middle shifts
    // everything after it.
    static void PopulateDSITablePrivilegesMetadataOutputColumnList(IStatement* in_statement,
                                                                   DSIMetadataTableID in_metadataTableID,
                                                                   std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                   bool isOLEDB, bool isODBC3,
                                                                   const CatalogFunctionHelper& in_helper);
    // For identifier 5. ODBC 3 renamed more than the qualifiers in this result: PRECISION became
    // COLUMN_SIZE and LENGTH became BUFFER_LENGTH, for example, while the positions stayed the
    // same.
    static void PopulateDSIColumnsMetadataOutputColumnList(IStatement* in_statement,
                                                           DSIMetadataTableID in_metadataTableID,
                                                           std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                           bool isOLEDB, bool isODBC3,
                                                           const CatalogFunctionHelper& in_helper);
    // For identifier 6. Differs from the table privileges by a COLUMN_NAME after the table name,
    // so grantor, grantee and privilege each sit one position later; the two layouts are not
    // interchangeable.
    static void PopulateDSIColumnPrivilegesMetadataOutputColumnList(IStatement* in_statement,
                                                                    DSIMetadataTableID in_metadataTableID,
                                                                    std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                    bool isOLEDB, bool isODBC3,
                                                                    const CatalogFunctionHelper& in_helper);
    // For identifier 7. A row names two tables, so catalog, schema, table and column occur once
    // for the primary key and once for the foreign key, and each side needs tags of its own for
    // replacements by tag to tell them apart.
    static void PopulateDSIForeignKeysMetadataOutputColumnList(IStatement* in_statement,
                                                               DSIMetadataTableID in_metadataTableID,
                                                               std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                               bool isOLEDB, bool isODBC3,
                                                               const CatalogFunctionHelper& in_helper);
    // For identifier 8. A key of several columns gives one row per column, with KEY_SEQ counting
    // from 1.
    static void PopulateDSIPrimaryKeysMetadataOutputColumnList(IStatement* in_statement,
                                                               DSIMetadataTableID in_metadataTableID,
                                                               std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                               bool isOLEDB, bool isODBC3,
                                                               const CatalogFunctionHelper& in_helper);
    // For identifier 9. In ODBC this result has no catalog, schema or table columns, since the
    // call names a single table; it starts with SCOPE.
    static void PopulateDSISpecialColumnsMetadataOutputColumnList(IStatement* in_statement,
                                                                  DSIMetadataTableID in_metadataTableID,
                                                                  std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                  bool isOLEDB, bool isODBC3,
                                                                  const CatalogFunctionHelper& in_helper);
    // For identifier 10. ODBC mixes table statistics and index rows in one result, so index
    // columns must accept NULL for the rows that describe the table itself.
    static void PopulateDSIStatisticsMetadataOutputColumnList(IStatement* in_statement,
                                                              DSIMetadataTableID in_metadataTableID,
                                                              std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                              bool isOLEDB, bool isODBC3,
                                                              const CatalogFunctionHelper& in_helper);
    // For identifier 11.
    static void PopulateDSIProceduresMetadataOutputColumnList(IStatement* in_statement,
                                                              DSIMetadataTableID in_metadataTableID,
                                                              std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                              bool isOLEDB, bool isODBC3,
                                                              const CatalogFunctionHelper& in_helper);
    // For identifier 12. Covers parameters, return values and result-set columns of procedures in
    // one layout; COLUMN_TYPE tells the rows apart.
    static void PopulateDSIProcedureColumnsMetadataOutputColumnList(IStatement* in_statement,
                                                                    DSIMetadataTableID in_metadataTableID,
                                                                    std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                    bool isOLEDB, bool isODBC3,
                                                                    const CatalogFunctionHelper& in_helper);
    // For identifier 13. Rows describe data types rather than database objects, so no catalog or
    // schema columns lead the list.
    static void PopulateDSITypeInfoMetadataOutputColumnList(IStatement* in_statement,
                                                            DSIMetadataTableID in_metadataTableID,
                                                            std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                            bool isOLEDB, bool isODBC3,
                                                            const CatalogFunctionHelper& in_helper);
    // For identifier 14. No ODBC function corresponds to it, yet it takes the same flags as the
    // ODBC lists.
    static void PopulateDSICatalogSchemaMetadataOutputColumnList(IStatement* in_statement,
                                                                 DSIMetadataTableID in_metadataTableID,
                                                                 std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                 bool isOLEDB, bool isODBC3,
                                                                 const CatalogFunctionHelper& in_helper);
    // For identifier 15. Without an identifier or flags in the signature, the layout cannot vary
    // with the client; the builder itself has to choose the values that CreateDSIMetadataColumn
    // asks for.
    static void PopulateDSIFunctionsJdbc4MetadataOutputColumnList(IStatement* in_statement,
                                                                  std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                                  const CatalogFunctionHelper& in_helper);
    // For identifier 16, with the same reduced signature as the JDBC function list.
    static void
    PopulateDSIFunctionColumnsJdbc4MetadataOutputColumnList(IStatement* in_statement,
                                                            std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                            const CatalogFunctionHelper& in_helper);
    // For identifier 17, currently equal to DSI_MAX_METADATA_TABLE_ID. A further list numbered 18
    // needs that constant raised as well as a builder here.
    static void
    PopulateDSIPseudoColumnsJdbc41MetadataOutputColumnList(IStatement* in_statement,
                                                           std::vector<DSIOutputMetadataColumn*>& out_columns,
                                                           const CatalogFunctionHelper& in_helper);

private:
    // Receives no source, so the columns it appends carry the factory's own metadata until
    // ApplyOverrides runs.
    static void AppendListColumns(IStatement* in_statement, DSIMetadataTableID in_metadataTableID,
                                  std::vector<DSIOutputMetadataColumn*>& out_columns, bool isOLEDB, bool isODBC3,
                                  const CatalogFunctionHelper& in_helper);
    // Gets the whole list and no start index: with two columns present before the call and five
    // appended, all seven are open to replacement. The source is a reference, so the case of no
    // source must be settled before the call. ReplaceMetadata swaps, leaving the old object in the
    // holder; reusing that holder for a second column would hand it the first one's old metadata.
    static void ApplyOverrides(std::vector<DSIOutputMetadataColumn*>& io_columns, const DSIMetadataSource& in_source);
};

} // namespace DSI
} // namespace Tavro
