/*
 * Drives two scenario windows through sequences of editing steps and checks after each step that
 * the disk and the windows still agree with what was saved. generate() makes a sequence from a
 * seed, format() and parse() turn it into text and back, and run() plays it through a Runner that
 * works in its own sandbox. For an open window a step takes the state before the edit, performs
 * the operation, follows the Undo record, notes what was saved and then runs the checks. That
 * order matters, because the checks compare the disk with those notes. The first failure is kept
 * in the Outcome and ends the run.
 */
#include "editsequence.h"

#include "cellpropertiesdlg.h"
#include "commandids.h"
#include "mainframe.h"
#include "myview.h"
#include "saveasdlg.h"
#include "scenariopropdlg.h"
#include "fivecells.h"
#include "scriptedcapture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <memory>
#include <random>

namespace editsequence {

namespace {

using celltest::bytesOf;
using celltest::entriesBelow;
using celltest::sitRows;

// Each operation with its weight in a random sequence.
const QList<QPair<QString, int>> kOperations{
    {QStringLiteral("import-picture"), 2}, {QStringLiteral("import-movie"), 1},
    {QStringLiteral("import-presentation"), 1}, {QStringLiteral("copy"), 2},
    {QStringLiteral("cut"), 2}, {QStringLiteral("paste"), 3},
    {QStringLiteral("browser-copy"), 1},
    {QStringLiteral("clear"), 2}, {QStringLiteral("toggle"), 1},
    {QStringLiteral("show"), 1}, {QStringLiteral("hide"), 1},
    {QStringLiteral("cell"), 2}, {QStringLiteral("cells"), 2},
    {QStringLiteral("shape"), 2}, {QStringLiteral("shapes"), 1},
    {QStringLiteral("shape-undo"), 1}, {QStringLiteral("scenario"), 1},
    {QStringLiteral("rename"), 2}, {QStringLiteral("save"), 3},
    {QStringLiteral("save-as"), 2}, {QStringLiteral("undo"), 4},
    {QStringLiteral("close-yes"), 1}, {QStringLiteral("close-no"), 2},
    {QStringLiteral("reopen"), 1},
};

// The names Save As and a rename choose from: taken ones are refused, as they should be.
const QStringList kNames{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                         QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};

// One choice for the cell dialog. The codes go into the cell as they stand, including the blanks
// that pad "LE  " to four characters.
struct Transition
{
    const char *effect;
    const char *direction;
};
// answerCellDialog() picks with b % 4, so the table must not shrink below four rows.
const Transition kTransitions[] = {{"NONE", "NONE"}, {"COVR", "LE  "}, {"WIPE", "LE  "}, {"BLND", "VERT"}};

// The digest just tells contents apart; it spares the maps from holding whole media files.
QByteArray digestOf(const QString &path)
{
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Md5);
}

// filesBelow() leaves these out, so a backup that appears, changes or goes is no failure in the
// checks that compare its maps.
bool isBackup(const QString &entry)
{
    return entry.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive)
           || entry.endsWith(QLatin1String(".RV_"), Qt::CaseInsensitive);
}

// Every file below `root` (backups aside) with a digest of its bytes.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    for (const QString &entry : entriesBelow(root)) {
        const QString path = QDir(root).filePath(entry);
        if (QFileInfo(path).isFile() && !isBackup(entry))
            files.insert(entry, digestOf(path));
    }
    return files;
}

// The files a scenario file names, relative to its scenario folder: the grade file, the
// media and thumbnails, the animation scenarios and the pictures their lines name.
QStringList filesNamedBy(const QString &sitPath)
{
    // Media live in a subfolder named like the scenario file: for A/A.SIT the names returned start
    // with "A/".
    const QString name = QFileInfo(sitPath).completeBaseName();
    const QDir folder(QFileInfo(sitPath).path());
    QStringList named{QFileInfo(sitPath).fileName()};
    const QStringList rows = sitRows(sitPath);
    for (const QString &row : rows) {
        const QString file = row.section(u',', 0, 0);
        if (file.startsWith(u'*')) {
            // Other starred lines are settings of the scenario and add no file here.
            if (!file.startsWith(QLatin1String("*ANIMATION=")))
                continue;
            // For A.SIT the line "*ANIMATION=DECK.RVX" gives the base DECK, and with it
            // A/DECK.RVX, A/DECK.JPS and, for each line of the animation scenario, A/DECK/
            // followed by the first field.
            const QString base = file.section(u'=', 1).remove(QStringLiteral(".RVX"));
            named << name + u'/' + base + QStringLiteral(".RVX") << name + u'/' + base + QStringLiteral(".JPS");
            for (const QString &line : sitRows(folder.filePath(name + u'/' + base + QStringLiteral(".RVX"))))
                named << name + u'/' + base + u'/' + line.section(u',', 0, 0);
        } else if (!file.isEmpty()) {
            named << name + u'/' + file;
            // The second field of a picture's row names its thumbnail; a movie's row is taken to
            // have none.
            if (!file.endsWith(QLatin1String(".MPG"), Qt::CaseInsensitive))
                named << name + u'/' + row.section(u',', 1, 1);
        }
    }
    return named;
}

// The animation scenarios that scenario lines name, by name, as bytes in `dataFolder`.
QMap<QString, QByteArray> animationsNamed(const QStringList &lines, const QString &dataFolder)
{
    QMap<QString, QByteArray> rvx;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("*ANIMATION=")))
            continue;
        // Removing the suffix and adding it again gives the name exactly one ".RVX", whether or
        // not the line had it.
        const QString name = line.section(u',', 0, 0).section(u'=', 1).remove(QStringLiteral(".RVX"))
                             + QStringLiteral(".RVX");
        rvx.insert(name, bytesOf(QDir(dataFolder).filePath(name)));
    }
    return rvx;
}

