#pragma once
// A disk that fills up under a write, for one scope: while a File_Size_Limit
// lives, this process can write no file beyond `bytes` (its soft
// RLIMIT_FSIZE), and a write past it fails with EFBIG as one on a full disk
// fails, instead of killing the process with SIGXFSZ. A file opened and
// written in a small first part still fails at its flush or its next write:
// the fault of a full disk that an open alone never shows.
//
// The limit is the whole process's: keep database work (the embedded engine
// writes its files from this process) and any assertion out of the scope,
// and run only the one write under it. Safe as root: nothing under /dev is
// touched.
#include <csignal>
#include <sys/resource.h>

class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        m_saved = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (!m_saved) return;
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~File_Size_Limit()
    {
        if (m_saved) ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    File_Size_Limit(const File_Size_Limit&) = delete;
    File_Size_Limit& operator=(const File_Size_Limit&) = delete;

    // False when the limit could not be set (the test cannot show the fault).
    bool active() const { return m_active; }

private:
    void (*m_handler)(int) = SIG_DFL;
    rlimit m_old{};
    bool m_saved = false;
    bool m_active = false;
};
