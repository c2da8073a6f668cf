# The release from cmake/changelog (Debian's format, newest entry first): ORV_VERSION from its
# first line, "orv (0.1.0) unstable; urgency=medium", and ORV_RELEASE_DATE (YYYY-MM-DD, the
# manual pages' date) from that entry's closing line, " -- NAME <ADDRESS>  Fri, 18 Dec 2026 ...".
# Read before project(): the changelog is the one place the version is written.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog ORV_CHANGELOG_LINES)
list(GET ORV_CHANGELOG_LINES 0 ORV_CHANGELOG_TOP)
# project() takes numbers only, so releases are numbered so (no "~rc1" or "-2").
if(NOT ORV_CHANGELOG_TOP MATCHES "^orv \\(([0-9]+(\\.[0-9]+)*)\\) ")
  message(FATAL_ERROR "cmake/changelog must start with an entry \"orv (VERSION) ...\" with a numeric "
                      "version such as 0.1.0: ${ORV_CHANGELOG_TOP}")
endif()
set(ORV_VERSION ${CMAKE_MATCH_1})
set(ORV_RELEASE_DATE "")
foreach(line IN LISTS ORV_CHANGELOG_LINES)
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      string(REGEX REPLACE "^0?" "0" day ${day})
    endif()
    set(ORV_RELEASE_DATE ${year}-${month}-${day})
    break()
  endif()
endforeach()
if(ORV_RELEASE_DATE STREQUAL "")
  message(FATAL_ERROR "cmake/changelog: the newest entry has no closing line \" -- NAME <ADDRESS>  DATE\"")
endif()
