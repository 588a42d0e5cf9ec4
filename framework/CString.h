#pragma once

#include <stdarg.h>
#include <stddef.h>

// The framework's 8-bit string. Where the original would throw on running out
// of memory, this one becomes empty and remembers it (IsOutOfMemory), and so
// does every string built from it; the host table refuses to pass such a text on.
class CString {
  public:
    CString() = default;
    CString(const char* text); // NOLINT: implicit like the original
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    ~CString();

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One text into one "%s": a text that ran out of memory makes this one run out too.
    void Format(const char* format, const CString& text);
    void Format(const char* format, const char* text);
    int GetLength() const { return static_cast<int>(m_length); }
    CString Left(int count) const;
    CString Right(int count) const;
    operator const char*() const { return m_text ? m_text : ""; }
    bool operator==(const char* other) const;

    // True when building this text ran out of memory; it is then empty.
    bool IsOutOfMemory() const { return m_outOfMemory; }

  private:
    void FormatList(const char* format, va_list args);
    void FormatAny(const char* format, ...);
    void Assign(const char* text, size_t length);
    void Clear();

    char* m_text = nullptr;
    size_t m_length = 0;
    bool m_outOfMemory = false;
};
