#pragma once

// Scenario folders, pictures and an open cell list for the tests of the cell list.

#include "commandids.h"
#include "editorfixture.h"
#include "qvx2doc.h"
#include "qvx2dochost.h"
#include "qvx2view.h"
#include "saveasdlg.h"
#include "scenariopropdlg.h"
#include "testutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;

namespace celltest {

// Every file and folder below `root`, relative, sorted.
inline QStringList entriesBelow(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// A picture of one colour (with a white square in the middle when `marked`) saved in the
// format its extension names; returns the path.
inline QString writePicture(const QString &path, const QSize &size, const QColor &color,
                            const char *format = nullptr, bool marked = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (marked) {
        QPainter p(&image);
        p.fillRect(QRect(size.width() / 3, size.height() / 3, size.width() / 3, size.height() / 3), Qt::white);
    }
    image.save(path, format, 95);
    return path;
}

inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The start of an MPEG program stream: enough for the movie check, not for playing.
inline QByteArray movieBytes()
{
    QByteArray bytes("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
    bytes.append(QByteArray(2048, '\x00'));
    return bytes;
}

using editortest::writeScenario;

// Files of a picture cell in `dataFolder`: an output picture and its thumbnail.
inline void writePictureCell(const QString &dataFolder, const QString &name, const QColor &color,
                             bool withThumbnail = true)
{
    writePicture(QDir(dataFolder).filePath(name), QSize(1024, 768), color, "JPG");
    if (withThumbnail)
        writePicture(QDir(dataFolder).filePath(name.left(name.size() - 1) + u'S'), QSize(160, 120), color, "JPG");
}

// The data rows of a scenario file as written.
inline QStringList sitRows(const QString &sitPath)
{
    QFile file(sitPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n');
    const qsizetype start = lines.indexOf(QStringLiteral("[Data]"));
    const qsizetype end = lines.indexOf(QStringLiteral("[/Data]"));
    return start < 0 || end < start ? QStringList() : lines.mid(start + 1, end - start - 1);
}

// Names of the entries of a folder, sorted.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// A document answered by a cell list, as a scenario window has them.
class OpenScenario : public CQVX2DocHost
{
public:
    OpenScenario()
        : doc(std::make_unique<CQVX2Doc>())
    {
        doc->SetHost(this);
        view = std::make_unique<CQVX2View>(doc.get());
        view->resize(400, 600);
    }
    ~OpenScenario() override
    {
        view.reset();
    }

    // Opens the scenario file into rows and waits for the thumbnails.
    bool open(const QString &sitPath)
    {
        if (!doc->OnOpenDocument(sitPath))
            return false;
        view->OnInitialUpdate();
        view->WaitForThumbnails();
        return true;
    }

    // A new empty scenario in `parent`/NAME, as the new-scenario command leaves it.
    void makeNew(const QString &parent, const QString &name, int aspect, int bgColor = 0)
    {
        const QString folder = QDir(parent).filePath(name);
        QDir().mkpath(QDir(folder).filePath(name));
        doc->m_header.SetName(name);
        doc->m_header.m_strScenarioFolder = folder;
        doc->m_header.m_strDataFolder = QDir(folder).filePath(name);
        doc->m_header.m_nAspect = aspect;
        doc->m_header.m_nBgColor = bgColor;
        doc->m_header.m_nJpegGrade = 20;
        doc->SetPathName(QDir(folder).filePath(name + QStringLiteral(".SIT")), false);
        view->SetThumbnailSize(aspect);
    }

    QString dataFolder() const { return doc->m_header.m_strDataFolder; }

    int CleanScenarioFolder() override { return view->CleanScenarioFolder(); }

    std::unique_ptr<CQVX2Doc> doc;
    std::unique_ptr<CQVX2View> view;
};

// An open scenario whose clipboards are those of `frame`, with its dialogs answered by the test.
struct ScenarioWindow : OpenScenario
{
    ScenarioWindow(CMainFrame &frame, const QString &sit)
    {
        view->SetMainFrame(&frame);
        ok = open(sit);
    }
    // Save As answered with `folder` and `name`.
    bool saveAs(const QString &folder, const QString &name)
    {
        view->runSaveAsDialog = [=](CSaveAsDlg &d) {
            d.m_strFolder = folder;
            d.m_strName = name;
            return int(QDialog::Accepted);
        };
        return view->SaveScenarioAs();
    }
    // The scenario's properties dialog, accepted after `change`.
    bool properties(const std::function<void(CScenarioPropDlg &)> &change)
    {
        view->runPropertiesDialog = [=](CScenarioPropDlg &d) {
            change(d);
            return int(QDialog::Accepted);
        };
        return view->onCommand(CommandId::ScenarioProperties);
    }
    bool ok = false;
};

} // namespace celltest
