// What the benchmarks over the tests' generated tables share: swap files in
// a directory of their own for the process, the generated columns' metadata,
// and the loop that reads every row of a relation.
#pragma once

#include "RandomRows.h"

#include "DSI/DSIColumn.h"
#include "DSI/DSIColumnMetadata.h"
#include "DSI/DSIResultSetColumns.h"
#include "SQLEngine/ETDataRequest.h"
#include "SQLEngine/ETree/ETMoveRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "Support/AutoPtr.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TavroSettingReader.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace FerrowBench {

/// A temporary directory holding the swap files, named to the driver through
/// a settings file that the environment variable in_iniVariable points to;
/// removed with everything in it at the end.
class SwapDirectory
{
public:
    explicit SwapDirectory(const char* in_iniVariable)
    {
        char pattern[] = "/tmp/ferrow-bench-swap-XXXXXX";
        m_directory = mkdtemp(pattern);
        const std::string ini = m_directory + "/bench.ini";
        const std::string swap = m_directory + "/swap";
        std::filesystem::create_directory(swap);
        FILE* file = std::fopen(ini.c_str(), "w");
        std::fprintf(file, "[Driver]\nSWAPFILEPATH=%s\n", swap.c_str());
        std::fclose(file);
        setenv(in_iniVariable, ini.c_str(), 1);
        Tavro::Support::TavroSettingReader::InitializeInstance(Tavro::Support::tavro_wstring("bench.ini"),
                                                               Tavro::Support::tavro_wstring(in_iniVariable),
                                                               Tavro::Support::tavro_wstring("Driver"));
    }

    ~SwapDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    SwapDirectory(const SwapDirectory&) = delete;
    SwapDirectory& operator=(const SwapDirectory&) = delete;

private:
    std::string m_directory;
};

/// Columns of the generated ones, VARCHAR(20).
inline Tavro::Support::AutoPtr<Tavro::DSI::IColumns> GeneratedColumns(
    const std::vector<FerrowTest::RandomColumnSpec>& in_specs)
{
    using Tavro::Support::AutoPtr;
    AutoPtr<Tavro::DSI::DSIResultSetColumns> columns(new Tavro::DSI::DSIResultSetColumns(true));
    for (const FerrowTest::RandomColumnSpec& spec : in_specs)
    {
        AutoPtr<Tavro::DSI::DSIColumnMetadata> metadata(new Tavro::DSI::DSIColumnMetadata());
        metadata->m_charOrBinaryLength = SQL_VARCHAR == spec.m_sqlType ? 20 : 0;
        columns->AddColumn(AutoPtr<Tavro::DSI::IColumn>(new Tavro::DSI::DSIResultSetColumn(
            Tavro::Support::SingletonWrapperT<Tavro::Support::SqlTypeMetadataFactory>::GetInstance()
                ->CreateNewSqlTypeMetadata(spec.m_sqlType),
            std::move(metadata))));
    }
    return AutoPtr<Tavro::DSI::IColumns>(columns.Detach());
}

/// Reads every row's columns; the bytes delivered, so that nothing is skipped.
inline uint64_t DrainRows(Tavro::SQLEngine::ETRelationalExpr& io_relation,
                          std::vector<Tavro::SQLEngine::ETDataRequest>& io_requests)
{
    uint64_t bytes = 0;
    while (io_relation.Move(Tavro::SQLEngine::ETMoveRequest(Tavro::DSI::DSI_DIR_NEXT, 1)))
    {
        for (uint16_t column = 0; column < io_requests.size(); ++column)
        {
            io_requests[column].GetSqlData()->SetNull(false);
            io_relation.RetrieveData(column, io_requests[column]);
            bytes += io_requests[column].GetSqlData()->GetLength();
        }
    }
    return bytes;
}

} // namespace FerrowBench
