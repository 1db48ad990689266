# An ingest program's status page, the Qt resource ":/status/<page>.html": the page every
# ingest program shares around the program's own table (its heading and id), the caption of
# its rate plot, and its own script, which starts the page with ReceivePage.start().
function(add_ingest_status_page target page)
    cmake_parse_arguments(ARG "" "PROGRAM;OWN_HEADING;OWN_TABLE;RATE_CAPTION;SCRIPT" "" ${ARGN})
    set(PROGRAM ${ARG_PROGRAM})
    set(OWN_HEADING ${ARG_OWN_HEADING})
    set(OWN_TABLE ${ARG_OWN_TABLE})
    set(RATE_CAPTION ${ARG_RATE_CAPTION})
    set(shared ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/receive.js)
    set(own ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT})
    file(READ ${shared} RECEIVE_SCRIPT)
    file(READ ${own} OWN_SCRIPT)
    string(STRIP "${RECEIVE_SCRIPT}" RECEIVE_SCRIPT)
    string(STRIP "${OWN_SCRIPT}" OWN_SCRIPT)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${shared} ${own})
    set(built ${CMAKE_CURRENT_BINARY_DIR}/status/${page}.html)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ingest-page.html.in ${built} @ONLY)
    qt_add_resources(${target} "${page}_status_page" PREFIX "/status" BASE ${CMAKE_CURRENT_BINARY_DIR}/status
                     FILES ${built})
endfunction()
