# A host pays for every load of the DLL, and under Wine each mapped section and
# each imported DLL costs the loader system calls. So the release DLL binds
# USER32 and COMDLG32 at its first box or dialog, not at load (both are part of
# every Windows desktop, and a host that shows a window has them loaded), and
# keeps its read-only data in one section and its writable data, the run-time's
# TLS directory included, in another.
target_link_options(Tervik PRIVATE
    -Wl,--Xlink=-delayload:user32.dll -Wl,--Xlink=-delayload:comdlg32.dll
    -Wl,--Xlink=-merge:.buildid=.rdata -Wl,--Xlink=-merge:.eh_frame=.rdata
    -Wl,--Xlink=-merge:.tls=.data)
target_link_libraries(Tervik PRIVATE delayimp user32)
