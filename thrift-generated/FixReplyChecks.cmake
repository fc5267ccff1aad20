# Run after generation (cmake -DSOURCE=<service source> -P): the generated
# synchronous client, handed a reply that is no T_REPLY or that names another
# call, skips it and then reads the next message from the stream as if it
# were the reply, which waits for bytes the server never sends (or decodes
# the reply to a later call). Here each such reply is skipped and then
# refused with a TApplicationException (INVALID_MESSAGE_TYPE,
# WRONG_METHOD_NAME), the stream left in step after it. A client generated
# as a template on its protocol names its members through this->.
file(READ "${SOURCE}" text)
set(end_of_skip "    (this->|)iprot_->getTransport\\(\\)->readEnd\\(\\);\n  }\n  ")
set(throw_prefix "    \\1iprot_->getTransport()->readEnd();\n    throw ::apache::thrift::TApplicationException(::apache::thrift::TApplicationException::")
string(REGEX REPLACE "${end_of_skip}if \\(fname\\.compare\\(" "${throw_prefix}INVALID_MESSAGE_TYPE);\n  }\n  if (fname.compare("
       typed "${text}")
string(REGEX REPLACE "${end_of_skip}([A-Za-z0-9_]+_presult result;)"
       "${throw_prefix}WRONG_METHOD_NAME);\n  }\n  \\2" fixed "${typed}")
if(typed STREQUAL text OR fixed STREQUAL typed)
  message(FATAL_ERROR "no generated reply check found in ${SOURCE}")
endif()
file(WRITE "${SOURCE}" "${fixed}")
