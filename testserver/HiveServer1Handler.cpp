#include "HiveServer1Handler.h"

#include "StatementCommands.h"

namespace FerrowTestServer {

HiveServer1Handler::HiveServer1Handler(ServiceState& state)
    : m_state(state), m_db(state.Schemas(), "default", state.Options().profile.version)
{
}

void HiveServer1Handler::execute(const std::string& query)
{
    m_state.Record({"execute", 0, "", query, false});
    try
    {
        SessionContext context{m_db, m_state.Schemas(), m_conf, m_state.Options().profile, CatalogScope()};
        std::optional<ResultTable> command = RunCommand(query, context);
        m_lastResult = command ? std::move(*command) : m_db.Run(query);
    }
    catch (const SqlError& error)
    {
        Apache::Hadoop::Hive::HiveServerException refused;
        refused.__set_message(error.what());
        refused.__set_errorCode(error.Code());
        refused.__set_SQLState("42000");
        throw refused;
    }
}

void HiveServer1Handler::clean()
{
    m_state.Record({"clean", 0, "", "", false});
    m_lastResult = ResultTable();
}

std::shared_ptr<apache::thrift::TProcessor> HiveServer1ProcessorFactory::getProcessor(
    const apache::thrift::TConnectionInfo&)
{
    return std::make_shared<Apache::Hadoop::Hive::ThriftHiveProcessor>(std::make_shared<HiveServer1Handler>(m_state));
}

} // namespace FerrowTestServer
