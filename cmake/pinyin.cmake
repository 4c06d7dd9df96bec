# The pinyin search-code table is generated at build time from the Unihan
# reading data (Debian package unicode-data) and ICU's GBK converter.
find_package(BZip2)
set(CORVANE_UNIHAN_READINGS "/usr/share/unicode/Unihan_Readings.txt.bz2"
    CACHE FILEPATH "Unihan_Readings.txt (plain or .bz2) for the pinyin table")
if(NOT EXISTS ${CORVANE_UNIHAN_READINGS})
  message(FATAL_ERROR "Unihan readings not found at ${CORVANE_UNIHAN_READINGS}; "
                      "install the unicode-data package or set CORVANE_UNIHAN_READINGS")
endif()

add_executable(corvane_pinyin_gen ${CORVANE_SOURCE_ROOT}/tools/pinyin_gen/pinyin_gen.cpp)
target_link_libraries(corvane_pinyin_gen PRIVATE PkgConfig::ICU)
if(BZIP2_FOUND)
  target_link_libraries(corvane_pinyin_gen PRIVATE BZip2::BZip2)
  target_compile_definitions(corvane_pinyin_gen PRIVATE PINYIN_GEN_HAVE_BZIP2)
endif()

set(PINYIN_TABLE_CPP ${CMAKE_BINARY_DIR}/generated/pinyin_table.cpp)
add_custom_command(OUTPUT ${PINYIN_TABLE_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND corvane_pinyin_gen ${CORVANE_UNIHAN_READINGS} ${PINYIN_TABLE_CPP}
  DEPENDS corvane_pinyin_gen ${CORVANE_UNIHAN_READINGS}
  COMMENT "Generating the pinyin table"
  VERBATIM)
target_sources(corvane_core PRIVATE ${PINYIN_TABLE_CPP})
