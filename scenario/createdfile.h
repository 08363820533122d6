#pragma once

#include <QString>

// A file or folder made since the scenario was opened or last saved, so that discarding the
// changes can remove it again.
class CCreatedFile
{
public:
    static constexpr int kFolder = 0x8000;

    CCreatedFile(const QString &path, int flags)
        : m_strPath(path)
        , m_nFlags(flags)
    {
    }

    QString GetPath() const { return m_strPath; }
    int GetFlags() const { return m_nFlags; }
    bool IsFolder() const { return (m_nFlags & kFolder) != 0; }

private:
    QString m_strPath;
    int m_nFlags = 0;
};
