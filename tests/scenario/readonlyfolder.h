#pragma once

// Makes a folder refuse new entries for the life of the object, so that tests can see what
// a failed save leaves behind. Ordinary users get a mode change; root ignores modes, so it
// gets the immutable attribute instead where the file system offers it.

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        if (::getuid() != 0) {
            m_ok = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            m_mode = true;
        } else {
            m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
    }
    ~ReadOnlyFolder()
    {
        if (!m_ok)
            return;
        if (m_mode)
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner);
        else
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    // False when this machine offers no way to do it: the test should skip.
    bool isValid() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
    bool m_mode = false;
};
