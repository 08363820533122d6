#pragma once

#include <QDialog>

// "Please wait" while a long job holds the user-interface thread. Shown at once by
// create(); the owner destroys it when the job is done. Enter and Esc do not close it.
class CWaitDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CWaitDlg(QWidget *parent = nullptr);
    // Shows the window and paints it before the job starts.
    virtual void create();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}
};
