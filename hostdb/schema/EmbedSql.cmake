# Writes a C++ source holding the schema scripts, so the tool and the tests need no files at run
# time. Usage: cmake -DOUT=<file.cpp> -DINPUTS=<a.sql;b.sql> -P EmbedSql.cmake
set(text "// Generated from hostdb/schema/*.sql by EmbedSql.cmake; edit the .sql files.\n")
string(APPEND text "#include \"hostdb/build/SchemaSql.h\"\n\nnamespace hostdb {\n\n")
string(APPEND text "const std::vector<SchemaScript>& schemaScripts() {\n    static const std::vector<SchemaScript> scripts = {\n")
foreach(file ${INPUTS})
  file(READ ${file} sql)
  get_filename_component(name ${file} NAME_WE)
  string(APPEND text "        {\"${name}\", R\"NORVASQL(${sql})NORVASQL\"},\n")
endforeach()
string(APPEND text "    };\n    return scripts;\n}\n\n}  // namespace hostdb\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
