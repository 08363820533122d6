#pragma once

#include <QDateTime>
#include <QIcon>
#include <QString>

// What one row of the file browser's list stands for. Rows own plain values only (never a
// handle on the folder they were listed from), so a row stays safe to read after the list
// has moved on to another folder.
class CListCtrlExtraInfo
{
public:
    enum Kind { File = 0, Folder = 1, Drive = 2 };

    Kind GetKind() const { return m_nKind; }
    quint64 GetSize() const { return m_nSize; }
    const QString &GetPath() const { return m_strPath; }
    const QString &GetTypeText() const { return m_strTypeText; }
    const QDateTime &GetTime() const { return m_time; }

    Kind m_nKind = File;
    quint64 m_nSize = 0;       // bytes; 0 for folders and drives
    QString m_strPath;         // full path
    QString m_strTypeText;     // sort key: "BMP", "JPEG", "MPEG", "PPT"; " " + type name for folders; "" for drives
    QDateTime m_time;          // last modification; invalid when it cannot be read
    QString m_strText;         // the row's text: the file or folder name
    QString m_strSizeText;     // column 1
    QString m_strTypeName;     // column 2: the desktop's name of the type
    QString m_strDateText;     // column 3
    QIcon m_icon;              // fetched the first time the row is drawn
    bool m_bIconFetched = false;
};
