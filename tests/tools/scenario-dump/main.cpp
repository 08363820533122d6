// scenario-dump <scenario folder | NAME.SIT | NAME.RVX>
//
// Reads the file through the program's own readers and prints one key=value line per header
// field, then one line per data row (as kept) or shape record. Message boxes the readers
// would show are printed as "message=<string id>".

#include "animationscenario.h"
#include "messageboxservice.h"
#include "qvx2doc.h"
#include "scenarioutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Every line on standard output goes through this one stream, message lines from the readers
// included, so they share a single buffer and keep the order in which they were written.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

class PrintingMessageBoxes : public MessageBoxService
{
public:
    // Answers Ok to every request, whatever buttons it offers, so a reader carries on without a
    // user and without any widget, which a QCoreApplication could not show.
    QMessageBox::StandardButton show(const Request &request) override
    {
        out() << "message=" << request.stringId << Qt::endl;
        return QMessageBox::Ok;
    }
};

// NAME.SIT of a scenario folder NAME (in any letter case), else its only .SIT file.
QString scenarioFileIn(const QString &folder)
{
    // For a folder "demos/TOUR" the name looked up is "TOUR.SIT".
    const QString named =
        CScenarioUtil::FindInFolder(folder, QFileInfo(folder).fileName() + QStringLiteral(".SIT"));
    if (QFileInfo(named).isFile())
        return named;
    // QDir matches name filters without regard to case by default, so "*.sit" also finds
    // "TOUR.SIT".
    const QStringList sits = QDir(folder).entryList({QStringLiteral("*.sit")},
                                                    QDir::Files, QDir::Name | QDir::IgnoreCase);
    // With no .SIT file, or with two or more, the choice is not clear and the empty string tells
    // main to stop with status 1.
    return sits.size() == 1 ? QDir(folder).filePath(sits.first()) : QString();
}

void printHeader(int result, const CScenarioHeader &header)
{
    out() << "result=" << result << Qt::endl;
    out() << "name=" << header.m_strName << Qt::endl;
    out() << "version=" << header.m_strVersion << Qt::endl;
    out() << "aspect=" << header.m_nAspect << Qt::endl;
    out() << "bgcolor=" << header.m_nBgColor << Qt::endl;
    out() << "playmode=" << header.m_strPlayMode << Qt::endl;
    out() << "music=" << header.m_strMusic << Qt::endl;
}

int dumpScenario(const QString &path)
{
    CQVX2Doc doc;
    const int result = doc.LoadScenarioOrPresentation(path);
    // The folders and the JPEG grade are filled in only after a successful load; the header and
    // rows are printed either way.
    if (result == CQVX2Doc::LoadOk) {
        doc.TakeFoldersFromPath(path);
        CScenarioUtil::ReadJpegGrade(doc.m_header);
    }
    printHeader(result, doc.m_header);
    out() << "jpeggrade=" << doc.m_header.m_nJpegGrade << Qt::endl;
    for (const QString &row : doc.m_listDataLines)
        out() << "row=" << row << Qt::endl;
    // A failed load still exits with 0; the outcome is in the "result=" line.
    return 0;
}

int dumpAnimation(const QString &path)
{
    CQVX2Doc doc;
    // The header is bound by reference, so printHeader sees what ReadScenario stored in it.
    printHeader(doc.ReadScenario(path), doc.m_header);
    CAnimationScenario animation;
    out() << "shapes=" << animation.ReadShapeList(path) << Qt::endl;
    for (const auto &shape : animation.Shapes()) {
        const CCellRecord &cell = shape->m_cell;
        out() << "shape=first:" << shape->m_bFirstLine << " file:" << cell.m_strFile
              << " mode:" << cell.m_strMode << " time:" << cell.m_strTime << " effect:\""
              << cell.m_strEffect << "\" direction:\"" << cell.m_strDirection
              << "\" x:" << shape->m_x
              << " y:" << shape->m_y << " cx:" << shape->m_cx << " cy:" << shape->m_cy
              << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The argument list starts with the program name, so a size of 2 means exactly one path.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: scenario-dump <scenario folder | .SIT | .RVX>" << Qt::endl;
        return 2;
    }
    // Must be installed before any reader runs, and must outlive its use as the instance.
    PrintingMessageBoxes boxes;
    MessageBoxService::setInstance(&boxes);

    QString path = args.at(1);
    if (QFileInfo(path).isDir()) {
        path = scenarioFileIn(args.at(1));
        if (path.isEmpty()) {
            QTextStream(stderr) << "no scenario file in " << args.at(1) << Qt::endl;
            return 1;
        }
    }
    // The suffix is upper-cased first, so "tour.rvx" goes to dumpAnimation; any other suffix goes
    // to dumpScenario.
    const int status = CScenarioUtil::AsciiUpper(QFileInfo(path).suffix()) == QLatin1String("RVX")
                           ? dumpAnimation(path)
                           : dumpScenario(path);
    // Unregisters the local object before it is destroyed, so the service keeps no dangling
    // pointer.
    MessageBoxService::setInstance(nullptr);
    return status;
}
