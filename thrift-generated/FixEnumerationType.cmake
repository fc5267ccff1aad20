# Run after generation (cmake -DHEADER=<types header> -P): gives every
# generated enumeration the fixed underlying type int32_t. Enumerations travel
# as i32 and a receiver stores whatever integer arrives, also one that names
# no member; without a fixed type such a value (-1 for a TTypeId, say) lies
# outside the enumeration's range, which is undefined behaviour.
file(READ "${HEADER}" text)
string(REPLACE "  enum type {" "  enum type : int32_t {" fixed "${text}")
if(fixed STREQUAL text)
  message(FATAL_ERROR "no generated enumeration found in ${HEADER}")
endif()
file(WRITE "${HEADER}" "${fixed}")
