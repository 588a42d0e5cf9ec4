# The one scripting language beside the shell: Debian's own interpreter, which
# sees Debian's python3-* packages (a python3 earlier on PATH, such as a
# pyenv shim, may not). The tools read the DLLs through pefile (tools/pe.py)
# and decode their code through Capstone (the call judge in tests/pe/).
set(TERVIK_PYTHON /usr/bin/python3)
foreach(module pefile capstone)
    execute_process(COMMAND ${TERVIK_PYTHON} -c "import ${module}"
        RESULT_VARIABLE python_result OUTPUT_QUIET ERROR_QUIET)
    if(NOT python_result EQUAL 0)
        message(FATAL_ERROR "${TERVIK_PYTHON} cannot import ${module}: ./run setup installs python3, python3-pefile and python3-capstone")
    endif()
endforeach()
# The interpreter and the tool, as a command's first two words.
set(TERVIK_PE_PY ${TERVIK_PYTHON} ${CMAKE_SOURCE_DIR}/tools/pe.py)