// The lines with the two spellings of "no transition" as one: a converted presentation
// writes "NONE_NONE", and a cell that Undo brings back is written with "NONE     ".
QStringList sameTransitions(QStringList lines)
{
    for (QString &line : lines) {
        // Nine characters are cut, the length of "NONE_NONE", so the comma before them stays.
        if (line.endsWith(QLatin1String(",NONE_NONE")))
            line = line.left(line.size() - 9) + QStringLiteral("NONE     ");
    }
    return lines;
}

// The part of a scenario that can be compared when its path differs. Lines without a "[Data]" row
// come back whole, so a lost section shows up as a difference.
QString dataSection(const QStringList &lines)
{
    const qsizetype start = lines.indexOf(QStringLiteral("[Data]"));
    return start < 0 ? lines.join(u'\n') : lines.mid(start).join(u'\n');
}

// A scenario window: its document, the cell list and the side view, with the main frame's
// clipboards and a host that lets presentations be converted.
class Window : public celltest::OpenScenario
{
public:
    // The side view is given the document and the cell view, both owned by the base class, and its
    // strip follows the row that the cell list reports.
    explicit Window(CMainFrame &frame)
        : m_frame(frame)
    {
        view->SetMainFrame(&frame);
        side = std::make_unique<CmyView>(doc.get());
        side->SetCellView(view.get());
        QObject::connect(view.get(), &CQVX2View::sideRowChanged, side.get(), &CmyView::ShowRow);
    }
    // The side view points at the document and the cell view, so it has to go before the base
    // class destroys them.
    ~Window() override { side.reset(); }

    // The edit clipboard belongs to the frame that both windows share, so the request is passed on
    // to it.
    void DropEditClipboardFrom(const QString &dataFolder) override { m_frame.DropEditClipboardFrom(dataFolder); }
    bool IsOpenElsewhere(const QString &scenarioFolder) override
    {
        // Answers no until openElsewhere is set. The path is cleaned so that it compares equal to
        // folder() of the other window.
        return openElsewhere && openElsewhere(this, QDir::cleanPath(scenarioFolder));
    }
    // Set by openWindow(). It receives the asking window, which must not count as another one.
    std::function<bool(const Window *, const QString &)> openElsewhere;
    bool CanConvertPresentation(const QString &) override { return true; }

    // Cleaned in the same way as the keys of m_saved, which are looked up with it.
    QString folder() const { return QDir::cleanPath(doc->m_header.m_strScenarioFolder); }

    std::unique_ptr<CmyView> side;

private:
    CMainFrame &m_frame;
};

// What the checks know of a scenario on disk: its file and folder as its last save left
// them, and whether anything but the rename that made it wrote it.
struct SavedScenario
{
    // The full path of the scenario file; the map key beside it is its folder.
    QString sit;
    // Compared whole after each step, so a write outside the saving steps shows up at once.
    QByteArray sitBytes;
    QMap<QString, QByteArray> files; // relative to the scenario folder
    bool savedByUser = false;        // written by Save, Save As or "Yes" on closing
};

// The state an Undo is to give back: the scenario file's lines and where it was.
struct UndoBase
{
    // False means that no edit is known that Undo could take back, and then nothing is compared.
    bool valid = false;
    QString path;
    // Composed from the document and passed through sameTransitions().
    QStringList lines;
    QMap<QString, QByteArray> animations;
    // Cleared by a strip step, which may change an animation scenario without replacing this base.
    // Path and lines are still compared after that.
    bool animationsValid = true;
};

// Owns the sandbox, the frame and both windows for one run. It keeps a reference to the Outcome,
// which must outlive it.
class Runner
{
public:
    explicit Runner(Outcome &outcome)
        : m_outcome(outcome)
    {
        // The answer for a box for which a step has queued none.
        m_boxes.defaultAnswer = QMessageBox::Ok;
        editortest::useHome(m_box.filePath(QStringLiteral("home")));
        m_work = m_box.mkdir(QStringLiteral("work"));
        m_parents[0] = m_work;
        m_parents[1] = m_box.mkdir(QStringLiteral("work2"));
        m_in = m_box.mkdir(QStringLiteral("in"));
        celltest::writePicture(QDir(m_in).filePath(QStringLiteral("photo.png")), QSize(320, 240), Qt::gray);
        celltest::writePicture(QDir(m_in).filePath(QStringLiteral("wide.jpg")), QSize(400, 200), Qt::darkCyan, "JPG");
        celltest::writeBytes(QDir(m_in).filePath(QStringLiteral("clip.mpg")), celltest::movieBytes());
        celltest::writeBytes(QDir(m_in).filePath(QStringLiteral("deck.ppt")), "deck");
        // Both scenarios are noted as saved by the user before a window opens them, so no later
        // rename or Undo excuses their loss.
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString sit = celltest::writeFiveCells(m_work, name);
            remember(sit, true);
        }
        // Taken once the input files are all written and before a window opens; from here on a
        // difference counts as a failure.
        m_outside = outsideFiles();
        // A dialog that a step opens (the transfer after a presentation) is cancelled.
        m_dialogCloser.setInterval(5);
        // The timer keeps firing in the nested event loop of a modal dialog, which would otherwise
        // hold up the run for good.
        QObject::connect(&m_dialogCloser, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_dialogCloser.start();
        openWindow(0, QDir(m_work).filePath(QStringLiteral("A/A.SIT")));
        openWindow(1, QDir(m_work).filePath(QStringLiteral("B/B.SIT")));
        // The starting state has to pass too. A failure here is reported as step -1, and run()
        // then plays no step.
        check(-1);
    }

