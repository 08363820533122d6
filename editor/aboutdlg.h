#pragma once

#include <QDialog>

// The program's name, version and maker.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    static QString versionLine();
};
