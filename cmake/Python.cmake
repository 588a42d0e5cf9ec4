# The one scripting language beside the shell: Debian's own interpreter, which
# sees Debian's python3-* packages (a python3 earlier on PATH, such as a
# pyenv shim, may not). tools/pe.py reads and edits the DLLs through pefile.
set(TERVIK_PYTHON /usr/bin/python3)
execute_process(COMMAND ${TERVIK_PYTHON} -c "import pefile"
    RESULT_VARIABLE python_result OUTPUT_QUIET ERROR_QUIET)
if(NOT python_result EQUAL 0)
    message(FATAL_ERROR "${TERVIK_PYTHON} cannot import pefile: ./run setup installs python3 and python3-pefile")
endif()
# The interpreter and the tool, as a command's first two words.
set(TERVIK_PE_PY ${TERVIK_PYTHON} ${CMAKE_SOURCE_DIR}/tools/pe.py)
