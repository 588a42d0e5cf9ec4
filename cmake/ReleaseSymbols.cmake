# Tervik.pdb beside the DLL: CodeView from clang, written by lld. Paths in both
# are relative, so two build folders give the same bytes.
target_compile_options(Tervik PRIVATE -g -gcodeview -ffile-compilation-dir=.
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -gno-codeview-command-line)
target_link_options(Tervik PRIVATE -g -Wl,--pdb=Tervik.pdb
    -Wl,--Xlink=-pdbaltpath:%_PDB% -Wl,--Xlink=-pdbsourcepath:.)
# lld leaves the C run-time's DWARF in the DLL; the CodeView record stays.
# The DLL by its name, in its folder: LLVM names its temporary file after the
# path with each "%" made a random character, and a folder with "%" is lost.
find_program(TERVIK_LLVM_STRIP llvm-strip-${TERVIK_LLVM_VERSION} REQUIRED)
add_custom_command(TARGET Tervik POST_BUILD
    COMMAND ${TERVIK_LLVM_STRIP} --strip-debug $<TARGET_FILE_NAME:Tervik>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:Tervik>
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/pe-xp-load-config.sh $<TARGET_FILE:Tervik>
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/pe-checksum.sh $<TARGET_FILE:Tervik>
    VERBATIM)
set_property(TARGET Tervik APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${CMAKE_BINARY_DIR}/Tervik.pdb)
