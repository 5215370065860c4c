# What a Windows test program of the screens needs to run under Wine on the offscreen platform:
# - the offscreen platform plugin, linked in as Qt is;
# - fonts: a Qt linked into the program reads them from <Qt prefix>/lib/fonts only (Wine hands
#   no QT_* variable on, so QT_QPA_FONTDIR cannot say otherwise). The program carries a qt.conf
#   among its resources whose prefix is a folder of the build, where Debian's Liberation fonts
#   are laid in lib/fonts;
# - tests/windows/qt_test_runtime.cpp: Arial, Times New Roman and Courier New resolve to those
#   fonts, and Qt Test reports on the output streams instead of the debugger's.
#   quorvane_windows_qt_test(TARGET)
set(QUORVANE_TEST_FONTS_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Fonts for the Windows tests on the offscreen platform (package fonts-liberation2)")

function(quorvane_windows_qt_test target)
    qt_import_plugins(${target} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set(runtime ${CMAKE_BINARY_DIR}/qt-test-runtime)
    file(GLOB fonts ${QUORVANE_TEST_FONTS_DIR}/*.ttf)
    if(NOT fonts)
        message(FATAL_ERROR "No fonts in ${QUORVANE_TEST_FONTS_DIR} (package fonts-liberation2)")
    endif()
    file(COPY ${fonts} DESTINATION ${runtime}/lib/fonts)
    # Under Wine the build folder is on drive Z:.
    set(prefix ${runtime})
    if(CMAKE_CROSSCOMPILING)
        set(prefix "Z:${runtime}")
    endif()
    set(conf ${CMAKE_CURRENT_BINARY_DIR}/${target}-qt.conf)
    file(WRITE ${conf} "[Paths]\nPrefix=${prefix}\n")
    set_source_files_properties(${conf} PROPERTIES QT_RESOURCE_ALIAS qt.conf)
    qt_add_resources(${target} ${target}_qt_conf PREFIX /qt/etc FILES ${conf})
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/windows/qt_test_runtime.cpp)
endfunction()