    ~Runner()
    {
        // EDITSEQUENCE_KEEP=<folder>: a copy of the disk as the run left it, to look at.
        const QString keep = qEnvironmentVariable("EDITSEQUENCE_KEEP");
        // Copied before the windows go, so that closing them cannot alter what is kept.
        if (!keep.isEmpty())
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), m_box.path(), keep});
        for (auto &window : m_windows)
            window.reset();
    }

    // Plays one step and returns false when the run has to stop. The index serves the log and the
    // report of a failure.
    bool step(int index, const Step &s)
    {
        // From here the recorded boxes belong to this step alone, as the log line below shows
        // them.
        m_boxes.clear();
        const int w = qBound(0, s.window, 1);
        QString done = s.op;
        // On a closed window any operation becomes a reopen, with s.a choosing the scenario, so a
        // sequence goes on after a close. The log still shows the operation that was asked for.
        const bool reopened = !m_windows[w];
        if (reopened) {
            done = reopen(w, s.a);
        } else {
            Window &win = *m_windows[w];
            // Taken before the operation, because the state that Undo should restore cannot be
            // rebuilt afterwards.
            const UndoBase before = undoBaseOf(win);
            const QString kindBefore = undoRecordOf(*win.doc);
            const QString pathBefore = win.doc->GetPathName();
            done = perform(w, s);
            // A close step has emptied the slot, and then there is no Undo record to follow.
            if (m_windows[w]) {
                Window &after = *m_windows[w];
                after.view->WaitForThumbnails();
                followUndoRecord(w, s.op, before, kindBefore);
                // A refused rename leaves the path as it was and is not noted.
                if (s.op == u"rename" && after.doc->GetPathName() != pathBefore)
                    m_renamedBy[after.folder()] = w;
            }
        }
        QStringList ids;
        for (int id : m_boxes.ids())
            ids << QString::number(id);
        // check() looks for " undo:" in the last entry, so the line has to be added before the
        // check and keep the form "12 undo:0:5:9 -> ...". The texts for %6 and %7 go in with one
        // call, so a percent sign in a path is not taken for a place marker.
        m_outcome.log << QStringLiteral("%1 %2:%3:%4:%5 -> %6%7")
                             .arg(index)
                             .arg(s.op)
                             .arg(w)
                             .arg(s.a)
                             .arg(s.b)
                             .arg(done, ids.isEmpty() ? QString() : QStringLiteral(" boxes ") + ids.join(u','));
        // After a reopen the named operation has not run, so it must not be credited with a save.
        if (!reopened)
            recordSaves(w, s.op);
        // Both strip edits count as "shape", which is what shape-undo compares with.
        m_lastOp[w] = s.op == u"shapes" ? QStringLiteral("shape") : s.op;
        return check(index);
    }

