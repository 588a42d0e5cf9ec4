# Tervik.pdb beside the DLL: CodeView from clang, written by lld. Paths in both
# are relative, so two build folders give the same bytes.
# The compiler sees the sources through this folder, /proc/self/cwd/../..
# (tools/relative-sources.sh), and the map strips that: a map of the real
# path would break on a folder with "=".
file(RELATIVE_PATH TERVIK_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" TERVIK_SOURCE_FROM_BUILD "${TERVIK_SOURCE_FROM_BUILD}")
set_target_properties(Tervik PROPERTIES
    C_COMPILER_LAUNCHER "sh;${CMAKE_SOURCE_DIR}/tools/relative-sources.sh;${CMAKE_SOURCE_DIR};${TERVIK_SOURCE_FROM_BUILD}"
    CXX_COMPILER_LAUNCHER "sh;${CMAKE_SOURCE_DIR}/tools/relative-sources.sh;${CMAKE_SOURCE_DIR};${TERVIK_SOURCE_FROM_BUILD}")
target_compile_options(Tervik PRIVATE -g -gcodeview -ffile-compilation-dir=.
    -ffile-prefix-map=/proc/self/cwd/${TERVIK_SOURCE_FROM_BUILD}/= -gno-codeview-command-line)
target_link_options(Tervik PRIVATE -g -Wl,--pdb=Tervik.pdb
    -Wl,--Xlink=-pdbaltpath:%_PDB% -Wl,--Xlink=-pdbsourcepath:.)
# lld leaves the C run-time's DWARF in the DLL; the CodeView record stays.
# The DLL by its name, in its folder: LLVM names its temporary file after the
# path with each "%" made a random character, and a folder with "%" is lost.
find_program(TERVIK_LLVM_STRIP llvm-strip-${TERVIK_LLVM_VERSION} REQUIRED)
add_custom_command(TARGET Tervik POST_BUILD
    COMMAND ${TERVIK_LLVM_STRIP} --strip-debug $<TARGET_FILE_NAME:Tervik>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:Tervik>
    # The load config's directory size Windows XP reads (64), then the checksum,
    # which llvm-strip leaves 0; a signature's removal computes it, so an
    # unsigned release carries it already.
    COMMAND ${TERVIK_PE_PY} $<TARGET_FILE:Tervik> xp-load-config checksum
    VERBATIM)
set_property(TARGET Tervik APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${CMAKE_BINARY_DIR}/Tervik.pdb)
