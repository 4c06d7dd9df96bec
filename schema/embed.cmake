# Turns the delivered SQL scripts into a C++ source file.
file(READ ${SCHEMA_DIR}/base_tables.sql BASE)
file(READ ${SCHEMA_DIR}/first_rows.sql ROWS)
file(WRITE ${OUT} "extern const char* const corvane_schema_base_tables;\nextern const char* const corvane_schema_first_rows;\nconst char* const corvane_schema_base_tables = R\"CORVANESQL(${BASE})CORVANESQL\";\nconst char* const corvane_schema_first_rows = R\"CORVANESQL(${ROWS})CORVANESQL\";\n")
