/*
 * Packs the constructor's arguments into a request for the platform layer, then shows it and
 * converts the UTF-16 answer to the host's code page. Each DoModal resets path, failure and error
 * first, so the getters describe the latest run, and IDOK is returned only once the path is
 * stored.
 */
#include "framework/CFileDialog.h"

#include "framework/CodePage.h"
#include "framework/Platform.h"

#include <string.h>

namespace {

// Copies up to `size - 1` bytes and reports whether all of `text` fitted.
bool CopyText(char* out, size_t size, const char* text) {
    const size_t length = text ? strlen(text) : 0;
    if (length >= size) {
        out[0] = '\0';
        return false;
    }
    memcpy(out, text ? text : "", length + 1);
    return true;
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName,
                         DWORD flags, const char* filter) {
    m_request.openForm = openFileDialog != FALSE;
    CopyText(m_request.defaultExt, sizeof m_request.defaultExt, defaultExt);
    CopyText(m_request.initialName, sizeof m_request.initialName, fileName);
    m_request.flags = flags | OFN_EXPLORER;
    m_request.structSize = fw::kOpenFileNameOldSize;
    m_request.bufferChars = fw::kPathBufferChars;
    // The common dialog wants NUL-separated pairs ended by an empty string; a
    // filter too long to keep is left out rather than cut mid-pair.
    if (filter && *filter && CopyText(m_request.filter, sizeof m_request.filter - 1, filter)) {
        const size_t length = strlen(m_request.filter);
        for (size_t i = 0; i < length; ++i)
            if (m_request.filter[i] == '|')
                m_request.filter[i] = '\0';
        m_request.filter[length] = '\0';
        // Counts both closing NULs. "a|b|" has length 4 and its last bar is already a NUL, so 5
        // bytes; "a|b" has length 3 and needs two more, also 5. The second NUL comes from the
        // zeroed array, and the size less one given to CopyText keeps room for it.
        m_request.filterBytes = m_request.filter[length - 1] == '\0' ? length + 1 : length + 2;
    }
}

int CFileDialog::DoModal() {
    m_path = nullptr;
    m_failure = fw::DialogFailure::Dismissed;
    m_error = 0;

    char16_t typed[fw::kPathBufferChars] = {};
    if (!fw::platform::ShowFileDialog(m_request, typed, m_error)) {
        // A false return with a zero error code stays Dismissed.
        if (m_error == FNERR_BUFFERTOOSMALL)
            m_failure = fw::DialogFailure::NameTooLong;
        else if (m_error != 0)
            m_failure = fw::DialogFailure::SystemError;
        return IDCANCEL;
    }
    char name[fw::WorstCaseBytes(fw::kPathBufferChars)];
    m_failure = fw::PathToCodePage(typed, name, sizeof name, m_error);
    if (m_failure != fw::DialogFailure::Chosen)
        return IDCANCEL;
    m_path = name;
    if (m_path.IsOutOfMemory()) {
        m_failure = fw::DialogFailure::OutOfMemory;
        return IDCANCEL;
    }
    return IDOK;
}
