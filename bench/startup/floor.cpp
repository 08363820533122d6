// The floors the program's start-up is measured against, each a separate process so that it
// pays for its own start like the program does:
//
//   bench_startup_floor main              a bare main window: menus, tool bar, status bar and
//                                         an MDI area, 1024 x 768
//   bench_startup_floor main-ja           the same with Japanese menu titles (what the fonts
//                                         for them cost)
//   bench_startup_floor list FILE.SIT     a bare list of the scenario's rows that shows the
//                                         visible rows' thumbnails (decoded when first painted)
//   bench_startup_floor list-all FILE.SIT the same list holding every row's thumbnail, all
//                                         decoded before it is shown

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace {

// Opens one plain Qt window, chosen by the first argument, and runs until it is closed. For the
// list modes, RowModel parses the scenario text once in its constructor and then answers the table
// view's questions from memory. Thumbnails go through a cache with one slot per row, filled by
// icon() either for all rows during construction or when the view first asks for a cell. main
// returns 2 when the mode is unknown or the list has no file.
class RowModel : public QAbstractTableModel
{
public:
    RowModel(const QString &sitPath, bool decodeAll)
    {
        const QFileInfo sit(sitPath);
        // The pictures lie in a folder beside the file, named after it without the last suffix:
        // SCN0001.SIT leads to SCN0001.
        m_folder = QDir(sit.absolutePath()).filePath(sit.completeBaseName());
        QFile file(sitPath);
        // A file that cannot be opened leaves the model with no rows, and the window shows an
        // empty table.
        if (file.open(QIODevice::ReadOnly)) {
            bool data = false;
            for (const QByteArray &line : file.readAll().split('\n')) {
                // The markers are compared trimmed and in upper case, so Windows line ends and
                // lower case still match. The lines between them are stored as they stand, one row
                // each, split at the commas, and reading stops at the closing marker.
                if (line.trimmed().toUpper() == "[DATA]")
                    data = true;
                else if (line.trimmed().toUpper() == "[/DATA]")
                    break;
                else if (data)
                    m_rows << QString::fromLatin1(line).split(u',');
            }
        }
        // The cache needs its slots before icon() may be called, because icon() indexes it by row.
        m_icons.resize(m_rows.size());
        if (decodeAll)
            for (int row = 0; row < m_rows.size(); ++row)
                icon(row);
    }

    // Table models return 0 for a valid parent, since cells have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QStringList &fields = m_rows[index.row()];
        // Column 0 shows the row number counted from 1, and columns 2 and 3 show fields 1 and 2.
        // value() gives an empty string where a row has too few fields.
        if (role == Qt::DisplayRole && index.column() != 1)
            return index.column() == 0 ? QString::number(index.row() + 1) : fields.value(index.column() - 1);
        // The view asks for decorations of the cells it paints, which is what delays decoding
        // until a row becomes visible.
        if (role == Qt::DecorationRole && index.column() == 1)
            return icon(index.row());
        // The 80x60 thumbnail plus 4 pixels each way. main sets the same 64 and 84 as row height
        // and column width.
        if (role == Qt::SizeHintRole && index.column() == 1)
            return QSize(84, 64);
        return {};
    }

private:
    QImage icon(int row) const
    {
        QImage &cached = m_icons[row];
        // A null image means not decoded yet. A picture that cannot be read stays null as well, so
        // it is tried again at the next request.
        if (cached.isNull()) {
            QImageReader reader(QDir(m_folder).filePath(m_rows[row].value(1)));
            // Set before read(), so the reader delivers the small size directly and the full
            // picture is never cached. The size is exact: other proportions are stretched to
            // 80x60.
            reader.setScaledSize(QSize(80, 60));
            cached = reader.read();
        }
        return cached;
    }

    QString m_folder;
    QList<QStringList> m_rows;
    // Mutable because data() is const in Qt's interface, yet painting a cell may fill the cache.
    mutable QList<QImage> m_icons;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("main") || mode == QLatin1String("main-ja")) {
        const bool japanese = mode == QLatin1String("main-ja");
        QMainWindow window;
        QStyle *style = window.style();
        QMenu *file = window.menuBar()->addMenu(japanese ? QStringLiteral("ファイル(&F)") : QStringLiteral("&File"));
        QToolBar *tools = window.addToolBar(QStringLiteral("Tools"));
        const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DialogOpenButton,
                                                QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogDetailedView,
                                                QStyle::SP_MediaPlay};
        for (QStyle::StandardPixmap icon : icons) {
            // The menu creates and owns the action; the tool bar shows the same object, so both
            // share its icon and text.
            QAction *action = file->addAction(style->standardIcon(icon), QStringLiteral("Command"));
            tools->addAction(action);
        }
        file->addSeparator();
        file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
        const QStringList titles = japanese ? QStringList{QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                                                          QStringLiteral("ウィンドウ(&W)"), QStringLiteral("ヘルプ(&H)")}
                                            : QStringList{QStringLiteral("&Edit"), QStringLiteral("&View"),
                                                          QStringLiteral("&Window"), QStringLiteral("&Help")};
        for (const QString &title : titles)
            window.menuBar()->addMenu(title)->addAction(QStringLiteral("Command"));
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        // The window takes ownership of the MDI area, so it needs no delete.
        window.setCentralWidget(new QMdiArea);
        window.resize(1024, 768);
        window.show();
        return app.exec();
    }
    if ((mode == QLatin1String("list") || mode == QLatin1String("list-all")) && args.size() > 2) {
        // Declared before the view because setModel() does not take ownership: the view is
        // destroyed first, while its model still exists. In list-all mode this line decodes all
        // thumbnails before the window appears.
        RowModel model(args[2], mode == QLatin1String("list-all"));
        QTableView view;
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(64);
        view.setColumnWidth(1, 84);
        view.resize(1024, 768);
        view.show();
        return app.exec();
    }
    return 2;
}
