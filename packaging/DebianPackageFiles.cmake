# Run by CPack on the staged install before it makes the Debian package: Debian ships the
# licence text once, in /usr/share/common-licenses, so the package leaves out its own copy.
file(GLOB_RECURSE licence_copies "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/LICENSE")
list(FILTER licence_copies INCLUDE REGEX "/doc/quorvane/LICENSE$")
if(licence_copies)
    file(REMOVE ${licence_copies})
endif()

# Stripped as Debian's own packages are: symbols, and the compiler's notes that nothing reads.
find_program(strip_program strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND ${strip_program} --strip-unneeded --remove-section=.comment
                            --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
