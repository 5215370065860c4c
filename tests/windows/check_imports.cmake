# Fails when a Windows program imports a DLL that a stock Windows does not have and that does not
# lie beside the program. A DLL beside it is checked the same way, so everything it needs is
# either part of Windows or shipped too. Wine carries DLLs of its own (zlib1.dll among them), so
# a program running under Wine proves nothing about this.
#
#   cmake -DOBJDUMP=<objdump> -P check_imports.cmake PROGRAM...
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP)
    message(FATAL_ERROR "OBJDUMP not given")
endif()

# The DLLs of every Windows 10 and 11 installation that Windows programs of this kind import.
set(system_dlls
    advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 d3d12 d3d9 dnsapi dwmapi dwrite
    dxgi gdi32 imm32 iphlpapi kernel32 mpr msvcrt mswsock netapi32 ntdll ole32 oleaut32 rpcrt4
    secur32 setupapi shcore shell32 shlwapi user32 userenv uxtheme version winmm winspool.drv
    ws2_32 wtsapi32)

# The programs are the arguments after the script's name.
set(pending)
set(script_at -1)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(script_at GREATER_EQUAL 0 AND i GREATER script_at)
        list(APPEND pending "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR script_at "${i} + 1")
    endif()
endforeach()
if(NOT pending)
    message(FATAL_ERROR "no program given")
endif()

set(checked)
set(faults)
while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST checked)
        continue()
    endif()
    list(APPEND checked "${file}")
    if(NOT EXISTS "${file}")
        list(APPEND faults "${file}: not there")
        continue()
    endif()
    execute_process(COMMAND ${OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        list(APPEND faults "${file}: objdump failed (${result})")
        continue()
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
    if(NOT lines)
        list(APPEND faults "${file}: no imports found (not a Windows program?)")
        continue()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    set(names)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" lower)
        string(REGEX REPLACE "\\.dll$" "" base "${lower}")
        list(APPEND names "${dll}")
        # API sets (api-ms-win-core-...) are resolved by the loader of Windows 10 and later.
        if(base IN_LIST system_dlls OR base MATCHES "^api-ms-win-core-")
            continue()
        endif()
        if(EXISTS "${folder}/${dll}")
            list(APPEND pending "${folder}/${dll}")
        else()
            list(APPEND faults "${file} imports ${dll}: not part of Windows and not beside it")
        endif()
    endforeach()
    list(JOIN names ", " shown)
    message(STATUS "${file}: ${shown}")
endwhile()

if(faults)
    list(JOIN faults "\n  " shown)
    message(FATAL_ERROR "Imports that a stock Windows cannot satisfy:\n  ${shown}")
endif()
