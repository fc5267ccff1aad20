# The ini reader and the settings reader.
ferrow_test(support_ini_test ${CMAKE_CURRENT_LIST_DIR}/ini_test.cpp LIBS Support)
ferrow_test(support_settings_test THREADS ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp LIBS Support)

# Where the settings reader finds its file. The file is read once per process,
# so every scenario is a process of its own with its home directory, working
# directory and "TAVROINI" made here at configure time. The program sits in a
# directory of its own: that is "beside the driver library" for it.
set(FERROW_LOOKUP_ROOT ${CMAKE_CURRENT_BINARY_DIR}/settings_lookup)
ferrow_test_program(support_settings_lookup ${CMAKE_CURRENT_LIST_DIR}/settings_lookup_test.cpp STATIC_LAYERS
                    LIBS Support)
set_target_properties(support_settings_lookup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FERROW_LOOKUP_ROOT}/bin)
file(WRITE ${FERROW_LOOKUP_ROOT}/bin/ferrow-lookup-beside.ini "[Driver]\nOrigin=beside\n")

# ferrow_lookup_scenario(NAME [FILES place/file=origin...] [ENV VAR=value...]):
# @ROOT@ in ENV stands for the scenario's directory. Without TAVROINI in ENV
# the variable is removed from the test's environment.
function(ferrow_lookup_scenario name)
  cmake_parse_arguments(S "" "" "FILES;ENV" ${ARGN})
  set(root ${FERROW_LOOKUP_ROOT}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/home ${root}/work ${root}/var)
  foreach(entry IN LISTS S_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 place)
    list(GET parts 1 origin)
    file(WRITE ${root}/${place} "[Driver]\nOrigin=${origin}\nLogLevel=6\n")
  endforeach()
  set(env "HOME=${root}/home" "FERROW_LOOKUP_SCENARIO=${name}")
  set(removed "TAVRO_APP_ANSI_ENCODING=unset:")
  set(hasVariable FALSE)
  foreach(entry IN LISTS S_ENV)
    string(REPLACE "@ROOT@" "${root}" entry "${entry}")
    list(APPEND env "${entry}")
    if(entry MATCHES "^TAVROINI=")
      set(hasVariable TRUE)
    endif()
  endforeach()
  if(NOT hasVariable)
    list(APPEND removed "TAVROINI=unset:")
  endif()
  ferrow_test_in_env(support_settings_lookup_${name} support_settings_lookup "LookupScenario.${name}" ${env})
  set_tests_properties(support_settings_lookup_${name} PROPERTIES
    WORKING_DIRECTORY ${root}/work
    ENVIRONMENT_MODIFICATION "${removed}")
endfunction()

ferrow_lookup_scenario(VariableWithPath
  FILES var/custom.ini=variable work/custom.ini=work work/ferrow-lookup.ini=work home/.custom.ini=home
  ENV "TAVROINI=@ROOT@/var/custom.ini")
ferrow_lookup_scenario(VariableDirectoryWithoutFile
  FILES work/custom.ini=work home/.custom.ini=home
  ENV "TAVROINI=@ROOT@/var/custom.ini")
ferrow_lookup_scenario(VariableNameOnly
  FILES work/custom.ini=work home/.custom.ini=home
  ENV "TAVROINI=custom.ini")
ferrow_lookup_scenario(VariableRootSlash
  FILES work/custom.ini=work home/.custom.ini=home
  ENV "TAVROINI=/custom.ini")
ferrow_lookup_scenario(BesideDriver
  FILES work/ferrow-lookup-beside.ini=work home/.ferrow-lookup-beside.ini=home)
ferrow_lookup_scenario(WorkingDirectory
  FILES work/ferrow-lookup.ini=work home/.ferrow-lookup.ini=home)
ferrow_lookup_scenario(Home
  FILES home/.ferrow-lookup.ini=home)
ferrow_lookup_scenario(Nowhere)
ferrow_lookup_scenario(Etc
  ENV "TAVROINI=os-release")
ferrow_lookup_scenario(DriverManagerDetected)

# Secret values in the file, traced at level 4 to a file of this scenario.
set(FERROW_SECRETS_DIR ${FERROW_LOOKUP_ROOT}/TraceSecrets/var)
ferrow_lookup_scenario(TraceSecrets
  ENV "TAVROINI=@ROOT@/var/ferrow-lookup.ini"
      "FERROW_SECRETS_DIR=@ROOT@/var"
      "HK7FZ=4f:@ROOT@/trace.log")
file(WRITE ${FERROW_SECRETS_DIR}/ferrow-lookup.ini
  "; PWD=hunter2-commented\n"
  "[Driver]\n"
  "LogLevel=6\n"
  "PWD=hunter2-pwd\n"
  "Password = \"hunter2-password\"\n"
  "Auth_Client_Secret=hunter2-secret\n"
  "Auth_AccessToken=hunter2-token\n"
  "SSLKeyPassPhrase='hunter2-phrase'\n"
  "ProxyPWD=hunter2-proxy ; trailing comment\n"
  "LogNamespace=x ; old PWD=hunter2-in-comment\n"
  "# PWD=hunter2-hash\n")
file(WRITE ${FERROW_SECRETS_DIR}/badquote.ini "[Driver]\nSSLKeyPassPhrase='hunter2-badquote\n")
file(WRITE ${FERROW_SECRETS_DIR}/noassign.ini "[Driver]\nPassword hunter2-noassign\n")
