/*
 * Implements a string that owns one NUL-ended heap block, or a null pointer when empty.
 * Assignments from text and the Left and Right cuts go through Assign, while the Format overloads
 * meet in FormatList, which measures first and then writes into a block of that size. A failed
 * allocation leaves the string empty with a flag set, and copies, cuts and the CString overload of
 * Format carry that flag on.
 */
#include "framework/CString.h"

#include "framework/Heap.h"
#include "framework/Platform.h"

#include <stdarg.h>
#include <string.h>

CString::CString(const char* text) {
    if (text)
        Assign(text, strlen(text));
}

CString::CString(const CString& other) {
    *this = other;
}

CString::CString(CString&& other) noexcept {
    *this = static_cast<CString&&>(other);
}

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        Assign(other.m_text, other.m_length);
        // Assign clears the flag when the source is empty, which a failed source is, so the flag
        // has to be carried over afterwards.
        m_outOfMemory = m_outOfMemory || other.m_outOfMemory;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Clear();
        m_text = other.m_text;
        m_length = other.m_length;
        m_outOfMemory = other.m_outOfMemory;
        other.m_text = nullptr;
        other.m_length = 0;
        other.m_outOfMemory = false;
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    if (text)
        Assign(text, strlen(text));
    else
        Clear();
    return *this;
}

CString::~CString() {
    Clear();
}

void CString::Clear() {
    fw::Free(m_text);
    m_text = nullptr;
    m_length = 0;
    m_outOfMemory = false;
}

void CString::Assign(const char* text, size_t length) {
    if (length == 0) {
        Clear();
        return;
    }
    // The copy is made before Clear frees the old block, because the text may lie inside it, as
    // when a string is assigned a tail of itself.
    char* copy = static_cast<char*>(fw::Allocate(length + 1));
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = '\0';
    }
    Clear();
    m_text = copy;
    m_length = copy ? length : 0;
    m_outOfMemory = !copy;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

void CString::Format(const char* format, const CString& text) {
    if (text.m_outOfMemory) {
        Clear();
        m_outOfMemory = true;
        return;
    }
    FormatAny(format, static_cast<const char*>(text));
}

void CString::Format(const char* format, const char* text) {
    FormatAny(format, text);
}

// The overloads taking one text need this separate variadic name: calling Format with a const
// char* would pick the same overload again and recurse without end.
void CString::FormatAny(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatList(format, args);
    va_end(args);
}

void CString::FormatList(const char* format, va_list args) {
    va_list again;
    // Measuring uses up the first argument list, so the write pass needs its own copy.
    va_copy(again, args);
    const int length = fw::platform::FormatLength(format, args);
    // The old text is freed before the write pass, so no argument may point into this string.
    Clear();
    if (length > 0) {
        const size_t bytes = static_cast<size_t>(length) + 1;
        m_text = static_cast<char*>(fw::Allocate(bytes));
        if (m_text) {
            fw::platform::FormatInto(m_text, bytes, format, again);
            m_length = static_cast<size_t>(length);
        } else {
            m_outOfMemory = true;
        }
    }
    va_end(again);
}

bool CString::operator==(const char* other) const {
    return strcmp(*this, other ? other : "") == 0;
}

CString CString::Left(int count) const {
    CString part;
    if (count > 0)
        part.Assign(m_text, static_cast<size_t>(count) < m_length ? count : m_length);
    part.m_outOfMemory = part.m_outOfMemory || m_outOfMemory;
    return part;
}

CString CString::Right(int count) const {
    CString part;
    if (count > 0) {
        const size_t n = static_cast<size_t>(count) < m_length ? count : m_length;
        // For "abcdef" and a count of 2 the cut starts at 6 - 2 = 4, giving "ef"; a count above
        // the length starts at 0.
        part.Assign(m_text + (m_length - n), n);
    }
    part.m_outOfMemory = part.m_outOfMemory || m_outOfMemory;
    return part;
}
