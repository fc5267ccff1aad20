# Run after generation (cmake -DTYPES=<types file stem> -DSERVICE=<service
# file stem> -DSERVICE_NAME=<service> -DNAMESPACE=<C++ namespace> -P): the
# records' reads and writes and the client are templates on the protocol.
# Their instantiations on TProtocol, the generated names every other user
# (the test server, the plain client, the tests) works with, are made once
# here, in the generated sources, and only declared to their users: those
# keep the code they had, each read and write a virtual call per field, made
# in the library rather than in each user's own code.
set(protocol "::apache::thrift::protocol::TProtocol")
file(READ "${TYPES}.tcc" tcc)
string(REGEX MATCHALL "\nuint32_t [A-Za-z0-9_]+::read\\(Protocol_\\* iprot\\) {" reads "${tcc}")
string(REGEX MATCHALL "\nuint32_t [A-Za-z0-9_]+::write\\(Protocol_\\* oprot\\) const {" writes "${tcc}")
list(LENGTH reads read_count)
list(LENGTH writes write_count)
if(read_count EQUAL 0 OR NOT read_count EQUAL write_count)
  message(FATAL_ERROR "expected the records' reads and writes in ${TYPES}.tcc, found ${read_count} and ${write_count}")
endif()
set(records "")
foreach(read IN LISTS reads)
  string(REGEX REPLACE "\nuint32_t ([A-Za-z0-9_]+)::read.*" "\\1" record "${read}")
  string(APPEND records "template uint32_t ::${NAMESPACE}::${record}::read(${protocol}*);\n"
         "template uint32_t ::${NAMESPACE}::${record}::write(${protocol}*) const;\n")
endforeach()
set(client "template class ::${NAMESPACE}::${SERVICE_NAME}ClientT<${protocol}>;\n")

# Declared before the header's last #endif (its include guard), made at the
# end of the source.
function(declare_and_make file_stem instantiations)
  file(READ "${file_stem}.h" header)
  string(REGEX REPLACE "\n#endif\n*$" "" guarded "${header}")
  if(guarded STREQUAL header)
    message(FATAL_ERROR "no include guard's end found in ${file_stem}.h")
  endif()
  string(REPLACE "\ntemplate " "\nextern template " declared "\n${instantiations}")
  file(WRITE "${file_stem}.h" "${guarded}\n${declared}\n#endif\n")
  file(APPEND "${file_stem}.cpp" "\n${instantiations}")
endfunction()
declare_and_make("${TYPES}" "${records}")
declare_and_make("${SERVICE}" "${client}")
