# The date a reproducible build stamps on what it makes (archive entries, documents, the
# package's files): SOURCE_DATE_EPOCH when the build is given one, else the date of the change
# log's latest entry, as Debian's own builds take it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(NV_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog nv_trailer REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- [^>]*>  " "" nv_trailer "${nv_trailer}")
  execute_process(COMMAND date -d "${nv_trailer}" +%s OUTPUT_VARIABLE NV_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nv_date_failed)
  if(nv_date_failed OR NOT NV_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "packaging/changelog: no date in its latest entry (${nv_trailer})")
  endif()
endif()