private:
    // --- Steps ---------------------------------------------------------------------------
    QString perform(int w, const Step &s)
    {
        // The window is open here, since step() sends a closed one to reopen(). The close steps
        // destroy it, so neither win nor view may be used after their reset.
        Window &win = *m_windows[w];
        CQVX2View &view = *win.view;
        const int n = view.Model()->rowCount();
        const QString op = s.op;
        if (op == u"import-picture" || op == u"import-movie") {
            const QString file = op == u"import-movie" ? QStringLiteral("clip.mpg")
                                 : s.b % 2           ? QStringLiteral("wide.jpg")
                                                     : QStringLiteral("photo.png");
            // With five rows s.a = 14 gives row 2, and s.a = 17 gives 17 % 6 = 5, which is passed
            // as -1. Dividing by n + 1 also keeps an empty list from dividing by zero.
            const int row = s.a % (n + 1) == n ? -1 : s.a % (n + 1);
            return QStringLiteral("inserted %1 at %2: %3")
                .arg(file)
                .arg(row)
                .arg(view.InsertFileAsCell(row, QDir(m_in).filePath(file), true));
        }
        if (op == u"import-presentation") {
            // As the menu inserts it, or as a file dropped or pasted from the browser, after
            // which the transfer offers itself (and is cancelled).
            const int row = s.a % (n + 1);
            // Unlike the picture import this passes n itself, one past the last row, and never -1.
            const QString deck = QDir(m_in).filePath(QStringLiteral("deck.ppt"));
            const bool asFile = s.b % 2;
            return QStringLiteral("presentation at %1%2: %3")
                .arg(row)
                .arg(asFile ? " as a file" : "")
                .arg(asFile ? view.InsertFileAsCell(row, deck, true) : view.InsertPresentation(deck, row));
        }
        if (op == u"copy" || op == u"cut" || op == u"clear" || op == u"show" || op == u"hide") {
            // One to three neighbouring rows, fewer at the end of the list.
            const QList<int> rows = pickRows(n, s.a, s.b, 1 + s.b % 3);
            celltest::selectRows(&view, rows);
            const int id = op == u"copy"  ? CommandId::EditCopy
                           : op == u"cut" ? CommandId::EditCut
                           : op == u"clear" ? CommandId::EditClear
                           : op == u"show" ? CommandId::ShowSelection
                                           : CommandId::HideSelection;
            return runCommand(view, id, rows);
        }
        if (op == u"browser-copy") {
            // What the file browser's Copy leaves in the edit clipboard: files by name, with
            // the folder they are in.
            const QStringList files{QStringLiteral("photo.png"), QStringLiteral("deck.ppt"), QStringLiteral("clip.mpg"),
                                    QStringLiteral("wide.jpg")};
            QStringList picked;
            // One to three files, wrapping round the list: s.a = 3 and s.b = 2 pick wide.jpg,
            // photo.png and deck.ppt.
            for (int i = 0; i <= s.b % 3; ++i)
                picked << files.at((s.a + i) % files.size());
            // A fresh header drops what an earlier copy left, so that only the folder of these
            // files is set.
            m_frame.m_hdrClip = CScenarioHeader();
            m_frame.m_hdrClip.m_strDataFolder = m_in;
            m_frame.m_cellsClip.assign(size_t(picked.size()), CCellRecord());
            for (int i = 0; i < picked.size(); ++i) {
                m_frame.m_cellsClip[size_t(i)].m_strFile = picked.at(i);
                m_frame.m_cellsClip[size_t(i)].SplitAnimation(QStringLiteral("NONE_NONE"));
            }
            // Has to match the number of records assigned above.
            m_frame.m_nClipCount = int(picked.size());
            return QStringLiteral("browser copied %1").arg(picked.join(u','));
        }
        if (op == u"paste") {
            // One value in n + 1 pastes with nothing selected, and an empty list always does.
            const QList<int> rows = s.a % (n + 1) == n ? QList<int>() : QList<int>{s.a % (n + 1)};
            celltest::selectRows(&view, rows);
            return runCommand(view, CommandId::EditPaste, rows);
        }
        if (op == u"toggle") {
            const QList<int> rows = pickRows(n, s.a, s.b, 1);
            celltest::selectRows(&view, rows);
            return runCommand(view, CommandId::ToggleShown, rows);
        }
        if (op == u"cell" || op == u"cells") {
            const QList<int> rows = pickRows(n, s.a, s.b, op == u"cell" ? 1 : 2 + s.b % 3);
            celltest::selectRows(&view, rows);
            // The step is captured by value, because the view keeps this function after perform()
            // has returned.
            view.runCellDialog = [s](CCellPropertiesDlg &d) {
                answerCellDialog(d, s.b);
                return int(QDialog::Accepted);
            };
            return runCommand(view, CommandId::CellProperties, rows);
        }
        if (op == u"shape" || op == u"shapes")
            return editShapes(win, s, op == u"shapes");
        if (op == u"shape-undo") {
            // Asks for the command's state as the menu would, so a disabled Undo is not forced.
            CommandState state;
            win.side->onUpdateCommand(CommandId::EditUndo, state);
            if (win.side->m_nMode != CmyView::ModeShapes || !state.enabled)
                return QStringLiteral("nothing to undo in the strip");
            win.side->onCommand(CommandId::EditUndo);
            // Comparable only when the last step on this window was a strip edit; after anything
            // else the base may be older than the edit being undone.
            if (m_shapeBase[w].valid && m_lastOp[w] == u"shape"
                && undoBaseOf(win).animations != m_shapeBase[w].animations)
                fail(QStringLiteral("undo-strip"),
                     QStringLiteral("Undo in the strip does not give the animation scenario back"));
            return QStringLiteral("strip undone");
        }
        if (op == u"scenario" || op == u"rename") {
            // Fills in the dialog in place of a user. The parent folder comes from s.b / 7, so s.b
            // from 0 to 6 means work and from 7 to 13 work2, while the name comes from s.a. Taken
            // names are offered as well, and the path in the log tells whether the rename went
            // through.
            view.runPropertiesDialog = [this, s, op](CScenarioPropDlg &d) {
                if (op == u"rename") {
                    d.m_strName = kNames.at(s.a % kNames.size());
                    d.m_strFolder = m_parents[(s.b / 7) % 2];
                } else {
                    d.m_nJpegGrade = s.a % 2 ? 100 : 20;
                    d.m_nColor = s.b % 3;
                }
                return int(QDialog::Accepted);
            };
            view.onCommand(CommandId::ScenarioProperties);
            return QStringLiteral("now %1").arg(win.doc->GetPathName());
        }
        if (op == u"save") {
            return view.OnFileSave() ? QStringLiteral("saved") : QStringLiteral("not saved");
        }
        if (op == u"save-as") {
            // The same choice of name and folder as for a rename, so the two operations can
            // collide with each other's scenarios.
            view.runSaveAsDialog = [this, s](CSaveAsDlg &d) {
                d.m_strFolder = m_parents[(s.b / 7) % 2];
                d.m_strName = kNames.at(s.a % kNames.size());
                return int(QDialog::Accepted);
            };
            const bool saved = view.SaveScenarioAs();
            return QStringLiteral("%1 %2").arg(saved ? "saved as" : "not saved as", win.doc->GetPathName());
        }
        if (op == u"undo") {
            CommandState state;
            view.onUpdateCommand(CommandId::EditUndo, state);
            if (!state.enabled)
                return QStringLiteral("nothing to undo");
            // Set only when Undo really ran; followUndoRecord() uses it to tell this from an Undo
            // with nothing to do.
            m_undone = true;
            view.onCommand(CommandId::EditUndo);
            return QStringLiteral("undone, now %1").arg(win.doc->GetPathName());
        }
        if (op == u"close-yes" || op == u"close-no") {
            const bool yes = op == u"close-yes";
            m_boxes.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
            // Path and modified state are kept apart from the window, since recordSaves() needs
            // them when it is gone.
            m_closedPath[w] = win.doc->GetPathName();
            m_closedModified[w] = win.doc->IsModified();
            // Composed before the question is asked, for the comparison with the file once the
            // window is closed. The form is that of the file: Latin-1 lines with a line break
            // after the last one too.
            const QByteArray shown = win.doc->ComposeScenarioLines().join(u'\n').toLatin1() + '\n';
            if (!win.doc->SaveModified()) {
                // An answer that was not used must not serve a box of a later step.
                m_boxes.answers.clear();
                return QStringLiteral("stays open");
            }
            // Without unsaved changes there may have been no question, which would leave the
            // queued answer behind.
            m_boxes.answers.clear();
            win.doc->OnCloseDocument();
            m_windows[w].reset();
            // "Yes" keeps what the window showed.
            if (yes && bytesOf(m_closedPath[w]) != shown)
                fail(QStringLiteral("close-yes-lost"),
                     QStringLiteral("after \"Yes\" %1 does not hold what the window showed").arg(m_closedPath[w]));
            return QStringLiteral("closed");
        }
        if (op == u"reopen")
            return QStringLiteral("open already");
        // Reached when a name stands in kOperations without a branch above; the log then shows it.
        return QStringLiteral("unknown step");
    }

    // Neighbouring rows from a % n on, cut off at the end of the list: n = 5, a = 13 and count = 3
    // give rows 3 and 4. An empty list gives no rows.
    static QList<int> pickRows(int n, int a, int b, int count)
    {
        Q_UNUSED(b);
        QList<int> rows;
        if (n <= 0)
            return rows;
        for (int r = a % n; r < n && rows.size() < count; ++r)
            rows << r;
        return rows;
    }

    // A single cell gets both timing and animation. For several cells an even b sets the timing
    // and a b not divisible by 3 the animation, so b = 6 sets only the timing (MANU, time 0) and b
    // = 3 sets nothing, which tests an accepted dialog without changes.
    static void answerCellDialog(CCellPropertiesDlg &d, int b)
    {
        const Transition &t = kTransitions[b % 4];
        if (b % 2 == 0 || !d.m_bMultiple) {
            d.m_cell.m_strMode = (b / 4) % 2 ? QStringLiteral("MANU") : QStringLiteral("AUTO");
            d.m_cell.m_strTime = QString::number((b / 8) % 60);
            // The flags say which half of the dialog was touched, so each is set together with its
            // values.
            d.m_bTimingChanged = 1;
        }
        if (b % 3 != 0 || !d.m_bMultiple) {
            d.m_cell.m_strEffect = QLatin1String(t.effect);
            d.m_cell.m_strDirection = QLatin1String(t.direction);
            d.m_bAnimationChanged = 1;
        }
    }

    // Carries out a command only if the view enables it, as a menu would. The rows are just for
    // the log; the caller has already selected them.
    static QString runCommand(CQVX2View &view, int id, const QList<int> &rows)
    {
        CommandState state;
        view.onUpdateCommand(id, state);
        QStringList picked;
        for (int row : rows)
            picked << QString::number(row);
        if (!state.enabled)
            return QStringLiteral("disabled on [%1]").arg(picked.join(u','));
        view.onCommand(id);
        return QStringLiteral("on [%1], %2 rows").arg(picked.join(u',')).arg(view.Model()->rowCount());
    }

    // Selects one or two shapes in the strip of an animation cell and changes them through the
    // cell dialog. Where there is no such cell or no strip, it returns before anything is edited.
    QString editShapes(Window &win, const Step &s, bool several)
    {
        CQVX2View &view = *win.view;
        QList<int> animations;
        for (int row = 0; row < view.Model()->rowCount(); ++row) {
            if (CQVX2View::IsAnimationCell(view.Model()->Text(row, CCellListModel::ColFile)))
                animations << row;
        }
        if (animations.isEmpty())
            return QStringLiteral("no animation cell");
        CmyView &side = *win.side;
        // Mostly the strip of a row picked now; sometimes the strip as it is shown, whatever
        // happened since it was picked.
        const bool asShown = s.b % 5 == 0 && side.m_nMode == CmyView::ModeShapes && view.m_nSideRow >= 0;
        const int row = asShown ? view.m_nSideRow : animations.at(s.a % animations.size());
        // Selecting the row and showing it are both done, so the cell list and the strip agree on
        // the cell.
        if (!asShown) {
            celltest::selectRows(&view, {row});
            view.ShowCellInSideView(row);
        }
        const int count = side.Shapes().ShapeCount();
        // The test for zero also protects the s.b % count below.
        if (side.m_nMode != CmyView::ModeShapes || count == 0)
            return QStringLiteral("row %1 shows no strip").arg(row);
        const int first = s.b % count;
        side.OnSelectShape(first, 0);
        // Adds the next shape with the control key, wrapping round: of three shapes, first = 2 is
        // joined by 0.
        if (several && count > 1)
            side.OnSelectShape((first + 1) % count, CmyView::kKeyControl);
        // Uses s.b / 2 where the shape came from s.b, so 12 and 13 give the same answer but, with
        // five shapes, different shapes.
        side.runCellDialog = [s](CCellPropertiesDlg &d) {
            answerCellDialog(d, s.b / 2);
            return int(QDialog::Accepted);
        };
        // Taken right before the command, for the shape-undo step. The slot is found by address,
        // because this method is not given the window's index.
        m_shapeBase[&win == m_windows[0].get() ? 0 : 1] = undoBaseOf(win);
        side.onCommand(CommandId::CellProperties);
        return QStringLiteral("strip of row %1 edited").arg(row);
    }

    QString reopen(int w, int a)
    {
        // The scenarios on disk that the other window does not have open.
        QStringList closed;
        // m_saved is sorted by folder, so the same s.a picks the same scenario when a sequence is
        // played again.
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            const int other = 1 - w;
            // Case is ignored, so two folders that differ only in case count as the same one here.
            if (m_windows[other] && m_windows[other]->folder().compare(it.key(), Qt::CaseInsensitive) == 0)
                continue;
            if (QFileInfo(it->sit).isFile())
                closed << it->sit;
        }
        if (closed.isEmpty())
            return QStringLiteral("nothing to open");
        const QString sit = closed.at(a % closed.size());
        return openWindow(w, sit) ? QStringLiteral("opened %1").arg(sit) : QStringLiteral("could not open %1").arg(sit);
    }

    // Fills the slot only after the scenario has opened; a failure leaves it as it was and
    // destroys the new window.
    bool openWindow(int w, const QString &sit)
    {
        auto window = std::make_unique<Window>(m_frame);
        // Set before open(), so the question can already be answered while the scenario loads.
        window->openElsewhere = [this](const Window *asking, const QString &folder) {
            for (const auto &other : m_windows) {
                if (other && other.get() != asking && other->folder().compare(folder, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        if (!window->open(sit))
            return false;
        m_windows[w] = std::move(window);
        return true;
    }

    // --- Undo ----------------------------------------------------------------------------
    UndoBase undoBaseOf(Window &win) const
    {
        UndoBase base;
        base.valid = true;
        base.path = win.doc->GetPathName();
        // The lines come from the document in memory, unsaved changes included, while the
        // animation scenarios are read from the disk.
        base.lines = sameTransitions(win.doc->ComposeScenarioLines());
        base.animations = animationsNamed(base.lines, win.doc->m_header.m_strDataFolder);
        return base;
    }

    // Everything an Undo record holds, to tell an edit that recorded itself again (with the
    // same kind) from one that left the record alone.
    static QString undoRecordOf(const CQVX2Doc &doc)
    {
        // A field added to the document's Undo record belongs here too, or an edit that differs
        // only in that field looks as if it had recorded nothing.
        QStringList parts{QString::number(doc.m_nEditKind), QString::number(doc.m_nEditPos),
                          QString::number(doc.m_nEditCount), QString::number(doc.m_nSavedCount),
                          doc.m_strUndoName, doc.m_strUndoFolder, doc.m_strUndoCode, doc.m_strUndoTime,
                          doc.m_strUndoMode, QString::number(doc.m_nUndoGrade), QString::number(doc.m_nUndoColor)};
        for (int row : doc.m_anEditRows)
            parts << QString::number(row);
        for (const CCellRecord &cell : doc.m_cellsUndo)
            parts << cell.m_strFile << cell.m_strShown << cell.m_strMode << cell.m_strTime << cell.m_strCode;
        return parts.join(u'|');
    }

    // Keeps m_undoBase at the state before the edit that Undo would take back now. The caller
    // passes the state and the record from before the step.
    void followUndoRecord(int w, const QString &op, const UndoBase &before, const QString &kindBefore)
    {
        Window &win = *m_windows[w];
        UndoBase &base = m_undoBase[w];
        // Strip edits leave the base in place and only give up its animation part. An Undo that
        // ran hands the base to check() and clears it, so that one edit is not compared twice.
        if (op == u"undo" || op == u"shape-undo" || op == u"shape" || op == u"shapes") {
            if (op != u"undo")
                base.animationsValid = false;
            if (op == u"undo" && m_undone) {
                m_undone = false;
                // Only noted here; the comparison waits for check(), after the saves have been
                // recorded.
                if (base.valid)
                    m_pendingUndoCheck = {w, base};
                base = UndoBase();
            }
            return;
        }
        // The document has nothing left to undo, so the old base must not be held against a later
        // Undo.
        if (win.doc->m_nEditKind == CQVX2Doc::kNoEdit) {
            base = UndoBase();
            return;
        }
        const UndoBase now = undoBaseOf(win);
        // The state is compared besides the record, because an edit may record exactly what the
        // one before it did. A disabled or refused command changes neither and keeps the older
        // base.
        const bool changed = now.lines != before.lines || now.path != before.path || now.animations != before.animations;
        if (undoRecordOf(*win.doc) != kindBefore || changed)
            base = before;
    }

    // --- Saves ---------------------------------------------------------------------------
    void remember(const QString &sit, bool byUser)
    {
        // The key has to be cleaned like Window::folder(), or lookups would miss the entry.
        const QString folder = QDir::cleanPath(QFileInfo(sit).path());
        SavedScenario &saved = m_saved[folder];
        saved.sit = sit;
        saved.sitBytes = bytesOf(sit);
        saved.files = filesBelow(folder);
        // Once true it stays true: a later write by a rename does not turn a scenario the user
        // saved into a mere copy.
        saved.savedByUser = saved.savedByUser || byUser;
    }

    // A step that saves records what it wrote as saved; a write by any other step is a fault
    // that the checks report.
    void recordSaves(int w, const QString &op)
    {
        // Inserting a presentation (also by pasting one the browser copied) offers the
        // transfer, which saves first.
        const bool byUser = op == u"save" || op == u"save-as" || op == u"close-yes" || op == u"import-presentation"
                            || op == u"paste";
        // A write by any other step is left unrecorded on purpose, so that check() reports it as
        // "sit-changed".
        if (!byUser && op != u"rename")
            return;
        if (!m_windows[w]) {
            // Closed with "Yes" after changes: what it saved is what the folder holds now.
            const QString sit = m_closedPath[w];
            // With nothing modified, "Yes" had nothing to save, and the earlier note remains in
            // force.
            if (op == u"close-yes" && m_closedModified[w] && QFileInfo(sit).isFile())
                remember(sit, true);
            return;
        }
        Window &win = *m_windows[w];
        const QString sit = win.doc->GetPathName();
        if (!QFileInfo(sit).isFile())
            return;
        const QByteArray bytes = bytesOf(sit);
        const auto known = m_saved.constFind(win.folder());
        // A write shows as a folder not known before, another file name or other bytes.
        const bool wrote = known == m_saved.cend() || known->sit != sit || known->sitBytes != bytes;
        // Save writes the same bytes again; the others write a new file or nothing.
        if (!wrote && (win.doc->IsModified() || op != u"save"))
            return; // the save failed, or nothing was saved
        // What was written is what the document holds.
        const QByteArray composed = win.doc->ComposeScenarioLines().join(u'\n').toLatin1() + '\n';
        // While the document has unsaved changes the file may rightly differ from it. After a
        // rename it may not, even then.
        if (bytes != composed && (!win.doc->IsModified() || op == u"rename")) {
            fail(QStringLiteral("saved-bytes"),
                 QStringLiteral("%1 does not hold what the document would write:\n%2\ninstead of\n%3")
                     .arg(sit, QString::fromLatin1(bytes), QString::fromLatin1(composed)));
            // The old note stays, since the bytes on disk are not what the document meant to
            // write.
            return;
        }
        remember(sit, byUser);
    }

    static QString folderOf(const QString &sit) { return QDir::cleanPath(QFileInfo(sit).path()); }

    // --- Checks --------------------------------------------------------------------------
    QMap<QString, QByteArray> outsideFiles() const
    {
        // Keys are relative to the sandbox, and the slash in each prefix limits the match to that
        // folder: "work/A/A.SIT" is dropped, "in/photo.png" stays.
        QMap<QString, QByteArray> files = filesBelow(m_box.path());
        files.removeIf([](const QMap<QString, QByteArray>::iterator it) {
            return it.key().startsWith(QLatin1String("work/")) || it.key().startsWith(QLatin1String("work2/"))
                   || it.key().startsWith(QLatin1String("home/"));
        });
        return files;
    }

    // Keeps the first failure, since later ones may just follow from it. It returns false in
    // either case, so check() can pass the result straight on.
    bool fail(const QString &check, const QString &message)
    {
        if (!m_outcome.passed)
            return false;
        m_outcome.passed = false;
        m_outcome.check = check;
        m_outcome.message = message;
        return false;
    }

    // Tells whether one of the two windows edits this folder.
    bool openHere(const QString &folder) const
    {
        for (const auto &window : m_windows) {
            if (window && window->folder().compare(folder, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }

    // Runs after each step and once before the first. It also drops the notes of undone renames
    // and uses up a pending Undo, so it must run once per step.
    bool check(int index)
    {
        // Set before the checks, so a failure reported earlier in the same step gets its number
        // too.
        m_outcome.failedStep = index;
        if (!m_outcome.passed)
            return false;
        // Two windows never edit one scenario.
        if (m_windows[0] && m_windows[1] && m_windows[0]->folder().compare(m_windows[1]->folder(), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("open-twice"), QStringLiteral("both windows edit %1").arg(m_windows[0]->folder()));
        // Nothing outside the scenarios and the program's own folders changed.
        if (outsideFiles() != m_outside)
            return fail(QStringLiteral("outside"), QStringLiteral("files outside the scenario folders changed"));
        for (const QString &parent : m_parents) {
            for (const QString &entry : celltest::entries(parent)) {
                const QString folder = QDir::cleanPath(QDir(parent).filePath(entry));
                // A folder with no saved scenario is allowed while a window has it open.
                if (!m_saved.contains(folder) && !openHere(folder))
                    return fail(QStringLiteral("stray-folder"), QStringLiteral("%1 is no scenario anyone saved").arg(folder));
            }
        }
        // A scenario that was saved stays, unless it is the copy a rename made and that rename
        // was undone before anything else saved it.
        for (auto it = m_saved.begin(); it != m_saved.end();) {
            // The loop has no increment of its own, because the last branch erases the entry and
            // goes on from the iterator that erase() returns.
            if (QFileInfo(it->sit).isFile()) {
                ++it;
                continue;
            }
            // The order of the conditions counts: at the check before the first step the log is
            // empty, and m_renamedBy, empty as well, keeps constLast() from being called.
            const bool undoneRename = m_renamedBy.contains(it.key()) && !it->savedByUser
                                      && m_outcome.log.constLast().contains(QLatin1String(" undo:"));
            if (!undoneRename)
                return fail(QStringLiteral("saved-deleted"), QStringLiteral("%1 was saved and is gone").arg(it->sit));
            // An undone rename may leave an empty folder or none, but nothing inside it.
            if (!celltest::entries(it.key()).isEmpty() && QFileInfo(it.key()).exists())
                return fail(QStringLiteral("undone-rename-left"),
                            QStringLiteral("%1 is left after its rename was undone").arg(it.key()));
            // Done before the erase, after which it.key() is no longer valid.
            m_renamedBy.remove(it.key());
            it = m_saved.erase(it);
        }
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            const QString sitName = QFileInfo(it->sit).fileName();
            const QByteArray bytes = bytesOf(it->sit);
            // Holds for open scenarios as well: edits stay in memory until a saving step writes
            // them.
            if (bytes != it->sitBytes)
                return fail(QStringLiteral("sit-changed"),
                            QStringLiteral("%1 changed without a save").arg(it->sit));
            // The files named are read from the scenario on disk, so unsaved cells do not count,
            // and an open window must not remove a file that the saved scenario still needs.
            for (const QString &named : filesNamedBy(it->sit)) {
                if (!QFileInfo(QDir(it.key()).filePath(named)).isFile())
                    return fail(QStringLiteral("named-missing"),
                                QStringLiteral("%1 names %2, which is missing").arg(it->sit, named));
            }
            // An open scenario may hold new or changed media before it is saved, so the stricter
            // comparison is for closed ones.
            if (openHere(it.key()))
                continue;
            // A scenario no window has open is as it was saved; files it does not name may
            // have been purged.
            const QStringList named = filesNamedBy(it->sit);
            const QMap<QString, QByteArray> now = filesBelow(it.key());
            // Goes through the files that are there now. A purged file is thus passed over, and a
            // named one that is gone was caught above.
            for (auto f = now.cbegin(); f != now.cend(); ++f) {
                if (!it->files.contains(f.key()))
                    return fail(QStringLiteral("closed-extra"),
                                QStringLiteral("%1/%2 was made after the last save of %3")
                                    .arg(QFileInfo(it.key()).fileName(), f.key(), sitName));
                if (it->files.value(f.key()) != f.value())
                    return fail(QStringLiteral("closed-changed"),
                                QStringLiteral("%1/%2 differs from the last save of %3%4")
                                    .arg(QFileInfo(it.key()).fileName(), f.key(), sitName,
                                         f.key().endsWith(QLatin1String(".RVX"))
                                             ? QStringLiteral(", holding\n") + QString::fromLatin1(bytesOf(QDir(it.key()).filePath(f.key())))
                                             : QString()));
            }
        }
        // Undo gave back the scenario file of the state before the edit.
        if (m_pendingUndoCheck.window >= 0) {
            const int w = m_pendingUndoCheck.window;
            const UndoBase base = m_pendingUndoCheck.base;
            // Cleared before comparing, so each Undo is checked once.
            m_pendingUndoCheck = PendingUndo();
            if (m_windows[w]) {
                const UndoBase now = undoBaseOf(*m_windows[w]);
                // With the same path all lines must match; with another path only those from
                // "[Data]" on are compared.
                if (now.path == base.path ? now.lines != base.lines
                                          : dataSection(now.lines) != dataSection(base.lines))
                    return fail(QStringLiteral("undo-sit"),
                                QStringLiteral("after Undo the scenario file would be\n%1\ninstead of\n%2")
                                    .arg(now.lines.join(u'\n'), base.lines.join(u'\n')));
                if (base.animationsValid && now.path == base.path && now.animations != base.animations)
                    return fail(QStringLiteral("undo-rvx"),
                                QStringLiteral("after Undo the animation scenarios differ from before the edit"));
            }
        }
        return true;
    }

    // Carries the base of an Undo from followUndoRecord() to check(). A window of -1 means that
    // none is waiting.
    struct PendingUndo
    {
        int window = -1;
        UndoBase base;
    };

    Outcome &m_outcome;
    // Declared ahead of the frame and the windows, and so destroyed after them: their folders last
    // as long as they do.
    testutils::Sandbox m_box;
    testutils::RecordingMessageBoxes m_boxes;
    testutils::FakeClock m_clock;
    celltest::ScriptedCapture m_capture;
    CMainFrame m_frame;
    QTimer m_dialogCloser;
    QString m_work;
    QString m_parents[2]; // where Save As and a rename put the scenario
    QString m_in;
    // An empty pointer is a closed window, which the next step on it tries to fill again.
    std::unique_ptr<Window> m_windows[2];
    QString m_closedPath[2];
    bool m_closedModified[2] = {false, false};
    // The state before the edit that Undo in the cell list would take back.
    UndoBase m_undoBase[2];
    // The state before the latest strip edit, kept apart because the strip has an Undo of its own.
    UndoBase m_shapeBase[2];
    QString m_lastOp[2];
    PendingUndo m_pendingUndoCheck;
    // Set by the undo step and reset by followUndoRecord() within the same step.
    bool m_undone = false;
    QMap<QString, SavedScenario> m_saved; // by scenario folder
    QHash<QString, int> m_renamedBy;      // copies made by a rename, by folder
    QMap<QString, QByteArray> m_outside;
};

} // namespace

// The names in table order; parse() accepts these and no others.
QStringList operations()
{
    QStringList names;
    for (const auto &op : kOperations)
        names << op.first;
    return names;
}

// The same seed gives the same steps, since the C++ standard fixes the output of mt19937_64.
// Changing kOperations, its order or weights, or the order of the calls to random() gives old
// seeds other sequences; text from format() is not affected by this.
Sequence generate(quint64 seed, int length)
{
    std::mt19937_64 random(seed);
    int total = 0;
    for (const auto &op : kOperations)
        total += op.second;
    Sequence sequence;
    for (int i = 0; i < length; ++i) {
        // Lies below the sum of the weights, so the loop always finds an operation. A pick of 3
        // passes import-picture (3 - 2 = 1) and import-movie (1 - 1 = 0) and stops at
        // import-presentation.
        int pick = int(random() % quint64(total));
        QString name;
        for (const auto &op : kOperations) {
            if (pick < op.second) {
                name = op.first;
                break;
            }
            pick -= op.second;
        }
        Step step;
        step.op = name;
        step.window = int(random() % 2);
        // Raw numbers from 0 to 999. perform() reduces them to rows, names and choices, so a step
        // stays playable whatever the scenario holds by then.
        step.a = int(random() % 1000);
        step.b = int(random() % 1000);
        sequence << step;
    }
    return sequence;
}

// Writes steps as "save:0:12:7 undo:1:3:4", the form that parse() reads.
QString format(const Sequence &sequence)
{
    QStringList steps;
    for (const Step &s : sequence)
        steps << QStringLiteral("%1:%2:%3:%4").arg(s.op).arg(s.window).arg(s.a).arg(s.b);
    return steps.join(u' ');
}

// Fills the sequence only if each step is valid; otherwise it returns false and leaves it
// untouched. The error pointer may be null, the sequence pointer may not. Empty text gives an
// empty sequence and succeeds.
bool parse(const QString &text, Sequence *sequence, QString *error)
{
    const QStringList known = operations();
    Sequence parsed;
    for (const QString &token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(u':');
        bool ok = parts.size() == 4 && known.contains(parts.at(0));
        Step step;
        if (ok) {
            step.op = parts.at(0);
            bool w = false, a = false, b = false;
            step.window = parts.at(1).toInt(&w);
            step.a = parts.at(2).toInt(&a);
            step.b = parts.at(3).toInt(&b);
            // Negative numbers are refused because the steps use a and b with %, where a negative
            // value would give a negative index. Values above 999 are accepted.
            ok = w && a && b && (step.window == 0 || step.window == 1) && step.a >= 0 && step.b >= 0;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("not a step: %1").arg(token);
            return false;
        }
        parsed << step;
    }
    *sequence = parsed;
    return true;
}

// Plays the sequence up to its end or the first failure. The Outcome is declared before the
// Runner, which writes to it by reference.
Outcome run(const Sequence &sequence)
{
    Outcome outcome;
    Runner runner(outcome);
    if (!outcome.passed)
        return outcome;
    for (int i = 0; i < sequence.size(); ++i) {
        if (!runner.step(i, sequence.at(i)))
            break;
    }
    // Each check has stored its own index there, so after a run without failure it is set back to
    // -1.
    if (outcome.passed)
        outcome.failedStep = -1;
    return outcome;
}

} // namespace editsequence
