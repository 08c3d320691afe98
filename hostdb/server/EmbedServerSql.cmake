# Writes a C++ source holding the server's SQL scripts (hostdb/server/sql/*.sql), so that the tool
# creates a server database from its own binary, with no files to install beside it or find at
# run time. Usage: cmake -DOUT=<file.cpp> -DINPUTS=<a.sql;b.sql> -P EmbedServerSql.cmake
set(text "// Generated from hostdb/server/sql/*.sql by EmbedServerSql.cmake; edit the .sql files.\n")
string(APPEND text "#include \"hostdb/server/ServerSql.h\"\n\nnamespace hostdb::server {\n\n")
string(APPEND text "const std::vector<ServerScript>& serverScripts() {\n    static const std::vector<ServerScript> scripts = {\n")
foreach(file ${INPUTS})
  file(READ ${file} sql)
  get_filename_component(name ${file} NAME)
  string(APPEND text "        {\"${name}\", R\"NORVASQL(${sql})NORVASQL\"},\n")
endforeach()
string(APPEND text "    };\n    return scripts;\n}\n\n}  // namespace hostdb::server\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
