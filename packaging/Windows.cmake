# The Windows package, made on a Windows build machine with Qt 6 (not on the
# Linux machines the tests run on, which have no Qt for Windows):
#   cmake --build build && cd build && cpack -G ZIP    (or -G NSIS, an installer)
#
#   bin/moth.exe, bin/moth-cli.exe     with the Qt libraries and plugins that
#                                      windeployqt puts beside them
#   share/moth/doc/guide.html          the user guide of Help, Help
#   share/doc/moth/LICENSE, README.md
#
# As in the Debian package, no firmware image goes in: the images firmware/
# writes are the simulated board's filler. The board simulator stays out too
# (it needs POSIX pseudo-terminals).
install(TARGETS moth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET moth-cli)
    install(TARGETS moth-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${MOTH_GUIDE} DESTINATION ${MOTH_INSTALL_DATADIR}/doc)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/moth)

set(CPACK_PACKAGE_NAME moth)
set(CPACK_PACKAGE_VENDOR "The MOTH developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_PACKAGE_FILE_NAME moth-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY MOTH)
set(CPACK_PACKAGE_EXECUTABLES moth MOTH)
set(CPACK_NSIS_DISPLAY_NAME MOTH)
set(CPACK_NSIS_PACKAGE_NAME "MOTH ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN moth.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)

# windeployqt lies beside the Qt tools of the Qt that the build found.
get_target_property(_moth_qmake Qt6::qmake IMPORTED_LOCATION)
get_filename_component(_moth_qt_bin ${_moth_qmake} DIRECTORY)
find_program(MOTH_WINDEPLOYQT windeployqt HINTS ${_moth_qt_bin} REQUIRED)
set(_moth_deployed $<TARGET_FILE_NAME:moth>)
if(TARGET moth-cli)
    list(APPEND _moth_deployed $<TARGET_FILE_NAME:moth-cli>)
endif()
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(programs)
    foreach(p ${_moth_deployed})
        list(APPEND programs \"\${bin}/\${p}\")
    endforeach()
    execute_process(COMMAND \"${MOTH_WINDEPLOYQT}\" --release --no-translations
                            --dir \"\${bin}\" \${programs}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR \"windeployqt failed: \${rc}\")
    endif()
")
include(CPack)
