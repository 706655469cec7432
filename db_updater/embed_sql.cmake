# Writes a C++ source that carries SQL scripts as text:
#   cmake -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DFILES=<a.sql;b.sql> -P embed_sql.cmake
# The function returns the files in name order (the order isql runs them in).
set(_files ${FILES})
list(SORT _files)
set(_body "")
foreach(_file ${_files})
  get_filename_component(_name ${_file} NAME)
  file(READ ${_file} _text)
  string(FIND "${_text}" ")bovaris_sql\"" _clash)
  if(NOT _clash EQUAL -1)
    message(FATAL_ERROR "${_file} holds the text that ends the embedded literal")
  endif()
  string(APPEND _body "      {\"${_name}\", R\"bovaris_sql(${_text})bovaris_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from the SQL scripts by embed_sql.cmake; do not edit.
#include \"db_updater/sql_script_set.h\"

namespace bovaris {

std::vector<TSqlScriptFile> ${FUNCTION}() {
  return {
${_body}  };
}

}  // namespace bovaris
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
