# What builds every ingest program alike.
include(${CMAKE_CURRENT_LIST_DIR}/status/IngestStatusPage.cmake)

# Called from the program's folder once its library is made: its status page (the arguments
# of add_ingest_status_page but the page's name, the program's in lower case), its window
# library (<library>_ui: ui/frmMain.h names the program's ProgramWindow), its executable
# (main.cpp) and its tests.
function(add_ingest_program program library)
    string(TOLOWER ${program} page)
    add_ingest_status_page(${library} ${page} PROGRAM ${program} ${ARGN})
    add_library(${library}_ui INTERFACE ui/frmMain.h)
    target_link_libraries(${library}_ui INTERFACE ${library} ingest_receive_ui)
    add_executable(${program} main.cpp)
    target_link_libraries(${program} PRIVATE ${library}_ui)
    if(BUILD_TESTING)
        add_subdirectory(tests)
    endif()
endfunction()
