#pragma once
// Everything the program writes to its error output or its log while one
// lives: every message through Qt's message handler, from any thread, and
// every byte written to the process's standard error (the engine's client
// library included). The messages still reach the handler before it, and
// the error output is written out again when the capture ends.
#include <QMutex>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

class Log_Capture {
public:
    Log_Capture()
    {
        {
            QMutexLocker lock(&mutex());
            current() = this;
        }
        m_previous = qInstallMessageHandler(&Log_Capture::handler);
        std::fflush(stderr);
        if (m_file.open()) {
            m_savedError = ::dup(2);
            ::dup2(m_file.handle(), 2);
        }
    }
    ~Log_Capture() { finish(); }
    Log_Capture(const Log_Capture&) = delete;
    Log_Capture& operator=(const Log_Capture&) = delete;

    // Ends the capture: every message and every line of the error output.
    QStringList lines()
    {
        finish();
        return m_lines;
    }
    // The lines that hold the text (letter case ignored).
    QStringList linesHolding(const QString& text)
    {
        QStringList out;
        for (const QString& line : lines())
            if (line.contains(text, Qt::CaseInsensitive)) out << line;
        return out;
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static Log_Capture*& current()
    {
        static Log_Capture* c = nullptr;
        return c;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (Log_Capture* c = current()) {
                c->m_lines << message;
                previous = c->m_previous;
            }
        }
        if (previous) previous(type, context, message);
    }
    void finish()
    {
        if (m_done) return;
        m_done = true;
        qInstallMessageHandler(m_previous);
        {
            QMutexLocker lock(&mutex());
            if (current() == this) current() = nullptr;
        }
        std::fflush(stderr);
        if (m_savedError < 0) return;
        ::dup2(m_savedError, 2);
        ::close(m_savedError);
        m_file.seek(0);
        const QByteArray written = m_file.readAll();
        if (!written.isEmpty()) {
            std::fwrite(written.constData(), 1, size_t(written.size()), stderr);
            for (const QByteArray& line : written.split('\n'))
                if (!line.trimmed().isEmpty()) m_lines << QString::fromLocal8Bit(line);
        }
    }

    QtMessageHandler m_previous = nullptr;
    QTemporaryFile m_file;
    int m_savedError = -1;
    bool m_done = false;
    QStringList m_lines;
};
