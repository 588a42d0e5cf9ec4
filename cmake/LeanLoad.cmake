# A host pays for every load of the DLL, and under Wine each mapped section and
# each imported DLL costs the loader system calls. So the release DLL binds
# USER32 and COMDLG32 at its first box or dialog, not at load, and keeps its
# read-only data in one section. A host without them loaded is no host of ours:
# both are part of every Windows desktop.
target_link_options(Tervik PRIVATE
    -Wl,--Xlink=-delayload:user32.dll -Wl,--Xlink=-delayload:comdlg32.dll
    -Wl,--Xlink=-merge:.buildid=.rdata -Wl,--Xlink=-merge:.eh_frame=.rdata)
target_link_libraries(Tervik PRIVATE delayimp user32)
