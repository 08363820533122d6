#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Quovia Show Weaver2: the editor's window is being built."));
    window.setWindowTitle(QStringLiteral("Quovia Show Weaver2"));
    window.setMinimumSize(480, 120);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return app.exec();
}
