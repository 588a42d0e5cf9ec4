# A host pays for every load of the DLL, and under Wine each mapped section
# costs the loader system calls. So the release DLL keeps its read-only data in
# one section and its writable data in another.
target_link_options(Tervik PRIVATE
    -Wl,--Xlink=-merge:.buildid=.rdata -Wl,--Xlink=-merge:.eh_frame=.rdata)
